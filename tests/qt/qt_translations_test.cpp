// Qt's own dialogs speak the desktop's language once its translations are
// loaded, and the program's windows keep their own texts.
#include <gtest/gtest.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <functional>

#include "app/main_window.h"
#include "platform/qt/form_window.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/window_platform.h"
#include "qt/qt_app.h"
#include "settings/settings.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace {

// Every text the main window shows, in both interface languages: captions,
// hints, menu items and their keys as the menu writes them.
QStringList MainWindowTexts() {
  TempDir dir;
  WorkingDirectory cwd{dir.Path()};
  ScriptedPlatform platform;
  ResetProgramState();
  ResolveStartupDirectory();
  TForm1 form;
  FormWindow window(form);
  QStringList texts;
  for (int language = 0; language < 2; ++language) {
    if (language == 0) form.ApplyRussianInterface();
    else form.ApplyEnglishInterface();
    texts << window.Window()->windowTitle();
    for (QPushButton* b : window.Window()->findChildren<QPushButton*>()) texts << b->text();
    for (QLabel* l : window.Window()->findChildren<QLabel*>()) texts << l->text();
    for (QLineEdit* e : window.Window()->findChildren<QLineEdit*>()) texts << e->toolTip();
    for (QAction* a : window.Window()->findChildren<QAction*>())
      texts << a->text() + "\t" + a->shortcut().toString(QKeySequence::NativeText);
  }
  return texts;
}

// The texts of the open dialog's two buttons, read while it is open, after
// which it is cancelled.
QString FileDialogButtons() {
  WindowPlatform platform;
  OpenDialog dialog;
  dialog.filters = {{"*.htm", "*.*htm*"}, {"*.*", "*.*"}};
  QString buttons;
  std::function<void()> read = [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* fd = qobject_cast<QFileDialog*>(w);
      if (!fd || !fd->isVisible()) continue;
      auto* box = fd->findChild<QDialogButtonBox*>();
      if (box && box->button(QDialogButtonBox::Open) && box->button(QDialogButtonBox::Cancel))
        buttons = box->button(QDialogButtonBox::Open)->text() + "|" + box->button(QDialogButtonBox::Cancel)->text();
      fd->reject();
      return;
    }
    QTimer::singleShot(10, read);  // not shown yet
  };
  QTimer::singleShot(0, read);
  EXPECT_FALSE(platform.Execute(dialog));
  return buttons;
}

TEST(QtTranslations, FileDialogSpeaksTheDesktopLanguageAndTheWindowKeepsItsTexts) {
  TestApplication();
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFile::exists(folder + "/qtbase_ru.qm"))
    GTEST_SKIP() << "Qt's translations are not installed (no " << folder.toStdString()
                 << "/qtbase_ru.qm): install the package qt6-translations-l10n";

  const QStringList windowTexts = MainWindowTexts();
  ASSERT_EQ(FileDialogButtons(), "&Open|Cancel");
  struct Case {
    QLocale locale;
    const char* buttons;
  };
  // clang-format off
  const Case cases[] = {
      {QLocale(QLocale::Russian, QLocale::Russia), "&Открыть|Отмена"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "&Open|Cancel"},
      {QLocale(QLocale::English, QLocale::UnitedKingdom), "&Open|Cancel"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    QTranslator* translations = InstallQtTranslations(c.locale);
    EXPECT_EQ(FileDialogButtons().toStdString(), c.buttons);
    EXPECT_EQ(MainWindowTexts(), windowTexts);
    delete translations;
  }
  EXPECT_EQ(FileDialogButtons(), "&Open|Cancel");
}

}  // namespace
