/*
 * Builds the texts of warning boxes in Russian or English and shows them through the current
 * platform. Building and showing are separate functions, so a text can be had without a box. The
 * language is read from InterfaceLanguage at each call, so a switch takes effect with the next
 * warning. StoreSetting joins this to file writing: an error from WriteWholeFile goes straight to
 * a warning.
 */
#include "app/warnings.h"

#include "app/main_window.h"
#include "platform/native_file.h"

namespace {

bool English() { return InterfaceLanguage == kEnglish; }

}  // namespace

std::string FileWarningText(FileAction action, const std::string& path, int code) {
  // Tested before the action, which plays no part here: the text names neither the operation nor a
  // system reason.
  if (code == native::kFolderBusy) {
    return (English() ? "another run is writing the files of this data directory"
                      : "другой запуск записывает файлы этой папки данных") +
           std::string("\n") + path;
  }
  std::string verb;
  switch (action) {
    case FileAction::Open:
      verb = English() ? "Cannot open the file" : "Не удалось открыть файл";
      break;
    case FileAction::Read:
      verb = English() ? "Cannot read the file" : "Не удалось прочитать файл";
      break;
    case FileAction::Write:
      verb = English() ? "Cannot write the file" : "Не удалось записать файл";
      break;
  }
  std::string reason = native::ErrorText(code);
  // This code gets its own wording in place of what ErrorText returned.
  if (code == native::kNotRegularFile) reason = English() ? "not a regular file" : "это не обычный файл";
  return verb + "\n" + path + "\n\n" + reason;
}

void WarnFileProblem(const FileError& e) {
  CurrentPlatform().MessageBox(FileWarningText(e.action, e.path, e.code), ApplicationTitle());
}

std::string LaunchWarningText(const LaunchFailure& failure) {
  // The whole name must match, so "/usr/bin/xdg-open" would get the browser advice.
  const bool opener = failure.program == "xdg-open";
  std::string text = English() ? "Cannot start \"" : "Не удалось запустить \"";
  text += failure.program + "\":\n" + failure.reason + "\n\n";
  if (opener) {
    text += English() ? "Files and addresses are opened by xdg-open: install the package xdg-utils."
                      : "Файлы и адреса открывает программа xdg-open: установите пакет xdg-utils.";
  } else {
    text += English() ? "Name the browser to start in browser_program of brindlemark.conf, "
                        "or choose the browser \"Other\" in the Settings menu."
                      : "Укажите запускаемый браузер в строке browser_program файла brindlemark.conf "
                        "или выберите браузер \"Другой\" в меню \"Настройки\".";
  }
  return text;
}

void WarnLaunchFailure(const LaunchFailure& failure) {
  CurrentPlatform().MessageBox(LaunchWarningText(failure), ApplicationTitle());
}

// The caller gets no result, so it carries on with the new value after a failed write.
void StoreSetting(const std::string& path, std::string_view content) {
  if (auto e = WriteWholeFile(path, content)) WarnFileProblem(*e);
}
