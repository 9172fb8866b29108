// The platform on the Win32 API: MessageBoxW, GetOpenFileNameW,
// ShellExecuteExW, the clipboard, and a native window for every form (the
// existence test, FindFirstFileW, is native::Exists). Texts for the screen
// go through the wide-character functions; paths are UTF-8 inside and
// widened for every call (see platform/windows/wide_text.h).
#pragma once

#include <deque>
#include <map>
#include <memory>

#include "platform/platform.h"
#include "platform/win32/form_window.h"

class WindowPlatform : public Platform {
 public:
  explicit WindowPlatform(HINSTANCE instance);
  ~WindowPlatform() override;

  void MessageBox(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void ShowException(const std::string& message) override;
  bool Execute(OpenDialog& dialog) override;
  // A modal window over the owner's: the two lists of the runs, OK and Cancel.
  bool ChooseRuns(const Form* owner, RunsDialog& dialog) override;
  std::string DocumentsFolder() override;
  std::optional<LaunchFailure> ShellOpen(const Form* owner, const std::string& target) override;
  std::optional<LaunchFailure> StartProgram(const Form* owner, const std::string& program,
                                            const std::string& argument) override;
  // The work on a thread of its own; the windows are painted meanwhile but
  // take no input until, after the delay, the progress window shows.
  void RunWithProgress(const Form* owner, const ProgressTexts& texts,
                       const std::function<void(WorkProgress&)>& work) override;
  std::string ClipboardText() override;
  void FormConstructed(Form& form) override;
  void Later(std::function<void()> task) override;
  // A hidden message-only window of the class "BrindlemarkFiles" named by
  // the key: a later start finds it and sends the paths with WM_COPYDATA,
  // and the answer is TRUE taken, FALSE refused.
  void TakeHandedFiles(const std::string& key, std::function<bool(const std::vector<std::string>&)> take) override;
  std::optional<bool> HandFiles(const std::string& key, const std::vector<std::string>& paths) override;

  // Shows the first form created and runs the message loop until it closes.
  int Run();

 private:
  FormWindow* WindowOf(const Form* form) const;
  HWND OwnerOf(const Form* form) const;
  std::optional<LaunchFailure> Launch(const Form* owner, const std::string& file, const std::string* parameters);

  static LRESULT CALLBACK MessageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  HWND messages_ = nullptr;  // takes the tasks of Later and the files of later starts
  std::deque<std::function<void()>> later_;
  std::function<bool(const std::vector<std::string>&)> take_;
  std::map<const Form*, std::unique_ptr<FormWindow>> windows_;
  Form* mainForm_ = nullptr;
};
