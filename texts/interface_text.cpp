/*
 * Builds the wording the program shows: start-up boxes, file and launch warnings, progress lines,
 * and the words of the run comparison. Functions given a language number hand a Russian and an
 * English wording to Pick and join the result with paths, counts or reasons, while the boxes
 * without one carry both languages at once. Numeric codes go through small tables searched by
 * TextOf, and a code found in no table falls back to the system's text or to the bare number.
 * Nothing here opens a box or keeps state between calls, so the functions can be called in any
 * order.
 */
#include "texts/interface_text.h"

#include <cerrno>
#include <span>

#include "platform/native_file.h"
#include "platform/paths.h"

namespace {

// The text of the language: the English one in English, the Russian one in
// any other.
const char* Pick(std::int32_t language, const char* russian, const char* english) {
  // The result is one of the two pointers passed in, not a copy, so callers pass string literals.
  // Being a plain pointer, it needs a std::string on one side before + can join it to another
  // literal.
  return language == kEnglish ? english : russian;
}

// In both languages because the boxes that use it, WrongChoiceBox and NoFolderBox, are not told
// the language.
const char* kWrongChoiceCaption = "Choice wrong !  //   Выбор неправильный !";

// A text in each language for a number: a system's error code, a program's
// exit status.
struct NumberText {
  int number;
  const char* russian;
  const char* english;
};
// The table's text for the number in the language; null when it has none.
const char* TextOf(std::span<const NumberText> table, int number, std::int32_t language) {
  // The first match wins, so a number entered twice in a table would show only its earlier row.
  for (const NumberText& t : table)
    if (t.number == number) return Pick(language, t.russian, t.english);
  // Null lets a caller try another table or leave the explanation out; a result must be tested
  // before it is joined to a string.
  return nullptr;
}

}  // namespace

// --- the first start -------------------------------------------------------

BoxText FirstStartBox() {
  return {
      "Choose, please, the data file of the program -- indata.txt --  //  "
      "Выберите, пожалуйста, файл данных программы -- indata.txt --",
      "Adjustment of the program at the first start / Настройка программы при первом запуске"};
}

BoxText WrongChoiceBox() {
  return {
      "Choose, please, the data file of the program -- indata.txt --  //  "
      "Пожалуйста, выберите  -- indata.txt -- файл данных программы",
      kWrongChoiceCaption};
}

std::string DataFolderDialogTitle(std::int32_t language, const std::string& folder) {
  std::string title = Pick(language, "Каталог данных: ", "Data folder: ");
  return title + folder;
}

// The box names the folder, not the file, because the folder is what has to exist and be writable.
BoxText NoFolderBox(const std::string& path) {
  const std::size_t cut = path.find_last_of(native::kSeparators);
  // The cut keeps the separator: where '/' is one, "/data/indata.txt" gives "/data/" and
  // "/indata.txt" gives "/" rather than an empty name. A bare "indata.txt" has no separator and is
  // shown as ".", the current folder.
  const std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
  return {"The folder of the data file does not exist or cannot be written:  " + folder +
              "  //  Папка файла данных не существует или закрыта для записи:  " + folder,
          kWrongChoiceCaption};
}

// --- files -----------------------------------------------------------------

