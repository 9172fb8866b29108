/*
 * Asks the system for the program's own path, in one branch per platform, doubling the buffer
 * until the answer surely fits.
 */
#include "platform/program_path.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>

#include "platform/windows/wide_text.h"

std::string RunningProgramPath() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A cut path gives n equal to the buffer's size, so only a smaller n is whole.
    if (n < buffer.size()) {
      // A path is bytes in the ANSI code page, as the files layer opens it.
      return AnsiFromWide(std::wstring_view(buffer.data(), n));
    }
    // Doubling from 260, the last size tried is 33280.
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

#else
#include <unistd.h>

#include <vector>

std::string RunningProgramPath() {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(n));
    // Doubling from 256 reaches 65536 exactly, the last size tried.
    if (buffer.size() >= 65536) return {};
    buffer.resize(buffer.size() * 2);
  }
}
#endif
