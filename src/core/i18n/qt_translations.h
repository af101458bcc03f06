#pragma once

// Qt's own texts (the file chooser's "Folder", its buttons, the context menus' "Copy", the
// calendar's month names) in the interface language: the translations Qt ships for French are
// installed, and the default locale follows, so that a French screen shows no English from Qt.

#include "core/i18n/app_language.h"

#include <QString>

// Installs Qt's translations for `language` in place of those installed before (none for
// English), and makes I18n::localeName() the default locale. Does nothing outside the
// application's thread or without an application. True when Qt's French texts are in force.
bool applyQtLanguage(AppLanguage language);

// The folder Qt's translations are read from: Qt's own translations folder, else the
// "translations" folder beside the program.
QString qtTranslationsFolder();
