#include "report/batch_run.h"

#include <algorithm>
#include <utility>

#include "platform/paths.h"
#include "store/journal.h"
#include "store/staging_name.h"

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
  // One set of the names the run finds serves the summary's count, the
  // history's record and the removal of repeated names.
  const bool counted = request.countDistinctNames || recorded;
  std::optional<DistinctNameCounter> distinct;
  if (counted || request.removeRepeats != 0) distinct.emplace();
  ExtractionConfig config = request;
  config.files = fresh;
  ExtractionResult run = RunExtraction(config, sources, observer, distinct ? &*distinct : nullptr);
  outcome.addressCount = run.rows;
  outcome.secureLeftOut = run.secureLeftOut;
  outcome.secureHostsLeftOut = run.secureHostsLeftOut;
  outcome.cancelled = run.cancelled;
  if (run.error) return fail(*run.error);
  if (outcome.cancelled) return outcome;
  // The record is written now, from the run's names, and put in place with
  // the outputs, in the same set (after them when the history lies elsewhere).
  HistoryWriter history;
  const bool asked = request.recordMayBeWithdrawn && run.rows == 0 && run.secureLeftOut > 0 &&
                     request.schemes == AddressSchemes::Http;
  if (distinct) {
    const std::size_t count = distinct->Finish();
    if (counted) outcome.distinctNames = count;
    if (recorded) {
      outcome.historyError = history.Prepare({request.historyFolder, request.historyRuns, started, request.layout,
                                              RecordedSources(request), static_cast<std::uint64_t>(run.rows),
                                              request.schemes == AddressSchemes::HttpAndHttps, run.secureLeftOut},
                                             distinct->Names(), recordInSet && !asked ? &replacement : nullptr);
    }
  }
  if (RepeatedNamesToRemove(request.removeRepeats, outcome.addressCount)) {
    outcome.removed = true;
    if (auto e = replacement.Add(request.files.distinctReport, fresh.distinctReport)) return fail(*e);
    if (auto e = replacement.Add(request.files.distinctNames, fresh.distinctNames)) return fail(*e);
    // The run's names give the removal's files unless a name is too long
    // for one read of the name list; then the removal reads it, with a set of
    // its own, once the run's is given back.
    RemovalResult removal;
    if (distinct && distinct->Longest() <= kLongestNameInOneRead) {
      removal = WriteDistinctNames(distinct->Names(), fresh, request.Counters(), observer);
    } else {
      distinct.reset();
      removal = RemoveRepeatedNames(fresh, request.Counters(), observer);
    }
    outcome.cancelled = removal.cancelled;
    if (removal.error) return fail(*removal.error);
    if (outcome.cancelled) return outcome;
  }
  distinct.reset();
  if (auto e = replacement.Commit()) return fail(*e);
  // A run that found only "https:" addresses, passed over, may be taken
  // back from the history when the window asks to run again: its record
  // goes in place after the set, the oldest records kept until the answer.
  if (recorded && !outcome.historyError && (!recordInSet || asked)) {
    outcome.historyError = history.Commit(!asked);
    if (asked && !outcome.historyError) outcome.askedRecord = history.Path();
  }
  const bool report = request.action == BatchAction::CountTic;
  const RunFiles& f = request.files;
  outcome.fileToShow = outcome.removed ? (report ? f.distinctReport : f.distinctNames) : (report ? f.report : f.names);
  return outcome;
}

std::optional<FileError> KeepAskedRecord(BatchOutcome& outcome, const BatchRequest& request) {
  if (outcome.askedRecord.empty()) return std::nullopt;
  outcome.askedRecord.clear();
  return TrimHistory(request.historyFolder, request.historyRuns);
}

std::optional<FileError> WithdrawAskedRecord(BatchOutcome& outcome) {
  if (outcome.askedRecord.empty()) return std::nullopt;
  const std::string path = std::exchange(outcome.askedRecord, {});
  if (int code = native::RemoveFile(path)) return FileError{FileAction::Write, path, code};
  return std::nullopt;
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
