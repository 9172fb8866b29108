// The main window: construction, the creation handler, the interface language
// and the preference commands. The lookup, batch and help commands are in
// their own subsystems' files.
#include "app/unit1.h"

#include <fcntl.h>
#include <unistd.h>

#include "app/form1_description.h"
#include "settings/settings.h"

// Set at the start of the constructor body and cleared again by the destructor.
TForm1* Form1 = nullptr;

namespace {

// The first-start texts carry English and Russian together, so FormCreate shows them without
// looking at InterfaceLanguage.
const char* kFirstStartText =
    "Choose, please, the data file of the program -- indata.txt --  //  "
    "Выберите, пожалуйста, файл данных программы -- indata.txt --";
const char* kFirstStartCaption =
    "Adjustment of the program at the first start / Настройка программы при первом запуске";
const char* kWrongChoiceText =
    "Choose, please, the data file of the program -- indata.txt --  //  "
    "Пожалуйста, выберите  -- indata.txt -- файл данных программы";
const char* kWrongChoiceCaption = "Choice wrong !  //   Выбор неправильный !";

// FormCreate cuts this many characters off the chosen path to get the directory, so the ending
// tested and the ending removed stay the same.
constexpr std::string_view kDataFileName = "indata.txt";

bool EndsWithDataFileName(const std::string& path) {
  // The size test must come first: for a path shorter than 10 characters the subtraction would
  // wrap round to a huge position and compare would throw. For "/home/u/indata.txt", 18
  // characters, the comparison starts at 18 - 10 = 8. Case counts, so "INDATA.TXT" does not match.
  return path.size() >= kDataFileName.size() &&
         path.compare(path.size() - kDataFileName.size(), kDataFileName.size(), kDataFileName) == 0;
}

// A data file chosen by a name that does not exist yet starts out empty, so
// that opening it shows an empty file rather than an error.
void CreateDataFileIfMissing(const std::string& path) {
  // O_EXCL makes the call fail when the file is already there, so existing data is not truncated
  // or replaced. A failure leaves fd at -1 and is passed over without a warning.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd >= 0) ::close(fd);
}

}  // namespace

// The base class takes the form's description first, because the language step at the end looks
// components up by name. The data directory, browser and repetition settings are left to
// FormCreate.
TForm1::TForm1() : Form(kForm1Desc) {
  Form1 = this;
  OpenDialog1.filters = {{"*.htm", "*.*htm*"}, {"*.txt", "*.txt"}, {"*.rtf", "*.rtf"}, {"*.*", "*.*"}};
  OpenDialog2.filters = {{"*.txt", "*.txt"}};
  OpenDialog2.defaultExt = "txt";
  OpenDialog2.fileName = "indata";

  // Each handler is registered under its own method name as a string, so a renamed or added
  // handler needs its line here changed as well; the compiler does not compare the two.
  Bind("Button8Click", &TForm1::Button8Click);
  Bind("N22Click", &TForm1::N22Click);
  Bind("Russian1Click", &TForm1::Russian1Click);
  Bind("Button9Click", &TForm1::Button9Click);
  Bind("N23Click", &TForm1::N23Click);
  Bind("English1Click", &TForm1::English1Click);
  Bind("RRClick", &TForm1::RRClick);
  Bind("SS4Click", &TForm1::SS4Click);
  Bind("N20Click", &TForm1::N20Click);
  Bind("SS5Click", &TForm1::SS5Click);
  Bind("NoClick", &TForm1::NoClick);
  Bind("N25Click", &TForm1::N25Click);
  Bind("YesClick", &TForm1::YesClick);
  Bind("N26Click", &TForm1::N26Click);
  Bind("Button1Click", &TForm1::Button1Click);
  Bind("Button2Click", &TForm1::Button2Click);
  Bind("N1Click", &TForm1::N1Click);
  Bind("N2Click", &TForm1::N2Click);
  Bind("Clipboard1Click", &TForm1::Clipboard1Click);
  Bind("Inputstring1Click", &TForm1::Inputstring1Click);
  Bind("Button3Click", &TForm1::Button3Click);
  Bind("afq1Click", &TForm1::afq1Click);
  Bind("Inputdatafile1Click", &TForm1::Inputdatafile1Click);
  Bind("Button4Click", &TForm1::Button4Click);
  Bind("WWW1Click", &TForm1::WWW1Click);
  Bind("Etr1Click", &TForm1::Etr1Click);
  Bind("Button5Click", &TForm1::Button5Click);
  Bind("N8Click", &TForm1::N8Click);
  Bind("CountTIC1Click", &TForm1::CountTIC1Click);
  Bind("Button6Click", &TForm1::Button6Click);
  Bind("WWW2Click", &TForm1::WWW2Click);
  Bind("EtractWWWaddresses1Click", &TForm1::EtractWWWaddresses1Click);
  Bind("Button7Click", &TForm1::Button7Click);
  Bind("N10Click", &TForm1::N10Click);
  Bind("CountTIC2Click", &TForm1::CountTIC2Click);
  Bind("HelponWEB1Click", &TForm1::HelponWEB1Click);
  Bind("Web1Click", &TForm1::Web1Click);
  Bind("About1Click", &TForm1::About1Click);
  Bind("N6Click", &TForm1::N6Click);
  Bind("N4Click", &TForm1::N4Click);
  Bind("Exit1Click", &TForm1::Exit1Click);

  QueryStatus = 33;
  // 1 stands for Russian and 2 for English, as the two Apply methods set it; one of them runs
  // below in every case.
  InterfaceLanguage = 1;

  // Restore the interface language.
  const std::string languageFile = StartupPath("set.txt");
  // Without set.txt the interface is Russian, and applying it writes "r", so the next start finds
  // the file if the write succeeded.
  if (!CurrentPlatform().FileExists(languageFile)) {
    ApplyRussianInterface();
  } else if (ReadSettingChar(languageFile) == 'r') {
    ApplyRussianInterface();
  } else {
    // Whatever is read other than 'r' ends up here, and the file is then rewritten with "e".
    ApplyEnglishInterface();
  }

  (*this)["Edit1"].SetText("");
  (*this)["Edit2"].SetVisible(false);
}

