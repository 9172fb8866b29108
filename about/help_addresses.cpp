#include "about/help_addresses.h"

#include "platform/file_io.h"
#include "platform/native_file.h"

#ifdef _WIN32
#include "platform/win32/program_folder.h"
#endif

namespace {

#ifdef _WIN32
// On Windows the pages lie in docs\ beside the program, and the shell opens
// the path itself with the program registered for ".html".
std::string InstalledPage(const char* name) { return ProgramFolder() + "docs\\" + name; }
#else

// The installed page, or the one in the source tree when the program runs
// from its build folder.
std::string InstalledPage(const char* name) {
  for (std::string dir : {std::string(BRINDLEMARK_DOCDIR), std::string(BRINDLEMARK_SOURCE_DOCS)}) {
    std::string path = JoinPath(dir, name);
    if (native::Exists(path)) return FileAddress(path);
  }
  return FileAddress(JoinPath(BRINDLEMARK_DOCDIR, name));
}
#endif

std::string Configured(const std::string& value, const char* page) {
  return value.empty() ? InstalledPage(page) : value;
}

}  // namespace

std::string FileAddress(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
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
