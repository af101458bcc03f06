// Cost of the push half of a run over 10,000 queued product changes (20 batches of 500):
//   pushAll with a client answering "applied" from memory, against raw prepared statements doing
//   the same 20 selects and 20,000 updates (queue row, then business row) in 20 transactions;
//   pushAll through the stand-in account server on loopback (real HTTP and JSON).
// Each iteration starts from the same queue: every row "pending" and its product at the pushed
// version, restored outside the timed part. The stand-in keeps what it receives, so each of its
// iterations pushes the rows one version higher.

#include "bench/support/bench_database.h"
#include "support/loopback/loopback_account_server.h"

#include "core/database/app_database.h"
#include "core/database/app_settings.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/sync_queue_writer.h"
#include "core/synchronization/http_sync_api.h"
#include "core/synchronization/sync_service.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <stdexcept>

namespace {

// Both the number of products and the number of queue rows, as each product is queued once. At 500
// a batch this makes 20 batches.
constexpr int queuedRows = 10'000;
const BenchDatabaseParameters pushDatabase { .products = queuedRows, .movements = queuedRows };

// The server's side of a push answered from memory: every operation applied.
class ApplyingSyncApi final : public SyncApi
{
public:
    nlohmann::ordered_json get(const QString&, const SyncQuery&, const std::optional<QString>&) override
    {
        // An empty page with nothing more to fetch, so a pull through this client would have
        // nothing to apply.
        return { { "changes", nlohmann::ordered_json::array() }, { "has_more", false } };
    }
    nlohmann::ordered_json post(const QString&, const nlohmann::ordered_json& body, const std::optional<QString>&) override
    {
        nlohmann::ordered_json results = nlohmann::ordered_json::array();
        // Each verdict carries the id of its operation, in the order received. at() throws if the
        // request has no operations or one of them has no id.
        for (const nlohmann::ordered_json& operation : body.at("operations"))
            results.push_back({ { "id", operation.at("id") }, { "status", "applied" } });
        return { { "results", std::move(results) } };
    }
    nlohmann::ordered_json remove(const QString&, const std::optional<QString>&) override { return nlohmann::ordered_json::object(); }
    nlohmann::ordered_json upload(const QString&, const QByteArray&, const SyncQuery&, const std::optional<QString>&) override
    {
        return nlohmann::ordered_json::object();
    }
    using SyncApi::download;
    // Hands nothing to the sink. The using declaration above keeps the base class's other download
    // overloads visible, which this override would otherwise hide.
    void download(const QString&, const SyncByteSink&, const std::optional<QString>&) override {}
};

// Queues every product of the copy once, as its tracked creation would, and nothing else.
void queueProducts(AppDatabase& database, const QString& deviceId)
{
    SyncQueueWriter queue(database);
    database.transaction([&] {
        // Emptying the queue first makes its length exactly the number of products, which the
        // checks on the sent count rely on.
        database.customStatement(QStringLiteral("DELETE FROM sync_queue"));
        for (const Product& product : database.products().select())
            queue.enqueueRow(deviceId, QStringLiteral("product"), product, product.id, SyncOperation::create);
    });
}

// Every queued row waiting again, pushed at `version`, its product at that version.
void restoreQueue(AppDatabase& database, int version)
{
    // Neither update has a WHERE clause, so this suits only a queue that holds nothing but one
    // change per product, as queueProducts leaves it.
    database.transaction([&] {
        database.customStatement(
            QStringLiteral("UPDATE sync_queue SET status = 'pending', retry_count = 0, last_error = NULL, "
                           "processed_at = NULL, payload = json_set(payload, '$.version', ?)"),
            { version });
        // The product's version moves together with the one in the queued payload. If they
        // differed, the product would look edited since it was queued, and a verdict for the
        // queued version would not fit it.
        database.customStatement(QStringLiteral("UPDATE products SET sync_status = 'pending', version = ?"), { version });
    });
}

void pushFromMemory(benchmark::State& state)
{
    BenchDatabase bench(pushDatabase);
    queueProducts(bench.database(), bench.session().deviceId);
    // The factory ignores its argument and returns a client that answers from memory, so the
    // timing covers the service and the database but no network.
    SyncService service(bench.database(), [](const QString&) { return std::make_unique<ApplyingSyncApi>(); });
    for (auto _ : state) {
        state.PauseTiming();
        // Version 1 can be pushed again each time because this client remembers nothing between
        // iterations.
        restoreQueue(bench.database(), 1);
        state.ResumeTiming();
        SyncResult result;
        service._pushAll(result);
        // A push that stopped early would show up as a fast one, so a short count is an error.
        if (result.sent != queuedRows)
            throw std::runtime_error("the push sent " + std::to_string(result.sent) + " rows");
    }
}
BENCHMARK(pushFromMemory)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

// The raw side: the same statements prepared once, the verdicts bound by hand.
struct RawPush {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* markQueue = nullptr;
    sqlite3_stmt* markRow = nullptr;

