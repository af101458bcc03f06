#include "core/i18n/language_notifier.h"

#include "core/i18n/language_service.h"

LanguageNotifier::LanguageNotifier(AppDatabase& database, QObject* parent)
    : QObject(parent)
    , m_database(database)
    , m_language(I18n::current())
{
}

void LanguageNotifier::set(AppLanguage language)
{
    LanguageService(m_database).save(language);
    I18n::setCurrent(language);
    if (m_language == language)
        return;
    m_language = language;
    emit languageChanged(language);
}
