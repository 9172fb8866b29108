/*
 * Loads the qtbase texts that fit a locale and installs them, which needs the application object
 * to exist already.
 */
#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* InstallQtTranslations(const QLocale& locale) {
  auto* translator = new QTranslator(QCoreApplication::instance());
  // qtbase_ru.qm, or qtbase_pt_BR.qm before qtbase_pt.qm, as the locale's
  // languages ask.
  if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator))
    return translator;
  // Either step failed; undeleted, it would stay the application's child.
  delete translator;
  return nullptr;
}
