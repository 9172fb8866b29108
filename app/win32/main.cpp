// Brindlemark for Windows: the entry point.
#include <exception>

#include "about/unit2.h"
#include "app/unit1.h"
#include "platform/win32/win32_platform.h"  // after the headers that name MessageBox
#include "settings/settings.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  Win32Platform platform(instance);
  try {
    SetApplicationTitle("Brindlemark v1.0");
    // The settings files are read and written by their bare names in the
    // working folder, which nothing changes while the program runs.
    LoadProgramSettings(StartupPath(kProgramSettingsFile), Settings);
    CreateForm(Form1);
    CreateForm(AboutBox);
    CreateForm(AboutBox1);
    platform.Run();
  } catch (const std::exception& e) {
    platform.ShowException(e.what());
  }
  return 0;
}
