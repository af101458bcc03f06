// A push killed with SIGKILL while its batches travel: whatever the server had applied when the
// program died is recognised by its operation ids at the next run, so nothing becomes a conflict
// and nothing is applied twice on the server.

#include "sync_engine_test.h"

#include "core/database/generated/catalog_tables.h"
#include "core/utils/ids.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <signal.h>

#include <gtest/gtest.h>

namespace {

// How many times the server's log holds each row.
std::map<std::string, int> logCounts(const nlohmann::json& log)
{
    std::map<std::string, int> counts;
    for (const auto& entry : log)
        ++counts[entry.value("entity_id", std::string())];
    return counts;
}

} // namespace

class KilledPushTest : public SyncEngineTest
{
};

TEST_F(KilledPushTest, APushKilledMidwayIsFinishedWithoutConflictsOrDoubles)
{
    setUpLinkedComputer();
    const size_t logBefore = m_server->log(accountEmail).size();
    // 2,500 product changes queued as their tracked creation leaves them.
    const QString shop = m_database->connection().selectValue(QStringLiteral("SELECT id FROM establishments")).toString();
    const QString device = m_database->connection().selectValue(QStringLiteral("SELECT id FROM devices WHERE is_current = 1")).toString();
    SyncQueueWriter queue(*m_database);
    m_database->transaction([&] {
        for (int i = 0; i < 2500; ++i) {
            ProductsCompanion values = ProductsCompanion::insert(newId(), shop, QStringLiteral("Article %1").arg(i));
            values.salePrice = 100 + i;
            const Product product = m_database->products().insertReturning(values);
            queue.enqueueRow(device, QStringLiteral("product"), product, product.id, SyncOperation::create);
        }
    });
    // Each batch answered a little late, so that the program dies between two of them.
    m_server->planAnswer(QStringLiteral("push"), { .delayMs = 150, .times = 5 });
    m_service.reset();
    m_database.reset();

    QProcess child;
    child.start(QStringLiteral(SYNC_RUN_CHILD), { directories().root(), QString::fromLatin1(key) });
    ASSERT_TRUE(child.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    while (m_server->log(accountEmail).size() < logBefore + 1000 && child.state() == QProcess::Running && waited.elapsed() < 60000)
        QThread::msleep(5);
    ASSERT_EQ(child.state(), QProcess::Running) << "the push ended before it could be interrupted";
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    const size_t appliedAtDeath = m_server->log(accountEmail).size() - logBefore;
    EXPECT_GE(appliedAtDeath, 1000u);
    EXPECT_LT(appliedAtDeath, 2500u);

    m_database = openDatabase();
    EXPECT_EQ(m_database->customSelect(QStringLiteral("PRAGMA integrity_check")).front().at(0).toString(), QStringLiteral("ok"));
    const SyncResult finished = service().syncNow();
    EXPECT_EQ(finished.conflicts, 0);
    EXPECT_EQ(finished.errors, QStringList());
    EXPECT_EQ(service().pendingCount(), 0);
    EXPECT_EQ(m_database->syncConflicts().select().size(), 0u);
    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM products WHERE sync_status <> 'synced'")).toInt(), 0);
    // Every product once on the server.
    const nlohmann::json log = m_server->log(accountEmail);
    EXPECT_EQ(log.size(), logBefore + 2500);
    for (const auto& [id, times] : logCounts(log))
        EXPECT_EQ(times, 1) << id;
}
