// What the synchronisation screen re-runs after every committed write while it is open, over a
// queue of 200,000 rows (190,000 sent, 10,000 waiting): the queue tab's statement (the 300
// newest rows, read whole) and SyncService::pendingCount.

#include "bench/support/bench_database.h"

#include "core/database/app_database.h"
#include "core/synchronization/sync_service.h"
#include "features/sync/data/sync_lists.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int queueRows = 200'000;
constexpr int waitingRows = 10'000;
const BenchDatabaseParameters smallShop { .products = 1'000, .movements = 1'000 };

// A queue of `queueRows` changes, the last `waitingRows` still to send, in one transaction.
void fillQueue(AppDatabase& database)
{
    database.transaction([&] {
        database.customStatement(QStringLiteral("DELETE FROM sync_queue"));
        database.customStatement(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO sync_queue (id, device_id, entity_type, entity_id, operation, payload, status, created_at) "
                           "SELECT printf('q-%07d', i), 'device', 'product', printf('p-%07d', i % 1000), "
                           "CASE i % 3 WHEN 0 THEN 'create' WHEN 1 THEN 'update' ELSE 'delete' END, '{\"name\":\"Produit\"}', "
                           "CASE WHEN i > ? THEN 'pending' ELSE 'synced' END, "
                           "strftime('%Y-%m-%d %H:%M:%S', '2026-01-01', printf('+%d seconds', i)) FROM n"),
            { queueRows, queueRows - waitingRows });
    });
}

void syncScreenQueueTab(benchmark::State& state)
{
    BenchDatabase bench(smallShop);
    fillQueue(bench.database());
    const QString sql = SyncLists::queueSql();
    for (auto _ : state) {
        SqlRows rows = bench.database().customSelect(sql);
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(syncScreenQueueTab)->Unit(benchmark::kMillisecond);

void syncScreenPendingCount(benchmark::State& state)
{
    BenchDatabase bench(smallShop);
    fillQueue(bench.database());
    SyncService sync(bench.database());
    for (auto _ : state)
        benchmark::DoNotOptimize(sync.pendingCount());
}
BENCHMARK(syncScreenPendingCount)->Unit(benchmark::kMillisecond);

} // namespace
