// The small window that shows how far a long piece of work got, with a
// button that asks it to stop.
#pragma once

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/platform.h"

class QLabel;
class QProgressBar;
class QPushButton;

// What the working thread tells the window; read by the window's thread.
class SharedProgress : public WorkProgress {
 public:
  void Stage(const std::string& text, std::uint64_t totalBytes) override;
  bool Advance(std::uint64_t bytesDone) override;

  // The stage's text when it changed since the last call (else false).
  bool TakeText(std::string& text);
  std::uint64_t Total() const { return total_; }
  std::uint64_t Done() const { return done_; }
  void AskToStop() { stop_ = true; }
  bool StopAsked() const { return stop_; }

 private:
  std::mutex mutex_;
  std::string text_;
  bool textChanged_ = false;
  std::atomic<std::uint64_t> total_{0}, done_{0};
  std::atomic<bool> stop_{false};
};

class ProgressWindow : public QDialog {
 public:
  ProgressWindow(QWidget* owner, const ProgressTexts& texts, SharedProgress& progress);
  // Shows the latest text and count.
  void Refresh();

 protected:
  // Escape and the title bar's close button stop the work as Cancel does;
  // the window itself stays until the work has ended.
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Cancel();

  SharedProgress& progress_;
  QLabel* text_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  QString fullText_;
};
