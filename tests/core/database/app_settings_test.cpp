// Settings rows: one value per key and scope.

#include "support/database_test.h"
#include "support/fixed_clock.h"

#include "core/database/app_settings.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/watched_query.h"

#include <QTest>

namespace {

// Exercises AppSettings against the database of the DatabaseTest fixture. A value is found only
// under the exact key and scope it was written with, a second write replaces the first, and a
// watched setting runs its query again after a write. The first test also selects from the table
// directly, because read() gives neither the number of rows nor the time of the write.
class AppSettingsTest : public DatabaseTest
{
};

TEST_F(AppSettingsTest, OneValuePerKeyAndScopeWithoutFallback)
{
    AppSettings settings(*m_database);
    EXPECT_EQ(settings.read(QStringLiteral("ui_language")), std::nullopt);

    // The row takes the clock's time at each write, to the millisecond.
    const QDateTime firstWrite(QDate(2026, 3, 1), QTime(9, 15, 30, 250));
    FixedClock clock(firstWrite);
    settings.write(QStringLiteral("ui_language"), QStringLiteral("fr"));
    EXPECT_EQ(m_database->appSettings().select()[0].updatedAt, firstWrite);
    // 90001 ms is 1 min 30.001 s, so the time moves from 09:15:30.250 to 09:17:00.251; storage in
    // whole seconds would lose the last digit.
    clock.fixAt(firstWrite.addMSecs(90001));
    settings.write(QStringLiteral("ui_language"), QStringLiteral("en"));
    const auto rows = m_database->appSettings().select();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value, QStringLiteral("en"));
    EXPECT_EQ(rows[0].updatedAt, firstWrite.addMSecs(90001));
    EXPECT_EQ(rows[0].updatedAt.timeSpec(), Qt::LocalTime);

    settings.write(QStringLiteral("receipt_footer"), QStringLiteral("Merci"), QStringLiteral("e1"));
    EXPECT_EQ(settings.read(QStringLiteral("receipt_footer"), QStringLiteral("e1")), QStringLiteral("Merci"));
    EXPECT_EQ(settings.read(QStringLiteral("receipt_footer")), std::nullopt);
    EXPECT_EQ(settings.read(QStringLiteral("ui_language"), QStringLiteral("e1")), std::nullopt);

    settings.remove(QStringLiteral("ui_language"));
    EXPECT_EQ(settings.read(QStringLiteral("ui_language")), std::nullopt);
    EXPECT_EQ(settings.read(QStringLiteral("receipt_footer"), QStringLiteral("e1")), QStringLiteral("Merci"));
}

TEST_F(AppSettingsTest, WatchedSettingRerunsAfterAnyWriteToTheTable)
{
    AppSettings settings(*m_database);
    std::unique_ptr<WatchedQuery> watched(settings.watch(QStringLiteral("ui_language"), {}, nullptr));
    EXPECT_TRUE(watched->rows().empty());
    settings.write(QStringLiteral("ui_language"), QStringLiteral("en"));
    // The query's first run counts as 1, so one write brings it to 2. QTRY_COMPARE processes
    // events while it waits, as the rerun need not be done when write() returns.
    QTRY_COMPARE(watched->runs(), 2);
    EXPECT_EQ(watched->rows().at(0).at(0).toString(), QStringLiteral("en"));
    settings.write(QStringLiteral("email_settings"), QStringLiteral("{}"));
    QTRY_COMPARE(watched->runs(), 3);
}

} // namespace
