#include "report/batch_run.h"

#include <algorithm>

bool RepeatedNamesToRemove(std::int32_t removeRepeats, std::int32_t addressCount) {
  if (removeRepeats == 0) return false;
  if (removeRepeats == 1) return addressCount >= 2;
  return true;
}

std::vector<std::string> RecordedSources(const BatchRequest& request) {
  std::vector<std::string> recorded;
  for (std::size_t i = 0; i < request.sources.size(); ++i) {
    const bool open = request.openSource && i == request.openSourceIndex;
    recorded.push_back(open ? request.sources[i] : AbsolutePath(request.sources[i]));
  }
  return recorded;
}

bool IsDataDirectorySetName(std::string_view relative) {
  static const RunFiles outputs = RunFiles::From([](std::string_view name) { return std::string(name); });
  for (const auto& member : RunFiles::kRunOutputs)
    if (relative == outputs.*member) return true;
  for (const auto& member : RunFiles::kRemovalOutputs)
    if (relative == outputs.*member) return true;
  const std::string history = std::string(kHistoryFolderName) + '/';
  return relative.starts_with(history) && IsRecordFileName(relative.substr(history.size()));
}

BatchOutcome RunBatch(const BatchRequest& request, RunObserver& observer) {
  BatchOutcome outcome;
  SourceReader sources;
  std::optional<SourceReader::Adopted> adopted;
  if (request.openSource) adopted = SourceReader::Adopted{request.openSourceIndex, *request.openSource};
  if ((outcome.error = sources.Open(request.sources, true, adopted))) return outcome;
  const std::string folder = FolderOf(request.files.names);
  if ((outcome.error = outcome.lock.Take(folder, request.waitForOtherRun))) return outcome;
  // What an earlier run that died left here is settled first: its set put in
  // one piece, its staging files removed.
  SettleNotice notice;
  if (outcome.lock.Held() &&
      (outcome.error = SettleReplacements(folder, SystemReplacementCalls(), IsDataDirectorySetName, &notice)))
    return outcome;
  outcome.previousSetRestored = notice.previousSetRestored;
  outcome.journalSetAside = notice.journalSetAside;
  // The history's folder too, once the data directory's journal is settled:
  // what is left there is only a record's staging file, which a run does
  // without.
  if (outcome.lock.Held() && !request.historyFolder.empty() && notice.journalSetAside.empty())
    (void)SettleReplacements(request.historyFolder, SystemReplacementCalls(), IsRecordFileName);
  const bool recorded = request.historyRuns > 0 && !request.historyFolder.empty();
  const native::LocalTime started = recorded ? native::LocalTimeNow() : native::LocalTime{};
  sources.ReadNothingFromOutputs(request.files);

  // The run writes new files; `fresh` names them. Each goes to the disk
  // before the journal names it, and the previous files go at once
  // (FileReplacement without Begin), so that a completed run leaves only
  // its files.
  FileReplacement replacement;
  // The record goes with the set when the history lies in the data directory.
  const bool recordInSet = outcome.lock.Held() && FolderOf(request.historyFolder) == folder;
  RunFiles fresh = request.files;
  const auto fail = [&](FileError e) {
    outcome.error = replacement.Named(std::move(e));
    return std::move(outcome);
  };
  for (auto [path, temp] : {std::pair{&request.files.names, &fresh.names},
                            std::pair{&request.files.staging, &fresh.staging},
                            std::pair{&request.files.report, &fresh.report}}) {
    if (auto e = replacement.Add(*path, *temp)) return fail(*e);
  }
  std::optional<DistinctNameCounter> distinct;
  if (request.countDistinctNames || recorded) distinct.emplace();
  ExtractionConfig config = request;
  config.files = fresh;
  ExtractionResult run = RunExtraction(config, sources, observer, distinct ? &*distinct : nullptr);
  outcome.addressCount = run.rows;
  outcome.secureLeftOut = run.secureLeftOut;
  outcome.cancelled = run.cancelled;
  if (run.error) return fail(*run.error);
  if (outcome.cancelled) return outcome;
  // Counted before the removal, which holds a set of the names of its own.
  // The record is written now, from the counted names, and put in place
  // after the outputs.
  HistoryWriter history;
  if (distinct) {
    outcome.distinctNames = distinct->Finish();
    if (recorded) {
      outcome.historyError = history.Prepare({request.historyFolder, request.historyRuns, started, request.layout,
                                              RecordedSources(request), static_cast<std::uint64_t>(run.rows)},
                                             distinct->Names(), recordInSet ? &replacement : nullptr);
    }
    distinct.reset();
  }
  if (RepeatedNamesToRemove(request.removeRepeats, outcome.addressCount)) {
    outcome.removed = true;
    if (auto e = replacement.Add(request.files.distinctReport, fresh.distinctReport)) return fail(*e);
    if (auto e = replacement.Add(request.files.distinctNames, fresh.distinctNames)) return fail(*e);
    RemovalResult removal = RemoveRepeatedNames(fresh, request.engineHost, observer);
    outcome.cancelled = removal.cancelled;
    if (removal.error) return fail(*removal.error);
    if (outcome.cancelled) return outcome;
  }
  if (auto e = replacement.Commit()) return fail(*e);
  if (recorded && !outcome.historyError && !recordInSet) outcome.historyError = history.Commit();
  const bool report = request.action == BatchAction::CountTic;
  const RunFiles& f = request.files;
  outcome.fileToShow = outcome.removed ? (report ? f.distinctReport : f.distinctNames) : (report ? f.report : f.names);
  return outcome;
}

SettleNotice SettleDataDirectory(const std::string& folder) {
  SettleNotice notice;
  // Nothing of the program's own names there: nothing to lock for.
  const std::string history = JoinPath(folder, kHistoryFolderName);
  std::vector<std::string> names;
  if (native::ListFolder(folder, names) != 0) return notice;
  (void)native::ListFolder(history, names);
  if (std::none_of(names.begin(), names.end(), [](const std::string& name) {
        return name == kJournalName || IsStagingName(name);
      }))
    return notice;
  FolderLock lock;
  if (!lock.Take(folder, false) && lock.Held() &&
      !SettleReplacements(folder, SystemReplacementCalls(), IsDataDirectorySetName, &notice) &&
      notice.journalSetAside.empty())
    (void)SettleReplacements(history, SystemReplacementCalls(), IsRecordFileName);
  return notice;
}
