// The batch commands of the main window: open the data file, extract the
// addresses of a source and show the name list, count the TIC of the
// addresses of a source and show the report.
#include <string>

#include "app/unit1.h"
#include "lookup/launch.h"
#include "report/batch.h"
#include "settings/file_warning.h"
#include "settings/settings.h"

namespace {

void Warn(const FileError& e) { WarnFileProblem(e.action, e.path, e.code); }

// Runs the dialog until it has given the name of an existing file. A cancel
// keeps the name chosen so far; at first there is none.
std::string ChooseSourceFile(OpenDialog& dialog) {
  Platform& platform = CurrentPlatform();
  std::string chosen;
  for (;;) {
    if (platform.Execute(dialog)) chosen = dialog.fileName;
    if (!chosen.empty() && platform.FileExists(chosen)) return chosen;
  }
}

}  // namespace

// The extraction runs. Each warns and returns false when a file failed.
bool TForm1::ProcessDataFile() {
  if (auto e = RunExtraction(Layout::DataFile, DataPath("indata.txt"))) {
    Warn(*e);
    return false;
  }
  return true;
}

bool TForm1::ProcessChosenFile() {
  AddressCount = 0;
  const std::string source = ChooseSourceFile(OpenDialog1);
  const auto e = RunExtraction(Layout::ChosenFile, source);
  OpenDialog1.fileName.clear();
  if (e) Warn(*e);
  return !e;
}

namespace {

// The steps of every Extract and Count command: the run, the removal of
// repeated names when the preference asks for it, and the file to show;
// nothing is shown after a failure.
std::optional<std::string> RunCommand(TForm1& form, BatchAction action, bool chosenFile) {
  if (!(chosenFile ? form.ProcessChosenFile() : form.ProcessDataFile())) return std::nullopt;
  BatchOutcome outcome = FinishBatch(action);
  if (outcome.error) {
    Warn(*outcome.error);
    return std::nullopt;
  }
  return outcome.fileToShow;
}

}  // namespace

void TForm1::ShowNameList(bool chosenFile) {
  if (auto path = RunCommand(*this, BatchAction::ExtractAddresses, chosenFile))
    OpenWithShell(this, *path);
}

void TForm1::ShowTicReport(bool chosenFile) {
  if (auto path = RunCommand(*this, BatchAction::CountTic, chosenFile))
    LaunchInBrowser(this, *path);
}

// Open the data file.
void TForm1::Button3Click(Component&) { OpenWithShell(this, DataPath("indata.txt")); }
void TForm1::afq1Click(Component& sender) { Button3Click(sender); }
void TForm1::Inputdatafile1Click(Component& sender) { Button3Click(sender); }

// Extract addresses from the data file.
void TForm1::Button4Click(Component&) { ShowNameList(false); }
void TForm1::WWW1Click(Component&) { ShowNameList(false); }
void TForm1::Etr1Click(Component&) { ShowNameList(false); }

// Count TIC from the data file.
void TForm1::Button5Click(Component&) { ShowTicReport(false); }
void TForm1::N8Click(Component&) { ShowTicReport(false); }
void TForm1::CountTIC1Click(Component&) { ShowTicReport(false); }

// Extract addresses from a chosen file.
void TForm1::Button6Click(Component&) { ShowNameList(true); }
void TForm1::WWW2Click(Component&) { ShowNameList(true); }
void TForm1::EtractWWWaddresses1Click(Component&) { ShowNameList(true); }

// Count TIC from a chosen file.
void TForm1::Button7Click(Component&) { ShowTicReport(true); }
void TForm1::N10Click(Component&) { ShowTicReport(true); }
void TForm1::CountTIC2Click(Component&) { ShowTicReport(true); }
