// Brindlemark: the entry point.
#include <QApplication>
#include <exception>

#include "about/unit2.h"
#include "app/unit1.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_translations.h"
#include "settings/settings.h"

// Loads the settings before creating the windows, then runs the platform's loop; a std::exception
// from these steps is shown as a message, and the exit code is 0 either way.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  InstallQtTranslations();
  // Declared outside the try block so that the handler can still use it.
  QtPlatform platform;
  try {
    SetApplicationTitle("Brindlemark v1.0");
    QApplication::setApplicationName("Brindlemark");
    QApplication::setWindowIcon(QIcon(":/brindlemark.png"));
    ResolveStartupDirectory();
    LoadProgramSettings(StartupPath(kProgramSettingsFile), Settings);
    CreateForm(Form1);
    CreateForm(AboutBox);
    CreateForm(AboutBox1);
    platform.Run();
  } catch (const std::exception& e) {
    platform.ShowException(e.what());
  }
  return 0;
}
