// The small window that shows how far a long piece of work got: its title,
// the stage's text, a bar and a Cancel button. It is modal over its owner,
// which stays disabled while it shows.
#pragma once

// Before windows.h, which would rename the platform's member MessageBox.
#include "platform/shared_progress.h"

#include <windows.h>
#undef MessageBox

#include <string>

class ProgressWindow {
 public:
  // Shows the window centred over `owner` (may be null), in `font`.
  ProgressWindow(HINSTANCE instance, HWND owner, HFONT font, const ProgressTexts& texts, SharedProgress& progress);
  // Enables the owner again, activates it and closes the window.
  ~ProgressWindow();
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

  HWND Handle() const { return hwnd_; }
  // Shows the latest text and count.
  void Refresh();
  // Keyboard handling among the window's controls: Tab, Enter, Escape.
  bool PreTranslate(MSG& msg);

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Asks the work to stop; the window stays until the work has ended.
  void Cancel();
  std::wstring Shortened(const std::wstring& line) const;

  SharedProgress& progress_;
  HWND owner_;
  HFONT font_;
  HWND hwnd_ = nullptr;
  HWND text_ = nullptr;
  HWND bar_ = nullptr;
  HWND cancel_ = nullptr;
  bool ownerDisabled_ = false;
  bool marquee_ = false;
  int textWidth_ = 0;
};