namespace {

// The file in use, as the window says it: in Russian, and in English in the
// words of the system's reasons beside it.
const char* kFileInUseRussian = "Файл занят другой программой";
// Differs from the English row for the same code in kProgramReasons only by its capital letter.
// ReasonText returns this one and PlainReasonText the lower-case one, so the two spellings are not
// interchangeable.
const char* kFileInUseEnglish = "The file is in use by another program";

// The reasons a person meets, in each language: the system's, and the
// program's own as the window shows them.
// clang-format off
const NumberText kReasons[] = {
    {ENOENT, "Нет такого файла или каталога", "No such file or directory"},
    {EACCES, "Отказано в доступе", "Permission denied"},
    {EPERM, "Отказано в доступе", "Operation not permitted"},
    {ENOSPC, "Нет места на устройстве", "No space left on device"},
#ifdef EDQUOT
    {EDQUOT, "Превышена дисковая квота", "Disk quota exceeded"},
#endif
    {EROFS, "Файловая система доступна только для чтения", "Read-only file system"},
    {ENAMETOOLONG, "Слишком длинное имя файла", "File name too long"},
    {EISDIR, "Это каталог", "Is a directory"},
    {ENOTDIR, "Это не каталог", "Not a directory"},
    {EIO, "Ошибка ввода/вывода", "Input/output error"},
    {ETXTBSY, kFileInUseRussian, kFileInUseEnglish},
    {native::kFileInUse, kFileInUseRussian, kFileInUseEnglish},
};
// clang-format on

// The program's own codes: the window's Russian, and the English that both
// the window (unless kReasons has its own) and brindlemark-batch give.
// clang-format off
const NumberText kProgramReasons[] = {
    {native::kNotRegularFile, "это не обычный файл", "not a regular file"},
    {native::kFolderBusy, "другой запуск записывает файлы этой папки данных",
     "another run is writing the files of this data directory"},
    {native::kFileInUse, kFileInUseRussian, "the file is in use by another program"},
    {native::kStandardInputClosed, "стандартный ввод закрыт", "standard input is closed"},
    {native::kNoLockFile, "папку данных нельзя прочитать, а её файл блокировки .brindlemark.lock нельзя заблокировать",
     "the data directory cannot be read, and its lock file .brindlemark.lock cannot be locked"},
};
// clang-format on

}  // namespace

// The order of the lookups matters: native::kFileInUse stands in both tables, and searching
// kReasons first gives the window its capitalised English. Codes such as native::kFolderBusy are
// only in the second table. The last resort takes no language, so a code in neither table reads
// the same whichever language is set.
std::string ReasonText(std::int32_t language, int code) {
  if (const char* text = TextOf(kReasons, code, language)) return text;
  if (const char* text = TextOf(kProgramReasons, code, language)) return text;
  return native::ErrorText(code);
}

// Skips kReasons on purpose: ENOENT, for instance, gets the system's own words from
// native::ErrorText, not the window's row. Only the program's own codes, which the system has no
// words for, come from a table.
std::string PlainReasonText(int code) {
  const char* text = TextOf(kProgramReasons, code, kEnglish);
  return text ? text : native::ErrorText(code);
}

// The layout is what failed, the path, an empty line, then the reason. For Open in English with
// ENOENT: "Cannot open the file", the path, a blank line, "No such file or directory".
std::string FileWarningText(std::int32_t language, FileAction action, const std::string& path, int code) {
  // With a busy folder no single file has failed, so the verb is dropped and the reason itself
  // comes first, with the path under it.
  if (code == native::kFolderBusy) return ReasonText(language, code) + "\n" + path;
  // Stays empty if the action is none of the three below; the text then starts with the line break
  // before the path.
  const char* verb = "";
  switch (action) {
    case FileAction::Open: verb = Pick(language, "Не удалось открыть файл", "Cannot open the file"); break;
    case FileAction::Read: verb = Pick(language, "Не удалось прочитать файл", "Cannot read the file"); break;
    case FileAction::Write: verb = Pick(language, "Не удалось записать файл", "Cannot write the file"); break;
  }
  // The parentheses make "\n" + path a std::string first; without them two plain character
  // pointers would be added, which does not compile.
  return verb + ("\n" + path) + "\n\n" + ReasonText(language, code);
}

// --- launches --------------------------------------------------------------

namespace {

// xdg-open's own failure statuses.
// clang-format off
const NumberText kEndReasons[] = {
    {1, "он не понял свою командную строку", "it did not understand its command line"},
    {2, "файл не существует", "the file does not exist"},
    {3, "не найдена программа, которая его откроет", "no program was found to open it"},
    {4, "программа, которая его открывает, завершилась с ошибкой", "the program that opens it failed"},
};
// clang-format on

// A handler that started and ended with a failure status: the target, the
// status and what it means, and where to choose the program.
std::string EndedLaunchText(std::int32_t language, const LaunchFailure& failure) {
  std::string text = Pick(language, "Не удалось открыть \"", "Cannot open \"") + failure.target + "\":\n" +
                     failure.program + Pick(language, " завершился с кодом ", " ended with status ") +
                     std::to_string(failure.exitStatus);
  // Only statuses 1 to 4 have a meaning in the table. Status 3 ends in "ended with status 3: no
  // program was found to open it", while status 127 shows the number alone.
  if (const char* meaning = TextOf(kEndReasons, failure.exitStatus, language)) text += std::string(": ") + meaning;
  return text + ".\n\n" +
         Pick(language, "Выберите программу для файлов или адресов этого типа в настройках рабочего стола.",
              "Choose the program for files or addresses of this kind in the desktop's settings.");
}

}  // namespace

