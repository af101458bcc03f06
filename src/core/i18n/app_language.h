#pragma once

// The interface language: French until the saved language is loaded at start-up or the user
// chooses another. A plain process-wide value, read by everything that words a text.

enum class AppLanguage { fr, en };

class I18n final {
public:
    static AppLanguage current();
    static void setCurrent(AppLanguage language);
};
