// The taskbar button's progress and flash, on a window whose button the
// taskbar announced, shown from a window that it owns (as the progress
// window is owned by the main window): where the system has the taskbar's
// interface it is used, where it has not (Wine) nothing fails, and a
// window in front is never flashed.
#include "platform/win32/taskbar_button.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

TEST(TaskbarButton, ProgressAndFlashOnTheOwnersButton) {
  HWND main = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  if (!main) GTEST_SKIP() << "no display to make a window on";
  HWND owned = CreateWindowExW(0, L"STATIC", L"progress", WS_POPUP, 0, 0, 100, 50, main, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owned, nullptr);
  ShowWindow(main, SW_SHOW);
  EXPECT_NE(TaskbarButtonCreatedMessage(), 0u);
  EXPECT_EQ(TaskbarButtonCreatedMessage(), RegisterWindowMessageW(L"TaskbarButtonCreated"));
  // Before the button exists, and after.
  ShowTaskbarProgress(owned, 1, 10);
  TaskbarButtonCreated(main);
  TaskbarButtonCreated(main);  // again, as after Explorer restarts
  for (const auto& [done, total] :
       {std::pair<std::uint64_t, std::uint64_t>{0, 0}, {0, 10}, {5, 10}, {5, 10}, {20, 10}, {1, ~std::uint64_t{0}}})
    ShowTaskbarProgress(owned, done, total);
  ClearTaskbarProgress(owned);
  ShowTaskbarProgress(nullptr, 1, 2);
  FlashIfInBackground(owned);
  FlashIfInBackground(nullptr);
  DestroyWindow(owned);
  DestroyWindow(main);
}
