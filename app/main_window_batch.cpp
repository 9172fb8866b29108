// Names follow the window description. The batch commands of the main
// window: open the data file, extract the addresses of a source and show the
// name list, count the TIC of the addresses of a source and show the report.
#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/paths.h"
#include "platform/whole_files.h"
#include "report/changes_report.h"
#include "report/run_history.h"
#include "settings/run_request.h"
#include "store/folder_lock.h"

ProgressTexts BatchProgressTexts(BatchAction action) {
  return BatchWindowTexts(InterfaceLanguage, action == BatchAction::CountTic);
}

std::string BatchStageText(BatchStage stage, const std::string& path) {
  if (stage == BatchStage::Source) return SourceStageText(InterfaceLanguage, path);
  return NameListStageText(InterfaceLanguage, path);
}

namespace {

// The folder of the last source chosen, kept beside the settings files.
constexpr const char* kSourceFolderFile = "setf.txt";

// The folder the chosen-file dialog opens in: the kept one while it exists,
// else the person's documents folder.
std::string SourceFolder() {
  Platform& platform = CurrentPlatform();
  const std::string kept = ReadSettingPath(StartupPath(kSourceFolderFile)).value_or("");
  if (!kept.empty() && platform.FileExists(kept)) return kept;
  return platform.DocumentsFolder();
}

// Keeps the folder of a chosen source for the next dialog, this start or a
// later one. A settings folder that cannot be written loses only that.
void RememberSourceFolder(const std::string& source) {
  (void)WriteWholeFile(StartupPath(kSourceFolderFile), SettingTextOfPath(FolderOf(source)));
}

// Runs the dialog until it gives the names of existing files, one or
// several; a confirmed name that names no file brings it back. A cancel
// gives nothing: the command ends there.
std::vector<std::string> ChooseSourceFiles(OpenDialog& dialog) {
  Platform& platform = CurrentPlatform();
  for (;;) {
    dialog.files.clear();
    if (!platform.Execute(dialog)) return {};
    std::vector<std::string> chosen = dialog.files;
    if (chosen.empty() && !dialog.fileName.empty()) chosen.push_back(dialog.fileName);
    const auto missing = [&platform](const std::string& path) { return path.empty() || !platform.FileExists(path); };
    if (!chosen.empty() && std::ranges::none_of(chosen, missing)) return chosen;
  }
}

// A run watched through the window's progress: each stage's text, made
// beforehand, over the bar; of several sources, the text of the one being
// read over one bar for them all.
class StagesInProgress : public RunObserver {
 public:
  // The texts of the sources, in order, then that of the name list.
  StagesInProgress(WorkProgress& progress, const std::vector<std::string>& texts)
      : progress_(progress), texts_(texts) {}
  void StageBegan(BatchStage stage, std::uint64_t size) override {
    if (stage == BatchStage::Source) sourcesSize_ = size;
    progress_.Stage(stage == BatchStage::Source ? texts_.front() : texts_.back(), size);
  }
  void SourceBegan(std::size_t index, std::uint64_t bytesBefore) override {
    progress_.Stage(texts_[index], sourcesSize_, bytesBefore);
  }
  bool Progressed(std::uint64_t bytesRead) override { return progress_.Advance(bytesRead); }

 private:
  WorkProgress& progress_;
  const std::vector<std::string>& texts_;
  std::uint64_t sourcesSize_ = 0;
};

// The progress window's text for each stage of a run, in `language`.
std::vector<std::string> StageTexts(const BatchRequest& request, std::int32_t language) {
  std::vector<std::string> texts;
  const std::size_t count = request.sources.size();
  for (std::size_t i = 0; i < count; ++i) {
    texts.push_back(count == 1 ? BatchStageText(BatchStage::Source, request.sources[i])
                               : SourcesStageText(language, request.sources[i], i, count));
  }
  texts.push_back(BatchStageText(BatchStage::NameList, request.files.names));
  return texts;
}

}  // namespace

std::optional<std::string> TForm1::RunBatchSteps(BatchAction action, const std::vector<std::string>& chosen) {
  // Running, also while a box or the second run after the https question is open.
  const bool wasRunning = running_;
  running_ = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{running_, wasRunning};
  std::optional<std::string> shown;
  while (RunBatchOnce(action, chosen, shown)) FindSecureLinks();
  return shown;
}

