#pragma once

// The current interface language for screens to watch. The root view rebuilds the whole
// application below it on languageChanged, so every text is worded anew.
//
// set() saves first and switches only once the write succeeded: a failed write throws and
// leaves I18n::current(), language() and the screens in the previous language.

#include "core/i18n/app_language.h"

#include <QObject>

class AppDatabase;

class LanguageNotifier final : public QObject
{
    Q_OBJECT

public:
    // Starts from I18n::current(), which start-up has set from the saved language.
    explicit LanguageNotifier(AppDatabase& database, QObject* parent = nullptr);

    AppLanguage language() const { return m_language; }

    // Saves the language (throws DatabaseError when the write fails), then sets I18n::current(),
    // then this notifier's language, then announces it when it changed.
    void set(AppLanguage language);

signals:
    void languageChanged(AppLanguage language);

private:
    AppDatabase& m_database;
    AppLanguage m_language;
};
