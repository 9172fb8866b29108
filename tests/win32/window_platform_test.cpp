// A batch run on Windows: the work goes on a thread of its own while the
// caller's thread keeps the message loop; its progress passes through, and
// what it throws reaches the caller once it has ended. (The window itself
// is driven under Xvfb by test_wine_progress.sh.)
#include "platform/win32/window_platform.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(WindowPlatform, WorkRunsOnAThreadOfItsOwnAndWhatItThrowsReachesTheCaller) {
  WindowPlatform platform(GetModuleHandleW(nullptr));
  DWORD workThread = GetCurrentThreadId();
  bool going = false;
  platform.RunWithProgress(nullptr, {"Count TIC", "Cancel"}, [&](WorkProgress& progress) {
    workThread = GetCurrentThreadId();
    progress.Stage("Reading the file\nindata.txt", 10);
    going = progress.Advance(10);
  });
  EXPECT_NE(workThread, GetCurrentThreadId());
  EXPECT_TRUE(going);
  EXPECT_THROW(platform.RunWithProgress(nullptr, {"Count TIC", "Cancel"},
                                        [](WorkProgress&) { throw std::runtime_error("disk full"); }),
               std::runtime_error);
  // No window is left behind, and the loop ran without one.
  EXPECT_EQ(FindWindowW(L"BrindlemarkProgress", nullptr), nullptr);
}

// While the window program runs it is marked so for the installer and the
// uninstaller, which refuse to replace or remove its files meanwhile.
TEST(WindowPlatform, MarksTheProgramRunningForTheInstaller) {
  WindowPlatform platform(GetModuleHandleW(nullptr));
  HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, L"BrindlemarkRunning");
  EXPECT_NE(running, nullptr);
  if (running) CloseHandle(running);
}
