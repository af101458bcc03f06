// Cost of the data layer against the same statements written with the raw SQLite API: a
// tracked insert (returning insert + queue insert) and a tracked update (version statement,
// returning update, queue insert), each inside an open transaction. Every run does the same
// number of writes, so both sides work on files of the same size.

#include "bench/support/bench_database.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/schema_migration.h"
#include "core/database/tracked_writes.h"
#include "core/utils/ids.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

// Instruction counts of the timed loops alone: run under
//   valgrind --tool=callgrind --instr-atstart=no ostrel_bench --benchmark_filter=<name>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
// Client requests to callgrind; with instrumentation off at the start, just the code between the
// two is counted.
#define OSTREL_COLLECT_START() CALLGRIND_START_INSTRUMENTATION
#define OSTREL_COLLECT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
// Without the valgrind header the markers expand to nothing and the benchmarks still build.
#define OSTREL_COLLECT_START()
#define OSTREL_COLLECT_STOP()
#endif

namespace {


// A fresh, small database for one benchmark run. The folder is declared first so that it is
// destroyed last, after the connection to the file in it has closed.
struct BenchDatabase {
    QTemporaryDir folder;
    std::unique_ptr<AppDatabase> database;

    BenchDatabase()
    {
        const QString path = QDir(folder.path()).filePath(QStringLiteral("bench.sqlite"));
        database = std::make_unique<AppDatabase>(std::make_unique<DatabaseConnection>(
            [path] { return path; }, benchDatabaseKey(), [](DatabaseConnection& c) { SchemaMigration::run(c); }));
        // Running a query makes sure that the file is open and its schema in place before any
        // timing starts or the raw side opens it.
        database->customSelect(QStringLiteral("SELECT 1"));
    }
    QString path() const { return QDir(folder.path()).filePath(QStringLiteral("bench.sqlite")); }
};

// The raw side: the same statements, prepared once, values bound and read by hand.
struct RawDatabase {
    // The connection owns the four statements below, which are finalized before it is closed.
    sqlite3* db = nullptr;
    sqlite3_stmt* insertRow = nullptr;
    sqlite3_stmt* bumpVersion = nullptr;
    sqlite3_stmt* updateRow = nullptr;
    sqlite3_stmt* insertQueue = nullptr;

    explicit RawDatabase(const QString& path)
    {
        db = openRawDatabase(path);
        // `synchronous` and `foreign_keys` belong to a connection, not to the file, so they must
        // be set again on this one.
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        prepare("INSERT INTO \"organizations\" (\"id\", \"name\", \"currency_code\") VALUES (?, ?, ?) RETURNING *", &insertRow);
        prepare("UPDATE \"organizations\" SET version = version + 1, updated_at = ?, sync_status = 'pending' WHERE id = ?", &bumpVersion);
        prepare("UPDATE \"organizations\" SET \"name\" = ? WHERE id = ? RETURNING *", &updateRow);
        prepare("INSERT INTO \"sync_queue\" (\"id\", \"device_id\", \"entity_type\", \"entity_id\", \"operation\", \"payload\", "
                "\"created_at\") VALUES (?, ?, ?, ?, ?, ?, ?)",
                &insertQueue);
    }
    ~RawDatabase()
    {
        // This must come before the close: `sqlite3_close` refuses a connection that still has
        // statements. Finalizing a null statement does nothing.
        for (sqlite3_stmt* s : { insertRow, bumpVersion, updateRow, insertQueue })
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    // The persistent flag tells SQLite that the statement will be kept and reused many times.
    void prepare(const char* sql, sqlite3_stmt** statement) { sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr); }

    static void bindText(sqlite3_stmt* s, int index, const std::string& text)
    {
        // TRANSIENT makes SQLite copy the text at once. Callers pass temporaries, such as a dumped
        // payload, that are gone before the statement is stepped.
        sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }

