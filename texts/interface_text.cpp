#include "texts/interface_text.h"

#include "platform/native_file.h"

namespace {

// The text of the language: the English one in English, the Russian one in
// any other.
const char* Pick(std::int32_t language, const char* russian, const char* english) {
  return language == kEnglish ? english : russian;
}

const char* kWrongChoiceCaption = "Choice wrong !  //   Выбор неправильный !";

}  // namespace

void ShowBox(const BoxText& box) { CurrentPlatform().MessageBox(box.text, box.caption); }

// --- the first start -------------------------------------------------------

BoxText FirstStartBox() {
  return {"Choose, please, the data file of the program -- indata.txt --  //  "
          "Выберите, пожалуйста, файл данных программы -- indata.txt --",
          "Adjustment of the program at the first start / Настройка программы при первом запуске"};
}

BoxText WrongChoiceBox() {
  return {"Choose, please, the data file of the program -- indata.txt --  //  "
          "Пожалуйста, выберите  -- indata.txt -- файл данных программы",
          kWrongChoiceCaption};
}

BoxText NoFolderBox(const std::string& path) {
  const std::size_t cut = path.find_last_of(native::kSeparators);
  const std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  return {"The folder of the data file does not exist or cannot be written:  " + folder +
              "  //  Папка файла данных не существует или закрыта для записи:  " + folder,
          kWrongChoiceCaption};
}

// --- files -----------------------------------------------------------------

std::string FileWarningText(std::int32_t language, FileAction action, const std::string& path, int code) {
  if (code == native::kFolderBusy) {
    return Pick(language, "другой запуск записывает файлы этой папки данных",
                "another run is writing the files of this data directory") +
           std::string("\n") + path;
  }
  const char* verb = "";
  switch (action) {
    case FileAction::Open:
      verb = Pick(language, "Не удалось открыть файл", "Cannot open the file");
      break;
    case FileAction::Read:
      verb = Pick(language, "Не удалось прочитать файл", "Cannot read the file");
      break;
    case FileAction::Write:
      verb = Pick(language, "Не удалось записать файл", "Cannot write the file");
      break;
  }
  std::string reason = native::ErrorText(code);
  if (code == native::kNotRegularFile) reason = Pick(language, "это не обычный файл", "not a regular file");
  return verb + ("\n" + path) + "\n\n" + reason;
}

void WarnFileProblem(std::int32_t language, const FileError& e) {
  CurrentPlatform().MessageBox(FileWarningText(language, e.action, e.path, e.code), ApplicationTitle());
}

// --- launches --------------------------------------------------------------

std::string LaunchWarningText(std::int32_t language, const LaunchFailure& failure) {
  std::string text = Pick(language, "Не удалось запустить \"", "Cannot start \"");
  text += failure.program + "\":\n" + failure.reason + "\n\n";
  if (failure.program == "xdg-open") {
    text += Pick(language, "Файлы и адреса открывает программа xdg-open: установите пакет xdg-utils.",
                 "Files and addresses are opened by xdg-open: install the package xdg-utils.");
  } else {
    text += Pick(language,
                 "Укажите запускаемый браузер в строке browser_program файла brindlemark.conf "
                 "или выберите браузер \"Другой\" в меню \"Настройки\".",
                 "Name the browser to start in browser_program of brindlemark.conf, "
                 "or choose the browser \"Other\" in the Settings menu.");
  }
  return text;
}

void WarnLaunchFailure(std::int32_t language, const LaunchFailure& failure) {
  CurrentPlatform().MessageBox(LaunchWarningText(language, failure), ApplicationTitle());
}

// --- the progress window ---------------------------------------------------

ProgressTexts BatchWindowTexts(std::int32_t language, bool countTic) {
  return {countTic ? Pick(language, "Определить ТИЦ", "Count TIC")
                   : Pick(language, "Извлечь WWW адреса", "Extract WWW addresses"),
          Pick(language, "Отмена", "Cancel")};
}

std::string SourceStageText(std::int32_t language, const std::string& path) {
  return Pick(language, "Чтение файла", "Reading the file") + ("\n" + FileNameOf(path));
}

std::string NameListStageText(std::int32_t language, const std::string& path) {
  return Pick(language, "Удаление повторов имен", "Removing repeated names") + ("\n" + FileNameOf(path));
}

// --- https links -----------------------------------------------------------

BoxText SecureLinksQuestion(std::int32_t language) {
  return {Pick(language,
               "В файле нет ссылок http:, но есть ссылки https:.\n\n"
               "Искать и ссылки https? (Меню \"Настройки\", \"Ссылки https: Есть\")",
               "The file holds no http: links, but it holds https: links.\n\n"
               "Find https links too? (Menu \"Settings\", \"https links: Yes\")"),
          ApplicationTitle()};
}

// --- the single-site lookup ------------------------------------------------

BoxText EmptyInputBox(std::int32_t language) {
  return {Pick(language,
               "пример для поля ввода:  " EXAMPLE_DOMAIN "  или   www." EXAMPLE_DOMAIN
               "   или  http://www." EXAMPLE_DOMAIN "  ",
               "Example for input field:  " EXAMPLE_DOMAIN "  or   www." EXAMPLE_DOMAIN
               "   or  http://www." EXAMPLE_DOMAIN "  "),
          Pick(language, "              Введите, пожалуйста, www-имя сервера !",
               "             Input, please, sever www-name !")};
}

// --- the About boxes -------------------------------------------------------

std::string HomePageLinkText(std::int32_t) { return "Brindlemark home page"; }
