// Program-wide settings: the data directory, the three preferences, the
// settings files that keep them, and the optional file of host names and
// addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The data directory prefix: the path of the chosen "indata.txt" without its
// last 10 characters (normally ending in '/'). Empty until FormCreate.
extern std::string DataDir;
extern std::int32_t DataDirLength;

// 1 Russian, 2 English.
extern std::int32_t InterfaceLanguage;
// 1: open pages with the named browser program; any other value: xdg-open.
extern std::int32_t BrowserChoice;
// 0: keep repeated names; any other value asks for their removal.
extern std::int32_t RemoveRepeats;

// The path of a file in the data directory: the first DataDirLength bytes of
// DataDir followed by the name, with no separator added. Any length.
std::string DataPath(std::string_view fileName);

// The folder where start-up reads the settings files by bare name: the
// working directory at start-up, resolved once. The preference and language
// commands write their files there too, so that the next start finds them.
void ResolveStartupDirectory();
std::string StartupPath(std::string_view fileName);
void ResetSettingsState();  // tests: every global back to its load-time value

// Settings that the window does not show. Read at start-up from
// "brindlemark.conf" beside the other settings files; absent keys keep their
// defaults.
struct ProgramSettings {
  std::string catalogueHost = "yaca.yandex.ru";
  std::string engineHost = "www.yandex.ru";
#ifdef _WIN32
  std::string browserProgram = "iexplore.exe";
#else
  std::string browserProgram = "x-www-browser";
#endif
  std::string helpPageEnglish;   // empty: the installed page
  std::string helpPageRussian;
  std::string makerSite;
};
extern ProgramSettings Settings;
inline constexpr const char* kProgramSettingsFile = "brindlemark.conf";
// Parses "key = value" lines; '#' starts a comment line. Unknown keys are ignored.
void ParseProgramSettings(std::string_view text, ProgramSettings& into);
void LoadProgramSettings(const std::string& path, ProgramSettings& into);

// --- settings file formats -----------------------------------------------
// Each settings file holds one value and no line end.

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
// trailing line end (LF or CR LF) removed; nullopt when it cannot be read.
std::optional<std::string> ReadSettingLine(const std::string& path);
// Far above the longest path the system opens (PATH_MAX), so that a line cut
// at the limit never names an existing folder: the data directory is read
// whole, or names nothing that opens.
inline constexpr std::size_t kSettingLineLimit = 65536;

// Writes content to the file (created or emptied). Returns 0 or the errno of
// the failure, and leaves the caller to tell the user.
int WriteSettingFile(const std::string& path, std::string_view content);
// Writes the file and warns (message box naming file and reason) on failure.
void StoreSetting(const std::string& path, std::string_view content);
