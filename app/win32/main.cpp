// Brindlemark for Windows: the entry point.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window.h"
#include "platform/native_file.h"
#include "platform/paths.h"
#include "platform/win32/window_platform.h"  // after the headers that name MessageBox
#include "platform/windows/wide_text.h"

#include <shellapi.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  native::KeepStandardStreamsOpen();
  // The files to run "Count TIC" on: the command line's arguments after
  // the program's name, each by its whole path.
  std::vector<std::string> files;
  int count = 0;
  if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
    // "Open with" starts the program in the folder of the file; the
    // installer's command names the settings folder to work in instead.
    constexpr std::wstring_view kSettingsFolder = L"--settings-folder=";
    const bool moves = count > 1 && std::wstring_view(arguments[1]).starts_with(kSettingsFolder);
    for (int i = moves ? 2 : 1; i < count; ++i) files.push_back(AbsolutePath(Utf8FromWide(arguments[i])));
    if (moves) SetCurrentDirectoryW(arguments[1] + kSettingsFolder.size());
    LocalFree(arguments);
  }
  WindowPlatform platform(instance);
  try {
    SetApplicationTitle(kApplicationTitle);
    if (StartUp(files)) platform.Run();
  } catch (const std::exception& e) {
    platform.ShowException(e.what());
  }
  return 0;
}
