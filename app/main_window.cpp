// Names follow the window description. The main window: construction, the
// creation handler and start-up, the handler table, the interface language
// and the preference commands with the settings files they write. The
// lookup, batch and help commands are in main_window_lookup.cpp,
// main_window_batch.cpp and main_window_help.cpp; the words they show, in
// texts/interface_text.h.
#include "app/main_window.h"

#include "about/about_boxes.h"
#include "about/help_addresses.h"
#include "app/main_window_description.h"
#include "platform/native_file.h"
#include "platform/paths.h"
#include "platform/whole_files.h"
#include "report/batch_run.h"

TForm1* Form1 = nullptr;
std::string DataDir;
std::int32_t DataDirLength = 0;
std::int32_t InterfaceLanguage = 0;
std::int32_t BrowserChoice = 0;
std::int32_t RemoveRepeats = 0;
std::int32_t AddressCount = 0;
BrindlemarkConf Conf;
std::int32_t QueryStatus = 0;
std::string InputText;
std::string InputCopy;
std::string QueryUrl;

std::string DataPath(std::string_view fileName) { return ComposeDataPath(DataDir, DataDirLength, fileName); }

void ResetProgramState() {
  delete AboutBox1;
  delete AboutBox;
  delete Form1;
  AboutBox1 = nullptr;
  AboutBox = nullptr;
  Form1 = nullptr;
  SetAboutLink({});
  DataDir.clear();
  DataDirLength = 0;
  InterfaceLanguage = BrowserChoice = RemoveRepeats = AddressCount = QueryStatus = 0;
  Conf = BrindlemarkConf{};
  InputText.clear();
  InputCopy.clear();
  QueryUrl.clear();
  ForgetStartupDirectory();
}

