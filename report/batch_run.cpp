#include "report/batch_run.h"

#include <algorithm>
#include <thread>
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

namespace {

// One batch run, step by step, under the caller's lock of the data
// directory. Each step returns false when the run ends there: outcome_ then
// says why (an error, or a cancel).
class BatchRun {
 public:
  BatchRun(const BatchRequest& request, FolderLock& lock, RunObserver& observer)
      : request_(request), lock_(lock), observer_(observer), fresh_(request.files) {}
  // A run that ends early, or by an exception (out of memory), waits for
  // the completion it started.
  ~BatchRun() { (void)Completed(); }
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  BatchOutcome Run() {
    if (Prepare() && Extract() && Settled() && Record() && RemoveRepeats() && Commit()) ChooseFileToShow();
    (void)Completed();
    return std::move(outcome_);
  }

 private:
  bool Failed(FileError e) {
    outcome_.error = replacement_.Named(std::move(e));
    return false;
  }

  // Opens the sources, takes the lock and settles what an earlier run left
  // here: a set that a run which died cut short put in one piece, the
  // staging files removed. The set of the run before, in place with its
  // previous files kept, is completed on a thread of its own while this
  // run extracts (Settled).
  bool Prepare() {
    std::optional<SourceReader::Adopted> adopted;
    if (request_.openSource) adopted = SourceReader::Adopted{request_.openSourceIndex, *request_.openSource};
    if ((outcome_.error = sources_.Open(request_.sources, true, adopted))) return false;
    if ((outcome_.error = lock_.Take(folder_, request_.waitForOtherRun))) return false;
    // Where the system tells the folder's mount moment, the run's set keeps
    // the previous files until the next run has its files on the disk.
    keepPrevious_ = lock_.Held() && !SystemReplacementCalls().Moment(folder_).empty();
    SettleNotice notice;
    if (lock_.Held() && (outcome_.error = SettleReplacements(folder_, SystemReplacementCalls(), IsDataDirectorySetName,
                                                             &notice, keepPrevious_ ? &inPlace_ : nullptr)))
      return false;
    recordInSet_ = lock_.Held() && FolderOf(request_.historyFolder) == folder_;
    outcome_.previousSetRestored = notice.previousSetRestored;
    outcome_.journalSetAside = notice.journalSetAside;
    historySettled_ = !lock_.Held() || request_.historyFolder.empty() || !notice.journalSetAside.empty();
    if (!inPlace_.entries.empty())
      completing_ = native::StartThreadWithoutSignals([this] { completed_ = CompleteSet(inPlace_); });
    else SettleHistoryFolder();
    if (recorded_) started_ = native::LocalTimeNow();
    sources_.ReadNothingFromOutputs(request_.files);
    return true;
  }

  // The history's folder, once the data directory's journal is settled:
  // what is left there is only a record's staging file, which a run does
  // without.
  void SettleHistoryFolder() {
    if (!historySettled_) (void)SettleReplacements(request_.historyFolder, SystemReplacementCalls(), IsRecordFileName);
    historySettled_ = true;
  }

  // The set of the run before completed, its journal now this run's begun
  // one; or, when it could not be, this run ends on that error, its
  // outputs never put in place.
  bool Settled() {
    if (!Completed()) return Failed(*completed_);
    SettleHistoryFolder();
    return true;
  }

  // Waits for the completion, if one runs; false when it failed. Its begun
  // journal is then this run's, removed with the new files when the run
  // puts none in place.
  bool Completed() {
    if (!completing_.joinable()) return !completed_;
    completing_.join();
    if (!completed_) replacement_.Begun(folder_);
    return !completed_;
  }

  // The run writes new files, which fresh_ names. Each goes to the disk
  // before the journal names it and the previous files go at once, or,
  // where the set keeps its previous files (Begin), the next run syncs
  // them while it extracts.
  bool AddToSet(const auto& members) {
    for (const auto& member : members)
      if (auto e = replacement_.Add(request_.files.*member, fresh_.*member)) return Failed(*e);
    return true;
  }

  bool Extract() {
    if (!AddToSet(RunFiles::kRunOutputs)) return false;
    // The journal is begun once the new files could be made, while nothing
    // waits to go to the disk yet (unless the completion begins it).
    if (keepPrevious_ && !completing_.joinable())
      if (auto e = replacement_.Begin(folder_)) return Failed(*e);
    // One set of the names the run finds serves the summary's count, the
    // history's record and the removal of repeated names.
    if (counted_ || request_.removeRepeats != 0) distinct_.emplace();
    ExtractionConfig config = request_;
    config.files = fresh_;
    run_ = RunExtraction(config, sources_, observer_, distinct_ ? &*distinct_ : nullptr);
    outcome_.addressCount = run_.rows;
    outcome_.secureLeftOut = run_.secureLeftOut;
    outcome_.secureHostsLeftOut = run_.secureHostsLeftOut;
    outcome_.cancelled = run_.cancelled;
    if (run_.error) return Failed(*run_.error);
    return !outcome_.cancelled;
  }

