/*
 * Builds a warning about a failed file operation, in English or Russian, and shows it through the
 * current platform's message box.
 */
#include "settings/file_warning.h"

#include <cstring>

#include "platform/platform.h"
#include "settings/settings.h"

std::string FileWarningText(FileAction action, const std::string& path, int code) {
  const char* reason = std::strerror(code);
  // Any value but 2 gives Russian; the reason above comes from strerror and does not follow this
  // choice.
  const bool english = InterfaceLanguage == 2;
  std::string verb;
  switch (action) {
    case FileAction::Open:
      verb = english ? "Cannot open the file" : "Не удалось открыть файл";
      break;
    case FileAction::Read:
      verb = english ? "Cannot read the file" : "Не удалось прочитать файл";
      break;
    case FileAction::Write:
      verb = english ? "Cannot write the file" : "Не удалось записать файл";
      break;
  }
  return verb + "\n" + path + "\n\n" + reason;
}

void WarnFileProblem(FileAction action, const std::string& path, int code) {
  CurrentPlatform().MessageBox(FileWarningText(action, path, code), ApplicationTitle());
}
