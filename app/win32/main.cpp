// Brindlemark for Windows: the entry point.
#include <exception>

#include "app/main_window.h"
#include "platform/native_file.h"
#include "platform/win32/window_platform.h"  // after the headers that name MessageBox

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  native::KeepStandardStreamsOpen();
  WindowPlatform platform(instance);
  try {
    SetApplicationTitle(kApplicationTitle);
    if (StartUp()) platform.Run();
  } catch (const std::exception& e) {
    platform.ShowException(e.what());
  }
  return 0;
}
