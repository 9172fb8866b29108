#include "platform/win32/window_platform.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <chrono>

#include "platform/shared_progress.h"
#include "platform/win32/progress_window.h"
#include "platform/win32/taskbar_button.h"
#include "platform/windows/wide_text.h"

namespace {

// A run that takes longer flashes the taskbar button when it ends while
// another program is in front.
constexpr std::chrono::seconds kLongRun{3};

// Keys and the mouse, over the client area or the frame.
bool IsUserInput(UINT message) {
  return (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
         (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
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
  if (!SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000,
                           &answer))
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
      const auto* title =
          reinterpret_cast<const std::function<std::string(const std::string&)>*>(GetWindowLongPtrW(child, GWLP_USERDATA));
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
