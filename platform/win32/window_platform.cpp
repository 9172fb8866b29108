#include "platform/win32/window_platform.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>

#include "platform/shared_progress.h"
#include "platform/win32/accessible_name.h"
#include "platform/win32/progress_window.h"
#include "platform/win32/taskbar_button.h"
#include "platform/windows/wide_text.h"

namespace {

// A run that takes longer flashes the taskbar button when it ends while
// another program is in front.
constexpr std::chrono::seconds kLongRun{3};

// Keys and the mouse, over the client area or the frame.
bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
         (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

}  // namespace

namespace {

const wchar_t kMessageClass[] = L"BrindlemarkFiles";
// A task of Later is waiting.
constexpr UINT kRunLater = WM_APP + 1;
// What the data of WM_COPYDATA holds: paths, each ended by a NUL, in UTF-8.
constexpr ULONG_PTR kHandedPaths = 0x424D4631;  // "BMF1"

}  // namespace

WindowPlatform::WindowPlatform(HINSTANCE instance) : instance_(instance) {
  InstallPlatform(this);
  // Held while the program runs (the system frees it with the process): the
  // installer and the uninstaller look for it and refuse to replace or
  // remove the program's files meanwhile (packaging/windows/installer.nsi).
  CreateMutexW(nullptr, FALSE, L"BrindlemarkRunning");
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &WindowPlatform::MessageProc;
  wc.hInstance = instance_;
  wc.lpszClassName = kMessageClass;
  RegisterClassExW(&wc);
  messages_ = CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance_, nullptr);
  if (messages_) SetWindowLongPtrW(messages_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WindowPlatform::~WindowPlatform() {
  if (messages_) DestroyWindow(messages_);
  windows_.clear();
  InstallPlatform(nullptr);
}

LRESULT CALLBACK WindowPlatform::MessageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<WindowPlatform*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && message == kRunLater) {
    if (self->later_.empty()) return 0;
    std::function<void()> task = std::move(self->later_.front());
    self->later_.pop_front();
    task();
    return 0;
  }
  if (self && message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!data || data->dwData != kHandedPaths) return FALSE;
    const char* bytes = static_cast<const char*>(data->lpData);
    std::vector<std::string> paths;
    std::string path;
    for (DWORD i = 0; i < data->cbData; ++i) {
      if (bytes[i] != '\0') {
        path += bytes[i];
      } else if (!path.empty()) {
        paths.push_back(std::move(path));
        path.clear();
      }
    }
    const bool taken = self->take_ && self->take_(paths);
    if (taken) {
      // The window that takes them comes to the front (the start that sent
      // them allowed it).
      if (HWND main = self->OwnerOf(self->mainForm_)) {
        if (IsIconic(main)) ShowWindow(main, SW_RESTORE);
        SetForegroundWindow(main);
      }
    }
    return taken ? TRUE : FALSE;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

void WindowPlatform::Later(std::function<void()> task) {
  if (!messages_) {
    task();
    return;
  }
  later_.push_back(std::move(task));
  PostMessageW(messages_, kRunLater, 0, 0);
}

void WindowPlatform::TakeHandedFiles(const std::string& key,
                                     std::function<bool(const std::vector<std::string>&)> take) {
  if (!messages_) return;
  take_ = std::move(take);
  const std::wstring name = WideFromUtf8(key);
  // A window of the same data directory that runs already keeps taking them.
  HWND other = FindWindowExW(HWND_MESSAGE, nullptr, kMessageClass, name.c_str());
  if (other && other != messages_) {
    SetWindowTextW(messages_, L"");
    return;
  }
  SetWindowTextW(messages_, name.c_str());
}

std::optional<bool> WindowPlatform::HandFiles(const std::string& key, const std::vector<std::string>& paths) {
  HWND window = FindWindowExW(HWND_MESSAGE, nullptr, kMessageClass, WideFromUtf8(key).c_str());
  if (!window || window == messages_) return std::nullopt;
  std::string body;
  for (const std::string& p : paths) body.append(p).push_back('\0');
  COPYDATASTRUCT data{};
  data.dwData = kHandedPaths;
  data.cbData = static_cast<DWORD>(body.size());
  data.lpData = body.data();
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  AllowSetForegroundWindow(processId);
  DWORD_PTR answer = FALSE;
  // A window that takes no answer in time is busy with something.
  if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000, &answer))
    return false;
  return answer == TRUE;
}

void WindowPlatform::MessageBox(const std::string& text, const std::string& caption) {
  ::MessageBoxW(nullptr, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), MB_ICONWARNING | MB_OK);
}

