// The widgets built from the windows' descriptions: places, fonts, texts
// that fit, tab order, and the language switch reaching the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>

#include "about/about_boxes.h"
#include "app/main_window.h"
#include "platform/qt/form_window.h"
#include "qt/qt_app.h"
#include "settings/settings.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

QApplication& App() { return TestApplication(); }

// dir is declared before cwd because cwd is built from its path; members are destroyed in reverse
// order, so cwd goes first.
class FormWindowTest : public ::testing::Test {
 protected:
  // The members already exist when this runs, so the startup directory is resolved after cwd is
  // built. The application comes first because Qt allows no widget without one.
  void SetUp() override {
    App();
    ResetProgramState();
    ResolveStartupDirectory();
  }
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedPlatform platform;
};

template <class W>
W* Find(const FormWindow& window, const char* name) {
  // findChild searches the whole tree under the window by type and object name. A miss is recorded
  // but does not end the test, so a caller that cannot go on without the widget checks the pointer
  // itself.
  W* w = window.Window()->findChild<W*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

TEST_F(FormWindowTest, MainWindowControlsStandWhereDescribedAndTheirTextsFit) {
  TForm1 form;
  FormWindow window(form);
  for (const ControlDesc& desc : form.Desc().controls) {
    SCOPED_TRACE(desc.name);
    QWidget* w = Find<QWidget>(window, desc.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x(), desc.rect.left);
    EXPECT_EQ(w->y(), desc.rect.top);
    // Place and height are exact for every control, but width is exact only for buttons: a label
    // may be wider than described, though not narrower.
    EXPECT_EQ(w->height(), desc.rect.height);
    if (auto* button = qobject_cast<QPushButton*>(w)) {
      EXPECT_EQ(w->width(), desc.rect.width);
      QFontMetrics fm(button->font());
      // Eight pixels must remain beside the text: a button 75 wide has room for a text of at most
      // 67.
      EXPECT_LE(fm.horizontalAdvance(button->text()) + 8, button->width()) << button->text().toStdString();
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
      // A heading stays inside the right panel (Bevel3: 424 to 593).
      EXPECT_LE(label->x() + QFontMetrics(label->font()).horizontalAdvance(label->text()), 593);
      EXPECT_GE(label->width(), desc.rect.width);
    }
  }
  // Arial maps to a font with Cyrillic letters.
  QPushButton* button1 = Find<QPushButton>(window, "Button1");
  EXPECT_TRUE(QFontMetrics(button1->font()).inFont(QChar(0x0416)));
  EXPECT_EQ(button1->font().pixelSize(), 11);

  auto* edit = Find<QLineEdit>(window, "Edit1");
  EXPECT_EQ(edit->maxLength(), 500);
  EXPECT_EQ(edit->toolTip().toStdString(), "example:   example.com     www.example.com     http://www.example.com ");
  EXPECT_TRUE(edit->font().bold());
  EXPECT_EQ(edit->font().pixelSize(), 13);
  // The window has not been shown, so isVisible() would be false for every control. isVisibleTo
  // asks whether the control would appear if the window did.
  EXPECT_FALSE(Find<QLineEdit>(window, "Edit2")->isVisibleTo(window.Window()));

  // Tab order follows the description.
  const char* order[] = {"Edit1",    "Button1",  "Button2",  "Edit2",    "Button3",  "Button4",
                         "Button5",  "Button6",  "Button7",  "Button8",  "Button9",  "Button10",
                         "Button11", "Button12", "Button13", "Button14", "Button15", "Button16"};
  // Eighteen names give 17 neighbouring pairs. No other widget may stand between two of them, and
  // the hidden Edit2 keeps its place in the chain.
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_EQ(Find<QWidget>(window, order[i - 1])->nextInFocusChain(), Find<QWidget>(window, order[i])) << order[i - 1];
}

TEST_F(FormWindowTest, LanguageSwitchReachesTheWidgetsAndTheMenuBar) {
  TForm1 form;
  FormWindow window(form);
  auto* main = qobject_cast<QMainWindow*>(window.Window());
  ASSERT_NE(main, nullptr);
  // Hidden menus are left out, so a menu of the other language that stayed visible would change
  // the joined text.
  auto visibleMenus = [&] {
    QStringList titles;
    for (QAction* a : main->menuBar()->actions())
      if (a->isVisible()) titles << a->text();
    return titles.join("|").toStdString();
  };
  auto checkedItems = [&] {
    QStringList names;
    for (QAction* a : main->findChildren<QAction*>())
      if (a->isChecked()) names << a->text();
    // Sorting frees the expected text from the order in which findChildren returns the actions;
    // Latin letters sort before Cyrillic ones.
    names.sort();
    return names.join("|").toStdString();
  };
  // The second round enters English from the Russian state the first one left, so each switch must
  // also undo the other.
  for (int round = 0; round < 2; ++round) {
    form.ApplyEnglishInterface();
    EXPECT_EQ(visibleMenus(), "File  |Settings|Help");
    EXPECT_TRUE(Find<QPushButton>(window, "Button16")->isVisibleTo(main));
    EXPECT_FALSE(Find<QPushButton>(window, "Button1")->isVisibleTo(main));
    EXPECT_EQ(checkedItems(), "English|Английский");
    form.ApplyRussianInterface();
    EXPECT_EQ(visibleMenus(), "Файл  |Настройки|Справка");
    EXPECT_FALSE(Find<QPushButton>(window, "Button16")->isVisibleTo(main));
    EXPECT_TRUE(Find<QPushButton>(window, "Button1")->isVisibleTo(main));
    EXPECT_EQ(checkedItems(), "Russian|Русский");
  }
  // Menu items show their keys.
  bool found = false;
  // findChildren also returns the actions of menus that are not showing, so this English item is
  // found although the last switch was to Russian.
  for (QAction* a : main->findChildren<QAction*>())
    if (a->text() == "TIC from clipboard") found = a->shortcut() == QKeySequence("Ctrl+O");
  EXPECT_TRUE(found);
}

TEST_F(FormWindowTest, AboutBoxLayout) {
  TAboutBox1 box;
  FormWindow window(box);
  EXPECT_EQ(window.Window()->size(), QSize(298, 213));
  EXPECT_EQ(window.Window()->windowTitle().toStdString(), "About");
  auto* ok = Find<QPushButton>(window, "OKButton");
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(ok->geometry(), QRect(111, 180, 75, 25));
  auto* link = Find<QLabel>(window, "Label2");
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue));
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link->font().pixelSize(), 13);
  EXPECT_EQ(Find<QWidget>(window, "Panel1")->geometry(), QRect(8, 8, 281, 161));
}

