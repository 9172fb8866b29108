// The platform on the Win32 API: MessageBoxW, GetOpenFileNameW,
// ShellExecuteExW, the clipboard, and a native window for every form (the
// existence test, FindFirstFileW, is native::Exists). Texts for the screen
// go through the wide-character functions; paths are ANSI bytes (see
// text_win32.h).
#pragma once

// Before windows.h, which would rename the member MessageBox to MessageBoxW.
#include "platform/platform.h"

#include <windows.h>
#undef MessageBox

#include <map>
#include <memory>

#include "platform/win32/form_window.h"

class Win32Platform : public Platform {
 public:
  explicit Win32Platform(HINSTANCE instance);
  ~Win32Platform() override;

  void MessageBox(const std::string& text, const std::string& caption) override;
  void ShowException(const std::string& message) override;
  bool Execute(OpenDialog& dialog) override;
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

  // Shows the first form created and runs the message loop until it closes.
  int Run();

 private:
  Win32FormWindow* WindowOf(const Form* form) const;
  HWND OwnerOf(const Form* form) const;
  std::optional<LaunchFailure> Launch(const Form* owner, const std::string& file, const std::string* parameters);

  HINSTANCE instance_;
  std::map<const Form*, std::unique_ptr<Win32FormWindow>> windows_;
  Form* mainForm_ = nullptr;
};