bool WindowPlatform::AskYesNo(const std::string& text, const std::string& caption) {
  // Modal to the active window: the command that asks waits for the answer.
  return ::MessageBoxW(GetActiveWindow(), WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(),
                       MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON1) == IDYES;
}

void WindowPlatform::ShowException(const std::string& message) { ShowExceptionBox(message); }

bool WindowPlatform::Execute(OpenDialog& dialog) {
  // "text\0pattern\0" for each entry, and one more "\0" at the end.
  std::wstring filter;
  for (const auto& f : dialog.filters) {
    filter += WideFromUtf8(f.text);
    filter += L'\0';
    filter += WideFromUtf8(f.pattern);
    filter += L'\0';
  }
  filter += L'\0';
  const std::wstring defaultExt = WideFromUtf8(dialog.defaultExt);
  std::wstring file = WideFromTarget(dialog.fileName);
  file.resize(32768, L'\0');

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetActiveWindow();
  ofn.hInstance = instance_;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(dialog.filterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
  const std::wstring initialDir = WideFromTarget(dialog.initialDir);
  ofn.lpstrInitialDir = initialDir.empty() ? nullptr : initialDir.c_str();
  // The read-only box hidden and the dialog resizable; the working folder
  // stays where the program started, since the settings files are found
  // there by their bare names.
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (dialog.title) {
    // The title names the folder shown, as the person moves about.
    ofn.Flags |= OFN_ENABLEHOOK;
    ofn.lCustData = reinterpret_cast<LPARAM>(&dialog.title);
    ofn.lpfnHook = [](HWND child, UINT message, WPARAM, LPARAM lParam) -> UINT_PTR {
      if (message == WM_INITDIALOG) {
        const auto* given = reinterpret_cast<const OPENFILENAMEW*>(lParam);
        SetWindowLongPtrW(child, GWLP_USERDATA, static_cast<LONG_PTR>(given->lCustData));
        return 0;
      }
      if (message != WM_NOTIFY) return 0;
      const auto* note = reinterpret_cast<const OFNOTIFYW*>(lParam);
      if (note->hdr.code != CDN_FOLDERCHANGE && note->hdr.code != CDN_INITDONE) return 0;
      const auto* title = reinterpret_cast<const std::function<std::string(const std::string&)>*>(
          GetWindowLongPtrW(child, GWLP_USERDATA));
      HWND dialogWindow = GetParent(child);
      std::wstring folder(32768, L'\0');
      if (!title || SendMessageW(dialogWindow, CDM_GETFOLDERPATH, static_cast<WPARAM>(folder.size()),
                                 reinterpret_cast<LPARAM>(folder.data())) <= 0)
        return 0;
      folder.resize(wcslen(folder.c_str()));
      SetWindowTextW(dialogWindow, WideFromUtf8((*title)(Utf8FromWide(folder))).c_str());
      return 0;
    };
  }
  if (dialog.multiSelect) ofn.Flags |= OFN_ALLOWMULTISELECT;
  if (!GetOpenFileNameW(&ofn)) return false;
  dialog.files.clear();
  dialog.filterIndex = static_cast<int>(ofn.nFilterIndex);
  // Several files come as the folder, then each name, each ended by a NUL,
  // and one more NUL after the last: the NUL before the first name tells
  // them from one file's whole path.
  const std::size_t first = wcslen(file.c_str());
  if (dialog.multiSelect && ofn.nFileOffset > 0 && file[ofn.nFileOffset - 1] == L'\0') {
    const std::wstring folder = file.substr(0, first);
    for (std::size_t at = ofn.nFileOffset; at < file.size() && file[at] != L'\0';) {
      const std::size_t length = wcslen(file.c_str() + at);
      std::wstring path = folder;
      if (!path.empty() && path.back() != L'\\') path += L'\\';
      path.append(file, at, length);
      dialog.files.push_back(Utf8FromWide(path));
      at += length + 1;
    }
    dialog.fileName = dialog.files.front();
    return true;
  }
  file.resize(first);
  // A name typed without an extension gets the default one (Wine's dialog
  // leaves that to the caller).
  const std::size_t name = file.find_last_of(L"\\/") + 1;
  if (!defaultExt.empty() && file.find(L'.', name) == std::wstring::npos) file += L"." + defaultExt;
  dialog.fileName = Utf8FromWide(file);
  dialog.files = {dialog.fileName};
  return true;
}

std::string WindowPlatform::DocumentsFolder() {
  wchar_t path[MAX_PATH];
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return {};
  return Utf8FromWide(path);
}

FormWindow* WindowPlatform::WindowOf(const Form* form) const {
  auto it = windows_.find(form);
  return it == windows_.end() ? nullptr : it->second.get();
}

HWND WindowPlatform::OwnerOf(const Form* form) const {
  FormWindow* w = WindowOf(form);
  return w ? w->Handle() : nullptr;
}

namespace {

const WindowClass kRunsClass{.name = L"BrindlemarkRuns"};

// The runs dialog's layout, in pixels at 96 DPI.
constexpr int kRunsMargin = 10;
constexpr int kRunsListWidth = 560;  // at least; wider for longer lines, up to the work area's width
constexpr int kRunsListRows = 6;     // at most; fewer runs, fewer rows
constexpr int kRunsLabelGap = 3;     // between a label and its list
constexpr int kRunsSpacing = 10;     // between the parts
constexpr int kRunsButtonWidth = 75;
constexpr int kRunsButtonHeight = 23;

// The width of `text` in `font`, in pixels.
int TextWidth(HFONT font, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return extent.cx;
}

// The height of `text` in `font`, broken into lines of `width` pixels.
int WrappedHeight(HFONT font, const std::wstring& text, int width) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  RECT r{0, 0, width, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return r.bottom;
}

// A label's text as a screen reader says it: without the access key's '&'.
std::wstring WithoutAccessKey(const std::wstring& label) {
  std::wstring name;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label[i] == L'&' && i + 1 < label.size()) ++i;
    name += label[i];
  }
  return name;
}