// Escape leaves an About box open; Enter closes it. Both boxes show the
// same link text, inside their panel.
TEST_F(FormWindowTest, AboutBoxesCloseByOkAndEnterOnlyAndShowOneLinkText) {
  SetAboutLink({"https://www.brindlemark.example/about/the/program.html", {}});
  TAboutBox russian;
  TAboutBox1 english;
  FormWindow russianWindow(russian), englishWindow(english);
  EXPECT_EQ(Find<QLabel>(russianWindow, "Label2")->text(), Find<QLabel>(englishWindow, "Label2")->text());
  for (FormWindow* window : {&russianWindow, &englishWindow}) {
    auto* link = Find<QLabel>(*window, "Label2");
    // The bound 281 is the panel width that AboutBoxLayout checks; x() counts from the label's
    // parent.
    EXPECT_LE(link->x() + QFontMetrics(link->font()).horizontalAdvance(link->text()), 281);
    QDialog* dialog = window->Dialog();
    // show() returns at once, where exec() would wait for the dialog to close. sendEvent delivers
    // each key before it returns, so the checks can follow directly.
    dialog->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &escape);
    EXPECT_TRUE(dialog->isVisible());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Find<QPushButton>(*window, "OKButton"), &enter);
    EXPECT_FALSE(dialog->isVisible());
    // 1 is QDialog::Accepted; a rejected dialog would give 0.
    EXPECT_EQ(dialog->result(), 1);
  }
}

}  // namespace