TForm1::~TForm1() {
  // A window constructed later would have put itself in Form1; the test keeps this destructor from
  // clearing that pointer.
  if (Form1 == this) Form1 = nullptr;
}

// Loads the settings kept in sett.txt, setb.txt and setr.txt. A missing file means a first start
// for that setting alone: the value is asked for or defaulted and stored at once, so that the next
// start can read it.
void TForm1::FormCreate(Form&) {
  // Data directory.
  const std::string dirFile = StartupPath("sett.txt");
  if (CurrentPlatform().FileExists(dirFile)) {
    // A file that yields no line gives an empty DataDir of length 0; the user is not asked again,
    // because the file exists.
    DataDir = ReadSettingLine(dirFile).value_or("");
    DataDirLength = static_cast<std::int32_t>(DataDir.size());
  } else {
    Platform& platform = CurrentPlatform();
    platform.MessageBox(kFirstStartText, kFirstStartCaption);
    std::string candidate;
    for (;;) {
      // A cancelled dialog leaves candidate as it was, empty or the last refused path, so the
      // check below fails and the question is repeated.
      if (platform.Execute(OpenDialog2)) candidate = OpenDialog2.fileName;
      if (EndsWithDataFileName(candidate)) break;
      platform.MessageBox(kWrongChoiceText, kWrongChoiceCaption);
      // The dialog's fileName may now hold the refused path; this puts the proposed name back for
      // the next round.
      OpenDialog2.fileName = "indata";
    }
    // The separator stays at the end: "/home/u/indata.txt" gives "/home/u/", and DataDirLength
    // becomes 8. The length counts bytes, not letters.
    DataDir = candidate.substr(0, candidate.size() - kDataFileName.size());
    DataDirLength = static_cast<std::int32_t>(DataDir.size());
    StoreSetting(dirFile, DataDir);
    CreateDataFileIfMissing(candidate);
    CheckLanguageItems(true);
  }

  // Browser preference.
  const std::string browserFile = StartupPath("setb.txt");
  if (!CurrentPlatform().FileExists(browserFile)) {
    BrowserChoice = 0;
    StoreSetting(browserFile, "0");
  } else if (auto value = ReadSettingInt(browserFile)) {
    // A file without a readable number skips this, and BrowserChoice keeps the value it had.
    BrowserChoice = *value;
  }
  // 1 ticks Internet Explorer; any other number ticks the other browser.
  CheckBrowserItems(BrowserChoice == 1);

  // Repetition preference.
  const std::string repeatFile = StartupPath("setr.txt");
  if (!CurrentPlatform().FileExists(repeatFile)) {
    RemoveRepeats = 0;
    StoreSetting(repeatFile, "0");
  } else if (auto value = ReadSettingInt(repeatFile)) {
    RemoveRepeats = *value;
  }
  // Here 0 is the tested value, unlike the browser's 1: a stored 2 ticks the items for dropping
  // repeats, just as 1 does.
  CheckRepetitionItems(RemoveRepeats == 0);
}

// --- interface language ----------------------------------------------------

