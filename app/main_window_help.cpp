// Names follow the window description. The main window's help commands and
// its two ways of opening a page or a file.
#include "about/about_boxes.h"
#include "about/help_addresses.h"
#include "app/main_window.h"
#include "lookup/launch.h"

void TForm1::ShowInBrowser(const std::string& target) {
  if (auto failure = LaunchInBrowser(this, target, BrowserChoice, Conf.browserProgram))
    WarnLaunchFailure(InterfaceLanguage, *failure);
}

void TForm1::ShowWithShell(const std::string& target) {
  if (auto failure = OpenWithShell(this, target)) WarnLaunchFailure(InterfaceLanguage, *failure);
}

void TForm1::ShowEnglishHelp() { ShowWithShell(HelpPageEnglish(Conf)); }
void TForm1::ShowRussianHelp() { ShowWithShell(HelpPageRussian(Conf)); }
void TForm1::ShowAboutBox1() { AboutBox1->ShowModal(); }
void TForm1::ShowAboutBox() { AboutBox->ShowModal(); }
