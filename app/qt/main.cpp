// Brindlemark: the entry point.
#include <QApplication>
#include <exception>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "platform/native_file.h"
#include "platform/paths.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/window_platform.h"

int main(int argc, char** argv) {
  native::KeepStandardStreamsOpen();
  QApplication application(argc, argv);
  InstallQtTranslations();
  // The files to run "Count TIC" on, as given (Qt has taken its own
  // options out), each by its whole path.
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) files.push_back(AbsolutePath(argv[i]));
  WindowPlatform platform;
  platform.EndOnSignals();
  int code = 0;
  try {
    SetApplicationTitle(kApplicationTitle);
    QApplication::setApplicationName("Brindlemark");
    QApplication::setWindowIcon(QIcon(":/brindlemark.png"));
    if (StartUp(files)) code = platform.Run();
  } catch (const std::exception& e) {
    platform.ShowException(e.what());
  }
  return code;
}