// The dialog of ChooseRuns, modal over its owner: each list of the runs
// under its label (whose access key focuses it), the note, OK and Cancel.
// Tab goes from the first list to the second, OK and Cancel; Enter is OK,
// Escape and the close box are Cancel.
class RunsWindow : public WindowBase {
 public:
  RunsWindow(HINSTANCE instance, HWND owner, HFONT font, const RunsDialog& dialog);
  ~RunsWindow() override { ReleaseOwner(); }

  // Shows the window until it is answered: true on OK, with the items chosen
  // in `dialog`. The application's end (WM_QUIT, posted again) is false.
  bool Run(RunsDialog& dialog);

 protected:
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  HWND Add(const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle = 0, int id = 0);
  HWND AddList(const std::wstring& label, const RunsDialog& dialog, int selected);
  void Place(HWND control, int x, int y, int width, int height);

  HINSTANCE instance_;
  HWND owner_;
  HFONT font_;
  HWND runs_ = nullptr;
  HWND against_ = nullptr;
  HWND savedFocus_ = nullptr;
  std::optional<bool> answer_;
};

RunsWindow::RunsWindow(HINSTANCE instance, HWND owner, HFONT font, const RunsDialog& dialog)
    : instance_(instance), owner_(owner), font_(font) {
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
  Create({.windowClass = kRunsClass,
          .instance = instance,
          .caption = WideFromUtf8(dialog.caption),
          .style = style,
          .exStyle = exStyle,
          .owner = owner});
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // Made in the order of the keyboard: each label just before its list.
  const std::wstring runLabel = WideFromUtf8(dialog.runLabel), againstLabel = WideFromUtf8(dialog.againstLabel);
  HWND runCaption = Add(L"STATIC", runLabel, SS_LEFT);
  runs_ = AddList(runLabel, dialog, dialog.run);
  HWND againstCaption = Add(L"STATIC", againstLabel, SS_LEFT);
  against_ = AddList(againstLabel, dialog, dialog.against);
  const std::wstring noteText = WideFromUtf8(dialog.note);
  HWND note = noteText.empty() ? nullptr : Add(L"STATIC", noteText, SS_LEFT | SS_NOPREFIX);
  const std::wstring okText = WideFromUtf8(dialog.ok), cancelText = WideFromUtf8(dialog.cancel);
  HWND ok = Add(L"BUTTON", okText, WS_TABSTOP | BS_DEFPUSHBUTTON, 0, IDOK);
  HWND cancel = Add(L"BUTTON", cancelText, WS_TABSTOP | BS_PUSHBUTTON, 0, IDCANCEL);

  // The layout at the DPI of the owner's monitor (the font is the owner's,
  // already at that DPI).
  const UINT dpi = WindowDpi(owner);
  const auto scaled = [dpi](int length) { return ScaledForDpi(length, dpi); };
  const int margin = scaled(kRunsMargin), spacing = scaled(kRunsSpacing);
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectForDpi(frame, style, false, exStyle, dpi);
  const int frameWidth = frame.right - frame.left, frameHeight = frame.bottom - frame.top;

  // The lists as wide as their longest line, within the work area; a line
  // wider still scrolls sideways.
  int widest = 0;
  for (const std::string& run : dialog.runs) widest = std::max(widest, TextWidth(font_, WideFromUtf8(run)));
  const int border = 2 * GetSystemMetrics(SM_CXEDGE), scrollBar = GetSystemMetrics(SM_CXVSCROLL);
  const int textRoom = widest + scaled(4);
  int width = std::max({scaled(kRunsListWidth), textRoom + border + scrollBar, TextWidth(font_, runLabel),
                        TextWidth(font_, againstLabel)});
  width = std::min<int>(width, area.right - area.left - frameWidth - 2 * margin);
  for (HWND list : {runs_, against_}) SendMessageW(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(textRoom), 0);

  const int lineHeight = std::max(WrappedHeight(font_, L"Ag", 1000), 1);
  const int itemHeight = std::max(static_cast<int>(SendMessageW(runs_, LB_GETITEMHEIGHT, 0, 0)), lineHeight);
  const int rows = std::clamp(static_cast<int>(dialog.runs.size()), 1, kRunsListRows);
  int listHeight = rows * itemHeight + 2 * GetSystemMetrics(SM_CYEDGE);
  if (textRoom > width - border - scrollBar) listHeight += GetSystemMetrics(SM_CYHSCROLL);
  const int buttonWidth = std::max(
      {scaled(kRunsButtonWidth), TextWidth(font_, okText) + scaled(16), TextWidth(font_, cancelText) + scaled(16)});
  const int buttonHeight = std::max(scaled(kRunsButtonHeight), lineHeight + scaled(10));

  int y = margin;
  for (auto [caption, list] : {std::pair{runCaption, runs_}, std::pair{againstCaption, against_}}) {
    Place(caption, margin, y, width, lineHeight);
    y += lineHeight + scaled(kRunsLabelGap);
    Place(list, margin, y, width, listHeight);
    y += listHeight + spacing;
  }
  if (note) {
    const int noteHeight = WrappedHeight(font_, noteText, width);
    Place(note, margin, y, width, noteHeight);
    y += noteHeight + spacing;
  }
  const int right = margin + width;
  Place(cancel, right - buttonWidth, y, buttonWidth, buttonHeight);
  Place(ok, right - 2 * buttonWidth - scaled(6), y, buttonWidth, buttonHeight);
  y += buttonHeight + margin;

  const int w = width + 2 * margin + frameWidth, h = y + frameHeight;
  const POINT at = CentredOver(owner, w, h);
  SetWindowPos(hwnd_, nullptr, at.x, at.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND RunsWindow::Add(const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle, int id) {
  HWND control = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

HWND RunsWindow::AddList(const std::wstring& label, const RunsDialog& dialog, int selected) {
  HWND list =
      Add(L"LISTBOX", L"", WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE);
  for (const std::string& run : dialog.runs)
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(WideFromUtf8(run).c_str()));
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  SetAccessibleName(list, WithoutAccessKey(label));
  return list;
}

void RunsWindow::Place(HWND control, int x, int y, int width, int height) {
  SetWindowPos(control, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

bool RunsWindow::Run(RunsDialog& dialog) {
  DisableOwner(owner_);
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetForegroundWindow(hwnd_);
  SetFocus(runs_);
  const std::optional<int> quit =
      RunMessageLoop([this] { return answer_.has_value(); }, [this](MSG& msg) { return PreTranslate(msg); });
  if (quit) {
    PostQuitMessage(*quit);
    return false;
  }
  if (!*answer_) return false;
  dialog.run = static_cast<int>(SendMessageW(runs_, LB_GETCURSEL, 0, 0));
  dialog.against = static_cast<int>(SendMessageW(against_, LB_GETCURSEL, 0, 0));
  return dialog.run >= 0 && dialog.against >= 0;
}

LRESULT RunsWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // The buttons, Enter (OK) and Escape (Cancel) through the dialog keys.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) answer_ = LOWORD(wParam) == IDOK;
      return 0;
    case WM_CLOSE:  // the close box and Alt+F4
      answer_ = false;
      return 0;
    case WM_ACTIVATE:
      // The focus comes back to the control that had it.
      if (LOWORD(wParam) == WA_INACTIVE) {
        savedFocus_ = GetFocus();
      } else if (savedFocus_ && IsChild(hwnd_, savedFocus_)) {
        SetFocus(savedFocus_);
        return 0;
      }
      break;
    default: break;
  }
  return WindowBase::OnMessage(message, wParam, lParam);
}

}  // namespace

bool WindowPlatform::ChooseRuns(const Form* owner, RunsDialog& dialog) {
  FormWindow* over = WindowOf(owner);
  if (!over || !over->Handle()) over = WindowOf(mainForm_);
  RunsWindow window(instance_, over ? over->Handle() : nullptr, over ? over->ButtonFont() : nullptr, dialog);
  return window.Run(dialog);
}

std::optional<LaunchFailure> WindowPlatform::Launch(const Form* owner, const std::string& file,
                                                    const std::string* parameters) {
  const std::wstring wideFile = WideFromTarget(file);
  const std::wstring wideParameters = parameters ? WideFromTarget(*parameters) : std::wstring();
  // The shell's "open", as ShellExecute does it, and without
  // SEE_MASK_FLAG_NO_UI: where the start fails (no program for the file's
  // type, no iexplore.exe), the shell says so itself, over the owner window
  // and in the system's language, so there is nothing for the program to add.
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = OwnerOf(owner);
  info.lpVerb = L"open";
  info.lpFile = wideFile.c_str();
  info.lpParameters = parameters ? wideParameters.c_str() : nullptr;
  info.nShow = SW_SHOW;
  ShellExecuteExW(&info);
  return std::nullopt;
}

std::optional<LaunchFailure> WindowPlatform::ShellOpen(const Form* owner, const std::string& target) {
  return Launch(owner, target, nullptr);
}

std::optional<LaunchFailure> WindowPlatform::StartProgram(const Form* owner, const std::string& program,
                                                          const std::string& argument) {
  return Launch(owner, program, &argument);
}

void WindowPlatform::RunWithProgress(const Form* owner, const ProgressTexts& texts,
                                     const std::function<void(WorkProgress&)>& work) {
  SharedProgress progress;
  FormWindow* over = WindowOf(owner);
  if (!over || !over->Handle()) over = WindowOf(mainForm_);
  const DWORD thread = GetCurrentThreadId();
  const auto start = std::chrono::steady_clock::now();
  // The work's end wakes the loop below.
  WorkThread worker(work, progress, [thread] { PostThreadMessageW(thread, WM_NULL, 0, 0); });
  // A tick for the bar, and the loop's wake-up should the message above
  // be lost to another loop (a window being moved).
  const UINT_PTR tick = SetTimer(nullptr, 0, 40, nullptr);
  // The main window stays open while the work goes on.
  FormWindow* main = WindowOf(mainForm_);
  if (main) main->SetBusy(true);
  std::unique_ptr<ProgressWindow> window;
  const std::optional<int> quit = RunMessageLoop(
      [&] {
        if (worker.Finished()) return true;
        if (!window && std::chrono::steady_clock::now() - start >= kProgressDelay)
          window = std::make_unique<ProgressWindow>(instance_, over ? over->Handle() : nullptr,
                                                    over ? over->ButtonFont() : nullptr, texts, progress);
        return false;
      },
      [&](MSG& msg) {
        // Painting and the rest go on; keys and the mouse reach only the
        // progress window, and before it shows, no window.
        if (IsUserInput(msg.message))
          return !window || !msg.hwnd || GetAncestor(msg.hwnd, GA_ROOT) != window->Handle() ||
                 window->PreTranslate(msg);
        if (window && msg.message == WM_TIMER && !msg.hwnd) window->Refresh();
        return false;
      });
  if (quit) progress.AskToStop();  // the application is ending: stop the work and wait for it
  worker.Join();
  KillTimer(nullptr, tick);
  window.reset();
  if (main) main->SetBusy(false);
  if (main && !quit && std::chrono::steady_clock::now() - start >= kLongRun) FlashIfInBackground(main->Handle());
  if (quit) PostQuitMessage(*quit);
  worker.RethrowFailure();
}

std::string WindowPlatform::ClipboardText() {
  if (!OpenClipboard(nullptr)) return {};
  std::string text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = Utf8FromWide(p);
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void WindowPlatform::FormConstructed(Form& form) {
  // Dialog forms stay above the main window, the first form created.
  HWND owner = mainForm_ ? OwnerOf(mainForm_) : nullptr;
  windows_[&form] = std::make_unique<FormWindow>(form, instance_, owner);
  if (!mainForm_) mainForm_ = &form;
}

int WindowPlatform::Run() {
  FormWindow* main = WindowOf(mainForm_);
  if (!main) return 0;
  main->ShowCentred();
  // Keys go to the form whose window holds the control.
  const auto toItsForm = [this](MSG& msg) {
    const HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    for (auto& [form, window] : windows_)
      if (window->Handle() && window->Handle() == root) return window->PreTranslate(msg);
    return false;
  };
  return RunMessageLoop([] { return false; }, toItsForm).value_or(0);
}
