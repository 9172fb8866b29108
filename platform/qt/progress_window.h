// The small window that shows how far a long piece of work got, with a
// button that asks it to stop.
#pragma once

#include <QDialog>

#include "platform/shared_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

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