namespace {

// clang-format off
const TForm1::HandlerBinding kHandlerTable[] = {
    // Interface language.
    {"Button8Click", &TForm1::ApplyRussianInterface},
    {"N22Click", &TForm1::ApplyRussianInterface},
    {"Russian1Click", &TForm1::ApplyRussianInterface},
    {"Button9Click", &TForm1::ApplyEnglishInterface},
    {"N23Click", &TForm1::ApplyEnglishInterface},
    {"English1Click", &TForm1::ApplyEnglishInterface},
    // Browser and repetition preferences.
    {"RRClick", &TForm1::SelectInternetExplorer},
    {"SS4Click", &TForm1::SelectInternetExplorer},
    {"N20Click", &TForm1::SelectOtherBrowser},
    {"SS5Click", &TForm1::SelectOtherBrowser},
    {"NoClick", &TForm1::KeepRepeatedNames},
    {"N25Click", &TForm1::KeepRepeatedNames},
    {"YesClick", &TForm1::DropRepeatedNames},
    {"N26Click", &TForm1::DropRepeatedNames},
    {"Httpslinks1Click", &TForm1::FindSecureLinks},
    {"N27Click", &TForm1::FindSecureLinks},
    {"Httpslinks2Click", &TForm1::SkipSecureLinks},
    {"N28Click", &TForm1::SkipSecureLinks},
    // Single-site lookup.
    {"Button1Click", &TForm1::QueryFromInputField},
    {"N2Click", &TForm1::QueryFromInputField},
    {"Inputstring1Click", &TForm1::QueryFromInputField},
    {"Button2Click", &TForm1::QueryFromClipboard},
    {"N1Click", &TForm1::QueryFromClipboard},
    {"Clipboard1Click", &TForm1::QueryFromClipboard},
    // Batch commands.
    {"Button3Click", &TForm1::OpenDataFile},
    {"afq1Click", &TForm1::OpenDataFile},
    {"Inputdatafile1Click", &TForm1::OpenDataFile},
    {"Button4Click", &TForm1::ExtractFromDataFile},
    {"WWW1Click", &TForm1::ExtractFromDataFile},
    {"Etr1Click", &TForm1::ExtractFromDataFile},
    {"Button5Click", &TForm1::CountTicFromDataFile},
    {"N8Click", &TForm1::CountTicFromDataFile},
    {"CountTIC1Click", &TForm1::CountTicFromDataFile},
    {"Button6Click", &TForm1::ExtractFromChosenFile},
    {"WWW2Click", &TForm1::ExtractFromChosenFile},
    {"EtractWWWaddresses1Click", &TForm1::ExtractFromChosenFile},
    {"Button7Click", &TForm1::CountTicFromChosenFile},
    {"N10Click", &TForm1::CountTicFromChosenFile},
    {"CountTIC2Click", &TForm1::CountTicFromChosenFile},
    {"N29Click", &TForm1::ShowChanges},
    {"Changes1Click", &TForm1::ShowChanges},
    // Help and About.
    {"HelponWEB1Click", &TForm1::ShowEnglishHelp},
    {"Web1Click", &TForm1::ShowRussianHelp},
    {"About1Click", &TForm1::ShowAboutBox1},
    {"N6Click", &TForm1::ShowAboutBox},
    // Exit.
    // The data directory.
    {"N40Click", &TForm1::ChooseDataFolder},
    {"Datafolder1Click", &TForm1::ChooseDataFolder},
    {"N41Click", &TForm1::OpenDataFolder},
    {"Opendatafolder1Click", &TForm1::OpenDataFolder},
    {"N4Click", &TForm1::Close},
    {"Exit1Click", &TForm1::Close},
};
// clang-format on

// The browser, repetition and https-link preferences: the variable, the
// file that keeps it (with the key of its line, for "brindlemark.conf"), the
// value a command stores, and the menu items that show that value. One row
// of each variable also stands for every value that no row stores.
struct Preference {
  std::int32_t* variable;
  const char* file;
  const char* confKey;  // the line of the file that keeps it; null: the whole file
  std::int32_t value;
  const char* content;
  const char* items[2];  // checked when the variable holds this row's value
  bool otherValues;      // ... or a value of no row
};
// clang-format off
const Preference kPreferences[] = {
    {&BrowserChoice, "setb.txt", nullptr, 1, "1", {"RR", "SS4"}, false},
    {&BrowserChoice, "setb.txt", nullptr, 0, "0", {"N20", "SS5"}, true},
    {&RemoveRepeats, "setr.txt", nullptr, 0, "0", {"N25", "No"}, false},
    {&RemoveRepeats, "setr.txt", nullptr, 1, "1", {"N26", "Yes"}, true},
    {&Conf.secureAddresses, kConfFile, kSecureAddressesKey, 1, "1", {"N27", "Httpslinks1"}, false},
    {&Conf.secureAddresses, kConfFile, kSecureAddressesKey, 0, "0", {"N28", "Httpslinks2"}, true},
};
// clang-format on
enum PreferenceRow : std::size_t {
  kInternetExplorer,
  kOtherBrowser,
  kKeepRepeats,
  kRemoveRepeats,
  kFindSecureLinks,
  kSkipSecureLinks
};

// Writes a settings file, and warns in the interface language when it cannot
// be written.
void StoreSetting(const std::string& path, std::string_view content) {
  if (auto e = WriteWholeFile(path, content)) WarnFileProblem(InterfaceLanguage, *e);
}

constexpr std::string_view kDataFileName = "indata.txt";

bool EndsWithDataFileName(const std::string& path) {
  return path.size() >= kDataFileName.size() &&
         path.compare(path.size() - kDataFileName.size(), kDataFileName.size(), kDataFileName) == 0;
}

}  // namespace

std::string DataDirOfChosenFile(const std::string& path) { return path.substr(0, path.size() - kDataFileName.size()); }

const std::span<const TForm1::HandlerBinding> TForm1::kHandlers = kHandlerTable;

