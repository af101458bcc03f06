// The pull half of a run against pages the stand-in account server is told to answer: pages
// followed while more wait, a cursor that only grows, a change that fails becoming a conflict,
// and a page that cannot be written leaving the cursor where it was.

#include "sync_engine_test.h"

#include "core/utils/ids.h"

#include <gtest/gtest.h>

// Each test plans the answers to "pull", calls syncNow() and checks the result, the stored cursor
// and the tables. m_cursor is the starting point the tests count from; a run does not change it,
// only the tests do.
class SyncPullTest : public SyncEngineTest
{
protected:
    // The cursor covers the computer's own changes, echoed back by its first run.
    void SetUp() override
    {
        SyncEngineTest::SetUp();
        m_shop = setUpLinkedComputer();
        // Read after the linking run, so it is the "since" that the next pull is expected to send.
        m_cursor = service().config().cursor;
        // From zero, a run that started again from the beginning would look like one that resumed.
        ASSERT_GT(m_cursor, 0);
    }

    // A product made on another computer, as the server hands it on.
    nlohmann::json productChange(const QString& id, const QString& establishmentId, const char* createdAt = "2026-03-10T10:30:00.000+01:00") const
    {
        // Every change gets the same seq, even two on one page, so the expected positions come
        // from the page's cursor. The shop and createdAt are parameters so that a test can break
        // one of them.
        return { { "seq", m_cursor + 1 },
                 { "entity_type", "product" },
                 { "entity_id", id.toStdString() },
                 { "version", 1 },
                 { "deleted", false },
                 { "payload",
                   { { "id", id.toStdString() },
                     { "createdAt", createdAt },
                     { "updatedAt", "2026-03-10T10:30:00.000+01:00" },
                     { "version", 1 },
                     { "syncStatus", "pending" },
                     { "establishmentId", establishmentId.toStdString() },
                     { "name", "Venu de la caisse 2" } } } };
    }

    // The cursor and has_more are taken as JSON, not as a number and a bool, so that a test can
    // send a value of another type. Planned pages are used up in the order they were planned.
    void planPage(const nlohmann::json& changes, const nlohmann::json& cursor, const nlohmann::json& hasMore)
    {
        m_server->planAnswer(QStringLiteral("pull"),
                             { .status = 200,
                               .body = QString::fromStdString(
                                   nlohmann::json { { "changes", changes }, { "cursor", cursor }, { "has_more", hasMore } }.dump()) });
    }

    // Covers every pull the server has recorded, those of SetUp included, so a test notes the size
    // before its run and looks only at what was added.
    std::vector<qint64> pulledSince()
    {
        std::vector<qint64> since;
        for (const AccountServerRequest& request : m_server->requests())
            if (request.path.endsWith(QLatin1String("sync/pull")))
                since.push_back(QString::fromStdString(request.query.at("since").get<std::string>()).toLongLong());
        return since;
    }

    int count(const QString& table) const
    {
        // There is no filter, so rows marked as deleted count too.
        return m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
    }

    QString m_shop;
    qint64 m_cursor = 0;
};

TEST_F(SyncPullTest, PagesAreFollowedWhileMoreWaitAndTheCursorOnlyGrows)
{
    const QString id = newId();
    const size_t earlier = pulledSince().size();
    planPage(nlohmann::json::array({ productChange(id, m_shop) }), m_cursor + 5, true);
    planPage(nlohmann::json::array(), double(m_cursor) + 7, "yes");  // read as an integer; "yes" is no true

    const SyncResult result = service().syncNow();
    EXPECT_EQ(result.received, 1);
    EXPECT_EQ(service().config().cursor, m_cursor + 7);
    const std::vector<qint64> since = pulledSince();
    // With m_cursor at 40, the first request asks since 40 and is answered 45 with more waiting;
    // the second asks since 45 and is answered 47, which ends the run. Had the cursor not moved
    // between pages, the second value would be 40 again.
    EXPECT_EQ(std::vector<qint64>(since.begin() + qsizetype(earlier), since.end()),
              (std::vector<qint64> { m_cursor, m_cursor + 5 }));

    // More announced under a smaller cursor: the run stops there and says so, the cursor kept.
    planPage(nlohmann::json::array(), 3, true);
    const SyncResult stopped = service().syncNow();
    ASSERT_EQ(stopped.errors.size(), 1);
    EXPECT_TRUE(stopped.errors.front().startsWith(QStringLiteral("Réception arrêtée"))) << stopped.errors.front().toStdString();
    EXPECT_EQ(service().config().cursor, m_cursor + 7);
    const Product product = *m_database->products().findById(id);
    // The payload carried "pending", so this holds only if the status is set on this side.
    EXPECT_EQ(product.syncStatus, QStringLiteral("synced")) << "whatever the payload said";
    EXPECT_EQ(product.name, QStringLiteral("Venu de la caisse 2"));
}

