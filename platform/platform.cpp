#include "platform/platform.h"

#include <sys/stat.h>

#include <stdexcept>

namespace {
Platform* current = nullptr;
std::string& Title() {
  static std::string title;
  return title;
}
}  // namespace

bool Platform::FileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

Platform& CurrentPlatform() {
  if (!current) throw std::logic_error("no platform installed");
  return *current;
}

void InstallPlatform(Platform* p) { current = p; }

const std::string& ApplicationTitle() { return Title(); }
void SetApplicationTitle(std::string title) { Title() = std::move(title); }
