// Names follow the window description: the main window TForm1, its
// components and handlers, and the program-wide variables of its commands.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/form.h"
#include "platform/platform.h"
#include "report/batch_run.h"
#include "settings/settings.h"
#include "store/set_replacement.h"
#include "texts/interface_text.h"
#include "texts/warning_boxes.h"

class TForm1 : public Form {
 public:
  TForm1();
  ~TForm1() override;

  void FormCreate(Form& sender) override;
  // True when the first start's dialog was cancelled: no data directory was
  // chosen, and the program ends.
  bool FirstStartLeft() const { return firstStartLeft_; }

  // "Data folder…": the first start's choice of the data file again; a
  // cancel keeps the data directory. Refused while a command runs.
  void ChooseDataFolder();
  // "Open data folder": the data directory in the file manager.
  void OpenDataFolder();

  // Interface language.
  void ApplyRussianInterface();
  void ApplyEnglishInterface();

  // Browser, repetition and https-link preferences, each a row of the
  // preference table.
  void SelectInternetExplorer();
  void SelectOtherBrowser();
  void KeepRepeatedNames();
  void DropRepeatedNames();
  void FindSecureLinks();
  void SkipSecureLinks();

  // Single-site lookup.
  void BuildSiteQuery();
  void QueryFromInputField();
  void QueryFromClipboard();

  // Batch commands. The extraction runs, followed by the removal of repeated
  // names when the preference asks for it: the path of the file to show, or
  // nullopt (after a warning) when a file failed.
  std::optional<std::string> ProcessDataFile(BatchAction action);
  std::optional<std::string> ProcessChosenFile(BatchAction action);
  void OpenDataFile();
  void ExtractFromDataFile();
  void CountTicFromDataFile();
  void ExtractFromChosenFile();
  void CountTicFromChosenFile();
  // Files dropped on the window: "Count TIC" for chosen files on them, in
  // the order given, as if they had been chosen in the dialog. Refused
  // while a command runs.
  void FilesDropped(const std::vector<std::string>& paths) override;
  bool TakesFiles() const override { return !running_; }
  // "Changes since the previous report": the latest run in the history
  // against the one before it of the same sources, as "changes.html" shown
  // with the browser setting; a warning when there is no such earlier run.
  void ShowChanges();

  // Help and About.
  void ShowEnglishHelp();
  void ShowRussianHelp();
  void ShowAboutBox();
  void ShowAboutBox1();

  // Opens with the browser setting, or with the default handler; a program
  // that cannot be started is reported in the interface language.
  void ShowInBrowser(const std::string& target);
  void ShowWithShell(const std::string& target);

  OpenDialog OpenDialog1;
  OpenDialog OpenDialog2;

  // Every click handler of the window by name, and the command it runs.
  struct HandlerBinding {
    const char* name;
    void (TForm1::*command)();
  };
  static const std::span<const HandlerBinding> kHandlers;

 private:
  // A run on the chosen files, read in turn as one source, or on the data
  // file without any.
  std::optional<std::string> RunBatchSteps(BatchAction action, const std::vector<std::string>& chosen);
  // One run of it, its lock held until the function returns: true when the
  // person asked to run again finding https: links too; else `shown` is the
  // file to show, if any.
  bool RunBatchOnce(BatchAction action, const std::vector<std::string>& chosen, std::optional<std::string>& shown);
  // What a finished run leads to: the question whether to find https: links
  // too (true on Yes), the box that says nothing was found, or the file to
  // show in `shown`; the run's record kept or withdrawn with it.
  bool ShowFoundOrAsk(const BatchRequest& request, BatchOutcome& outcome, std::optional<std::string>& shown);
  // The first start's dialog until it gives a path that ends in
  // "indata.txt" and whose file exists (made empty when missing); nullopt
  // on a cancel.
  std::optional<std::string> ChooseDataFile(const std::string& initialDir);
  void SetLanguageSet(LanguageSet shown);
  void CheckLanguageItems(bool russian);
  void ApplyPreference(std::size_t row);
  void ShowPreferenceMarks(const std::int32_t& variable);

  // Label5 says how many "https:" links the last run passed over, and to
  // how many hosts, in the interface language; empty when it passed none.
  void ShowSkippedLinks();

  bool firstStartLeft_ = false;
  bool languageFromDesktop_ = false;  // no "set.txt": the desktop's language gave English
  bool running_ = false;              // a batch command is under way
  std::size_t skippedLinks_ = 0;
  std::size_t skippedHosts_ = 0;
};

extern TForm1* Form1;

// The data directory prefix: the path of the chosen "indata.txt" without its
// last 10 characters (normally ending in '/'). Empty until FormCreate.
extern std::string DataDir;
extern std::int32_t DataDirLength;
// kRussian or kEnglish.
extern std::int32_t InterfaceLanguage;
// 1: open pages with the named browser program; any other value: the default handler.
extern std::int32_t BrowserChoice;
// 0: keep repeated names; any other value asks for their removal.
extern std::int32_t RemoveRepeats;
// Rows written by the last extraction run.
extern std::int32_t AddressCount;
// The settings of "brindlemark.conf".
extern BrindlemarkConf Conf;

// Single-site lookup state.
inline constexpr std::int32_t kQueryWindowReady = 33;  // the window is constructed
inline constexpr std::int32_t kQueryComposed = 3;      // a query address was composed
inline constexpr std::int32_t kQueryEmptyInput = 11;   // the empty-input warning was shown
extern std::int32_t QueryStatus;
extern std::string InputText;
extern std::string InputCopy;
extern std::string QueryUrl;

// The data directory of a chosen data file: its path without "indata.txt".
std::string DataDirOfChosenFile(const std::string& path);

// The path of a file in the data directory: the first DataDirLength bytes of
// DataDir followed by the name, with no separator added.
std::string DataPath(std::string_view fileName);

// The progress window of a batch command, and the text over its bar while
// the command reads `path` in the given stage, in the interface language.
ProgressTexts BatchProgressTexts(BatchAction action);
std::string BatchStageText(BatchStage stage, const std::string& path);

// Start-up once the platform is installed: the settings folder (the working
// directory), "brindlemark.conf", the main window, then the About boxes.
// Files given to the program (whole paths, in order) go to a window of the
// same data directory that runs already, when there is one; else this
// window runs "Count TIC" on them, as on a drop, once it shows. False when
// the program ends without showing a window: the first start was left, or
// the files were handed over (or refused, said in a box).
bool StartUp(const std::vector<std::string>& files = {});
// The name under which a window of the data directory `folder` takes the
// files of later starts: the same for every spelling of the folder.
std::string HandOverKey(const std::string& folder);
// Tells what a settling of the data directory found (SettleNotice), one box each.
void ShowSettleNotice(const SettleNotice& notice);
// Deletes the windows and sets every variable above back to its value when
// the program is loaded (tests).
void ResetProgramState();
