// The small window that shows how far a long piece of work got: its title,
// the stage's text, a bar and a Cancel button. It is modal over its owner,
// which stays disabled while it shows.
#pragma once

#include <string>

#include "platform/shared_progress.h"
#include "platform/win32/window_base.h"

class ProgressWindow : public WindowBase {
 public:
  // Shows the window centred over `owner` (may be null), in `font`.
  ProgressWindow(HINSTANCE instance, HWND owner, HFONT font, const ProgressTexts& texts, SharedProgress& progress);
  // Enables the owner again, activates it and closes the window.
  ~ProgressWindow() override;

  // Shows the latest text and count.
  void Refresh();

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Asks the work to stop; the window stays until the work has ended.
  void Cancel();
  std::wstring Shortened(const std::wstring& line) const;

  SharedProgress& progress_;
  HFONT font_;
  HWND text_ = nullptr;
  HWND bar_ = nullptr;
  HWND cancel_ = nullptr;
  bool marquee_ = false;
  int textWidth_ = 0;
};