// Tells two failures apart by the exit status: nonzero means the handler started and then failed,
// zero means it never started. A failure to start must therefore leave exitStatus at 0, or the
// user is told of a status instead of the reason.
std::string LaunchWarningText(std::int32_t language, const LaunchFailure& failure) {
  if (failure.exitStatus != 0) return EndedLaunchText(language, failure);
  std::string text = Pick(language, "Не удалось запустить \"", "Cannot start \"");
  // A nonzero code is put into words in the chosen language; with code 0 the ready-made
  // failure.reason is used as it stands, in whatever language it was written.
  text += failure.program + "\":\n" + (failure.code ? ReasonText(language, failure.code) : failure.reason) + "\n\n";
  // The advice depends on the exact name: a full path such as /usr/bin/xdg-open would get the
  // browser advice below instead of the package to install.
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

// --- the progress window ---------------------------------------------------

ProgressTexts BatchWindowTexts(std::int32_t language, bool countTic) {
  return {countTic ? Pick(language, "Определить ТИЦ", "Count TIC")
                   : Pick(language, "Извлечь WWW адреса", "Extract WWW addresses"),
          Pick(language, "Отмена", "Cancel")};
}

std::string SourceStageText(std::int32_t language, const std::string& path) {
  return Pick(language, "Чтение файла", "Reading the file") + ("\n" + FileNameOf(path));
}

// The index counts from 0 and is shown from 1: index 0 with count 3 reads "Reading file 1 of 3".
// The range is not checked here, so the caller keeps index below count.
std::string SourcesStageText(std::int32_t language, const std::string& path, std::size_t index, std::size_t count) {
  const std::string place = std::to_string(index + 1) + Pick(language, " из ", " of ") + std::to_string(count);
  return Pick(language, "Чтение файла ", "Reading file ") + place + "\n" + FileNameOf(path);
}

std::string NameListStageText(std::int32_t language, const std::string& path) {
  return Pick(language, "Удаление повторов имен", "Removing repeated names") + ("\n" + FileNameOf(path));
}

// --- https links -----------------------------------------------------------

std::string SecureLinksQuestionText(std::int32_t language) {
  return Pick(language,
              "В файле нет ссылок http:, но есть ссылки https:.\n\n"
              "Искать и ссылки https? (Меню \"Настройки\", \"Ссылки https: Есть\")",
              "The file holds no http: links, but it holds https: links.\n\n"
              "Find https links too? (Menu \"Settings\", \"https links: Yes\")");
}

// The numbers follow a colon, as in "https links skipped: 5 (hosts: 2)", so no noun has to agree
// with them and Counted is not needed.
std::string SkippedSecureLinksText(std::int32_t language, std::size_t links, std::size_t hosts) {
  return Pick(language, "Пропущено ссылок https: ", "https links skipped: ") + std::to_string(links) +
         Pick(language, " (сайтов: ", " (hosts: ") + std::to_string(hosts) +
         Pick(language, ").\nНайти и их: меню \"Настройки\", \"Ссылки https: Есть\".",
              ").\nTo find them too: menu \"Settings\", \"https links: Yes\".");
}

// --- a run that found nothing ----------------------------------------------

std::string NoAddressesText(std::int32_t language, const std::string& sources) {
  return Pick(language, "Ни одного адреса не найдено в источнике:\n", "No address was found in the source:\n") +
         sources + Pick(language, "\n\nПоказывать нечего.", "\n\nThere is nothing to show.");
}

// --- brindlemark.conf ------------------------------------------------------

std::string RefusedTemplateText(std::int32_t language, const std::string& path, const std::string& key) {
  // The {host} in the sentence is shown literally, as the user must type it in the file; nothing
  // replaces it here.
  return Pick(language, "В файле ", "In the file ") + path + "\n" + Pick(language, "значение ", "the value of ") + key +
         Pick(language,
              " не содержит {host}, места для имени сайта. Оно не используется: действует адрес по умолчанию.",
              " holds no {host}, the place of the site name. It is not used: the default address is.");
}

// --- the single-site lookup ------------------------------------------------

std::string InputFieldName(std::int32_t language) { return Pick(language, "Строка ввода", "Input field"); }

BoxText EmptyInputBox(std::int32_t language) {
  // EXAMPLE_DOMAIN has to be a macro for a string literal, since the pieces are joined as adjacent
  // literals at compile time; a variable in its place would not compile.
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

// --- the history of runs and the changes report ---------------------------

std::string HistoryNotKeptText(std::int32_t language, const FileError& e) {
  // The details come from FileWarningText, so a busy folder loses its verb line here as well, and
  // the reasons match those of other file warnings.
  return Pick(language, "Прогон выполнен, но запись о нём не сохранена в истории.\n\n",
              "The run is done, but its record could not be kept in the history.\n\n") +
         FileWarningText(language, e.action, e.path, e.code);
}

// Says that the earlier files are already back, so it is true only once the restoring has
// succeeded.
std::string PreviousSetRestoredText(std::int32_t language) {
  return Pick(language,
              "Файлы последнего прогона не успели целиком попасть на диск (сбой питания?). "
              "Возвращены файлы каталога данных, какими они были до этого прогона.",
              "The files of the last run did not reach the disk whole (a power failure?). "
              "The files of the data directory are back as they were before that run.");
}

// Speaks of the journal as already removed and of the files it names as untouched; show it only
// after the removal, with nothing restored from that journal.
std::string JournalSetAsideText(std::int32_t language, const std::string& path) {
  return std::string(Pick(language, "Файл ", "The file ")) + path +
         Pick(language,
              " — не журнал этой программы или повреждён. Он удалён; файлы, которые он называет, "
              "оставлены как были.",
              " is not a journal of this program, or is damaged. It was removed; the files it names are left "
              "as they are.");
}

// Promises that the data files are unchanged, so it fits only a failure that comes before any of
// them is replaced, or after they are put back.
std::string OutOfMemoryText(std::int32_t language) {
  return Pick(language, "Недостаточно памяти. Файлы каталога данных оставлены как были.",
              "Out of memory. The files of the data directory are left as they were.");
}

std::string NoRecordedRunText(std::int32_t language) {
  return Pick(language,
              "В истории нет ни одного прогона: сравнивать нечего. Выполните \"Определить тИЦ\" или "
              "\"Извлечь WWW адреса\".",
              "No run is recorded in the history yet: there is nothing to compare. Run \"Count TIC\" or "
              "\"Extract WWW addresses\" first.");
}

std::string NoEarlierRunText(std::int32_t language, const std::string& sources) {
  return Pick(language, "Нет прежнего прогона того же источника, с которым можно сравнить последний:\n",
              "There is no earlier run of the same source to compare the latest one with:\n") +
         sources +
         Pick(language, "\n\nВыполните команду для этого источника ещё раз, и изменения можно будет увидеть.",
              "\n\nRun the command on this source again, and the changes can be shown.");
}

// The problem is added as it comes, without translation.
std::string UnreadableRecordText(std::int32_t language, const std::string& path, const std::string& problem) {
  return Pick(language, "Запись истории не читается:\n", "A record of the history cannot be read:\n") + path + "\n" +
         problem;
}

// Fills in only the wording and leaves the dialog's other members alone. The & of the two labels
// stands before different letters, R and C in English, П and В in Russian, so that their access
// keys do not clash.
void SetRunsDialogTexts(std::int32_t language, RunsDialog& dialog) {
  const bool english = language == kEnglish;
  dialog.caption = english ? "Changes between two runs" : "Изменения между двумя прогонами";
  dialog.runLabel = english ? "&Run:" : "&Прогон:";
  dialog.againstLabel = english ? "&Compared with the earlier run:" : "&В сравнении с прежним прогоном:";
  // The Russian label is spelt with Cyrillic letters that look like the Latin ones, so the two
  // strings differ in their bytes and a search for one misses the other.
  dialog.ok = english ? "OK" : "ОК";
  dialog.cancel = english ? "Cancel" : "Отмена";
}

// Gives the number with its noun in the form that agrees with it, for lines where the noun follows
// the number. A new CountedNoun needs a row in kForms.
std::string Counted(std::int32_t language, std::uint64_t number, CountedNoun noun) {
  struct Forms {
    CountedNoun noun;
    const char* russian[3];  // after 1, 21...; after 2-4, 22-24...; after 0, 5-20, 25...
    const char* english[2];  // after 1; after any other number
  };
  // clang-format off
  static const Forms kForms[] = {
      {CountedNoun::Address, {"адрес", "адреса", "адресов"}, {"address", "addresses"}},
      {CountedNoun::Name, {"имя", "имени", "имён"}, {"name", "names"}},
      {CountedNoun::DistinctName, {"различное имя", "различных имени", "различных имён"},
       {"distinct name", "distinct names"}},
  };
  // clang-format on
  const Forms* forms = &kForms[0];
  // A noun without a row keeps the first one and is counted as addresses.
  for (const Forms& f : kForms)
    if (f.noun == noun) forms = &f;
  const char* word;
  if (language == kEnglish) {
    word = forms->english[number == 1 ? 0 : 1];
  } else {
    const std::uint64_t units = number % 10, tens = number % 100;
    // The last two digits are tested first because 11 to 14 take the third form despite their last
    // digit: 21 gives "21 адрес" and 3 gives "3 адреса", but 11 and 112 give "11 адресов" and "112
    // адресов". 0 and 5 fall through to the third form too.
    const int form = tens >= 11 && tens <= 14 ? 2 : units == 1 ? 0 : units >= 2 && units <= 4 ? 1 : 2;
    word = forms->russian[form];
  }
  return std::to_string(number) + ' ' + word;
}

// A line reads like "12   <time>   21 addresses, 3 names   a.htm, b.htm", with three spaces
// between the parts. The time is taken as already formatted.
std::string RunListLine(std::int32_t language, std::uint64_t number, const std::string& time, std::uint64_t addresses,
                        std::uint64_t names, const std::vector<std::string>& sources) {
  std::string line = std::to_string(number) + "   " + time + "   ";
  line +=
      Counted(language, addresses, CountedNoun::Address) + ", " + Counted(language, names, CountedNoun::Name) + "   ";
  // Sources are cut to their file names, so two of the same name from different folders look alike
  // here. With no sources the line ends in the three spaces.
  for (std::size_t i = 0; i < sources.size(); ++i) line += (i ? ", " : "") + FileNameOf(sources[i]);
  return line;
}

// One path and one problem stand for the whole count: they are an example of the records left out,
// not a list of them.
std::string UnreadableRecordsNote(std::int32_t language, std::size_t count, const std::string& path,
                                  const std::string& problem) {
  return Pick(language, "Не читаются и пропущены записей: ", "Records that cannot be read, left out: ") +
         std::to_string(count) + " (" + path + ": " + problem + ")";
}

std::string SameRunChosenText(std::int32_t language) {
  return Pick(language, "Выберите два разных прогона.", "Choose two different runs.");
}

// Uses the longer "distinct names", where RunListLine says just "names" to keep its line short.
std::string RunCountsText(std::int32_t language, std::uint64_t addresses, std::uint64_t names) {
  return Counted(language, addresses, CountedNoun::Address) + ", " +
         Counted(language, names, CountedNoun::DistinctName);
}

// The texts are matched to the members of ChangesReportTexts by position alone, so both lists must
// keep the same order, and swapping two strings would still compile. {latest} and {previous} are
// left unfilled here and must survive any rewording.
ChangesReportTexts ChangesWords(std::int32_t language) {
  // The language is captured by value because the function goes out inside the returned texts and
  // is called after this one has ended; a reference to the parameter would dangle.
  const auto counts = [language](std::uint64_t addresses, std::uint64_t names) {
    return RunCountsText(language, addresses, names);
  };
  if (language == kEnglish) {
    return {"Changes since the previous report",
            "Latest run",
            "Previous run",
            "Sources",
            counts,
            "New names",
            "Names gone",
            "Names unchanged",
            "none",
            "Further names, without counters",
            "Run {latest} against run {previous}",
            "The runs were made with different https settings: the latest run {latest}, the earlier run {previous}.",
            "found https: links too",
            "found http: links only"};
  }
  return {"Изменения с прошлого отчёта",
          "Последний прогон",
          "Предыдущий прогон",
          "Источники",
          counts,
          "Новые имена",
          "Исчезнувшие имена",
          "Имён без изменений",
          "нет",
          "Остальные имена, без счётчиков",
          "Прогон {latest} в сравнении с прогоном {previous}",
          "Прогоны выполнены с разной настройкой https: последний {latest}, более ранний {previous}.",
          "находил и ссылки https:",
          "находил только ссылки http:"};
}
