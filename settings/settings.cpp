#include "settings/settings.h"

#include <fcntl.h>
#include <unistd.h>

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

std::optional<std::int32_t> ParseSettingInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]) && text[i] != '\0') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  long long value = 0;
  const long long limit = negative ? -static_cast<long long>(INT32_MIN) : INT32_MAX;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) {
      value = limit;
      // Skip the remaining digits of an out-of-range number.
      while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
    }
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::optional<std::int32_t> ReadSettingInt(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  // As "%d" reads: white space of any length, a sign, then the digits. Only
  // the sign and the first significant digits are kept; more digits than an
  // int can hold saturate anyway.
  std::string number;
  int c = std::fgetc(f);
  while (c != EOF && c != '\0' && std::strchr(" \t\n\v\f\r", c)) c = std::fgetc(f);
  if (c == '+' || c == '-') {
    number.push_back(static_cast<char>(c));
    c = std::fgetc(f);
  }
  bool digit = false;
  for (; c >= '0' && c <= '9' && number.size() < 24; c = std::fgetc(f)) {
    digit = true;
    if (c != '0' || (!number.empty() && number.back() != '+' && number.back() != '-'))
      number.push_back(static_cast<char>(c));
  }
  std::fclose(f);
  if (digit && (number.empty() || number.back() == '+' || number.back() == '-')) number.push_back('0');
  return ParseSettingInt(number);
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
