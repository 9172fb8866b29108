// Qt's own texts (the buttons and labels of its standard dialogs, an edit
// field's context menu) in the desktop's language, as a system's own dialogs
// would speak it. The program's windows set their texts themselves and stay
// as they are.
#pragma once

#include <QLocale>

class QTranslator;

// Loads Qt's translations for `locale` from Qt's translations folder and
// installs them in the application. Returns the translator (owned by the
// application; deleting it takes the texts back), or nullptr when none is
// installed on this machine for that language.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale::system());
