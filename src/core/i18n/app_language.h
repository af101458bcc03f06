#pragma once

// The interface language: French until the saved language is loaded at start-up or the user
// chooses another. A plain process-wide value, read by everything that words a text.

#include <QString>

#include <array>

// In this order. The stored code is the member's own name.
enum class AppLanguage { fr, en };

namespace AppLanguages {

inline constexpr std::array<AppLanguage, 2> all { AppLanguage::fr, AppLanguage::en };

// "fr" or "en", as stored in the "ui_language" setting.
QString code(AppLanguage language);
// "Français" or "English": shown as is in both languages, never passed through `tr`.
QString displayName(AppLanguage language);
// Exactly "en" gives English; anything else (another case, an empty or a null text) French.
AppLanguage parse(const QString& code);

} // namespace AppLanguages

class I18n final {
public:
    static AppLanguage current();
    // Also puts Qt's own texts and the default locale in `language` (see qt_translations.h).
    static void setCurrent(AppLanguage language);
    static bool isEnglish() { return current() == AppLanguage::en; }
    // The locale of dates and numbers: "en_US" in English, else "fr_FR".
    static QString localeName();
};
