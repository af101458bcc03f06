#include "core/i18n/language_service.h"

#include "core/database/app_settings.h"

namespace {

const QString languageKey = QStringLiteral("ui_language");

} // namespace

LanguageService::LanguageService(AppDatabase& database)
    : m_database(database)
{
}

AppLanguage LanguageService::load() const
{
    return AppLanguages::parse(AppSettings(m_database).read(languageKey).value_or(QString()));
}

void LanguageService::save(AppLanguage language)
{
    AppSettings(m_database).write(languageKey, AppLanguages::code(language));
}
