/*
 * Routes a target to the current platform object, either as an argument to a started program or
 * through the shell, returning its result unchanged.
 */
#include "lookup/launch.h"

std::optional<LaunchFailure> LaunchInBrowser(const Form* owner, const std::string& target, std::int32_t browserChoice,
                                             const std::string& browserProgram) {
  if (browserChoice == 1) return CurrentPlatform().StartProgram(owner, browserProgram, target);
  return OpenWithShell(owner, target);
}

std::optional<LaunchFailure> OpenWithShell(const Form* owner, const std::string& target) {
  return CurrentPlatform().ShellOpen(owner, target);
}