bool TForm1::RunBatchOnce(BatchAction action, const std::vector<std::string>& chosen,
                          std::optional<std::string>& shown) {
  BatchRequest request = BuildBatchRequest({DataPath(""), Conf, RemoveRepeats}, action, chosen);
  // The run that asks whether to find https: links too is not kept on Yes.
  request.recordMayBeWithdrawn = true;
  // The run goes on while the window shows how far it got; its texts are
  // made here, since the work touches no program-wide variable.
  const std::vector<std::string> stageTexts = StageTexts(request, InterfaceLanguage);
  BatchOutcome outcome;
  FolderLock lock;
  skippedLinks_ = skippedHosts_ = 0;
  ShowSkippedLinks();
  try {
    CurrentPlatform().RunWithProgress(this, BatchProgressTexts(action), [&](WorkProgress& progress) {
      StagesInProgress observer(progress, stageTexts);
      outcome = RunBatch(request, lock, observer);
    });
  } catch (const std::bad_alloc&) {
    // The run gave its files up as the exception left it.
    CurrentPlatform().MessageBox(OutOfMemoryText(InterfaceLanguage), ApplicationTitle());
    return false;
  }
  AddressCount = outcome.addressCount;
  ShowSettleNotice({outcome.previousSetRestored, outcome.journalSetAside});
  if (outcome.error) {
    WarnFileProblem(InterfaceLanguage, *outcome.error);
    return false;
  }
  // A cancelled run shows nothing.
  if (outcome.cancelled) return false;
  // The files are in place; only the history lacks this run.
  if (outcome.historyError)
    CurrentPlatform().MessageBox(HistoryNotKeptText(InterfaceLanguage, *outcome.historyError), ApplicationTitle());
  // The links passed over are said in the window, without a box to dismiss.
  if (request.schemes == AddressSchemes::Http) {
    skippedLinks_ = outcome.secureLeftOut;
    skippedHosts_ = outcome.secureHostsLeftOut;
    ShowSkippedLinks();
  }
  return ShowFoundOrAsk(request, outcome, shown);
}

bool TForm1::ShowFoundOrAsk(const BatchRequest& request, BatchOutcome& outcome, std::optional<std::string>& shown) {
  // A page saved from a modern site links through "https:" alone: before
  // its empty report, the window offers to find those links too, and on Yes
  // keeps that setting and runs again.
  if (outcome.addressCount == 0 && outcome.secureLeftOut > 0 && Conf.secureAddresses == 0) {
    const BoxText question = SecureLinksQuestion(InterfaceLanguage);
    if (CurrentPlatform().AskYesNo(question.text, question.caption)) {
      if (auto e = WithdrawAskedRecord(outcome)) WarnFileProblem(InterfaceLanguage, *e);
      return true;
    }
  } else if (outcome.addressCount == 0) {
    // Nothing found at all: said, and nothing is opened.
    std::string sources;
    for (const std::string& s : request.sources) sources += (sources.empty() ? "" : "\n") + s;
    CurrentPlatform().MessageBox(NoAddressesText(InterfaceLanguage, sources), ApplicationTitle());
    return false;
  }
  if (auto e = KeepAskedRecord(outcome, request))
    CurrentPlatform().MessageBox(HistoryNotKeptText(InterfaceLanguage, *e), ApplicationTitle());
  // A data directory given relative to the working folder reaches the
  // program that shows the file as a whole path.
  shown = AbsolutePath(outcome.fileToShow);
  return false;
}

std::optional<std::string> TForm1::ProcessDataFile(BatchAction action) { return RunBatchSteps(action, {}); }

std::optional<std::string> TForm1::ProcessChosenFile(BatchAction action) {
  // A cancelled dialog reads, writes and opens nothing.
  std::optional<std::string> shown;
  OpenDialog1.initialDir = SourceFolder();
  if (const std::vector<std::string> sources = ChooseSourceFiles(OpenDialog1); !sources.empty()) {
    RememberSourceFolder(sources.front());
    shown = RunBatchSteps(action, sources);
  }
  OpenDialog1.fileName.clear();
  OpenDialog1.files.clear();
  return shown;
}

void TForm1::OpenDataFile() { ShowWithShell(AbsolutePath(DataPath("indata.txt"))); }

void TForm1::ExtractFromDataFile() {
  if (auto path = ProcessDataFile(BatchAction::ExtractAddresses)) ShowWithShell(*path);
}

void TForm1::CountTicFromDataFile() {
  if (auto path = ProcessDataFile(BatchAction::CountTic)) ShowInBrowser(*path);
}

void TForm1::ExtractFromChosenFile() {
  if (auto path = ProcessChosenFile(BatchAction::ExtractAddresses)) ShowWithShell(*path);
}

void TForm1::CountTicFromChosenFile() {
  if (auto path = ProcessChosenFile(BatchAction::CountTic)) ShowInBrowser(*path);
}

