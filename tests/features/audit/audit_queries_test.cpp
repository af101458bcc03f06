// The audit journal's two queries: which rows the journal lists and in which order, and the
// authors' names it shows.

#include "support/fixtures/accounts_ui_test.h"

#include "features/auth/data/auth_service.h"

#include "core/database/date_time_codec.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/watched_query.h"
#include "core/security/audit_logger.h"
#include "core/utils/ids.h"

#include <algorithm>

namespace {

// Runs the two journal queries of UserService against a real database holding two organisations,
// the fixture's own and a second one added in SetUp. Rows go in through auditAt, which writes raw
// SQL so that a test picks the exact text of the time, and come back through listedIds, which
// keeps the journal's order. Because the second organisation is there in each test, a query that
// forgot its organisation filter would show up as extra rows or names.
class AuditQueriesTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        // The base SetUp has to run first: front() needs at least one stored organisation, and the
        // lowest rowid picks the one the fixture made before the second is inserted below.
        m_organizationId = db().organizations().select({}, {}, QStringLiteral("rowid")).front().id;
        m_otherOrganizationId = newId();
        db().organizations().insert(
            OrganizationsCompanion::insert(m_otherOrganizationId, QStringLiteral("Autre"), QStringLiteral("XAF")));
    }

    // An audit row of `organizationId` whose `created_at` is stored as the given text.
    QString auditAt(const QString& organizationId, const QString& storedTime, const QString& action)
    {
        const QString id = newId();
        // The time is bound as plain text, with no codec in between, so a test can store a form
        // that the application's own writer would not produce. The shop, user and device columns
        // are left out of the statement.
        db().customStatement(QStringLiteral("INSERT INTO audit_logs (id, organization_id, action, entity_type, created_at) "
                                            "VALUES (?, ?, ?, 'user', ?)"),
                             { id, organizationId, action, storedTime });
        return id;
    }

    std::vector<QString> listedIds(const WatchedQuery& query)
    {
        std::vector<QString> ids;
        // Row order is kept, so comparing the result with a list of ids checks the sorting as well
        // as the content.
        for (const AuditLog& row : UserService::auditRowsOf(query))
            ids.push_back(row.id);
        return ids;
    }

    QString m_organizationId;
    QString m_otherOrganizationId;
};

TEST_F(AuditQueriesTest, ListsNewestFirstByTimeWhateverFormTheTimeIsStoredIn)
{
    // The set-up leaves a row of its own in the journal. Handing it to the other organisation
    // leaves just the five rows below to be listed.
    db().customStatement(QStringLiteral("UPDATE audit_logs SET organization_id = ? WHERE action = 'setup'"),
                         { m_otherOrganizationId });
    // As text these would sort 10:30+01:00, 09:45Z, then the column default's "09:40:00".
    const QString at0930 = auditAt(m_organizationId,
                                   DateTimeCodec::toSql(QDateTime(QDate(2024, 3, 5), QTime(10, 30), Qt::OffsetFromUTC, 3600)),
                                   QStringLiteral("login"));
    // A text without a zone has to be read as UTC to land here: 10:30 at an offset of 3600 seconds
    // is 09:30 UTC, so the order by instant is 09:30, 09:40, 09:45.
    const QString at0940 = auditAt(m_organizationId, QStringLiteral("2024-03-05 09:40:00"), QStringLiteral("login"));
    const QString at0945 = auditAt(m_organizationId,
                                   DateTimeCodec::toSql(QDateTime(QDate(2024, 3, 5), QTime(9, 45), Qt::UTC)),
                                   QStringLiteral("login"));
    // Two rows of one instant: the one written last comes first.
    const QString sameFirst = auditAt(m_organizationId, QStringLiteral("2024-03-05 09:50:00"), QStringLiteral("create"));
    const QString sameSecond = auditAt(m_organizationId, QStringLiteral("2024-03-05 09:50:00"), QStringLiteral("update"));

    WatchedQuery* journal = context().service<UserService>().watchAudit(m_organizationId, nullptr);
    // The raw pointer from watchAudit is owned here, so the query is destroyed when the test body
    // ends, before TearDown runs.
    const std::unique_ptr<WatchedQuery> owner(journal);
    EXPECT_EQ(listedIds(*journal), (std::vector<QString> { sameSecond, sameFirst, at0945, at0940, at0930 }));
}

