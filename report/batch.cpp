/*
 * Runs an extraction, then removes repeated names if the settings ask for it, and picks the file
 * to show. An error in either step returns at once, with no file name set.
 */
#include "report/batch.h"

#include "settings/settings.h"

bool RepeatedNamesToRemove(std::int32_t removeRepeats, std::int32_t addressCount) {
  if (removeRepeats == 0) return false;
  if (removeRepeats == 1) return addressCount >= 2;
  return true;
}

BatchOutcome FinishBatch(BatchAction action) {
  BatchOutcome outcome;
  if (RepeatedNamesToRemove(RemoveRepeats, AddressCount)) {
    // Set before the call, so it stays true even when the removal fails.
    outcome.removed = true;
    if ((outcome.error = RemoveRepeatedNames())) return outcome;
  }
  const bool report = action == BatchAction::CountTic;
  outcome.fileToShow = DataPath(outcome.removed ? (report ? "oud.html" : "ou.txt")
                                                : (report ? "out.html" : "outdata.txt"));
  return outcome;
}

BatchOutcome RunBatch(BatchAction action, Layout layout, const std::string& sourcePath,
                      const RunProgress& progress) {
  if (auto error = RunExtraction(layout, sourcePath, progress)) {
    BatchOutcome failed;
    failed.error = std::move(error);
    return failed;
  }
  return FinishBatch(action);
}