    // Steps a RETURNING statement and turns its row into the queued JSON form.
    static nlohmann::ordered_json rowJson(sqlite3_stmt* s)
    {
        // The ordered form keeps the keys in the table's column order.
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        if (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(s); ++i) {
                const std::string name = sqlite3_column_name(s, i);
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_INTEGER:
                    json[name] = sqlite3_column_int64(s, i);
                    break;
                case SQLITE_TEXT:
                    json[name] = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                    break;
                // Besides NULL, real and blob values also end up here as JSON null; integers and
                // text keep their value.
                default:
                    json[name] = nullptr;
                }
            }
        }
        // Steps on to the end, so the write has finished before the statement is reset for its
        // next use.
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_reset(s);
        return json;
    }

    // All seven parameters are bound again on each call, since a reset keeps the old values. The
    // device and entity names match those the tracked side passes.
    void queue(const std::string& entityId, const char* operation, const nlohmann::ordered_json& payload)
    {
        bindText(insertQueue, 1, newId().toStdString());
        bindText(insertQueue, 2, "device");
        bindText(insertQueue, 3, "organization");
        bindText(insertQueue, 4, entityId);
        bindText(insertQueue, 5, operation);
        bindText(insertQueue, 6, payload.dump());
        bindText(insertQueue, 7, DateTimeCodec::toSql(QDateTime::currentDateTime()).toStdString());
        sqlite3_step(insertQueue);
        sqlite3_reset(insertQueue);
    }

    std::string insert()
    {
        const std::string id = newId().toStdString();
        bindText(insertRow, 1, id);
        bindText(insertRow, 2, "Boutique");
        bindText(insertRow, 3, "XAF");
        // The argument is evaluated first, so `rowJson` runs the insert and its stored row,
        // defaults included, becomes the queued payload.
        queue(id, "create", rowJson(insertRow));
        return id;
    }

    // Runs the three statements as one unit inside a savepoint, which can nest in the transaction
    // the benchmark has already opened.
    void update(const std::string& id, const std::string& name)
    {
        sqlite3_exec(db, "SAVEPOINT tracked", nullptr, nullptr, nullptr);
        bindText(bumpVersion, 1, DateTimeCodec::toSql(QDateTime::currentDateTime()).toStdString());
        bindText(bumpVersion, 2, id);
        // The version is raised before the named columns are written, so the row returned by the
        // second update already carries it: a row at version 1 is queued with version 2.
        sqlite3_step(bumpVersion);
        sqlite3_reset(bumpVersion);
        bindText(updateRow, 1, name);
        bindText(updateRow, 2, id);
        queue(id, "update", rowJson(updateRow));
        sqlite3_exec(db, "RELEASE tracked", nullptr, nullptr, nullptr);
    }
};

// One transaction spans the whole loop, opened before the counting and committed after it, so the
// cost of a commit does not hide that of the writes.
void trackedInsert(benchmark::State& state)
{
    BenchDatabase bench;
    TrackedWrites tracked(*bench.database);
    DatabaseConnection::TransactionScope transaction(bench.database->connection());
    OSTREL_COLLECT_START();
    for (auto _ : state) {
        tracked.insert(bench.database->organizations(),
                       OrganizationsCompanion::insert(newId(), QStringLiteral("Boutique"), QStringLiteral("XAF")),
                       QStringLiteral("device"), QStringLiteral("organization"));
    }
    OSTREL_COLLECT_STOP();
    transaction.commit();
}
// Each repetition calls the function again and so starts on a new, empty database.
BENCHMARK(trackedInsert)->Iterations(5000)->Repetitions(3);

void rawInsert(benchmark::State& state)
{
    BenchDatabase bench;
    const QString path = bench.path();
    // Closes the program's connection, leaving the raw one alone on the file. The folder stays, as
    // `bench` still owns it.
    bench.database.reset();
    RawDatabase raw(path);
    sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    OSTREL_COLLECT_START();
    for (auto _ : state)
        raw.insert();
    OSTREL_COLLECT_STOP();
    sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
}
BENCHMARK(rawInsert)->Iterations(5000)->Repetitions(3);

void trackedUpdate(benchmark::State& state)
{
    BenchDatabase bench;
    TrackedWrites tracked(*bench.database);
    // One row, made before the transaction and the counting, takes all the updates.
    const QString id = tracked
                           .insert(bench.database->organizations(),
                                   OrganizationsCompanion::insert(newId(), QStringLiteral("Boutique"), QStringLiteral("XAF")),
                                   QStringLiteral("device"), QStringLiteral("organization"))
                           .id;
    DatabaseConnection::TransactionScope transaction(bench.database->connection());
    // The counter gives a new name at each turn, "1", "2" and so on, with the same texts on the
    // raw side, so both bind values of equal length.
    qint64 n = 0;
    OSTREL_COLLECT_START();
    for (auto _ : state) {
        tracked.update(bench.database->organizations(), id, OrganizationsCompanion { .name = QString::number(++n) },
                       QStringLiteral("device"), QStringLiteral("organization"));
    }
    OSTREL_COLLECT_STOP();
    transaction.commit();
}
BENCHMARK(trackedUpdate)->Iterations(5000)->Repetitions(3);

void rawUpdate(benchmark::State& state)
{
    BenchDatabase bench;
    const QString path = bench.path();
    bench.database.reset();
    RawDatabase raw(path);
    // Runs before BEGIN, so this row and its queue entry are committed on their own and stay
    // outside the measured transaction.
    const std::string id = raw.insert();
    sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    qint64 n = 0;
    OSTREL_COLLECT_START();
    for (auto _ : state)
        raw.update(id, std::to_string(++n));
    OSTREL_COLLECT_STOP();
    sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
}
BENCHMARK(rawUpdate)->Iterations(5000)->Repetitions(3);

} // namespace