TForm1::TForm1() : Form(kForm1Desc) {
  Form1 = this;
  OpenDialog1.filters = {{"*.htm", "*.*htm*"}, {"*.txt", "*.txt"}, {"*.rtf", "*.rtf"}, {"*.*", "*.*"}};
  OpenDialog1.multiSelect = true;
  OpenDialog2.filters = {{"*.txt", "*.txt"}};
  OpenDialog2.defaultExt = "txt";
  OpenDialog2.fileName = "indata";

  for (const HandlerBinding& h : kHandlers)
    Bind(h.name, [this, command = h.command](Component&) { (this->*command)(); });

  QueryStatus = kQueryWindowReady;
  InterfaceLanguage = kRussian;

  // Restore the interface language; the first time, the desktop's.
  const std::string languageFile = StartupPath("set.txt");
  if (!CurrentPlatform().FileExists(languageFile)) {
    if (IsRussianLanguage(CurrentPlatform().DesktopLanguage())) {
      ApplyRussianInterface();
    } else {
      languageFromDesktop_ = true;
      ApplyEnglishInterface();
    }
  } else if (ReadSettingChar(languageFile) == 'r') {
    ApplyRussianInterface();
  } else {
    ApplyEnglishInterface();
  }

  (*this)["Edit1"].SetText("");
  (*this)["Edit2"].SetVisible(false);
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::FormCreate(Form&) {
  Platform& platform = CurrentPlatform();
  // A settings file that is a pipe, a device or a folder has been read as
  // one that cannot be read: say so, once for each.
  for (const char* name : {kConfFile, "set.txt", "sett.txt", "setb.txt", "setr.txt", "setf.txt"}) {
    if (auto e = RefusedSettingsFile(StartupPath(name))) WarnFileProblem(InterfaceLanguage, *e);
  }
  const StoredSettings stored =
      ReadStoredSettings(StartupPath(""), [&platform](const std::string& path) { return platform.FileExists(path); });

  // Data directory.
  if (stored.dataDirExists) {
    DataDir = stored.dataDir;
    DataDirLength = static_cast<std::int32_t>(DataDir.size());
  } else {
    ShowBox(FirstStartBox());
    // A cancel leaves the first start: nothing is kept, and the next start
    // asks again.
    const std::optional<std::string> chosen = ChooseDataFile(platform.DocumentsFolder());
    if (!chosen) {
      firstStartLeft_ = true;
      return;
    }
    const std::string& candidate = *chosen;
    DataDir = DataDirOfChosenFile(candidate);
    DataDirLength = static_cast<std::int32_t>(DataDir.size());
    StoreSetting(StartupPath("sett.txt"), SettingTextOfPath(DataDir));
    // The Russian items carry the marks after a first start, unless the
    // desktop's language gave the English interface.
    CheckLanguageItems(!languageFromDesktop_);
  }

  // The browser preference, then the repetition preference: a missing file
  // is created with 0, a file without a number leaves the variable as it is.
  for (auto [setting, row] : {std::pair{&stored.browser, kOtherBrowser}, std::pair{&stored.repeats, kKeepRepeats}}) {
    const Preference& p = kPreferences[row];
    if (!setting->exists) {
      *p.variable = 0;
      StoreSetting(StartupPath(p.file), "0");
    } else if (setting->value) {
      *p.variable = *setting->value;
    }
    ShowPreferenceMarks(*p.variable);
  }
  // The https-link preference, as "brindlemark.conf" gave it.
  ShowPreferenceMarks(Conf.secureAddresses);
}

void ShowSettleNotice(const SettleNotice& notice) {
  if (notice.previousSetRestored)
    CurrentPlatform().MessageBox(PreviousSetRestoredText(InterfaceLanguage), ApplicationTitle());
  if (!notice.journalSetAside.empty())
    CurrentPlatform().MessageBox(JournalSetAsideText(InterfaceLanguage, notice.journalSetAside), ApplicationTitle());
}

std::optional<std::string> TForm1::ChooseDataFile(const std::string& initialDir) {
  Platform& platform = CurrentPlatform();
  OpenDialog2.fileName = "indata";
  OpenDialog2.initialDir = initialDir;
  OpenDialog2.title = [](const std::string& folder) { return DataFolderDialogTitle(InterfaceLanguage, folder); };
  for (;;) {
    if (!platform.Execute(OpenDialog2)) return std::nullopt;
    const std::string candidate = OpenDialog2.fileName;
    if (EndsWithDataFileName(candidate)) {
      // A data file chosen by a name that does not exist yet starts out
      // empty, so that opening it shows an empty file rather than an
      // error; a name typed into a folder that does not exist is refused.
      native::CreateIfMissing(candidate);
      if (platform.FileExists(candidate)) return candidate;
      ShowBox(NoFolderBox(candidate));
    } else {
      ShowBox(WrongChoiceBox());
    }
    OpenDialog2.fileName = "indata";
  }
}

namespace {

// Files handed over by a later start: taken as a drop is, refused while a
// command runs.
void TakeHandedFiles(const std::string& key) {
  CurrentPlatform().TakeHandedFiles(key, [](const std::vector<std::string>& paths) {
    if (!Form1 || !Form1->TakesFiles() || paths.empty()) return false;
    CurrentPlatform().Later([paths] {
      if (Form1 && Form1->View()) Form1->View()->DropFromScreen(*Form1, paths);
    });
    return true;
  });
}

// The data directory as a folder: what stands before the data file's name.
std::string DataFolder() { return FolderOf(DataPath("outdata.txt")); }

}  // namespace

std::string HandOverKey(const std::string& folder) {
  // FNV-1a of the folder's whole path: a short name that a socket's or a
  // window's name can hold.
  std::uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : native::CanonicalFolder(AbsolutePath(folder))) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  static const char digits[] = "0123456789abcdef";
  std::string key = "brindlemark-";
  for (int shift = 60; shift >= 0; shift -= 4) key += digits[(hash >> shift) & 0xF];
  return key;
}

