#include "settings/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "settings/file_warning.h"

std::string DataDir;
std::int32_t DataDirLength = 0;
std::int32_t InterfaceLanguage = 0;
std::int32_t BrowserChoice = 0;
std::int32_t RemoveRepeats = 0;
ProgramSettings Settings;

namespace {
std::string startupDirectory;
}

std::string DataPath(std::string_view fileName) {
  std::string path = DataDir.substr(0, static_cast<std::size_t>(std::max(DataDirLength, 0)));
  path += fileName;
  return path;
}

void ResolveStartupDirectory() {
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  startupDirectory = ec ? std::string() : cwd.string();
}

std::string StartupPath(std::string_view fileName) {
  if (startupDirectory.empty()) return std::string(fileName);
  std::string path = startupDirectory;
  if (path.back() != '/') path += '/';
  path += fileName;
  return path;
}

void ResetSettingsState() {
  DataDir.clear();
  DataDirLength = 0;
  InterfaceLanguage = BrowserChoice = RemoveRepeats = 0;
  Settings = ProgramSettings{};
  startupDirectory.clear();
}

namespace {
std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
}  // namespace

void ParseProgramSettings(std::string_view text, ProgramSettings& into) {
  while (!text.empty()) {
    auto nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, eq));
    std::string value(Trim(line.substr(eq + 1)));
    if (key == "catalogue_host") into.catalogueHost = value;
    else if (key == "engine_host") into.engineHost = value;
    else if (key == "browser_program") into.browserProgram = value;
    else if (key == "help_page_english") into.helpPageEnglish = value;
    else if (key == "help_page_russian") into.helpPageRussian = value;
    else if (key == "maker_site") into.makerSite = value;
  }
}

void LoadProgramSettings(const std::string& path, ProgramSettings& into) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return;
  std::string text;
  char buf[4096];
  std::size_t n;
  // A settings file of more than 64 KiB is not ours; read no further.
  while (text.size() < 65536 && (n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  ParseProgramSettings(text, into);
}

std::optional<char> ReadSettingChar(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  int c = std::fgetc(f);
  // A CR LF pair reads as one line end.
  if (c == '\r') {
    int next = std::fgetc(f);
    if (next == '\n') c = '\n';
  }
  std::fclose(f);
  if (c == EOF) return std::nullopt;
  return static_cast<char>(c);
}

namespace {

// One integer as "%d" reads it from a source of characters: white space of
// any length, an optional sign, then the digits. A number beyond the 32-bit
// range saturates.
template <class NextChar>
std::optional<std::int32_t> ScanSettingInt(NextChar next) {
  int c = next();
  while (c == ' ' || (c >= '\t' && c <= '\r')) c = next();
  const bool negative = c == '-';
  if (c == '+' || c == '-') c = next();
  if (c < '0' || c > '9') return std::nullopt;
  const long long limit = negative ? -static_cast<long long>(INT32_MIN) : INT32_MAX;
  long long value = 0;
  for (; c >= '0' && c <= '9'; c = next()) value = std::min(limit, value * 10 + (c - '0'));
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::optional<std::int32_t> ParseSettingInt(std::string_view text) {
  std::size_t i = 0;
  return ScanSettingInt([&] { return i < text.size() ? static_cast<unsigned char>(text[i++]) : EOF; });
}

std::optional<std::int32_t> ReadSettingInt(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  const auto value = ScanSettingInt([f] { return std::fgetc(f); });
  std::fclose(f);
  return value;
}

std::optional<std::string> ReadSettingLine(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string line;
  int c;
  while (line.size() < kSettingLineLimit && (c = std::fgetc(f)) != EOF) {
    if (c == '\r') {
      int next = std::fgetc(f);
      if (next == '\n') c = '\n';
      else if (next != EOF) std::ungetc(next, f);
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  std::fclose(f);
  // The text ends at its first NUL byte, as a C string does.
  line.resize(std::strlen(line.c_str()));
  // An editor's trailing line end is not part of the folder's name.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

int WriteSettingFile(const std::string& path, std::string_view content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int error = 0;
  std::size_t done = 0;
  while (done < content.size()) {
    ssize_t w = ::write(fd, content.data() + done, content.size() - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

void StoreSetting(const std::string& path, std::string_view content) {
  if (int error = WriteSettingFile(path, content)) WarnFileProblem(FileAction::Write, path, error);
}
