#include "platform/win32/progress_window.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/windows/wide_text.h"

namespace {

const wchar_t* kWindowClass = L"BrindlemarkProgress";

// The bar's scale: steps of the stage's bytes, whatever their number.
constexpr int kBarSteps = 1000;
// The client area's layout, in pixels.
constexpr int kWidth = 380;
constexpr int kMargin = 10;
constexpr int kBarHeight = 18;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

void RegisterWindowClass(HINSTANCE instance, WNDPROC proc) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&icc);
  registered = true;
}

}  // namespace

ProgressWindow::ProgressWindow(HINSTANCE instance, HWND owner, HFONT font, const ProgressTexts& texts,
                               SharedProgress& progress)
    : progress_(progress), owner_(owner), font_(font) {
  RegisterWindowClass(instance, &ProgressWindow::Proc);
  int lineHeight = 13;
  if (HDC dc = GetDC(nullptr)) {
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW tm{};
    if (GetTextMetricsW(dc, &tm)) lineHeight = tm.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
  }
  textWidth_ = kWidth - 2 * kMargin;
  const int textHeight = 2 * lineHeight;
  const int barTop = kMargin + textHeight + 8;
  const int buttonTop = barTop + kBarHeight + 10;
  const int height = buttonTop + kButtonHeight + kMargin;

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  RECT outer{0, 0, kWidth, height};
  AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  // Centred over the owner, within the work area.
  RECT area{}, over{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  if (!owner_ || !GetWindowRect(owner_, &over)) over = area;
  const int x = std::clamp<int>((over.left + over.right - w) / 2, area.left, std::max(area.left, area.right - w));
  const int y = std::clamp<int>((over.top + over.bottom - h) / 2, area.top, std::max(area.top, area.bottom - h));

  hwnd_ = CreateWindowExW(exStyle, kWindowClass, WideFromUtf8(texts.caption).c_str(), style, x, y, w, h, owner_,
                          nullptr, instance, this);
  text_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin, kMargin,
                          textWidth_, textHeight, hwnd_, nullptr, instance, nullptr);
  bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, kMargin, barTop, textWidth_, kBarHeight,
                         hwnd_, nullptr, instance, nullptr);
  cancel_ = CreateWindowExW(0, L"BUTTON", WideFromUtf8(texts.cancel).c_str(),
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, kWidth - kMargin - kButtonWidth,
                            buttonTop, kButtonWidth, kButtonHeight, hwnd_,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDCANCEL)), instance, nullptr);
  for (HWND control : {hwnd_, text_, cancel_})
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  SendMessageW(bar_, PBM_SETRANGE32, 0, kBarSteps);
  Refresh();

  // Modal: the owner takes no input until the window goes.
  if (owner_ && IsWindowEnabled(owner_)) {
    EnableWindow(owner_, FALSE);
    ownerDisabled_ = true;
  }
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  SetFocus(cancel_);
}

ProgressWindow::~ProgressWindow() {
  // The owner comes back before this window goes, so that it is activated.
  if (ownerDisabled_ && IsWindow(owner_)) EnableWindow(owner_, TRUE);
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_HIDE);
  if (owner_) SetActiveWindow(owner_);
  SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  DestroyWindow(hwnd_);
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

bool ProgressWindow::PreTranslate(MSG& msg) { return IsDialogMessageW(hwnd_, &msg) != FALSE; }

void ProgressWindow::Cancel() {
  progress_.AskToStop();
  if (GetFocus() == cancel_) SetFocus(hwnd_);
  EnableWindow(cancel_, FALSE);
}

LRESULT CALLBACK ProgressWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<ProgressWindow*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->OnMessage(message, wParam, lParam);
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
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_NCDESTROY: {  // with its owner, when that goes first
      HWND hwnd = hwnd_;
      hwnd_ = nullptr;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}
