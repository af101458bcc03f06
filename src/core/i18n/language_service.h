#pragma once

// The saved interface language: the "ui_language" setting of the whole installation
// (establishment id ""), holding "fr" or "en". It belongs to this computer: the write is a
// plain settings write, never queued for synchronisation and not audited.

#include "core/i18n/app_language.h"

class AppDatabase;

class LanguageService final
{
public:
    explicit LanguageService(AppDatabase& database);

    // The saved language; French with no row, an empty value or any value other than "en".
    AppLanguage load() const;
    // Inserts the row, or updates its value and time when it exists. Throws DatabaseError when
    // the write fails.
    void save(AppLanguage language);

private:
    AppDatabase& m_database;
};
