#include "about/help_addresses.h"

#include <filesystem>

#include "platform/native_file.h"
#include "platform/paths.h"
#include "platform/program_path.h"

namespace {

std::string Configured(const std::string& value, const char* page) {
  return value.empty() ? ShippedPage(RunningProgramPath(), page) : value;
}

}  // namespace

#ifdef _WIN32
// On Windows the pages lie in docs\ beside the program, and the shell opens
// the path itself with the program registered for ".html". Paths are ANSI
// bytes, so they are cut at the last separator rather than through
// std::filesystem.
std::string ShippedPage(const std::string& programPath, const std::string& name) {
  const std::size_t cut = programPath.find_last_of("\\/");
  // Keeps the separator: "C:\App\p.exe" gives "C:\App\". Without any separator the result is a
  // relative path.
  const std::string folder = cut == std::string::npos ? std::string() : programPath.substr(0, cut + 1);
  return folder + BRINDLEMARK_HELP_DIR + "\\" + name;
}
#else
std::string ShippedPage(const std::string& programPath, const std::string& name) {
  namespace fs = std::filesystem;
  // Stays empty when the program's path is unknown, which the loop and the last return both test.
  std::string installed;
  if (!programPath.empty())
    installed = (fs::path(programPath).parent_path() / BRINDLEMARK_HELP_DIR / name).lexically_normal().string();
  const std::string source = JoinPath(BRINDLEMARK_SOURCE_DOCS, name);
  // The installed page is tried first, so it wins when both exist.
  for (const std::string& path : {installed, source})
    if (!path.empty() && native::Exists(path)) return FileAddress(path);
  // Neither page exists, yet an address is still returned.
  return FileAddress(installed.empty() ? source : installed);
}
#endif

std::string FileAddress(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  // Unsigned, so that c >> 4 stays within 0 to 15: a space (0x20) becomes "%20".
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string HelpPageEnglish(const BrindlemarkConf& conf) { return Configured(conf.helpPageEnglish, "help-en.html"); }
std::string HelpPageRussian(const BrindlemarkConf& conf) { return Configured(conf.helpPageRussian, "help-ru.html"); }
std::string MakerSite(const BrindlemarkConf& conf) { return Configured(conf.makerSite, "index.html"); }
