// The one application object of the widget tests, made on first use.
#pragma once

#include <QApplication>

#include "platform/qt/form_window.h"

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "brindlemark_qt_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    InstallFontSubstitutes();
    return a;
  }();
  return *app;
}
