// A stand-in for a program that the Windows build starts by name
// ("iexplore.exe"): it appends its name and its whole parameter string, as
// the shell handed it over, to the file that BRINDLEMARK_LAUNCHES names, as
// "iexplore.exe<TAB>parameters<LF>" in UTF-8.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const wchar_t* line = GetCommandLineW();
  // Past the program's own name, quoted or not, and the blanks after it.
  if (*line == L'"') {
    ++line;
    while (*line && *line != L'"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != L' ' && *line != L'\t') ++line;
  }
  while (*line == L' ' || *line == L'\t') ++line;

  wchar_t logPath[MAX_PATH];
  if (!GetEnvironmentVariableW(L"BRINDLEMARK_LAUNCHES", logPath, MAX_PATH)) return 1;
  std::wstring record = L"iexplore.exe\t";
  record += line;
  record += L"\n";
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, record.data(), static_cast<int>(record.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, record.data(), static_cast<int>(record.size()), bytes.data(), n, nullptr, nullptr);
  HANDLE log = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(log, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(log);
  return 0;
}