void TForm1::CheckLanguageItems(bool russian) {
  (*this)["Russian1"].SetChecked(russian);
  (*this)["N22"].SetChecked(russian);
  (*this)["English1"].SetChecked(!russian);
  (*this)["N23"].SetChecked(!russian);
}

// The form carries two sets of components, one per language, and switching shows one and hides the
// other; nothing is translated in place. A component in neither list keeps its visibility through
// a switch.
void TForm1::SetLanguageSet(bool russian) {
  for (const char* name : {"eee", "N18", "N5", "Label3", "Label4", "Button1", "Button2", "Button3", "Button4",
                           "Button5", "Button6", "Button7"})
    (*this)[name].SetVisible(russian);
  for (const char* name : {"File1", "ss", "Help1", "Label1", "Label2", "Button10", "Button11", "Button12",
                           "Button13", "Button14", "Button15", "Button16"})
    (*this)[name].SetVisible(!russian);
  CheckLanguageItems(russian);
}

// InterfaceLanguage is set before the file is written because a failed write shows a warning whose
// language follows that variable. The switch holds for this session even when the write fails.
void TForm1::ApplyRussianInterface() {
  SetLanguageSet(true);
  InterfaceLanguage = 1;
  StoreSetting(StartupPath("set.txt"), "r");
}

// The letter stored must not be 'r', which the constructor takes for Russian.
void TForm1::ApplyEnglishInterface() {
  SetLanguageSet(false);
  InterfaceLanguage = 2;
  StoreSetting(StartupPath("set.txt"), "e");
}

// Three handlers lead to each language and go through the same Apply method, so the ticks, the
// variable and set.txt change together.
void TForm1::Button8Click(Component&) { ApplyRussianInterface(); }
void TForm1::N22Click(Component&) { ApplyRussianInterface(); }
void TForm1::Russian1Click(Component&) { ApplyRussianInterface(); }
void TForm1::Button9Click(Component&) { ApplyEnglishInterface(); }
void TForm1::N23Click(Component&) { ApplyEnglishInterface(); }
void TForm1::English1Click(Component&) { ApplyEnglishInterface(); }

// --- preferences -----------------------------------------------------------

void TForm1::CheckBrowserItems(bool internetExplorer) {
  (*this)["RR"].SetChecked(internetExplorer);
  (*this)["SS4"].SetChecked(internetExplorer);
  (*this)["N20"].SetChecked(!internetExplorer);
  (*this)["SS5"].SetChecked(!internetExplorer);
}

// The argument is the opposite of RemoveRepeats: true when that is 0. Each choice is shown on two
// items, which must agree.
void TForm1::CheckRepetitionItems(bool keep) {
  (*this)["N25"].SetChecked(keep);
  (*this)["No"].SetChecked(keep);
  (*this)["N26"].SetChecked(!keep);
  (*this)["Yes"].SetChecked(!keep);
}

// The variable counts from now on and the file serves the next start; after a failed write
// StoreSetting warns, and the choice still holds for this session.
void TForm1::SelectInternetExplorer() {
  BrowserChoice = 1;
  StoreSetting(StartupPath("setb.txt"), "1");
  CheckBrowserItems(true);
}

// Writes the same value that FormCreate falls back to when setb.txt is missing.
void TForm1::SelectOtherBrowser() {
  BrowserChoice = 0;
  StoreSetting(StartupPath("setb.txt"), "0");
  CheckBrowserItems(false);
}

void TForm1::KeepRepeatedNames() {
  RemoveRepeats = 0;
  StoreSetting(StartupPath("setr.txt"), "0");
  CheckRepetitionItems(true);
}

// The stored "1" makes FormCreate tick the same items at the next start, since it is not 0.
void TForm1::DropRepeatedNames() {
  RemoveRepeats = 1;
  StoreSetting(StartupPath("setr.txt"), "1");
  CheckRepetitionItems(false);
}

// Each choice has two handlers, one for each of the items that the Check methods tick together.
void TForm1::RRClick(Component&) { SelectInternetExplorer(); }
void TForm1::SS4Click(Component&) { SelectInternetExplorer(); }
void TForm1::N20Click(Component&) { SelectOtherBrowser(); }
void TForm1::SS5Click(Component&) { SelectOtherBrowser(); }
void TForm1::NoClick(Component&) { KeepRepeatedNames(); }
void TForm1::N25Click(Component&) { KeepRepeatedNames(); }
void TForm1::YesClick(Component&) { DropRepeatedNames(); }
void TForm1::N26Click(Component&) { DropRepeatedNames(); }

// --- exit ------------------------------------------------------------------

void TForm1::N4Click(Component&) { Close(); }
void TForm1::Exit1Click(Component&) { Close(); }