    explicit RawPush(const QString& path)
    {
        db = openRawConnection(path);
        // No offset is needed: rows marked synced no longer match the status filter, so the next
        // run of this query finds the following 500. Rows created at the same moment are ordered
        // by rowid, which keeps the order stable.
        prepare("SELECT id, entity_type, entity_id, operation, payload FROM sync_queue "
                "WHERE status IN ('pending', 'failed', 'processing') AND retry_count < 20 "
                "ORDER BY julianday(created_at), rowid LIMIT 500",
                &select);
        prepare("UPDATE sync_queue SET status = 'synced', last_error = NULL, processed_at = ? WHERE id = ?", &markQueue);
        // The version condition leaves a product alone if it has changed since it was queued, and
        // the last condition avoids rewriting a row that is already synced.
        prepare("UPDATE \"products\" SET sync_status = 'synced' WHERE id = ? AND version = ? AND sync_status <> 'synced'",
                &markRow);
    }
    ~RawPush()
    {
        for (sqlite3_stmt* statement : { select, markQueue, markRow })
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    void prepare(const char* sql, sqlite3_stmt** statement)
    {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

    // One batch: false when nothing was waiting.
    bool batch()
    {
        // The whole batch is read before anything is updated, because the updates change the
        // status that the query filters on. The ids are copied into strings, as SQLite's text
        // pointers last only until the next step or reset.
        std::vector<std::pair<std::string, std::string>> rows;  // queue id, entity id
        while (sqlite3_step(select) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                              reinterpret_cast<const char*>(sqlite3_column_text(select, 2)));
        sqlite3_reset(select);
        if (rows.empty())
            return false;
        const std::string at = DateTimeCodec::toSql(QDateTime::currentDateTime()).toStdString();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (const auto& [queueId, entityId] : rows) {
            // SQLITE_STATIC avoids a copy and obliges the text to outlive its use; `at` and `rows`
            // both live until the batch ends.
            sqlite3_bind_text(markQueue, 1, at.data(), int(at.size()), SQLITE_STATIC);
            sqlite3_bind_text(markQueue, 2, queueId.data(), int(queueId.size()), SQLITE_STATIC);
            sqlite3_step(markQueue);
            sqlite3_reset(markQueue);
            sqlite3_bind_text(markRow, 1, entityId.data(), int(entityId.size()), SQLITE_STATIC);
            // Must equal the version that pushRaw restores before each iteration, or no product
            // would be marked.
            sqlite3_bind_int64(markRow, 2, 1);
            sqlite3_step(markRow);
            sqlite3_reset(markRow);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        return true;
    }
};

void pushRaw(benchmark::State& state)
{
    BenchDatabase bench(pushDatabase);
    queueProducts(bench.database(), bench.session().deviceId);
    const QString path = bench.path();
    bench.closeDatabase();
    RawPush raw(path);
    for (auto _ : state) {
        state.PauseTiming();
        // Unlike restoreQueue this leaves the payload's version as it is, since the raw batch
        // binds its version by hand and never looks into the payload.
        sqlite3_exec(raw.db,
                     "UPDATE sync_queue SET status = 'pending', retry_count = 0, last_error = NULL, processed_at = NULL;"
                     "UPDATE products SET sync_status = 'pending', version = 1",
                     nullptr, nullptr, nullptr);
        state.ResumeTiming();
        int batches = 0;
        // The call that finds an empty queue ends the loop and is not counted, so 10,000 rows give
        // 20 batches and one last select without rows.
        while (raw.batch())
            ++batches;
        if (batches != queuedRows / SyncService::batchSize)
            throw std::runtime_error("the raw push did not do 20 batches");
    }
}
BENCHMARK(pushRaw)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);

void pushThroughStandIn(benchmark::State& state)
{
    BenchDatabase bench(pushDatabase);
    queueProducts(bench.database(), bench.session().deviceId);
    LoopbackAccountServer server;
    server.addAccount(QStringLiteral("bench@ostrel.test"), QStringLiteral("mot-de-passe"), QStringLiteral("Bench"));
    // Registers the device under the id its queue rows were written with, and obtains the token
    // that the pushes need. The account has to exist on the server by then.
    const auto registration = HttpSyncApi(server.origin())
                                  .post(QStringLiteral("devices/register"),
                                        { { "email", "bench@ostrel.test" }, { "password", "mot-de-passe" },
                                          { "device_id", bench.session().deviceId.toStdString() }, { "device_name", "Bench" },
                                          { "platform", "linux" }, { "app_version", "1.0.0" } });
    AppSettings settings(bench.database());
    // Address and token are stored before the service is created, which here is given no client
    // factory.
    settings.write(QStringLiteral("sync.server_url"), server.origin());
    settings.write(QStringLiteral("sync.token"), QString::fromStdString(registration.at("token").get<std::string>()));
    SyncService service(bench.database());
    int version = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Starts at 1 and rises with each iteration, so that the server, which keeps what it
        // received, sees newer rows every time. Each repetition begins again with a new server and
        // a new database object.
        restoreQueue(bench.database(), ++version);
        state.ResumeTiming();
        SyncResult result;
        service._pushAll(result);
        if (result.sent != queuedRows)
            throw std::runtime_error("the stand-in did not apply every row");
    }
}
BENCHMARK(pushThroughStandIn)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
