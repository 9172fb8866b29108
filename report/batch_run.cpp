#include "report/batch_run.h"

bool RepeatedNamesToRemove(std::int32_t removeRepeats, std::int32_t addressCount) {
  if (removeRepeats == 0) return false;
  if (removeRepeats == 1) return addressCount >= 2;
  return true;
}

BatchOutcome RunBatch(const BatchRequest& request) {
  BatchOutcome outcome;
  ExtractionResult run =
      RunExtraction(request.files, request.layout, request.source, request.engineHost, request.progress,
                    request.schemes);
  outcome.addressCount = run.rows;
  outcome.cancelled = run.cancelled;
  if ((outcome.error = std::move(run.error)) || outcome.cancelled) return outcome;
  if (RepeatedNamesToRemove(request.removeRepeats, outcome.addressCount)) {
    outcome.removed = true;
    RemovalResult removal = RemoveRepeatedNames(request.files, request.engineHost, request.progress);
    outcome.cancelled = removal.cancelled;
    if ((outcome.error = std::move(removal.error)) || outcome.cancelled) return outcome;
  }
  const bool report = request.action == BatchAction::CountTic;
  const RunFiles& f = request.files;
  outcome.fileToShow = outcome.removed ? (report ? f.distinctReport : f.distinctNames) : (report ? f.report : f.names);
  return outcome;
}