void TForm1::ChooseDataFolder() {
  if (running_) return;
  // Files handed over meanwhile are refused: they would go to the folder
  // that is being left.
  running_ = true;
  struct Restore {
    bool& flag;
    ~Restore() { flag = false; }
  } restore{running_};
  Platform& platform = CurrentPlatform();
  const std::string current = AbsolutePath(DataFolder());
  const std::optional<std::string> chosen =
      ChooseDataFile(platform.FileExists(current) ? current : platform.DocumentsFolder());
  if (!chosen) return;
  DataDir = DataDirOfChosenFile(*chosen);
  DataDirLength = static_cast<std::int32_t>(DataDir.size());
  StoreSetting(StartupPath("sett.txt"), SettingTextOfPath(DataDir));
  ShowSettleNotice(SettleDataDirectory(DataFolder()));
  TakeHandedFiles(HandOverKey(DataFolder()));
}

void TForm1::OpenDataFolder() { ShowWithShell(AbsolutePath(DataFolder())); }

namespace {

// Hands the files to the window of the data directory `folder` when one
// runs: true when it answered (it took them, or it is busy, said here in
// the language of `languageFile`, or of the desktop without one).
bool HandedToRunningWindow(const std::string& folder, const std::vector<std::string>& files) {
  Platform& platform = CurrentPlatform();
  const std::optional<bool> taken = platform.HandFiles(HandOverKey(folder), files);
  if (!taken) return false;
  if (!*taken) {
    const std::string languageFile = StartupPath("set.txt");
    const bool russian = platform.FileExists(languageFile) ? ReadSettingChar(languageFile) == 'r'
                                                           : IsRussianLanguage(platform.DesktopLanguage());
    WarnFileProblem(russian ? kRussian : kEnglish,
                    FileError{FileAction::Write, AbsolutePath(folder), native::kFolderBusy});
  }
  return true;
}

}  // namespace

