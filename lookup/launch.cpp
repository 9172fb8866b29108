#include "lookup/launch.h"

#include "platform/platform.h"
#include "settings/settings.h"

void LaunchInBrowser(const Form* owner, const std::string& target) {
  if (BrowserChoice == 1) {
    CurrentPlatform().StartProgram(owner, Settings.browserProgram, target);
  } else {
    OpenWithShell(owner, target);
  }
}

void OpenWithShell(const Form* owner, const std::string& target) {
  CurrentPlatform().ShellOpen(owner, target);
}
