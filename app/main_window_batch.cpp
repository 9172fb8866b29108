// Names follow the window description. The batch commands of the main
// window: open the data file, extract the addresses of a source and show the
// name list, count the TIC of the addresses of a source and show the report.
#include <string>

#include "app/main_window.h"
#include "settings/run_request.h"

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

// Runs the dialog until it gives the name of an existing file; a confirmed
// name that names no file brings it back. A cancel gives nullopt: the
// command ends there.
std::optional<std::string> ChooseSourceFile(OpenDialog& dialog) {
  Platform& platform = CurrentPlatform();
  for (;;) {
    if (!platform.Execute(dialog)) return std::nullopt;
    if (!dialog.fileName.empty() && platform.FileExists(dialog.fileName)) return dialog.fileName;
  }
}

// A run watched through the window's progress: each stage's text, made
// beforehand, over the bar.
class StagesInProgress : public RunObserver {
 public:
  StagesInProgress(WorkProgress& progress, const std::string (&texts)[2]) : progress_(progress), texts_(texts) {}
  void StageBegan(BatchStage stage, std::uint64_t size) override {
    progress_.Stage(texts_[stage == BatchStage::Source ? 0 : 1], size);
  }
  bool Progressed(std::uint64_t bytesRead) override { return progress_.Advance(bytesRead); }

 private:
  WorkProgress& progress_;
  const std::string (&texts_)[2];
};

}  // namespace

std::optional<std::string> TForm1::RunBatchSteps(BatchAction action, const std::optional<std::string>& chosen) {
  // Running, also while a box or the second run after the https question is open.
  const bool wasRunning = running_;
  running_ = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{running_, wasRunning};
  const BatchRequest request = BuildBatchRequest({DataPath(""), Conf, RemoveRepeats}, action, chosen);
  const std::string& source = request.source;
  // The run goes on while the window shows how far it got; its texts are
  // made here, in the interface language, since the work touches no
  // program-wide variable.
  const std::string stageTexts[] = {BatchStageText(BatchStage::Source, source),
                                    BatchStageText(BatchStage::NameList, request.files.names)};
  BatchOutcome outcome;
  CurrentPlatform().RunWithProgress(this, BatchProgressTexts(action), [&](WorkProgress& progress) {
    StagesInProgress observer(progress, stageTexts);
    outcome = RunBatch(request, observer);
  });
  AddressCount = outcome.addressCount;
  if (outcome.error) {
    WarnFileProblem(InterfaceLanguage, *outcome.error);
    return std::nullopt;
  }
  // A cancelled run shows nothing.
  if (outcome.cancelled) return std::nullopt;
  // A page saved from a modern site links through "https:" alone: before
  // its empty report, the window offers to find those links too, and on Yes
  // keeps that setting and runs again.
  if (outcome.addressCount == 0 && outcome.secureLeftOut > 0 && Conf.secureAddresses == 0) {
    const BoxText question = SecureLinksQuestion(InterfaceLanguage);
    if (CurrentPlatform().AskYesNo(question.text, question.caption)) {
      outcome.lock.Release();
      FindSecureLinks();
      return RunBatchSteps(action, chosen);
    }
  }
  // A data directory given relative to the working folder reaches the
  // program that shows the file as a whole path.
  return AbsolutePath(outcome.fileToShow);
}

std::optional<std::string> TForm1::ProcessDataFile(BatchAction action) {
  return RunBatchSteps(action, std::nullopt);
}

std::optional<std::string> TForm1::ProcessChosenFile(BatchAction action) {
  // A cancelled dialog reads, writes and opens nothing.
  std::optional<std::string> shown;
  OpenDialog1.initialDir = SourceFolder();
  if (const std::optional<std::string> source = ChooseSourceFile(OpenDialog1)) {
    RememberSourceFolder(*source);
    shown = RunBatchSteps(action, *source);
  }
  OpenDialog1.fileName.clear();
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
  if (auto path = RunBatchSteps(BatchAction::CountTic, paths.front())) ShowInBrowser(*path);
}
