// The main window's button on the taskbar: the progress of a run shown on
// it (ITaskbarList3, Windows 7 and later), and a flash when a long run ends
// while another program is in front. Where the taskbar offers no such
// button (an older system, Wine), nothing is shown and nothing fails.
#pragma once

#include <windows.h>

#include <cstdint>

// The message that the taskbar sends a window once the window's button
// exists (and again after Explorer restarts).
UINT TaskbarButtonCreatedMessage();
// The button of `window` exists: progress may be shown on it from now on.
void TaskbarButtonCreated(HWND window);
// Shows `done` of `total` on the button of `window`'s top-level owner; a
// total of 0 shows only that work goes on.
void ShowTaskbarProgress(HWND window, std::uint64_t done, std::uint64_t total);
// Takes the progress off that button.
void ClearTaskbarProgress(HWND window);
// Flashes the button of `window`'s top-level owner until the user brings
// it to the front, unless it is in front already.
void FlashIfInBackground(HWND window);
