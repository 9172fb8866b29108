// One batch command without the window: an extraction run, the removal of
// repeated names when the preference asks for it, and the file to show. The
// window's commands and brindlemark-batch both run their commands here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_error.h"
#include "report/duplicate_removal.h"
#include "report/extraction.h"
#include "report/report_writer.h"
#include "report/run_files.h"
#include "report/run_history.h"
#include "store/folder_lock.h"
#include "store/set_replacement.h"

enum class BatchAction {
  ExtractAddresses,  // shows the name list: "outdata.txt", or "ou.txt" after a removal
  CountTic,          // shows the report: "out.html", or "oud.html" after a removal
};

// Whether repeated names are removed after a run: never with 0; with 1 only
// when the run found two addresses or more; with any other value always.
bool RepeatedNamesToRemove(std::int32_t removeRepeats, std::int32_t addressCount);

// What a batch is asked to do: the extraction run's files, layout, engine
// host (also of the report without repeats) and schemes, and the rest.
// The front ends make it from the settings (settings/run_request.h).
struct BatchRequest : ExtractionConfig {
  BatchAction action = BatchAction::ExtractAddresses;
  // The files the run reads, in this order, as one source (SourceReader):
  // one at least.
  std::vector<std::string> sources;
  // A source that is open already (standard input), read in place of opening
  // sources[openSourceIndex], which then only names it; its owner closes it.
  std::optional<native::Handle> openSource;
  std::size_t openSourceIndex = 0;
  std::int32_t removeRepeats = 0;
  // When another run is writing the data directory: wait for it to end,
  // rather than give up at once with native::kFolderBusy.
  bool waitForOtherRun = false;
  // Count the distinct names among the hosts found, while the run goes on,
  // for BatchOutcome::distinctNames.
  bool countDistinctNames = false;
  // The history of runs: a run that completes leaves a record of its
  // distinct names in this folder, which keeps the latest `historyRuns`
  // records. 0 records nothing (and the names are not held for it). The
  // names are held once for the count, the record and the removal.
  std::string historyFolder;
  std::int32_t historyRuns = 0;
  // The window asks, after a run that found no "http:" address but passed
  // "https:" ones over, whether to run again finding those too; on Yes the
  // run that asked is not kept. With this set, such a run's record is put
  // in place without removing the oldest records, and the outcome names it
  // (BatchOutcome::askedRecord) for KeepAskedRecord or WithdrawAskedRecord.
  bool recordMayBeWithdrawn = false;
};

// The sources a run records in the history: the full path of each ("-" for
// standard input).
std::vector<std::string> RecordedSources(const BatchRequest& request);

struct BatchOutcome {
  std::optional<FileError> error;  // set: nothing is to be shown
  std::int32_t addressCount = 0;   // rows the run wrote
  // "https:" addresses that the run passed over, finding "http:" ones only.
  std::size_t secureLeftOut = 0;
  std::size_t secureHostsLeftOut = 0;  // their distinct hosts
  // The distinct names among them (the distinct lines of the name list),
  // when the request asked for them and the run ended well.
  std::optional<std::size_t> distinctNames;
  std::string fileToShow;  // the path of the file to show otherwise
  bool removed = false;    // RemoveRepeatedNames ran
  bool cancelled = false;  // the observer stopped it: nothing is to be shown
  // The run's record could not be written to the history (the run itself
  // went well and its files are in place).
  std::optional<FileError> historyError;
  // The record of a run that the window asks about (recordMayBeWithdrawn).
  std::string askedRecord;
  // What the settling before the run found (SettleNotice): a set that a
  // power failure had cut short, whose previous set was put back; a journal
  // not of the program's making, removed.
  bool previousSetRestored = false;
  std::string journalSetAside;
};

// Runs the extraction, then removes repeated names when
// RepeatedNamesToRemove(request.removeRepeats, rows written) says so, and
// names the file that the action shows. With removeRepeats other than 0 the
// run holds the names it finds, and the removal writes its files from them
// (WriteDistinctNames), or reads the name list when a name is too long for
// that (RemoveRepeatedNames). `observer` is told of the source, then of the
// removal (BatchStage::NameList), and may stop the run.
//
// The sources are opened once, all of them, before anything else, and each
// must be a regular file (native::kNotRegularFile otherwise): the first that
// cannot be opened is the error, and nothing is written. Then the data directory (the
// folder of request.files) is locked for the run, removal included: while
// another run holds it, the run gives native::kFolderBusy and touches
// nothing, unless request.waitForOtherRun. With the lock, what an earlier
// run that died left in the data directory is settled first
// (SettleReplacements). Each output is written as a new file beside its
// final name, and the new files replace the previous ones, all or none
// (FileReplacement), only when the run and the removal have finished them.
// A run that fails or is cancelled leaves every previous file as it was and
// removes its new ones. Errors name the final files.
//
// Where the system tells the data directory's mount moment
// (native::MountMoment), the new files are not synced by the run: the
// previous ones stay beside them, with the journal, until the next run,
// which syncs them while it extracts (CompleteSet) or, after a power
// failure, takes them only as they were written. Elsewhere each new file
// is synced before the journal names it and the previous files go at once.
//
// With request.historyRuns above 0, a run that completes also writes its
// record beside its final name in request.historyFolder while the data
// directory is locked, and puts it in place with the outputs, in the same
// set, the oldest records past historyRuns retired with it: the outputs
// never stand without their record, nor the history over historyRuns
// records. A record that cannot be written is outcome.historyError; the
// run's files are still put in place.
//
// The run takes `lock` and leaves it held: the data directory stays locked
// for as long as the caller keeps `lock`, so that it can read the files the
// run wrote (or ask about its record) before another run replaces them.
BatchOutcome RunBatch(const BatchRequest& request, FolderLock& lock, RunObserver& observer = Unobserved());
// The same with the lock let go when the run ends.
BatchOutcome RunBatch(const BatchRequest& request, RunObserver& observer = Unobserved());

// The record of the run that the window asked about, while the caller
// still holds the run's lock: kept (the oldest records past historyRuns then
// removed), or taken out of the history. Nothing without such a record.
std::optional<FileError> KeepAskedRecord(BatchOutcome& outcome, const BatchRequest& request);
std::optional<FileError> WithdrawAskedRecord(BatchOutcome& outcome);
// The names that a journal of a data directory may move (JournalNames): the
// five outputs and the history's records.
bool IsDataDirectorySetName(std::string_view relative);

// At a start: what a run that died left in the data directory `folder` is
// settled (SettleReplacements) under its lock, unless a run holds it now
// (that run settles it first itself). Returns what the user is to be told.
SettleNotice SettleDataDirectory(const std::string& folder);
