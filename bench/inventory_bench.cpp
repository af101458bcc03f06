// The stock ledger on the shared benchmark database (50,000 products, 1,000,000 movements):
//   - one sale exit through InventoryService::applyMovement (balance read, tracked movement
//     insert and its queue row, lot check, balance upsert) against the same statements through
//     the raw SQLite API, both inside one open transaction; target: at most 1.5 × raw;
//   - the first emission of watchStock over the 50,000 products, rows decoded; target: 150 ms.
// Each repetition works on a fresh copy of the cached database.

#include "bench/support/bench_database.h"
#include "bench/support/latency.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/database_connection.h"
#include "core/database/date_time_codec.h"
#include "core/database/watched_query.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"


#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace {

// Sells fixed quantities of stock, and lists stock, through the application's service and through
// bare SQLite, so the service's overhead shows as the gap between paired timings. RawLedger owns
// the raw connection and repeats one sale's statements; the benchmark functions drive it or
// InventoryService over a rotating list of products. A raw run first copies what it needs out of
// BenchDatabase, closes that database, then opens the file itself. In the sale benchmarks the
// transaction opens before the timed loop and commits after it, so neither step is measured. Both
// sides share these two constants and must keep doing so to stay comparable.
constexpr qint64 soldQuantity = 1000;
constexpr qint64 saleCost = 500;

// The raw side of one sale exit: the statements applyMovement runs, prepared once.
struct RawLedger {
    // Owned by this struct, like the five statements below: the destructor finalizes them and
    // closes the connection.
    sqlite3* db = nullptr;
    sqlite3_stmt* readBalance = nullptr;
    sqlite3_stmt* insertMovement = nullptr;
    sqlite3_stmt* isTracked = nullptr;
    sqlite3_stmt* insertQueue = nullptr;
    sqlite3_stmt* upsertBalance = nullptr;