void TForm1::FilesDropped(const std::vector<std::string>& paths) {
  if (running_ || paths.empty()) return;
  AddressCount = 0;
  if (auto path = RunBatchSteps(BatchAction::CountTic, paths)) ShowInBrowser(*path);
}

namespace {

void Warn(const std::string& text) { CurrentPlatform().MessageBox(text, ApplicationTitle()); }

// The history, read while no run writes the data directory (the lock is let
// go again before the dialog opens); nothing, said, when it does not hold
// two runs to compare.
std::optional<HistoryListing> RunsToCompare(std::int32_t language, const std::string& dataDirectory,
                                            const std::string& folder) {
  HistoryListing listing;
  {
    FolderLock lock;
    if (auto e = lock.Take(dataDirectory, false)) {
      WarnFileProblem(language, *e);
      return std::nullopt;
    }
    listing = ReadHistory(folder);
  }
  if (listing.folderError) {
    WarnFileProblem(language, *listing.folderError);
    return std::nullopt;
  }
  const std::vector<RunRecord>& records = listing.records;
  if (records.size() >= 2) return listing;
  if (records.empty()) {
    Warn(!listing.unreadable.empty()
             ? UnreadableRecordText(language, listing.unreadable[0].path, listing.unreadable[0].problem)
             : NoRecordedRunText(language));
  } else {
    std::string sources;
    for (const std::string& s : records[0].sources) sources += (sources.empty() ? "" : "\n") + s;
    Warn(NoEarlierRunText(language, sources));
  }
  return std::nullopt;
}

// The dialog that lists the runs, offering the latest run against the one
// before it of the same sources, else the one before it in time.
RunsDialog RunsDialogOf(std::int32_t language, const HistoryListing& listing) {
  const std::vector<RunRecord>& records = listing.records;
  RunsDialog dialog;
  SetRunsDialogTexts(language, dialog);
  for (const RunRecord& r : records)
    dialog.runs.push_back(RunListLine(language, r.number, r.time, r.addresses, r.names, r.sources));
  if (!listing.unreadable.empty()) {
    const RecordError& first = listing.unreadable[0];
    dialog.note = UnreadableRecordsNote(language, listing.unreadable.size(), first.path, first.problem);
  }
  dialog.run = 0;
  dialog.against = 1;
  for (std::size_t i = 1; i < records.size(); ++i) {
    if (SameSources(records[i], records[0])) {
      dialog.against = static_cast<int>(i);
      break;
    }
  }
  return dialog;
}

// Writes "changes.html" at `report` for the two runs, under the lock of the
// data directory: true once it is written, else false with the problem said.
bool WriteChosenChanges(std::int32_t language, const std::string& dataDirectory, RunRecord latest, RunRecord previous,
                        const std::string& report, const CounterUrls& counters) {
  ChangesOutcome outcome;
  {
    FolderLock lock;
    if (auto e = lock.Take(dataDirectory, false)) {
      WarnFileProblem(language, *e);
      return false;
    }
    // Read again: a run may have rotated them out while the dialog was open.
    for (RunRecord* r : {&latest, &previous}) {
      if (auto e = ReadRecordHeader(r->path, *r)) {
        Warn(UnreadableRecordText(language, e->path, e->problem));
        return false;
      }
    }
    try {
      outcome = WriteChanges(latest, previous, report, counters, ChangesWords(language), nullptr);
    } catch (const std::bad_alloc&) {
      Warn(OutOfMemoryText(language));
      return false;
    }
  }
  if (outcome.error) WarnFileProblem(language, *outcome.error);
  else if (outcome.recordError)
    Warn(UnreadableRecordText(language, outcome.recordError->path, outcome.recordError->problem));
  return !outcome.error && !outcome.recordError;
}

}  // namespace

void TForm1::ShowChanges() {
  if (running_) return;
  const std::string dataDirectory = FolderOf(DataPath("indata.txt"));
  const std::optional<HistoryListing> listing =
      RunsToCompare(InterfaceLanguage, dataDirectory, DataPath(kHistoryFolderName));
  if (!listing) return;
  RunsDialog dialog = RunsDialogOf(InterfaceLanguage, *listing);
  for (;;) {
    if (!CurrentPlatform().ChooseRuns(this, dialog)) return;
    if (dialog.run != dialog.against) break;
    Warn(SameRunChosenText(InterfaceLanguage));
  }
  const auto chosen = [&](int index) { return listing->records.at(static_cast<std::size_t>(index)); };
  const std::string report = DataPath("changes.html");
  if (WriteChosenChanges(InterfaceLanguage, dataDirectory, chosen(dialog.run), chosen(dialog.against), report,
                         ReportCounterUrls(Conf)))
    ShowInBrowser(AbsolutePath(report));
}