  // The record is written now, from the run's names, and put in place with
  // the outputs, in the same set (after them when the history lies elsewhere).
  bool Record() {
    asked_ = request_.recordMayBeWithdrawn && run_.rows == 0 && run_.secureLeftOut > 0 &&
             request_.schemes == AddressSchemes::Http;
    if (!distinct_) return true;
    const std::size_t count = distinct_->Finish();
    if (counted_) outcome_.distinctNames = count;
    if (recorded_) {
      outcome_.historyError = history_.Prepare(
          {request_.historyFolder, request_.historyRuns, started_, request_.layout, RecordedSources(request_),
           static_cast<std::uint64_t>(run_.rows), request_.schemes == AddressSchemes::HttpAndHttps, run_.secureLeftOut},
          distinct_->Names(), recordInSet_ && !asked_ ? &replacement_ : nullptr);
    }
    return true;
  }

  // The run's names give the removal's files unless a name is too long for
  // one read of the name list; then the removal reads it, with a set of its
  // own, once the run's is given back.
  bool RemoveRepeats() {
    if (!RepeatedNamesToRemove(request_.removeRepeats, outcome_.addressCount)) return true;
    outcome_.removed = true;
    if (!AddToSet(RunFiles::kRemovalOutputs)) return false;
    RemovalResult removal;
    if (distinct_ && distinct_->Longest() <= kLongestNameInOneRead) {
      removal = WriteDistinctNames(distinct_->Names(), fresh_, request_.Counters(), observer_);
    } else {
      distinct_.reset();
      removal = RemoveRepeatedNames(fresh_, request_.Counters(), observer_);
    }
    outcome_.cancelled = removal.cancelled;
    if (removal.error) return Failed(*removal.error);
    return !outcome_.cancelled;
  }

  // A run that found only "https:" addresses, passed over, may be taken
  // back from the history when the window asks to run again: its record
  // goes in place after the set, the oldest records kept until the answer.
  bool Commit() {
    distinct_.reset();
    if (auto e = replacement_.Commit()) return Failed(*e);
    if (recorded_ && !outcome_.historyError && (!recordInSet_ || asked_)) {
      outcome_.historyError = history_.Commit(!asked_);
      if (asked_ && !outcome_.historyError) outcome_.askedRecord = history_.Path();
    }
    return true;
  }

  void ChooseFileToShow() {
    const bool report = request_.action == BatchAction::CountTic;
    const RunFiles& f = request_.files;
    outcome_.fileToShow =
        outcome_.removed ? (report ? f.distinctReport : f.distinctNames) : (report ? f.report : f.names);
  }

  const BatchRequest& request_;
  FolderLock& lock_;
  RunObserver& observer_;
  const std::string folder_ = FolderOf(request_.files.names);
  const bool recorded_ = request_.historyRuns > 0 && !request_.historyFolder.empty();
  const bool counted_ = request_.countDistinctNames || recorded_;
  native::LocalTime started_{};
  BatchOutcome outcome_;
  SourceReader sources_;
  FileReplacement replacement_;
  bool keepPrevious_ = false;
  SetInPlace inPlace_;
  std::optional<FileError> completed_;
  std::thread completing_;  // completes inPlace_
  bool historySettled_ = true;
  RunFiles fresh_;
  std::optional<DistinctNameCounter> distinct_;
  ExtractionResult run_;
  HistoryWriter history_;
  bool asked_ = false;
  // The record goes with the set when the history lies in the data directory
  // (known once the lock is taken).
  bool recordInSet_ = false;
};

}  // namespace

BatchOutcome RunBatch(const BatchRequest& request, FolderLock& lock, RunObserver& observer) {
  return BatchRun(request, lock, observer).Run();
}

BatchOutcome RunBatch(const BatchRequest& request, RunObserver& observer) {
  FolderLock lock;
  return RunBatch(request, lock, observer);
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
  if (std::none_of(names.begin(), names.end(),
                   [](const std::string& name) { return name == kJournalName || IsStagingName(name); }))
    return notice;
  FolderLock lock;
  if (!lock.Take(folder, false) && lock.Held() &&
      !SettleReplacements(folder, SystemReplacementCalls(), IsDataDirectorySetName, &notice) &&
      notice.journalSetAside.empty())
    (void)SettleReplacements(history, SystemReplacementCalls(), IsRecordFileName);
  return notice;
}
