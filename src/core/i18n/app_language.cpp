#include "core/i18n/app_language.h"

#include "core/i18n/qt_translations.h"

#include <atomic>

namespace {

// Atomic because worker threads (report building, exports) word texts while the settings screen
// may switch the language.
std::atomic<AppLanguage> currentLanguage{AppLanguage::fr};

} // namespace

QString AppLanguages::code(AppLanguage language)
{
    return language == AppLanguage::en ? QStringLiteral("en") : QStringLiteral("fr");
}

QString AppLanguages::displayName(AppLanguage language)
{
    return language == AppLanguage::en ? QStringLiteral("English") : QStringLiteral("Français");
}

AppLanguage AppLanguages::parse(const QString& code)
{
    return code == u"en" ? AppLanguage::en : AppLanguage::fr;
}

AppLanguage I18n::current()
{
    return currentLanguage.load(std::memory_order_relaxed);
}

void I18n::setCurrent(AppLanguage language)
{
    currentLanguage.store(language, std::memory_order_relaxed);
    // Qt's own texts and the default locale follow, from the application's thread.
    applyQtLanguage(language);
}

QString I18n::localeName()
{
    return isEnglish() ? QStringLiteral("en_US") : QStringLiteral("fr_FR");
}