bool StartUp(const std::vector<std::string>& files) {
  ResolveStartupDirectory();
  Platform& platform = CurrentPlatform();
  // Files for a window that runs already on the kept data directory go to
  // it before anything here is made or written.
  if (!files.empty() && platform.FileExists(StartupPath("sett.txt")) &&
      RefusedSettingsFile(StartupPath("sett.txt")) == std::nullopt) {
    const std::string kept = ReadSettingPath(StartupPath("sett.txt")).value_or("");
    if (HandedToRunningWindow(FolderOf(ComposeDataPath(kept, static_cast<std::int32_t>(kept.size()), "outdata.txt")),
                              files))
      return false;
  }
  LoadBrindlemarkConf(StartupPath(kConfFile), Conf);
  // The About boxes' link warns in the language shown when it is clicked,
  // and an opening that fails later in the language shown then.
  const auto warn = [](const LaunchFailure& f) { WarnLaunchFailure(InterfaceLanguage, f); };
  SetAboutLink({MakerSite(Conf), warn});
  platform.SetLaunchEnd(warn);
  const bool firstStart = !platform.FileExists(StartupPath("sett.txt"));
  CreateForm(Form1);
  if (Form1->FirstStartLeft()) return false;
  // A first start's data directory may be that of a window that runs.
  if (firstStart && !files.empty() && HandedToRunningWindow(DataFolder(), files)) return false;
  ShowSettleNotice(SettleDataDirectory(DataFolder()));
  TakeHandedFiles(HandOverKey(DataFolder()));
  for (const std::string& key : Conf.refusedTemplates)
    platform.MessageBox(RefusedTemplateText(InterfaceLanguage, StartupPath(kConfFile), key), ApplicationTitle());
  CreateForm(AboutBox);
  CreateForm(AboutBox1);
  // The files run once the window shows, as a drop on it.
  if (!files.empty()) {
    platform.Later([files] {
      if (Form1 && Form1->View()) Form1->View()->DropFromScreen(*Form1, files);
    });
  }
  return true;
}

// --- interface language ----------------------------------------------------

void TForm1::SetLanguageSet(LanguageSet shown) {
  for (const auto& c : Components()) {
    if (c->Language() != LanguageSet::Both) c->SetVisible(c->Language() == shown);
  }
  (*this)["Edit1"].SetCaption(InputFieldName(shown == LanguageSet::Russian ? kRussian : kEnglish));
  CheckLanguageItems(shown == LanguageSet::Russian);
}

void TForm1::CheckLanguageItems(bool russian) {
  for (const char* name : {"Russian1", "N22"}) (*this)[name].SetChecked(russian);
  for (const char* name : {"English1", "N23"}) (*this)[name].SetChecked(!russian);
}

void TForm1::ApplyRussianInterface() {
  SetLanguageSet(LanguageSet::Russian);
  InterfaceLanguage = kRussian;
  StoreSetting(StartupPath("set.txt"), "r");
  ShowSkippedLinks();
}

void TForm1::ApplyEnglishInterface() {
  SetLanguageSet(LanguageSet::English);
  InterfaceLanguage = kEnglish;
  StoreSetting(StartupPath("set.txt"), "e");
  ShowSkippedLinks();
}

void TForm1::ShowSkippedLinks() {
  // Shown only while it has something to say: an empty label would stand
  // nameless among the controls a screen reader reads.
  (*this)["Label5"].SetVisible(skippedLinks_ != 0);
  (*this)["Label5"].SetCaption(
      skippedLinks_ == 0 ? "" : SkippedSecureLinksText(InterfaceLanguage, skippedLinks_, skippedHosts_));
}

// --- preferences -----------------------------------------------------------

void TForm1::ShowPreferenceMarks(const std::int32_t& variable) {
  bool matched = false;
  for (const Preference& p : kPreferences)
    if (p.variable == &variable && p.value == variable) matched = true;
  for (const Preference& p : kPreferences) {
    if (p.variable != &variable) continue;
    const bool checked = matched ? p.value == variable : p.otherValues;
    for (const char* item : p.items) (*this)[item].SetChecked(checked);
  }
}

void TForm1::ApplyPreference(std::size_t row) {
  const Preference& p = kPreferences[row];
  *p.variable = p.value;
  if (p.confKey == nullptr) {
    StoreSetting(StartupPath(p.file), p.content);
  } else if (auto e = StoreConfValue(StartupPath(p.file), p.confKey, p.content)) {
    WarnFileProblem(InterfaceLanguage, *e);
  }
  ShowPreferenceMarks(*p.variable);
}

void TForm1::SelectInternetExplorer() { ApplyPreference(kInternetExplorer); }
void TForm1::SelectOtherBrowser() { ApplyPreference(kOtherBrowser); }
void TForm1::KeepRepeatedNames() { ApplyPreference(kKeepRepeats); }
void TForm1::DropRepeatedNames() { ApplyPreference(kRemoveRepeats); }
void TForm1::FindSecureLinks() { ApplyPreference(kFindSecureLinks); }
void TForm1::SkipSecureLinks() { ApplyPreference(kSkipSecureLinks); }