TEST_F(SyncPullTest, ARunStopsAfterItsPageLimitAndTheNextRunGoesOnFromThere)
{
    // A server that always has more, under a cursor that moves: one run reads its limit of pages.
    const int pages = SyncService::maxPullPages;
    // Plans one page more than the limit with has_more true, then a last one with false. At a
    // limit of 200 that is 202 answers: the first run takes 200 and stops at m_cursor + 200, the
    // second takes the remaining two and ends at m_cursor + 202.
    for (int page = 1; page <= pages + 1; ++page)
        planPage(nlohmann::json::array(), m_cursor + page, true);
    planPage(nlohmann::json::array(), m_cursor + pages + 2, false);

    const size_t earlier = pulledSince().size();
    const SyncResult stopped = service().syncNow();
    ASSERT_EQ(stopped.errors.size(), 1);
    // The text spells out 200, so this line must change along with maxPullPages.
    EXPECT_EQ(stopped.errors.front(), QStringLiteral("Réception arrêtée après 200 pages : la suite arrivera à la prochaine synchronisation."));
    EXPECT_EQ(pulledSince().size() - earlier, size_t(pages));
    EXPECT_EQ(service().config().cursor, m_cursor + pages);

    const SyncResult next = service().syncNow();
    EXPECT_TRUE(next.errors.isEmpty()) << next.errors.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(service().config().cursor, m_cursor + pages + 2);
}

TEST_F(SyncPullTest, AChangeThatFailsBecomesAConflictAndThePageGoesOn)
{
    const QString broken = newId();
    const QString good = newId();
    // The broken change, whose createdAt is no date, comes first: the good one can arrive only if
    // the page goes on after the failure.
    planPage(nlohmann::json::array({ productChange(broken, m_shop, "hier"), productChange(good, m_shop) }), m_cursor + 2, false);

    const SyncResult result = service().syncNow();
    EXPECT_EQ(result.received, 1);
    EXPECT_EQ(result.conflicts, 1);
    ASSERT_EQ(result.errors.size(), 1);
    EXPECT_TRUE(result.errors.front().startsWith(QStringLiteral("product ") + broken + QStringLiteral(" : ")))
        << result.errors.front().toStdString();
    EXPECT_EQ(setting(SyncSettingKeys::lastError), result.errors.front());
    // The cursor passes the failed change too, so later pulls start beyond it and the conflict row
    // is what remains of it here.
    EXPECT_EQ(service().config().cursor, m_cursor + 2);
    EXPECT_FALSE(m_database->products().findById(broken));
    EXPECT_TRUE(m_database->products().findById(good));
    EXPECT_EQ(count(QStringLiteral("sync_conflicts")), 1);
}

// Both cases put one good change before one bad change, hence one received, one conflict and one
// more product each time.
TEST_F(SyncPullTest, AChangeUnreadableOrUnlinkedIsAConflictAndTheCursorMovesOn)
{
    struct Case {
        const char* name;
        nlohmann::json changes;
        QString reason;
    };
    const Case cases[] = {
        { "a reference to a row that never comes",
          nlohmann::json::array({ productChange(newId(), m_shop), productChange(newId(), newId()) }),
          QStringLiteral("Élément lié absent ou refusé.") },
        { "a change without an entity name",
          nlohmann::json::array({ productChange(newId(), m_shop), { { "entity_id", "x" }, { "payload", nlohmann::json::object() } } }),
          QStringLiteral("Modification illisible.") },
    };
    for (const Case& c : cases) {
        // The cases share one database, so the counts are taken again before each run and compared
        // as differences.
        const int products = count(QStringLiteral("products"));
        const int conflicts = count(QStringLiteral("sync_conflicts"));
        // The changes were built before the loop and keep their first seq. With m_cursor at 40
        // that is 41, while the pages end at 90 and then 140, so each case must move the stored
        // cursor forward.
        m_cursor += 50;
        planPage(c.changes, m_cursor, false);
        const SyncResult result = service().syncNow();
        EXPECT_EQ(result.received, 1) << c.name;
        EXPECT_EQ(result.conflicts, 1) << c.name;
        ASSERT_EQ(result.errors.size(), 1) << c.name;
        // Only the end of the message is compared; what precedes the reason is left open.
        EXPECT_TRUE(result.errors.front().endsWith(c.reason)) << result.errors.front().toStdString();
        EXPECT_EQ(count(QStringLiteral("products")), products + 1) << c.name;
        EXPECT_EQ(count(QStringLiteral("sync_conflicts")), conflicts + 1) << c.name;
        EXPECT_EQ(service().config().cursor, m_cursor) << c.name;
    }
}
