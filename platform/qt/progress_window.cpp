/*
 * Shows a SharedProgress that the window holds only by reference, so the caller must keep it alive
 * as long as the window. Refresh pulls text and counts from it, so the display moves only when
 * Refresh is called. Every way of dismissing the window ends in Cancel, which requests a stop and
 * leaves hiding to the caller.
 */
#include "platform/qt/progress_window.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/form_window.h"

namespace {
constexpr int kBarSteps = 1000;
constexpr int kWidth = 380;
}  // namespace

ProgressWindow::ProgressWindow(QWidget* owner, const ProgressTexts& texts, SharedProgress& progress)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint),
      progress_(progress) {
  setObjectName("ProgressWindow");
  setWindowTitle(Q(texts.caption));
  setWindowModality(Qt::ApplicationModal);
  text_ = new QLabel(this);
  text_->setObjectName("ProgressText");
  text_->setTextFormat(Qt::PlainText);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("ProgressBar");
  bar_->setRange(0, kBarSteps);
  bar_->setValue(0);
  cancel_ = new QPushButton(Q(texts.cancel), this);
  cancel_->setObjectName("CancelButton");
  cancel_->setAutoDefault(false);
  connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  layout->addWidget(bar_);
  layout->addLayout(buttons);
  setFixedWidth(kWidth);
  cancel_->setFocus();
  // Refresh reads the layout's margins, so it must come after the layout is made.
  Refresh();
}

void ProgressWindow::Refresh() {
  std::string text;
  if (progress_.TakeText(text)) {
    fullText_ = Q(text);
    // Each line within the window's width, a long file name shortened in
    // its middle; the whole text is the tooltip.
    const int room = kWidth - 2 * layout()->contentsMargins().left() - 4;
    QStringList lines = fullText_.split('\n');
    for (QString& line : lines) line = text_->fontMetrics().elidedText(line, Qt::ElideMiddle, room);
    text_->setText(lines.join('\n'));
    text_->setToolTip(fullText_);
  }
  const std::uint64_t total = progress_.Total();
  if (total == 0) {
    bar_->setRange(0, 0);  // a bar that only shows that work goes on
    return;
  }
  // Restores the range that an earlier call with a total of 0 had set to 0, 0.
  bar_->setRange(0, kBarSteps);
  const std::uint64_t done = std::min(progress_.Done(), total);
  // 3 of 8 gives 375; a count past the total was cut to it above, so the bar stops at 1000.
  bar_->setValue(static_cast<int>(done * kBarSteps / total));
}

void ProgressWindow::Cancel() {
  progress_.AskToStop();
  cancel_->setEnabled(false);
}

// QDialog's own reject would hide the window, so it is not called.
void ProgressWindow::reject() { Cancel(); }

void ProgressWindow::closeEvent(QCloseEvent* event) {
  // An accepted close event would hide the window while the work still runs.
  event->ignore();
  Cancel();
}
