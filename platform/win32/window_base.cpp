/*
 * Ties each native window to the C++ object that owns it, and holds the modality, DPI and message
 * loop helpers around it. Create passes the object along as the creation parameter; Proc stores it
 * in the window's user data and routes later messages to the virtual OnMessage. That pointer and
 * hwnd_ are cleared together, whether the object or the system ends the window, so messages that
 * come after get the default handling.
 */
#include "platform/win32/window_base.h"

#include <commctrl.h>

#include <algorithm>
#include <set>

void WindowBase::Register(const WindowClass& windowClass, HINSTANCE instance) {
  static std::set<std::wstring> registered;
  // The name alone decides: another WindowClass with a name already seen is ignored, its style and
  // common controls included.
  if (!registered.insert(windowClass.name).second) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = windowClass.style;
  wc.lpfnWndProc = &WindowBase::Proc;
  wc.hInstance = instance;
  if (windowClass.programIcon) {
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
  }
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // The system expects the colour index plus one, since zero would mean no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = windowClass.name;
  RegisterClassExW(&wc);
  INITCOMMONCONTROLSEX icc{sizeof icc, windowClass.commonControls};
  InitCommonControlsEx(&icc);
}

void WindowBase::Create(const WindowArguments& a) {
  Register(a.windowClass, a.instance);
  // Proc has already set hwnd_ during this call, so handlers of creation messages can use it; a
  // failed creation leaves it null.
  hwnd_ = CreateWindowExW(a.exStyle, a.windowClass.name, a.caption.c_str(), a.style, a.x, a.y, a.width, a.height,
                          a.owner, nullptr, a.instance, this);
}

WindowBase::~WindowBase() { Destroy(); }

void WindowBase::Destroy() {
  if (!hwnd_) return;
  const HWND hwnd = hwnd_;
  hwnd_ = nullptr;
  // Detached before DestroyWindow, so that WM_DESTROY finds no object and OnDestroyed is not
  // called. From the destructor the derived part is already gone.
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  DestroyWindow(hwnd);
}

LRESULT CALLBACK WindowBase::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* self = static_cast<WindowBase*>(create->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WindowBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Also taken by messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO.
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, self->StaticTextColour(reinterpret_cast<HWND>(lParam)));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_DESTROY:
      // The messages that follow go to the system alone.
      self->hwnd_ = nullptr;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      self->OnDestroyed();
      return DefWindowProcW(hwnd, message, wParam, lParam);
    default: return self->OnMessage(message, wParam, lParam);
  }
}

LRESULT WindowBase::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

COLORREF WindowBase::StaticTextColour(HWND) const { return GetSysColor(COLOR_BTNTEXT); }

bool WindowBase::PreTranslate(MSG& msg) { return IsDialogMessageW(hwnd_, &msg) != FALSE; }

void WindowBase::DisableOwner(HWND owner) {
  // An owner that is already disabled is not recorded, so ReleaseOwner won't enable it on another
  // window's behalf.
  if (!owner || !IsWindowEnabled(owner)) return;
  EnableWindow(owner, FALSE);
  disabledOwner_ = owner;
}

void WindowBase::ReleaseOwner() {
  const HWND owner = disabledOwner_;
  disabledOwner_ = nullptr;
  if (owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
  if (owner) SetActiveWindow(owner);
}

POINT CentredOver(HWND owner, int width, int height) {
  RECT area{}, over{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  if (!owner || !GetWindowRect(owner, &over)) over = area;
  // With a work area from 0 to 1920, a window 400 wide over an owner from 1700 to 1900 would start
  // at 1600 and is pulled back to 1520. The inner max keeps clamp's bounds in order when the
  // window is wider than the area; it then starts at the left edge.
  const int x =
      std::clamp<int>((over.left + over.right - width) / 2, area.left, std::max(area.left, area.right - width));
  const int y =
      std::clamp<int>((over.top + over.bottom - height) / 2, area.top, std::max(area.top, area.bottom - height));
  return POINT{x, y};
}

std::optional<int> RunMessageLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& take) {
  MSG msg{};
  while (!done()) {
    // Blocks until a message comes, so whatever makes `done` true must also post one. Zero means
    // WM_QUIT, whose wParam is the exit code.
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) return static_cast<int>(msg.wParam);
    if (take(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return std::nullopt;
}

namespace {

// Functions of newer systems' user32, looked up once: Windows 7 and 8 and
// older MinGW import libraries lack them.
template <class Function>
Function User32Function(const char* name) {
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

UINT ScreenDpi() {
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDescribedDpi;
}

}  // namespace

UINT WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (window && getDpiForWindow) {
    // Zero means the window was not valid; the screen's DPI serves instead.
    if (const UINT dpi = getDpiForWindow(window)) return dpi;
  }
  return ScreenDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, UINT dpi) {
  using AdjustFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi = User32Function<AdjustFunction>("AdjustWindowRectExForDpi");
  if (adjustForDpi && adjustForDpi(&rect, style, menu, exStyle, dpi)) return;
  AdjustWindowRectEx(&rect, style, menu, exStyle);
}
