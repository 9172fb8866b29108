// The platform on Qt: message boxes, file dialogs, the clipboard, shell
// launches through xdg-open, and a window for every form.
#pragma once

#include <QObject>
#include <chrono>
#include <map>
#include <memory>

#include "platform/platform.h"
#include "platform/qt/form_window.h"
#include "platform/shared_progress.h"

class QLocalServer;
class QLocalSocket;

class WindowPlatform : public QObject, public Platform {
 public:
  WindowPlatform();
  ~WindowPlatform() override;

  void MessageBox(const std::string& text, const std::string& caption) override;
  bool AskYesNo(const std::string& text, const std::string& caption) override;
  void ShowException(const std::string& message) override;
  bool Execute(OpenDialog& dialog) override;
  bool ChooseRuns(const Form* owner, RunsDialog& dialog) override;
  std::string DocumentsFolder() override;
  std::optional<LaunchFailure> ShellOpen(const Form* owner, const std::string& target) override;
  std::optional<LaunchFailure> StartProgram(const Form* owner, const std::string& program,
                                            const std::string& argument) override;
  void RunWithProgress(const Form* owner, const ProgressTexts& texts,
                       const std::function<void(WorkProgress&)>& work) override;
  std::string ClipboardText() override;
  void FormConstructed(Form& form) override;
  std::string DesktopLanguage() override;
  void Later(std::function<void()> task) override;
  // A local socket named by the key in the user's runtime folder
  // (XDG_RUNTIME_DIR): a later start connects, writes the paths, and reads
  // one byte back, '1' taken or '0' refused.
  void TakeHandedFiles(const std::string& key, std::function<bool(const std::vector<std::string>&)> take) override;
  std::optional<bool> HandFiles(const std::string& key, const std::vector<std::string>& paths) override;

  // Shows the first form created and runs the message loop until it closes;
  // returns 0, or 128 + the signal that ended the program.
  int Run();
  // From now on every signal that would end the program (SIGTERM, SIGHUP,
  // Ctrl+C in the terminal...) ends it as Cancel and then the close box do:
  // a run going on is cancelled, every box and dialog closes, and Run
  // returns 128 + the signal.
  void EndOnSignals();

  // How long a piece of work runs before its progress window shows.
  void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FormWindow* WindowOf(const Form* form) const;
  void TakeFrom(QLocalSocket* socket);

  std::map<const Form*, std::unique_ptr<FormWindow>> windows_;
  Form* mainForm_ = nullptr;
  std::chrono::milliseconds progressDelay_ = kProgressDelay;
  bool ending_ = false;               // a signal asked the program to end
  QLocalServer* handOver_ = nullptr;  // where later starts hand their files
  std::function<bool(const std::vector<std::string>&)> take_;
};
