// Asks the window whose title is the one argument to close, as the
// taskbar's Close does: posts it WM_CLOSE. Exit status 0 when the window
// was found, 1 when not.
#include <windows.h>
#include <shellapi.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  HWND window = argv && argc == 2 ? FindWindowW(nullptr, argv[1]) : nullptr;
  LocalFree(argv);
  return window && PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
}
