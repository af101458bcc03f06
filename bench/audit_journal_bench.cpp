// One re-run of the audit journal's query over a journal of 100,000 rows, the load of a shop
// after a few years: the screen re-runs it after every committed audit write, on the
// interface thread, so it must stay well under a frame.

#include "core/database/app_database.h"
#include "core/database/generated/security_tables.h"
#include "core/database/schema_migration.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"
#include "features/users/data/user_service.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString benchKey = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

void auditJournalRerun(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("bench.sqlite"));
    AppDatabase database(std::make_unique<DatabaseConnection>([path] { return path; }, benchKey,
                                                              [](DatabaseConnection& c) { SchemaMigration::run(c); }));
    const QString organizationId = newId();
    const QDateTime start(QDate(2022, 1, 1), QTime(8, 0), Qt::UTC);
    database.transaction([&] {
        for (int i = 0; i < state.range(0); ++i) {
            database.customStatement(
                QStringLiteral("INSERT INTO audit_logs (id, organization_id, action, entity_type, entity_id, new_values, created_at) "
                               "VALUES (?, ?, 'update', 'product', ?, '{\"name\":\"Savon\"}', ?)"),
                { newId(), organizationId, newId(), start.addSecs(i * 60) });
        }
    });
    UserService users(database);
    const std::unique_ptr<WatchedQuery> journal(users.watchAudit(organizationId, nullptr));
    for (auto _ : state) {
        journal->refresh();
        benchmark::DoNotOptimize(UserService::auditRowsOf(*journal));
    }
}
BENCHMARK(auditJournalRerun)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(5);

} // namespace
