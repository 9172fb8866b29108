// The main window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/form.h"
#include "platform/platform.h"

// One class holds the handlers of every command group, while some of the state they work on lies
// outside it, in globals such as QueryStatus and InputText. The handlers are registered by name in
// the constructor, so declaring one here is not enough for it to run.
class TForm1 : public Form {
 public:
  // Needs a working CurrentPlatform(): it looks for set.txt through it, and applying the language
  // writes that file, which can bring up a warning box during construction.
  TForm1();
  ~TForm1() override;

  // Can stay in a loop of dialogs until a data file is chosen, so the platform must already be
  // able to show them.
  void FormCreate(Form& sender) override;

  // Interface language.
  void ApplyRussianInterface();
  void ApplyEnglishInterface();
  void Button8Click(Component& sender);
  void N22Click(Component& sender);
  void Russian1Click(Component& sender);
  void Button9Click(Component& sender);
  void N23Click(Component& sender);
  void English1Click(Component& sender);

  // Preferences.
  void SelectInternetExplorer();
  void SelectOtherBrowser();
  void KeepRepeatedNames();
  void DropRepeatedNames();
  void RRClick(Component& sender);
  void SS4Click(Component& sender);
  void N20Click(Component& sender);
  void SS5Click(Component& sender);
  void NoClick(Component& sender);
  void N25Click(Component& sender);
  void YesClick(Component& sender);
  void N26Click(Component& sender);

  // Single-site lookup.
  void BuildSiteQuery();
  void Button1Click(Component& sender);
  void Button2Click(Component& sender);
  void N1Click(Component& sender);
  void N2Click(Component& sender);
  void Clipboard1Click(Component& sender);
  void Inputstring1Click(Component& sender);

  // Batch commands.
  // The extraction runs; false (after a warning) when a file failed.
  bool ProcessDataFile();
  bool ProcessChosenFile();
  void Button3Click(Component& sender);
  void afq1Click(Component& sender);
  void Inputdatafile1Click(Component& sender);
  void Button4Click(Component& sender);
  void WWW1Click(Component& sender);
  void Etr1Click(Component& sender);
  void Button5Click(Component& sender);
  void N8Click(Component& sender);
  void CountTIC1Click(Component& sender);
  void Button6Click(Component& sender);
  void WWW2Click(Component& sender);
  void EtractWWWaddresses1Click(Component& sender);
  void Button7Click(Component& sender);
  void N10Click(Component& sender);
  void CountTIC2Click(Component& sender);

  // Help and About.
  void HelponWEB1Click(Component& sender);
  void Web1Click(Component& sender);
  void About1Click(Component& sender);
  void N6Click(Component& sender);

  // Exit.
  void N4Click(Component& sender);
  void Exit1Click(Component& sender);

  OpenDialog OpenDialog1;
  // Asks for the data file at the first start; FormCreate reads the choice from its fileName.
  OpenDialog OpenDialog2;

 private:
  void ShowTicReport(bool chosenFile);
  void ShowNameList(bool chosenFile);
  // Changes visibility and ticks without storing anything; the Apply methods add the variable and
  // the file.
  void SetLanguageSet(bool russian);
  void CheckBrowserItems(bool internetExplorer);
  // Takes true for keeping repeats, the reverse of RemoveRepeats.
  void CheckRepetitionItems(bool keep);
  void CheckLanguageItems(bool russian);
};

// Null until a window is constructed and again after it is destroyed, so a user of it must run
// within that time or test it.
extern TForm1* Form1;

// Single-site lookup state.
extern std::int32_t QueryStatus;
extern std::string InputText;
extern std::string InputCopy;
extern std::string QueryUrl;
