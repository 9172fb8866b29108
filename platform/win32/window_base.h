// What every window of the Win32 port shares: its window class, registered
// with the first window made of it; the window procedure that hands each
// message to the object that owns the window; the colours of its static
// controls; its owner held disabled while it is modal; and the message loop
// that runs meanwhile.
#pragma once

#include <windows.h>
// windows.h names MessageBoxW "MessageBox": the platform's member keeps its name.
#undef MessageBox

#include <functional>
#include <optional>
#include <string>

// A window class of the port.
struct WindowClass {
  const wchar_t* name;
  UINT style = 0;
  bool programIcon = false;  // the program's icon (resource 1) in the title bar
  DWORD commonControls = 0;  // the common controls (ICC_...) its windows hold
};

// What a window of the port is made with: its class, caption, styles, place
// and size in pixels, and the window it stays above (null: none).
struct WindowArguments {
  const WindowClass& windowClass;
  HINSTANCE instance;
  std::wstring caption;
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  int width = 0, height = 0;
  HWND owner = nullptr;
};

class WindowBase {
 public:
  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  // Null before the window is made and once it is destroyed.
  HWND Handle() const { return hwnd_; }
  // Keyboard handling for a message of this window before it is dispatched:
  // the dialog keys (Tab, Enter, Escape, the arrows). True when it was used.
  virtual bool PreTranslate(MSG& msg);

 protected:
  WindowBase() = default;
  // Destroys the window if it is still there.
  virtual ~WindowBase();

  // Makes the window, this object receiving its messages.
  void Create(const WindowArguments& arguments);
  // Destroys the window without telling this object.
  void Destroy();

  // The window's messages. What a window does not handle goes here: the
  // system's default handling.
  virtual LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // The text colour of a static control; its background is the window's.
  virtual COLORREF StaticTextColour(HWND control) const;
  // The window is being destroyed: closed, or taken along by its owner.
  // Handle() is null from here on.
  virtual void OnDestroyed() {}

  // While the window is modal, its owner (when enabled) takes no input.
  void DisableOwner(HWND owner);
  // Enables the owner again, hides this window and activates the owner: the
  // owner comes back before this window goes, so that it is the one
  // activated.
  void ReleaseOwner();

  HWND hwnd_ = nullptr;

 private:
  static void Register(const WindowClass& windowClass, HINSTANCE instance);
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND disabledOwner_ = nullptr;
};

// --- Dots per inch ---------------------------------------------------------
// The program is aware of each monitor's DPI (its manifest says so): the
// windows' sizes, positions and fonts are described at 96 DPI and scaled to
// the DPI of the monitor that shows them.
inline constexpr UINT kDescribedDpi = 96;
// The DPI of the monitor that shows `window` (GetDpiForWindow where the
// system has it), else the screen's; with a null window, the screen's.
UINT WindowDpi(HWND window);
// A length of the description at `dpi`.
inline int ScaledForDpi(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), kDescribedDpi); }
// AdjustWindowRectEx at `dpi` (AdjustWindowRectExForDpi where the system has it).
void AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, UINT dpi);

// Where a window of this outer size goes to be centred over `owner` (the
// work area when null), kept within the work area.
POINT CentredOver(HWND owner, int width, int height);

// The message loop, the program's and a modal window's: takes the thread's
// messages and dispatches them until `done` (asked before each message) is
// true. `take` sees each message first and returns true for one that it has
// used, which is then not dispatched. Returns the code of WM_QUIT when the
// application ends first; a loop run inside another posts it again once it
// has tidied up, so that the outer loop ends too.
std::optional<int> RunMessageLoop(const std::function<bool()>& done, const std::function<bool(MSG&)>& take);
