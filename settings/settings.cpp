#include "settings/settings.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/file_streams.h"
#include "platform/native_file.h"
#include "platform/whole_files.h"
#include "store/set_replacement.h"

namespace {

std::string startupDirectory;

// A settings file of more than 64 KiB is not ours: no more of it is read.
constexpr std::size_t kConfFileLimit = 65536;

}  // namespace

std::string ComposeDataPath(const std::string& dataDir, std::int32_t length, std::string_view fileName) {
  std::string path = dataDir.substr(0, static_cast<std::size_t>(std::max(length, 0)));
  path += fileName;
  return path;
}

bool IsRussianLanguage(std::string_view localeName) {
  if (localeName.size() < 2) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  if (lower(localeName[0]) != 'r' || lower(localeName[1]) != 'u') return false;
  // The language ends the name, or a territory, code set or modifier follows.
  return localeName.size() == 2 || std::string_view("_-.@").find(localeName[2]) != std::string_view::npos;
}

void ResolveStartupDirectory() { startupDirectory = native::CurrentFolder(); }

std::string StartupPath(std::string_view fileName) {
  if (startupDirectory.empty()) return std::string(fileName);
  return JoinPath(startupDirectory, fileName);
}

void ForgetStartupDirectory() { startupDirectory.clear(); }

namespace {
std::string_view Trim(std::string_view s) {
  const char* ws = " \t\r";
  auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
}  // namespace

void ParseBrindlemarkConf(std::string_view text, BrindlemarkConf& into) {
  // Editors on Windows may start the file with a UTF-8 byte-order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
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
    else if (key == "lookup_url" || key == "counter_image_url" || key == "counter_page_url") {
      std::optional<UrlTemplate>& url = key == "lookup_url"          ? into.lookupUrl
                                        : key == "counter_image_url" ? into.counterImageUrl
                                                                     : into.counterPageUrl;
      if (auto parsed = UrlTemplate::Parse(value)) url = std::move(parsed);
      else into.refusedTemplates.emplace_back(key);
    } else if (key == "secure_addresses") {
      if (auto number = ParseSettingInt(value)) into.secureAddresses = *number != 0 ? 1 : 0;
    } else if (key == "history_runs") {
      if (auto number = ParseSettingInt(value)) into.historyRuns = std::max(*number, 0);
    }
  }
}

void LoadBrindlemarkConf(const std::string& path, BrindlemarkConf& into) {
  if (auto text = ReadFilePrefix(path, kConfFileLimit)) ParseBrindlemarkConf(*text, into);
}

UrlTemplate LookupUrl(const BrindlemarkConf& conf) {
  return conf.lookupUrl ? *conf.lookupUrl : CatalogueLookup(conf.catalogueHost);
}

CounterUrls ReportCounterUrls(const BrindlemarkConf& conf) {
  const CounterUrls host(conf.engineHost);
  return {conf.counterPageUrl.value_or(host.page), conf.counterImageUrl.value_or(host.image)};
}

std::string SetConfValue(std::string_view text, std::string_view key, std::string_view value,
                         std::string_view lineEnd) {
  const std::size_t bom = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  // The last line that sets the key: where it starts, and where its line end does.
  std::size_t lineStart = std::string_view::npos, lineStop = 0;
  for (std::size_t at = bom; at < text.size();) {
    const std::size_t nl = text.find('\n', at);
    const std::size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
    std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
    if (stop > at && text[stop - 1] == '\r') --stop;
    const std::string_view line = Trim(text.substr(at, stop - at));
    const auto eq = line.find('=');
    if (!line.empty() && line.front() != '#' && eq != std::string_view::npos && Trim(line.substr(0, eq)) == key) {
      lineStart = at;
      lineStop = stop;
    }
    at = next;
  }
  std::string setting(key);
  setting += " = ";
  setting += value;
  std::string result;
  if (lineStart != std::string_view::npos) {
    result.append(text.substr(0, lineStart)).append(setting).append(text.substr(lineStop));
    return result;
  }
  // The file's own line end, from its first line.
  if (const auto nl = text.find('\n'); nl != std::string_view::npos)
    lineEnd = nl > 0 && text[nl - 1] == '\r' ? "\r\n" : "\n";
  result.assign(text);
  if (result.size() > bom && result.back() != '\n') result.append(lineEnd);
  return result.append(setting).append(lineEnd);
}

std::optional<FileError> RefusedSettingsFile(const std::string& path) {
  std::optional<FileError> e = ProbeRegularFile(path);
  if (e && e->code == native::kNotRegularFile) return e;
  return std::nullopt;
}

std::optional<FileError> StoreConfValue(const std::string& path, std::string_view key, std::string_view value) {
  // A pipe or a device in the file's place is left as it is.
  if (auto e = RefusedSettingsFile(path)) return e;
  // A file that cannot be read is one not made yet.
  const std::string text = ReadFilePrefix(path, kConfFileLimit).value_or("");
  std::string updated = SetConfValue(text, key, value, native::kCrLfLineEnds ? "\r\n" : "\n");
  // Writing stores each '\n' as CR LF.
  if (native::kCrLfLineEnds) updated = WithoutCrLf(updated);
  FileReplacement replacement;
  std::string temp;
  if (auto e = replacement.Add(path, temp)) return e;
  if (auto e = WriteWholeFile(temp, updated)) return replacement.Named(*e);
  return replacement.Commit();
}

std::optional<char> ReadSettingChar(const std::string& path) {
  ByteReader f;
  if (!f.Open(path)) return std::nullopt;
  int c = f.Next();
  // A CR LF pair reads as one line end.
  if (c == '\r' && f.Next() == '\n') c = '\n';
  if (c == ByteReader::kEnd) return std::nullopt;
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
  return ScanSettingInt([&] { return i < text.size() ? static_cast<unsigned char>(text[i++]) : ByteReader::kEnd; });
}

std::optional<std::int32_t> ReadSettingInt(const std::string& path) {
  ByteReader f;
  if (!f.Open(path)) return std::nullopt;
  return ScanSettingInt([&f] { return f.Next(); });
}

std::optional<std::string> ReadSettingLine(const std::string& path, std::optional<FileError>* error) {
  ByteReader f;
  int code = 0;
  if (!f.Open(path, &code)) {
    if (error) *error = FileError{code == native::kNotRegularFile ? FileAction::Read : FileAction::Open, path, code};
    return std::nullopt;
  }
  std::string line;
  int c;
  while (line.size() < kSettingLineLimit && (c = f.Next()) != ByteReader::kEnd) {
    // A CR LF pair reads as one line end.
    if (c == '\r' && f.Peek() == '\n') c = f.Next();
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  // The text ends at its first NUL byte, as a C string does.
  line.resize(std::strlen(line.c_str()));
  // An editor's trailing line end is not part of the folder's name.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

std::optional<std::string> ReadSettingPath(const std::string& path, std::optional<FileError>* error) {
  std::optional<std::string> line = ReadSettingLine(path, error);
  if (line) *line = native::PathOfSettingText(*line);
  return line;
}

std::string SettingTextOfPath(const std::string& path) { return native::SettingTextOfPath(path); }