    // Preparing all five statements here keeps SQL parsing out of the timed sales. In the movement
    // insert, variant_id and quantity_in are literals and take no parameter, so parameter numbers
    // drift from column positions: movement_type is column 8 but parameter 7, and quantity_out is
    // column 12 but parameter 10.
    explicit RawLedger(const QString& path)
        : db(openRawConnection(path))
    {
        prepare("SELECT quantity FROM stock_balances WHERE warehouse_id = ? AND product_id = ? AND variant_id = ?",
                &readBalance);
        prepare("INSERT INTO \"stock_movements\" (\"id\", \"created_at\", \"updated_at\", \"establishment_id\", "
                "\"warehouse_id\", \"product_id\", \"variant_id\", \"movement_type\", \"reference_type\", "
                "\"reference_id\", \"quantity_in\", \"quantity_out\", \"unit_cost\", \"movement_date\", \"user_id\", "
                "\"notes\") VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, ?, 0, ?, ?, ?, ?, ?) RETURNING *",
                &insertMovement);
        prepare("SELECT 1 FROM pharmacy_products WHERE product_id = ? AND is_batch_tracked = 1 AND deleted_at IS NULL "
                "LIMIT 1",
                &isTracked);
        prepare("INSERT INTO \"sync_queue\" (\"id\", \"device_id\", \"entity_type\", \"entity_id\", \"operation\", "
                "\"payload\", \"created_at\") VALUES (?, ?, ?, ?, ?, ?, ?)",
                &insertQueue);
        prepare("INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (warehouse_id, product_id, variant_id) "
                "DO UPDATE SET quantity = quantity + excluded.quantity, updated_at = excluded.updated_at",
                &upsertBalance);
    }
    // Statements go first, because sqlite3_close refuses with SQLITE_BUSY while a prepared
    // statement is still open. Finalizing a null pointer does nothing.
    ~RawLedger()
    {
        for (sqlite3_stmt* s : { readBalance, insertMovement, isTracked, insertQueue, upsertBalance })
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    void prepare(const char* sql, sqlite3_stmt** statement)
    {
        // The length -1 makes SQLite read the SQL up to its terminating zero. The persistent flag
        // tells SQLite that the statement will be kept and reused many times.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    static void text(sqlite3_stmt* s, int index, const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. Callers pass temporaries
        // such as newId().toStdString(), which are gone before the statement is stepped.
        sqlite3_bind_text(s, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    // Runs a bound statement to its end, ignoring the rows, and resets it. Without the reset the
    // next sale could not bind new values to it. Bindings survive a reset, so each use overwrites
    // the parameters.
    static void done(sqlite3_stmt* s)
    {
        while (sqlite3_step(s) == SQLITE_ROW) {
        }
        sqlite3_reset(s);
    }

    // Performs one exit in a fixed order: balance check, movement, queue row, lot lookup, balance
    // update. It opens no transaction itself; the caller must hold one, otherwise each write would
    // commit alone and the timing would mostly measure commits.
    void sell(const AppSession& session, const std::string& warehouse, const std::string& product)
    {
        const std::string now = DateTimeCodec::toSql(SystemClock {}.now()).toStdString();
        text(readBalance, 1, warehouse);
        text(readBalance, 2, product);
        text(readBalance, 3, "");
        // A product with no balance row counts as 0 and so fails the check below. The column is
        // read before the reset, which ends access to the current row.
        const qint64 balance = sqlite3_step(readBalance) == SQLITE_ROW ? sqlite3_column_int64(readBalance, 0) : 0;
        sqlite3_reset(readBalance);
        // Throws before anything is written. A balance of exactly 1000 passes and falls to 0; 999
        // is refused.
        if (balance < soldQuantity)
            throw std::runtime_error("Stock insuffisant");

        const std::string id = newId().toStdString();
        // SQLite numbers parameters from 1, hence the pre-increment. The bind calls must stay in
        // the order of the placeholders; the last one, the notes, is number 14.
        int i = 0;
        text(insertMovement, ++i, id);
        text(insertMovement, ++i, now);
        text(insertMovement, ++i, now);
        text(insertMovement, ++i, session.establishment.id.toStdString());
        text(insertMovement, ++i, warehouse);
        text(insertMovement, ++i, product);
        text(insertMovement, ++i, MovementType::sale.toStdString());
        text(insertMovement, ++i, ReferenceType::sale.toStdString());
        text(insertMovement, ++i, "sale");
        sqlite3_bind_int64(insertMovement, ++i, soldQuantity);
        sqlite3_bind_int64(insertMovement, ++i, saleCost);
        text(insertMovement, ++i, now);
        text(insertMovement, ++i, session.user.id.toStdString());
        text(insertMovement, ++i, "item");
        // The ordered variant keeps keys in insertion order, so the payload lists the fields in
        // column order rather than alphabetically.
        nlohmann::ordered_json row = nlohmann::ordered_json::object();
        // With RETURNING, the first step performs the insert and hands back the stored row. That
        // row, with whatever the table filled in itself, becomes the queue payload.
        if (sqlite3_step(insertMovement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(insertMovement); ++c) {
                const char* name = sqlite3_column_name(insertMovement, c);
                // Integers stay JSON numbers and text stays strings. Whatever is neither becomes
                // null, as variant_id does here because the insert writes NULL.
                switch (sqlite3_column_type(insertMovement, c)) {
                case SQLITE_INTEGER:
                    row[name] = sqlite3_column_int64(insertMovement, c);
                    break;
                case SQLITE_TEXT:
                    row[name] = reinterpret_cast<const char*>(sqlite3_column_text(insertMovement, c));
                    break;
                default:
                    row[name] = nullptr;
                }
            }
        }
        // The row has been copied into JSON by now; this steps the insert to completion and resets
        // it for the next sale.
        done(insertMovement);

        text(insertQueue, 1, newId().toStdString());
        text(insertQueue, 2, session.deviceId.toStdString());
        text(insertQueue, 3, "stock_movement");
        // The queue row has its own new id and points to the movement through entity_id.
        text(insertQueue, 4, id);
        text(insertQueue, 5, "create");
        text(insertQueue, 6, row.dump());
        text(insertQueue, 7, now);
        done(insertQueue);

        // The answer is not used: the lookup runs only so that its cost counts on the raw side
        // too.
        text(isTracked, 1, product);
        done(isTracked);

        // This id matters only if a row is inserted. The balance read found a row for the same
        // key, so the conflict branch runs and the existing row keeps its id.
        text(upsertBalance, 1, newId().toStdString());
        text(upsertBalance, 2, warehouse);
        text(upsertBalance, 3, product);
        text(upsertBalance, 4, "");
        // The quantity is signed because the update adds it: a balance of 5000 becomes 5000 +
        // (-1000) = 4000.
        sqlite3_bind_int64(upsertBalance, 5, -soldQuantity);
        text(upsertBalance, 6, now);
        done(upsertBalance);
    }
};

void saleExitThroughService(benchmark::State& state)
{
    BenchDatabase bench;
    InventoryService inventory(bench.database());
    const std::vector<QString>& products = bench.productIds();
    // One sale id serves every exit of the run, so generating it is not timed.
    const QString sale = newId();
    std::size_t next = 0;
    // Opened before the loop so that all the exits share one transaction and no iteration pays for
    // a commit.
    DatabaseConnection::TransactionScope transaction(bench.database().connection());
    for (auto _ : state) {
        // The index wraps at the end of the list. While the list is longer than the iteration
        // count, each exit hits a different product; after a wrap, a product loses another 1000
        // from its balance.
        inventory.applyMovement(bench.session(),
                                { .warehouseId = bench.warehouseId(), .productId = products[next++ % products.size()],
                                  .movementType = MovementType::sale, .referenceType = ReferenceType::sale,
                                  .referenceId = sale, .quantityOut = soldQuantity, .unitCost = saleCost,
                                  .notes = QStringLiteral("item") });
    }
    transaction.commit();
}
// The fixed iteration count gives this benchmark and saleExitRaw the same number of exits, so
// their tables grow alike. The five repetitions show the spread between runs.
BENCHMARK(saleExitThroughService)->Iterations(5000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void saleExitRaw(benchmark::State& state)
{
    BenchDatabase bench;
    // A copy of the session, and below it copies of the ids as std::string, outlive the closed
    // database and keep string conversion out of the timed loop.
    const AppSession session = bench.session();
    const std::string warehouse = bench.warehouseId().toStdString();
    std::vector<std::string> products;
    for (const QString& id : bench.productIds())
        products.push_back(id.toStdString());
    bench.closeDatabase();
    RawLedger raw(bench.path());
    std::size_t next = 0;
    // Takes the write lock at once and keeps one transaction open for the whole loop, mirroring
    // the service side. Without it every statement would commit by itself.
    sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto _ : state)
        raw.sell(session, warehouse, products[next++ % products.size()]);
    sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
}
BENCHMARK(saleExitRaw)->Iterations(5000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// The stock exit through the service and its raw counterpart timed in alternation, block by block
// over the same seconds, each going first every other block: the machine's load changes from one
// second to the next, so two series timed one after the other could stand far apart for the same
// work. Each iteration is one block of exits of each side; the times reported are per exit.
void saleExitInAlternation(benchmark::State& state)
{
    // Fifty iterations of 100 exits give 5000 per side, the same number as in the separate
    // benchmarks.
    constexpr int exitsPerBlock = 100;
    // Each side needs its own database: both transactions stay open for the whole run, and SQLite
    // allows one writer at a time per file.
    BenchDatabase serviceBench;
    BenchDatabase rawBench;
    InventoryService inventory(serviceBench.database());
    const std::vector<QString>& products = serviceBench.productIds();
    const AppSession session = rawBench.session();
    const std::string warehouse = rawBench.warehouseId().toStdString();
    std::vector<std::string> rawProducts;
    for (const QString& id : rawBench.productIds())
        rawProducts.push_back(id.toStdString());
    rawBench.closeDatabase();
    RawLedger raw(rawBench.path());
    const QString sale = newId();
    // Separate positions let both sides walk their lists at the same pace, whichever goes first.
    std::size_t next = 0;
    std::size_t rawNext = 0;
    std::vector<double> service;
    std::vector<double> rawTimes;
    DatabaseConnection::TransactionScope transaction(serviceBench.database().connection());
    sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const auto serviceBlock = [&] {
        // The block's milliseconds become microseconds per exit: a block of 100 exits that takes 4
        // ms is stored as 4 * 1000 / 100 = 40.
        service.push_back(millisecondsOf([&] {
                              for (int i = 0; i < exitsPerBlock; ++i)
                                  inventory.applyMovement(serviceBench.session(),
                                                          { .warehouseId = serviceBench.warehouseId(),
                                                            .productId = products[next++ % products.size()],
                                                            .movementType = MovementType::sale, .referenceType = ReferenceType::sale,
                                                            .referenceId = sale, .quantityOut = soldQuantity, .unitCost = saleCost,
                                                            .notes = QStringLiteral("item") });
                          })
                          * 1000.0 / exitsPerBlock);
    };
    const auto rawBlock = [&] {
        rawTimes.push_back(millisecondsOf([&] {
                               for (int i = 0; i < exitsPerBlock; ++i)
                                   raw.sell(session, warehouse, rawProducts[rawNext++ % rawProducts.size()]);
                           })
                           * 1000.0 / exitsPerBlock);
    };
    bool serviceFirst = true;
    for (auto _ : state) {
        if (serviceFirst) {
            serviceBlock();
            rawBlock();
        } else {
            rawBlock();
            serviceBlock();
        }
        // Flipping after each iteration gives each side the first place in 25 of the 50
        // iterations, so neither gains from its position.
        serviceFirst = !serviceFirst;
    }
    sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
    transaction.commit();
    // Microseconds per exit: reportLatency names its figures "ms", so they are renamed here.
    reportLatency(state, service, "service_");
    reportLatency(state, rawTimes, "raw_");
    // The names must match those reportLatency writes, since operator[] would create a missing
    // counter as zero. For example, service_p50_ms is copied to service_p50_us with its value
    // unchanged, and the old entry is erased.
    for (const char* side : { "service_", "raw_" })
        for (const char* figure : { "p50", "p99" }) {
            const std::string from = std::string(side) + figure + "_ms";
            state.counters[std::string(side) + figure + "_us"] = state.counters[from];
            state.counters.erase(from);
        }
    // Must follow the renaming, as it reads the new names. A service median of 60 against a raw
    // one of 40 gives 1.5, the limit set for the service.
    state.counters["ratio_p50"] = state.counters["service_p50_us"] / state.counters["raw_p50_us"];
}
// The time printed for an iteration covers both blocks, 200 exits; the figures per exit are in the
// counters.
BENCHMARK(saleExitInAlternation)->Iterations(50)->Unit(benchmark::kMillisecond);

void watchStockFirstEmission(benchmark::State& state)
{
    BenchDatabase bench;
    InventoryService inventory(bench.database());
    const QString shop = bench.session().establishment.id;
    std::size_t rows = 0;
    for (auto _ : state) {
        // A new query in each iteration makes every pass a first emission. The unique_ptr destroys
        // it at the end of the body, so that cost is timed as well.
        const std::unique_ptr<WatchedQuery> query(inventory.watchStock(shop, nullptr));
        rows = InventoryService::stockRowsOf(*query).size();
        benchmark::DoNotOptimize(rows);
    }
    // Reports how many rows the last pass decoded, which shows that the timing covers the expected
    // list.
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(watchStockFirstEmission)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The part of the above spent in the database layer alone (the query run and its rows read).
void watchStockQueryOnly(benchmark::State& state)
{
    // Same set-up as watchStockFirstEmission but without stockRowsOf, so the difference between
    // the two timings is the cost of decoding.
    BenchDatabase bench;
    InventoryService inventory(bench.database());
    const QString shop = bench.session().establishment.id;
    for (auto _ : state) {
        const std::unique_ptr<WatchedQuery> query(inventory.watchStock(shop, nullptr));
        benchmark::DoNotOptimize(query->rows().size());
    }
}
BENCHMARK(watchStockQueryOnly)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond);

// The engine's share: the same statement stepped through the raw API, every value read.
void watchStockRawStatement(benchmark::State& state)
{
    BenchDatabase bench;
    const std::string shop = bench.session().establishment.id.toStdString();
    // SUM over no rows is NULL, so COALESCE gives a product without balances a stock of 0. The
    // LEFT JOIN keeps products that have no category.
    const std::string sql = QStringLiteral(
        "SELECT p.*, c.name AS category_name, COALESCE((SELECT SUM(b.quantity) FROM stock_balances b WHERE "
        "b.product_id = p.id), 0) AS stock_quantity FROM products p LEFT JOIN categories c ON c.id = p.category_id "
        "WHERE p.establishment_id = ?1 AND p.is_stockable = 1 AND p.deleted_at IS NULL ORDER BY p.name, p.rowid")
                                .toStdString();
    bench.closeDatabase();
    // Used here for its connection and its prepare helper; its own five statements stay idle.
    RawLedger raw(bench.path());
    sqlite3_stmt* statement = nullptr;
    raw.prepare(sql.c_str(), &statement);
    for (auto _ : state) {
        RawLedger::text(statement, 1, shop);
        // Adding up what is read gives the loop a result, which DoNotOptimize then keeps alive so
        // the reads cannot be dropped.
        qint64 bytes = 0;
        // Each value read in its stored type, as the data layer does: asking an integer for its
        // bytes would convert it to text first.
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
                    const unsigned char* text = sqlite3_column_text(statement, c);
                    // The length is asked for after the text, so it describes the value just
                    // fetched. Adding the first character touches the data itself.
                    bytes += sqlite3_column_bytes(statement, c) + (text ? text[0] : 0);
                } else
                    bytes += sqlite3_column_int64(statement, c);
            }
        // Rewinds the statement so the next iteration runs the whole query again without preparing
        // it anew.
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(bytes);
    }
    // Must happen before raw goes out of scope, because its destructor closes the connection this
    // statement belongs to.
    sqlite3_finalize(statement);
}
BENCHMARK(watchStockRawStatement)->Iterations(5)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace
