/*
 * Keeps the process-wide platform pointer and application title, and supplies the base class's
 * windowless defaults, which run work on the calling thread.
 */
#include "platform/platform.h"

#include <stdexcept>

#include "platform/native_file.h"

namespace {
Platform* current = nullptr;
// Built on first use, so a title set during another file's static initialisation still finds a
// live string.
std::string& Title() {
  static std::string title;
  return title;
}
}  // namespace

void Platform::RunWithProgress(const Form*, const ProgressTexts&, const std::function<void(WorkProgress&)>& work) {
  struct Unstoppable : WorkProgress {
    void Stage(const std::string&, std::uint64_t, std::uint64_t) override {}
    bool Advance(std::uint64_t) override { return true; }
  } progress;
  work(progress);
}

bool Platform::FileExists(const std::string& path) { return native::Exists(path); }

std::string Platform::DesktopLanguage() { return native::DesktopLanguage(); }

Platform& CurrentPlatform() {
  // InstallPlatform must come first, and again after it is given null.
  if (!current) throw std::logic_error("no platform installed");
  return *current;
}

void InstallPlatform(Platform* p) { current = p; }

const std::string& ApplicationTitle() { return Title(); }
void SetApplicationTitle(std::string title) { Title() = std::move(title); }
