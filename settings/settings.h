// The settings files: the data directory ("sett.txt"), the interface language
// ("set.txt"), the browser and repetition preferences ("setb.txt",
// "setr.txt"), each one value with no line end, and "brindlemark.conf", the
// settings that the window does not show. Formats and reading only: the
// variables that hold the settings belong to the front ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_error.h"
#include "platform/paths.h"
#include "report/run_history.h"
#include "report/url_template.h"

// The path of a file in the data directory: the first `length` bytes of
// `dataDir` followed by the name, with no separator added. Any length.
std::string ComposeDataPath(const std::string& dataDir, std::int32_t length, std::string_view fileName);

// The folder where start-up reads the settings files by bare name: the
// working directory at start-up, resolved once. The preference and language
// commands write their files there too, so that the next start finds them.
void ResolveStartupDirectory();
std::string StartupPath(std::string_view fileName);
void ForgetStartupDirectory();  // tests: back to bare names

// Whether a locale name ("ru_RU.UTF-8", "ru", "ru-RU") names the Russian
// language: the interface that a first start shows on such a desktop.
bool IsRussianLanguage(std::string_view localeName);

// --- brindlemark.conf ------------------------------------------------------

// Settings that the window does not show, read at start-up from
// "brindlemark.conf" beside the other settings files; absent keys keep their
// defaults.
struct BrindlemarkConf {
  std::string catalogueHost = "yaca.yandex.ru";
  std::string engineHost = "www.yandex.ru";
  // The addresses of a rating service elsewhere: templates in which "{host}"
  // stands for the host (LookupUrl, ReportCounterUrls); absent, those of the
  // two hosts above.
  std::optional<UrlTemplate> lookupUrl;        // "lookup_url"
  std::optional<UrlTemplate> counterImageUrl;  // "counter_image_url"
  std::optional<UrlTemplate> counterPageUrl;   // "counter_page_url"
  // The template keys whose value holds no "{host}", in the file's order:
  // such a value is refused, and the key keeps what it had.
  std::vector<std::string> refusedTemplates;
#ifdef _WIN32
  std::string browserProgram = "iexplore.exe";
#else
  std::string browserProgram = "x-www-browser";
#endif
  std::string helpPageEnglish;  // empty: the installed page
  std::string helpPageRussian;
  std::string makerSite;
  // 1: find "https:" and "HTTPS:" addresses too; 0: not (the window's
  // "https links" items show and set it).
  std::int32_t secureAddresses = 0;
  // How many runs the history in the data directory keeps; 0: none is
  // recorded.
  std::int32_t historyRuns = kDefaultHistoryRuns;
};
inline constexpr const char* kConfFile = "brindlemark.conf";
// Parses "key = value" lines; '#' starts a comment line. Unknown keys are
// ignored, and so is a UTF-8 byte-order mark at the start. secure_addresses
// takes a number: 0 off, any other on; a value that is not a number leaves it
// as it was. history_runs takes a number of 0 or more (a negative one counts
// as 0); a value that is not a number leaves it as it was.
void ParseBrindlemarkConf(std::string_view text, BrindlemarkConf& into);
void LoadBrindlemarkConf(const std::string& path, BrindlemarkConf& into);

// The lookup's catalogue page: "lookup_url", or "http://" catalogue_host
// "/yca/cy/ch/" and the site.
UrlTemplate LookupUrl(const BrindlemarkConf& conf);
// The report's counter page and image: "counter_page_url" and
// "counter_image_url", each of them or the address made from engine_host.
CounterUrls ReportCounterUrls(const BrindlemarkConf& conf);

inline constexpr const char* kSecureAddressesKey = "secure_addresses";
// The text of a "brindlemark.conf" with the key set to the value: the last
// line that sets the key (the one that counts) becomes "key = value", and
// every other byte stays as it was, its line end and a byte-order mark
// included. Without such a line, "key = value" is added as a last line,
// ended as the file's first line is (`lineEnd` in a file without one), with
// the file's last line ended first when it lacks its line end.
std::string SetConfValue(std::string_view text, std::string_view key, std::string_view value,
                         std::string_view lineEnd = "\n");
// Sets the key in the file at `path` (SetConfValue; a missing file is made):
// the new text is written beside the file and then put in its place, so that
// the file is whole at every moment. The error names `path`.
std::optional<FileError> StoreConfValue(const std::string& path, std::string_view key, std::string_view value);

// --- settings file formats -----------------------------------------------

// The settings files are read from regular files only: one that is a pipe,
// a device or a folder is never opened for reading (a pipe would make the
// start wait for a writer) and reads as a file that cannot be read. This
// gives the error that refuses such a file ("not a regular file"), nullopt
// for a regular or a missing file.
std::optional<FileError> RefusedSettingsFile(const std::string& path);

// First character of the file, as "%c" reads it; nullopt when the file is
// empty or cannot be read.
std::optional<char> ReadSettingChar(const std::string& path);
// One integer as "%d" reads it (leading white space skipped, optional sign);
// nullopt when the file holds no leading number. Numbers outside the 32-bit
// range saturate.
std::optional<std::int32_t> ReadSettingInt(const std::string& path);
// Parse the same from text in memory.
std::optional<std::int32_t> ParseSettingInt(std::string_view text);
// The first line of the file, at most kSettingLineLimit bytes, with one
// trailing line end (LF or CR LF) removed; nullopt when it cannot be read,
// and then `error`, when given, says why (native::kNotRegularFile, a Read
// error, for a pipe, a device or a folder, which is never opened).
std::optional<std::string> ReadSettingLine(const std::string& path, std::optional<FileError>* error = nullptr);
// A folder kept in a settings file ("sett.txt", "setf.txt"): the file's line
// as ReadSettingLine reads it, turned into the program's path
// (native::PathOfSettingText: on Windows from the ANSI code page).
std::optional<std::string> ReadSettingPath(const std::string& path, std::optional<FileError>* error = nullptr);
// The bytes that keep the path in such a file (native::SettingTextOfPath).
std::string SettingTextOfPath(const std::string& path);
// Far above the longest path the system opens (PATH_MAX), so that a line cut
// at the limit never names an existing folder: the data directory is read
// whole, or names nothing that opens.
inline constexpr std::size_t kSettingLineLimit = 65536;

// --- the stored settings, as start-up finds them ---------------------------

// A number file ("setb.txt", "setr.txt"): whether it exists, and the number
// it holds when it holds one.
struct StoredNumber {
  bool exists = false;
  std::optional<std::int32_t> value;
};

struct StoredSettings {
  bool dataDirExists = false;  // "sett.txt"
  std::string dataDir;         // its line; empty when it cannot be read
  StoredNumber browser;        // "setb.txt"
  StoredNumber repeats;        // "setr.txt"
};

// Reads "sett.txt", "setb.txt" and "setr.txt" of the folder (bare names when
// the folder is empty); `exists` is the test the program makes for a file.
template <class Exists>
StoredSettings ReadStoredSettings(const std::string& folder, Exists&& exists) {
  const auto path = [&folder](std::string_view name) {
    return folder.empty() ? std::string(name) : JoinPath(folder, name);
  };
  StoredSettings s;
  if ((s.dataDirExists = exists(path("sett.txt")))) s.dataDir = ReadSettingPath(path("sett.txt")).value_or("");
  for (auto [file, into] : {std::pair{"setb.txt", &s.browser}, std::pair{"setr.txt", &s.repeats}}) {
    if ((into->exists = exists(path(file)))) into->value = ReadSettingInt(path(file));
  }
  return s;
}
