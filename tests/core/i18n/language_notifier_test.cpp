// The language screens watch: saved first, switched only once the write succeeded.

#include "support/database_test.h"

#include "core/database/database_error.h"
#include "core/i18n/language_notifier.h"
#include "core/i18n/language_service.h"
#include "core/i18n/translation.h"

namespace {

class LanguageNotifierTest : public DatabaseTest
{
protected:
    // The current language is shared by the whole process, so a test that leaves English behind
    // would change what `tr` returns in the tests after it. `TearDown` also runs when an assertion
    // has ended the test early.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        DatabaseTest::TearDown();
    }

    // What a screen sees when the change is announced.
    struct Announcement {
        AppLanguage announced;
        AppLanguage current;
        AppLanguage saved;
        QString cancel;
    };
};

TEST_F(LanguageNotifierTest, StartsFromTheCurrentLanguage)
{
    // Set before the notifier is built, and not saved by this test, so English can come from the
    // current language alone.
    I18n::setCurrent(AppLanguage::en);
    EXPECT_EQ(LanguageNotifier(*m_database).language(), AppLanguage::en);
}

TEST_F(LanguageNotifierTest, SwitchAnnouncesAWorldAlreadyInTheNewLanguage)
{
    LanguageNotifier notifier(*m_database);
    std::vector<Announcement> seen;
    // A connection without a receiver object calls the lambda directly, inside `set`. The values
    // recorded are therefore those at the moment of the signal, which proves that saving and
    // switching both came before it.
    QObject::connect(&notifier, &LanguageNotifier::languageChanged, [&](AppLanguage language) {
        seen.push_back({ language, I18n::current(), LanguageService(*m_database).load(), tr(QStringLiteral("Annuler")) });
    });

    notifier.set(AppLanguage::en);

    // Stops the test here if nothing was announced, since `seen[0]` would then be out of range.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].announced, AppLanguage::en);
    EXPECT_EQ(seen[0].current, AppLanguage::en);
    EXPECT_EQ(seen[0].saved, AppLanguage::en);
    EXPECT_EQ(seen[0].cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(notifier.language(), AppLanguage::en);

    // Choosing the language in force again saves it and rebuilds nothing.
    notifier.set(AppLanguage::en);
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(LanguageNotifierTest, FailedWriteKeepsThePreviousLanguageEverywhere)
{
    LanguageNotifier notifier(*m_database);
    // Must come before the triggers, which would refuse this write too, and before the connection,
    // so that it is not counted.
    notifier.set(AppLanguage::fr);
    int announcements = 0;
    QObject::connect(&notifier, &LanguageNotifier::languageChanged, [&] { ++announcements; });
    // The settings table refuses every write, as a full disk or a locked file would.
    for (const char* event : { "INSERT", "UPDATE" })
        m_database->customStatement(QStringLiteral("CREATE TRIGGER refuse_settings_%1 BEFORE %1 ON app_settings "
                                                   "BEGIN SELECT RAISE(ABORT, 'disque plein'); END")
                                        .arg(QLatin1String(event)));

    try {
        notifier.set(AppLanguage::en);
        FAIL() << "the failed write must reach the caller";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("disque plein"));
    }

    EXPECT_EQ(I18n::current(), AppLanguage::fr);
    EXPECT_EQ(notifier.language(), AppLanguage::fr);
    EXPECT_EQ(announcements, 0);
    // Reading still works, as the triggers stop writes alone.
    EXPECT_EQ(LanguageService(*m_database).load(), AppLanguage::fr);
    EXPECT_EQ(tr(QStringLiteral("Annuler")), QStringLiteral("Annuler"));
}

} // namespace
