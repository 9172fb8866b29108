// Names follow the window description. The batch commands of the main
// window: open the data file, extract the addresses of a source and show the
// name list, count the TIC of the addresses of a source and show the report.
#include <string>

#include "app/main_window.h"
#include "app/warnings.h"

namespace {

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

std::optional<std::string> TForm1::RunBatchSteps(BatchAction action, Layout layout, const std::string& source) {
  BatchRequest request;
  request.action = action;
  request.layout = layout;
  request.source = source;
  request.files = RunFiles::From(DataPath);
  request.engineHost = Conf.engineHost;
  request.removeRepeats = RemoveRepeats;
  request.schemes = Conf.secureAddresses ? AddressSchemes::HttpAndHttps : AddressSchemes::Http;
  const BatchOutcome outcome = RunBatch(request);
  AddressCount = outcome.addressCount;
  if (outcome.error) {
    WarnFileProblem(*outcome.error);
    return std::nullopt;
  }
  if (outcome.cancelled) return std::nullopt;
  return outcome.fileToShow;
}

std::optional<std::string> TForm1::ProcessDataFile(BatchAction action) {
  return RunBatchSteps(action, Layout::DataFile, DataPath("indata.txt"));
}

std::optional<std::string> TForm1::ProcessChosenFile(BatchAction action) {
  AddressCount = 0;
  const std::string source = ChooseSourceFile(OpenDialog1);
  auto shown = RunBatchSteps(action, Layout::ChosenFile, source);
  OpenDialog1.fileName.clear();
  return shown;
}

void TForm1::OpenDataFile() { ShowWithShell(DataPath("indata.txt")); }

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
