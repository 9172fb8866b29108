/*
 * Cuts the running program's own path down to its folder.
 */
#include "platform/win32/program_folder.h"

#include <windows.h>

#include "platform/win32/text_win32.h"

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A result that fills the buffer was cut off, so the buffer doubles.
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  path.resize(path.find_last_of(L"\\/") + 1);
  return AnsiFromWide(path);
}
