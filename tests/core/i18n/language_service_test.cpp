// The saved interface language over a real database: one installation-wide settings row.

#include "support/database_test.h"

#include "core/database/app_settings.h"
#include "core/i18n/language_service.h"

namespace {

class LanguageServiceTest : public DatabaseTest
{
protected:
    // Expects a query that yields at least one row and one column; `count(*)` does so even on an
    // empty table.
    qint64 countOf(const QString& sql)
    {
        return m_database->customSelect(sql).at(0).at(0).toLongLong();
    }
};

TEST_F(LanguageServiceTest, NoRowLoadsFrench)
{
    EXPECT_EQ(LanguageService(*m_database).load(), AppLanguage::fr);
}

TEST_F(LanguageServiceTest, SaveKeepsOneInstallationRowThatTheNextStartReads)
{
    // Counted beforehand and compared afterwards, so rows already there do not matter: saving the
    // language must add nothing to either table.
    const qint64 queuedBefore = countOf(QStringLiteral("SELECT count(*) FROM sync_queue"));
    const qint64 auditedBefore = countOf(QStringLiteral("SELECT count(*) FROM audit_logs"));

    LanguageService service(*m_database);
    service.save(AppLanguage::en);
    EXPECT_EQ(service.load(), AppLanguage::en);
    // Going to French and back makes later saves meet an existing row, and ending on English
    // matters because French is also what an absent row loads.
    service.save(AppLanguage::fr);
    service.save(AppLanguage::en);

    const SqlRows rows = m_database->customSelect(
        QStringLiteral("SELECT establishment_id, value FROM app_settings WHERE key = 'ui_language'"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at(0), QVariant(QStringLiteral("")));
    EXPECT_EQ(rows[0].at(1), QVariant(QStringLiteral("en")));
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM sync_queue")), queuedBefore);
    EXPECT_EQ(countOf(QStringLiteral("SELECT count(*) FROM audit_logs")), auditedBefore);

    // Releases the first handle so that the value is read back through a newly opened database.
    // `service` refers to the old one and must not be used past this line.
    m_database.reset();
    EXPECT_EQ(LanguageService(*openDatabase()).load(), AppLanguage::en);
}

TEST_F(LanguageServiceTest, StoredValuesOtherThanEnLoadFrench)
{
    AppSettings settings(*m_database);
    LanguageService service(*m_database);
    // Matching is exact, with no trimming or change of case: "EN" and "en " both load French.
    // Having "en" first also shows that `load` reads the row again, since the same service must
    // then return French.
    const std::pair<const char*, AppLanguage> cases[] = {
        { "en", AppLanguage::en }, { "fr", AppLanguage::fr }, { "EN", AppLanguage::fr },
        { "english", AppLanguage::fr }, { "", AppLanguage::fr }, { "en ", AppLanguage::fr },
    };
    for (const auto& [stored, language] : cases) {
        settings.write(QStringLiteral("ui_language"), QString::fromUtf8(stored));
        EXPECT_EQ(service.load(), language) << stored;
    }
}

TEST_F(LanguageServiceTest, AShopsOwnRowIsNotTheInstallationLanguage)
{
    // The third argument ties the row to one establishment; the same key and value written without
    // it would load English.
    AppSettings(*m_database).write(QStringLiteral("ui_language"), QStringLiteral("en"), seedEstablishment());
    EXPECT_EQ(LanguageService(*m_database).load(), AppLanguage::fr);
}

} // namespace
