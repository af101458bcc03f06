// Qt's own texts follow the interface language: the file chooser's labels and the standard
// buttons in French on a French screen, Qt's English again in English, with the default locale.

#include "core/i18n/app_language.h"
#include "core/i18n/qt_translations.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QLocale>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

struct LanguageRestorer {
    ~LanguageRestorer() { I18n::setCurrent(AppLanguage::fr); }
};

TEST(QtTranslationsTest, QtsOwnTextsAndTheLocaleFollowTheInterfaceLanguage)
{
    LanguageRestorer restore;
    ASSERT_TRUE(QDir(qtTranslationsFolder()).exists(QStringLiteral("qtbase_fr.qm"))) << qtTranslationsFolder().toStdString();
    struct Case {
        AppLanguage language;
        const char* folder;
        const char* cancel;
        const char* day;
    };
    const Case cases[] = {
        { AppLanguage::fr, "Dossier", "Annuler", "28 déc." },
        { AppLanguage::en, "Folder", "Cancel", "28 Dec" },
        // Back and forth: the French translations come back once, not twice.
        { AppLanguage::fr, "Dossier", "Annuler", "28 déc." },
    };
    for (const Case& c : cases) {
        I18n::setCurrent(c.language);
        const QString code = AppLanguages::code(c.language);
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Folder"), QString::fromUtf8(c.folder)) << code.toStdString();
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel)) << code.toStdString();
        EXPECT_EQ(QLocale().toString(QDate(2026, 12, 28), QStringLiteral("d MMM")), QString::fromUtf8(c.day)) << code.toStdString();
    }
    EXPECT_EQ(QCoreApplication::instance()->findChildren<QTranslator*>().size(), 1);
}

} // namespace