TEST_F(AuditQueriesTest, KeepsTheOrganisationsNewest300AndFollowsNewRows)
{
    // Older than the set-up's row, so that the set-up's row stays the newest.
    db().transaction([&] {
        // Minutes 0 to 304 give the times 00:00 to 05:04; minute 65, for example, is stored as
        // 01:05. With the set-up's row on top, a limit of 300 has to drop minutes 0 to 5.
        for (int minute = 0; minute < 305; ++minute)
            auditAt(m_organizationId,
                    QStringLiteral("2020-01-01 %1:%2:00").arg(minute / 60, 2, 10, QLatin1Char('0')).arg(minute % 60, 2, 10, QLatin1Char('0')),
                    QStringLiteral("stock_in"));
    });
    // Its date is later than the 2020 rows, so the limit alone could not push it out. Only the
    // organisation filter explains its absence.
    const QString foreign = auditAt(m_otherOrganizationId, QStringLiteral("2030-01-01 00:00:00"), QStringLiteral("login"));
    // The loop discards the ids that auditAt returns, so the row of minute 0 is found again by its
    // stored time.
    const QString oldest = db().connection()
                               .selectValue(QStringLiteral("SELECT id FROM audit_logs WHERE created_at = '2020-01-01 00:00:00'"))
                               .toString();

    const std::unique_ptr<WatchedQuery> journal(context().service<UserService>().watchAudit(m_organizationId, nullptr));
    std::vector<QString> ids = listedIds(*journal);
    // A fatal check, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(ids.size(), 300u);
    EXPECT_EQ(UserService::auditRowsOf(*journal).front().action, QStringLiteral("setup"));
    EXPECT_EQ(std::count(ids.begin(), ids.end(), foreign), 0);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), oldest), 0);

    // A failed sign-in is filed under the account's organisation and shows at the top.
    signInAdmin();
    EXPECT_ANY_THROW(context().service<AuthService>().login(QStringLiteral("admin"), QStringLiteral("mauvais123")));
    // The same query object must pick up the new row without being created again. The refresh may
    // arrive after login has thrown, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return UserService::auditRowsOf(*journal).front().action == QStringLiteral("login_failed"); }));
    // Still 300: a new row pushes an old one out instead of lengthening the list.
    EXPECT_EQ(listedIds(*journal).size(), 300u);
    // Nobody was signed in by the failed attempt, so the row carries no author.
    EXPECT_FALSE(UserService::auditRowsOf(*journal).front().userId.has_value());
}

TEST_F(AuditQueriesTest, NamesEveryAccountOfTheOrganisationDeletedOnesIncluded)
{
    signInAdmin();
    const User gone = addUser(QStringLiteral("Paul Mbarga"), QStringLiteral("paul"));
    // The deletion is only a mark on the row, so the name is still there to be shown beside that
    // person's old entries.
    db().customStatement(QStringLiteral("UPDATE users SET deleted_at = '2024-01-01 00:00:00' WHERE id = ?"), { gone.id });
    const QString stranger = newId();
    db().users().insert(UsersCompanion::insert(stranger, m_otherOrganizationId, QStringLiteral("Autre Personne"),
                                               QStringLiteral("autre"), QStringLiteral("x")));

    // The whole map is compared, so a missing deleted account and a leaked stranger would both
    // fail.
    const QHash<QString, QString> names = context().service<UserService>().userNames(m_organizationId);
    EXPECT_EQ(names, (QHash<QString, QString> { { m_adminId, QStringLiteral("Awa Diallo") },
                                                { gone.id, QStringLiteral("Paul Mbarga") } }));
}

} // namespace
