#include "platform/win32/progress_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/win32/taskbar_button.h"
#include "platform/windows/wide_text.h"

namespace {

const WindowClass kProgressClass{.name = L"BrindlemarkProgress", .commonControls = ICC_PROGRESS_CLASS};

// The bar's scale: steps of the stage's bytes, whatever their number.
constexpr int kBarSteps = 1000;
// The client area's layout, in pixels at 96 DPI.
constexpr int kWidth = 380;
constexpr int kMargin = 10;
constexpr int kBarHeight = 18;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

}  // namespace

ProgressWindow::ProgressWindow(HINSTANCE instance, HWND owner, HFONT font, const ProgressTexts& texts,
                               SharedProgress& progress)
    : progress_(progress), font_(font) {
  int lineHeight = 13;
  if (HDC dc = GetDC(nullptr)) {
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm)) lineHeight = tm.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  // The layout at the DPI of the owner's monitor (the font is the owner's,
  // already at that DPI).
  const UINT dpi = WindowDpi(owner);
  const auto scaled = [dpi](int length) { return ScaledForDpi(length, dpi); };
  const int width = scaled(kWidth), margin = scaled(kMargin), barHeight = scaled(kBarHeight);
  const int buttonWidth = scaled(kButtonWidth), buttonHeight = scaled(kButtonHeight);
  textWidth_ = width - 2 * margin;
  const int textHeight = 2 * lineHeight;
  const int barTop = margin + textHeight + scaled(8);
  const int buttonTop = barTop + barHeight + scaled(10);
  const int height = buttonTop + buttonHeight + margin;

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT outer{0, 0, width, height};
  AdjustWindowRectForDpi(outer, style, false, exStyle, dpi);
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  const POINT at = CentredOver(owner, w, h);

  Create({.windowClass = kProgressClass,
          .instance = instance,
          .caption = WideFromUtf8(texts.caption),
          .style = style,
          .exStyle = exStyle,
          .x = at.x,
          .y = at.y,
          .width = w,
          .height = h,
          .owner = owner});
  text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, margin, margin, textWidth_,
                          textHeight, hwnd_, nullptr, instance, nullptr);
  bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, margin, barTop, textWidth_, barHeight, hwnd_,
                         nullptr, instance, nullptr);
  cancel_ = CreateWindowExW(0, L"BUTTON", WideFromUtf8(texts.cancel).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, width - margin - buttonWidth,
                            buttonTop, buttonWidth, buttonHeight, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance, nullptr);
  for (HWND control : {hwnd_, text_, cancel_})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SendMessageW(bar_, PBM_SETRANGE32, 0, kBarSteps);
  Refresh();

  // Modal: the owner takes no input until the window goes.
  DisableOwner(owner);
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  SetFocus(cancel_);
}

ProgressWindow::~ProgressWindow() {
  ClearTaskbarProgress(hwnd_);
  ReleaseOwner();
}

std::wstring ProgressWindow::Shortened(const std::wstring& line) const {
  HDC dc = GetDC(text_);
  HGDIOBJ old = SelectObject(dc, font_);
  const auto fits = [&](const std::wstring& s) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &extent);
    return extent.cx <= textWidth_;
  };
  std::wstring shown = line;
  // Characters taken out of the middle until the line fits, "..." in their place.
  for (std::size_t keep = line.size(); !fits(shown) && keep > 0;) {
    --keep;
    const std::size_t head = (keep + 1) / 2, tail = keep - head;
    shown = line.substr(0, head) + L"..." + line.substr(line.size() - tail);
  }
  SelectObject(dc, old);
  ReleaseDC(text_, dc);
  return shown;
}

void ProgressWindow::Refresh() {
  std::string text;
  if (progress_.TakeText(text)) {
    // Each line within the window's width, a long file name shortened in its middle.
    const std::wstring full = WideFromUtf8(text);
    std::wstring shown;
    for (std::size_t start = 0;;) {
      const std::size_t end = full.find(L'\n', start);
      shown += Shortened(full.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
      if (end == std::wstring::npos) break;
      shown += L"\r\n";
      start = end + 1;
    }
    SetWindowTextW(text_, shown.c_str());
  }
  const std::uint64_t total = progress_.Total();
  const bool marquee = total == 0;  // a bar that only shows that work goes on
  ShowTaskbarProgress(hwnd_, progress_.Done(), total);
  if (marquee != marquee_) {
    const LONG_PTR style = GetWindowLongPtrW(bar_, GWL_STYLE);
    SetWindowLongPtrW(bar_, GWL_STYLE, marquee ? style | PBS_MARQUEE : style & ~LONG_PTR{PBS_MARQUEE});
    SendMessageW(bar_, PBM_SETMARQUEE, marquee, 40);
    marquee_ = marquee;
  }
  if (marquee) return;
  // In steps, so that sizes beyond what an int holds fill the bar as well.
  const std::uint64_t done = std::min(progress_.Done(), total);
  const auto step = static_cast<int>(static_cast<long double>(done) * kBarSteps / static_cast<long double>(total));
  SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(step), 0);
}

void ProgressWindow::Cancel() {
  progress_.AskToStop();
  if (GetFocus() == cancel_) SetFocus(hwnd_);
  EnableWindow(cancel_, FALSE);
}

LRESULT ProgressWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The button (Space or Enter on it), and Escape through the dialog keys.
      if (LOWORD(wParam) == IDCANCEL) Cancel();
      return 0;
    case WM_CLOSE:  // the close box and Alt+F4
      Cancel();
      return 0;
    default: return WindowBase::OnMessage(message, wParam, lParam);
  }
}
