/*
 * Returns the running executable's path as UTF-8, or an empty string on failure.
 */
#include "platform/program_path.h"

#include <windows.h>

#include <vector>

#include "platform/windows/wide_text.h"

std::string RunningProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A cut-off path gives n equal to the buffer size, so only a smaller n is complete.
    if (n < buffer.size()) {
      return Utf8FromWide(std::wstring_view(buffer.data(), n));
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}
