// Brindlemark: the entry point.
#include <QApplication>
#include <exception>

#include "app/main_window.h"
#include "platform/native_file.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/window_platform.h"

int main(int argc, char** argv) {
  native::KeepStandardStreamsOpen();
  QApplication application(argc, argv);
  InstallQtTranslations();
  WindowPlatform platform;
  platform.EndOnSignals();
  int code = 0;
  try {
    SetApplicationTitle(kApplicationTitle);
    QApplication::setApplicationName("Brindlemark");
    QApplication::setWindowIcon(QIcon(":/brindlemark.png"));
    if (StartUp()) code = platform.Run();
  } catch (const std::exception& e) {
    platform.ShowException(e.what());
  }
  return code;
}
