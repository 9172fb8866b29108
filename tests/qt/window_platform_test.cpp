// The Qt platform's own windows: the progress window of long work, and
// message boxes that leave the other windows enabled and fit the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/qt/window_platform.h"
#include "qt/qt_app.h"

namespace {

using namespace std::chrono_literals;

QWidget* VisibleTopLevel(const char* objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && (!objectName || w->objectName() == objectName)) return w;
  return nullptr;
}

// Counts the showings of windows of one name.
class ShowCounter : public QObject {
 public:
  // A filter on the application object also sees the events of windows made later. qApp must exist
  // by then, which the fixture's SetUp ensures.
  explicit ShowCounter(const char* name) : name_(name) { qApp->installEventFilter(this); }
  ~ShowCounter() override { qApp->removeEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->objectName() == name_) ++count;
    // False lets the event go on to its receiver, so counting does not change what the window
    // does.
    return false;
  }

 private:
  QString name_;
};

class WindowPlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { TestApplication(); }
};

TEST_F(WindowPlatformTest, LongWorkShowsItsProgressWindowAndCancelStopsIt) {
  WindowPlatform platform;
  platform.SetProgressDelay(0ms);
  QString caption, text, cancel;
  bool modal = false;
  // Minus one fails the range check below if the poll never reads the bar.
  int bar = -1;
  // Once the window is up: read it, then press Cancel.
  QTimer poll;
  // A tick that finds no visible window returns and leaves the timer running. The first that finds
  // one reads everything before it clicks, since Cancel ends the work and its window.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* w = VisibleTopLevel("ProgressWindow");
    if (!w) return;
    caption = w->windowTitle();
    text = w->findChild<QLabel*>("ProgressText")->text();
    bar = w->findChild<QProgressBar*>("ProgressBar")->value();
    modal = w->windowModality() == Qt::ApplicationModal;
    auto* button = w->findChild<QPushButton*>("CancelButton");
    cancel = button->text();
    button->click();
    poll.stop();
  });
  poll.start(20);
  bool stopped = false;
  platform.RunWithProgress(nullptr, {"Определить ТИЦ", "Отмена"}, [&](WorkProgress& progress) {
    progress.Stage("Чтение файла\nindata.txt", 1000);
    // Advance returns false once Cancel is pressed, and only that ends the loop. The count runs
    // from 1 up to 500 and stays there, half of the stage's 1000, so the work cannot complete by
    // itself and the bar should not pass 500.
    for (std::uint64_t done = 1; progress.Advance(std::min<std::uint64_t>(done, 500)); ++done)
      std::this_thread::sleep_for(1ms);
    stopped = true;
  });
  EXPECT_TRUE(stopped);
  EXPECT_EQ(caption.toStdString(), "Определить ТИЦ");
  EXPECT_EQ(text.toStdString(), "Чтение файла\nindata.txt");
  EXPECT_EQ(cancel.toStdString(), "Отмена");
  EXPECT_GE(bar, 0);
  EXPECT_LE(bar, 500);
  EXPECT_TRUE(modal);
  EXPECT_EQ(VisibleTopLevel("ProgressWindow"), nullptr);
}

TEST_F(WindowPlatformTest, WorkEndedBeforeTheDelayShowsNoWindow) {
  WindowPlatform platform;
  platform.SetProgressDelay(1h);
  // Counting showings also catches a window that opened and closed again during the run, which a
  // look afterwards would miss.
  ShowCounter shown("ProgressWindow");
  int stages = 0;
  platform.RunWithProgress(nullptr, {"Count TIC", "Cancel"}, [&](WorkProgress& progress) {
    progress.Stage("Reading the file\nindata.txt", 10);
    ++stages;
    EXPECT_TRUE(progress.Advance(10));
  });
  EXPECT_EQ(stages, 1);
  EXPECT_EQ(shown.count, 0);
  // What the work throws reaches the caller.
  EXPECT_THROW(platform.RunWithProgress(nullptr, {"Count TIC", "Cancel"},
                                        [](WorkProgress&) { throw std::runtime_error("full"); }),
               std::runtime_error);
}

// A box with no owner: no window is blocked while it waits; a path of
// thousands of bytes breaks across lines within the screen, and Ctrl+C
// copies the caption and the text as given.
TEST_F(WindowPlatformTest, MessageBoxLeavesOtherWindowsEnabledAndFitsTheScreen) {
  WindowPlatform platform;
  std::string path = "/home/user";
  while (path.size() < 5000) path += "/a_rather_long_folder_name";
  // The path starts with 10 bytes and grows by 26 at a time, so 192 pieces bring it to 5002. It
  // holds no space to break at.
  const std::string text = "Cannot write the file\n" + path + "out.html\n\nNo space left on device";
  // These starting values fail the checks below, so a callback that never ran, or stopped at its
  // ASSERT, cannot pass unnoticed.
  bool nonModal = false, blocking = true;
  int width = 1 << 30, height = 1 << 30;
  QString copied;
  // The box is examined from a timer because MessageBox waits until it is closed; the click on OK
  // at the end lets that call return.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(VisibleTopLevel(nullptr));
    ASSERT_NE(box, nullptr);
    nonModal = box->windowModality() == Qt::NonModal;
    blocking = QApplication::activeModalWidget() != nullptr;
    // frameGeometry includes the title bar and borders, so the box must fit the screen with its
    // frame.
    width = box->frameGeometry().width();
    height = box->frameGeometry().height();
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, "c");
    QApplication::sendEvent(box, &copy);
    copied = QGuiApplication::clipboard()->text();
    box->button(QMessageBox::Ok)->click();
  });
  platform.MessageBox(text, "Brindlemark v1.0");
  EXPECT_TRUE(nonModal);
  EXPECT_FALSE(blocking);
  EXPECT_LE(width, QGuiApplication::primaryScreen()->availableGeometry().width());
  EXPECT_LE(height, QGuiApplication::primaryScreen()->availableGeometry().height());
  // Line breaks added for display must not turn up in the copy.
  EXPECT_EQ(copied.toStdString(), "Brindlemark v1.0\n" + text);
}

}  // namespace
