// Applying pulled pages on the shared benchmark database (50,000 products, 1,000,000 movements):
//   - a page of 500 product changes, 250 new products and 250 newer versions of known ones
//     (new name and price), through SyncApplier::apply;
//   - a page of 500 new stock movements (each with its balance upsert) through SyncApplier::apply;
// each against the same values written by hand-written prepared statements through the raw
// SQLite API (SELECT of the row, then INSERT or UPDATE, the balance upsert for a movement), one
// transaction per page on both sides. Targets: at most 3 × raw, p50 under 100 ms a page.
// Every page is new (new ids, versions above the stored ones); pages are built before the
// timing; the counters p50_ms and p90_ms are over the pages of one repetition.

#include "bench/support/bench_database.h"

#include "core/database/date_time_codec.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/row_json.h"
#include "core/database/table.h"
#include "core/synchronization/sync_applier.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

// Must stay even for the product pages, which add two changes, one new and one known, for each
// step up to half this size.
constexpr int pageSize = 500;
// Also the fixed iteration count of each benchmark below, so that one iteration uses up one page.
// A higher count there would run past the last page.
constexpr int pagesPerRun = 20;

using Page = std::vector<RemoteChange>;

std::string iso(const QDateTime& moment) { return DateTimeCodec::toIsoText(moment).toStdString(); }

// `pagesPerRun` pages of 250 new and 250 newer products, the newer ones taken in turn.
std::vector<Page> productPages(BenchDatabase& bench)
{
    AppDatabase& database = bench.database();
    Table& products = database.products();
    const std::string now = iso(SystemClock {}.now());
    std::vector<Page> pages(pagesPerRun);
    std::size_t next = 0;
    for (Page& page : pages) {
        for (int i = 0; i < pageSize / 2; ++i) {
            // There is no wrap-around, so 20 pages need 5,000 distinct products and at() throws if
            // there are fewer. Distinct products matter: versions are read here, before any page
            // is applied, so a second change to the same product would carry the same version and
            // no longer be newer.
            const QString knownId = bench.productIds().at(next++);
            const SqlRows rows = database.customSelect(QStringLiteral("SELECT * FROM products WHERE id = ?"), { knownId });
            nlohmann::ordered_json known = rowPayload(products, rows.front());
            // One above the stored version is the smallest that counts as newer: a product stored
            // at 1 arrives at 2.
            const qint64 version = known["version"].get<qint64>() + 1;
            known["version"] = version;
            known["name"] = known["name"].get<std::string>() + " (modifié)";
            known["salePrice"] = known["salePrice"].get<qint64>() + 25;
            known["updatedAt"] = now;
            known["syncStatus"] = "pending";

            const QString newProductId = newId();
            // Starting from the known product gives the new one a complete payload whose category,
            // brand and unit already exist. The fields that identify it are replaced below, so it
            // does not carry the known product's SKU or barcode.
            nlohmann::ordered_json fresh = known;
            fresh["id"] = newProductId.toStdString();
            fresh["version"] = 1;
            fresh["createdAt"] = now;
            fresh["sku"] = "SYNC-" + newProductId.toStdString();
            fresh["barcode"] = nullptr;
            fresh["name"] = "Produit reçu " + newProductId.toStdString();

            // New and known products alternate, so both sides switch between inserting and
            // updating all through a page. The version given beside the payload must equal the one
            // inside it, because the raw side compares the first and stores the second.
            page.push_back({ QStringLiteral("product"), newProductId, 1, fresh });
            page.push_back({ QStringLiteral("product"), knownId, version, known });
        }
    }
    return pages;
}

// `pagesPerRun` pages of 500 sale exits of 1 unit, one product after the other.
std::vector<Page> movementPages(BenchDatabase& bench)
{
    const std::string now = iso(SystemClock {}.now());
    const std::string shop = bench.session().establishment.id.toStdString();
    const std::string user = bench.session().user.id.toStdString();
    const std::string warehouse = bench.warehouseId().toStdString();
    std::vector<Page> pages(pagesPerRun);
    std::size_t next = 0;
    for (Page& page : pages) {
        for (int i = 0; i < pageSize; ++i) {
            const QString id = newId();
            // The nested braces become a JSON object because each inner list is a pair that begins
            // with a string. Each movement has a fresh id, so none is already stored, and the
            // products are taken in turn, wrapping round if there are fewer products than
            // movements.
            page.push_back({ QStringLiteral("stock_movement"), id, 1,
                             {
                                 { "id", id.toStdString() },
                                 { "createdAt", now },
                                 { "updatedAt", now },
                                 { "deletedAt", nullptr },
                                 { "version", 1 },
                                 { "syncStatus", "pending" },
                                 { "establishmentId", shop },
                                 { "warehouseId", warehouse },
                                 { "productId", bench.productIds().at(next++ % bench.productIds().size()).toStdString() },
                                 { "variantId", nullptr },
                                 { "movementType", "sale" },
                                 { "referenceType", "sale" },
                                 { "referenceId", newId().toStdString() },
                                 { "quantityIn", 0 },
                                 { "quantityOut", 1000 },
                                 { "unitCost", 500 },
                                 { "movementDate", now },
                                 { "userId", user },
                                 { "notes", "item" },
                             } });
        }
    }
    return pages;
}

// Takes the timings by value because it sorts them, and needs at least one. With 20 pages the p50
// is the element at index 10, the 11th fastest, and the p90 the one at index 18, the 19th.
void reportPages(benchmark::State& state, std::vector<double> milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
    state.counters["p90_ms"] = milliseconds[milliseconds.size() * 9 / 10];
}

// Runs `applyPage` on each page, timed one by one.
template <typename Apply>
void timePages(benchmark::State& state, const std::vector<Page>& pages, Apply&& applyPage)
{
    std::vector<double> milliseconds;
    std::size_t next = 0;
    // Each iteration takes the next page, since applying the same page twice would find its
    // versions already stored and measure mostly skipped rows.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        applyPage(pages.at(next++));
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // The library expects seconds here, and uses them because the benchmarks are registered
        // with UseManualTime. The percentile list is in milliseconds.
        state.SetIterationTime(elapsed.count());
        milliseconds.push_back(elapsed.count() * 1000.0);
    }
    reportPages(state, std::move(milliseconds));
}

// Shared by the product and movement benchmarks, which differ only in the function that builds
// their pages. The pages are built from the very database they are applied to, so their versions
// fit what is stored.
void applyThroughApplier(benchmark::State& state, std::vector<Page> (*makePages)(BenchDatabase&))
{
    BenchDatabase bench;
    const std::vector<Page> pages = makePages(bench);
    SyncApplier applier(bench.database());
    timePages(state, pages, [&](const Page& page) {
        const ApplyReport report = applier.apply(page);
        // A page with errors must not count as a measurement, as skipped rows would make it look
        // faster than it is.
        if (!report.errors.isEmpty())
            throw std::runtime_error(report.errors.front().toStdString());
    });
}

// The raw side: the statements written by hand for the two tables, prepared once.
struct RawPages {
    // The connection and the six statements belong to this object, and the destructor releases
    // them.
    sqlite3* db = nullptr;
    sqlite3_stmt* selectProduct = nullptr;
    sqlite3_stmt* insertProduct = nullptr;
    sqlite3_stmt* updateProduct = nullptr;
    sqlite3_stmt* selectMovement = nullptr;
    sqlite3_stmt* insertMovement = nullptr;
    sqlite3_stmt* upsertBalance = nullptr;

    explicit RawPages(const QString& path)
        : db(openRawConnection(path))
    {
        prepare("SELECT * FROM \"products\" WHERE \"id\" = ?", &selectProduct);
        // 'synced' is a literal in sixth place, so the 23 columns take 22 bound values.
        // productPage binds them by position and must keep to this column order.
        prepare("INSERT INTO \"products\" (\"id\", \"created_at\", \"updated_at\", \"deleted_at\", \"version\", "
                "\"sync_status\", \"establishment_id\", \"category_id\", \"brand_id\", \"unit_id\", \"sku\", \"barcode\", "
                "\"name\", \"description\", \"product_type\", \"purchase_price\", \"sale_price\", \"promo_price\", "
                "\"tax_rate_bp\", \"min_stock\", \"is_stockable\", \"is_active\", \"image_path\") VALUES (?, ?, ?, ?, ?, "
                "'synced', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                &insertProduct);
        // Sets just the columns that a newer version changes in these pages; the other fields of
        // the payload still equal the stored row.
        prepare("UPDATE \"products\" SET \"updated_at\" = ?, \"version\" = ?, \"sync_status\" = 'synced', \"name\" = ?, "
                "\"sale_price\" = ? WHERE \"id\" = ?",
                &updateProduct);
        prepare("SELECT * FROM \"stock_movements\" WHERE \"id\" = ?", &selectMovement);
        // Here too 'synced' is a literal, leaving 18 values for 19 columns, bound by position in
        // movementPage.
        prepare("INSERT INTO \"stock_movements\" (\"id\", \"created_at\", \"updated_at\", \"deleted_at\", \"version\", "
                "\"sync_status\", \"establishment_id\", \"warehouse_id\", \"product_id\", \"variant_id\", "
                "\"movement_type\", \"reference_type\", \"reference_id\", \"quantity_in\", \"quantity_out\", "
                "\"unit_cost\", \"movement_date\", \"user_id\", \"notes\") VALUES (?, ?, ?, ?, ?, 'synced', ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?, ?, ?, ?)",
                &insertMovement);
        // The bound quantity is a difference, not a total. Where the warehouse already has a
        // balance for the product it is added to it, so 5000 with -1000 becomes 4000; otherwise it
        // becomes the first balance. The bound id is used only in that second case.
        prepare("INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (warehouse_id, product_id, variant_id) "
                "DO UPDATE SET quantity = quantity + excluded.quantity, updated_at = excluded.updated_at",
                &upsertBalance);
    }
    ~RawPages()
    {
        // Statements go before the connection, because sqlite3_close refuses to close while one is
        // still open. Finalising a null statement does nothing.
        for (sqlite3_stmt* s : { selectProduct, insertProduct, updateProduct, selectMovement, insertMovement, upsertBalance })
            sqlite3_finalize(s);
        sqlite3_close(db);
    }
    void prepare(const char* sql, sqlite3_stmt** statement)
    {
        // The persistent flag tells SQLite that the statement will be kept and reused many times.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    void run(sqlite3_stmt* s)
    {
        int rc;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        }
        // Resetting before the check leaves the statement ready for new values even after a failed
        // step. The reset reports that same failure again, so the message read afterwards still
        // describes it.
        sqlite3_reset(s);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    static void text(sqlite3_stmt* s, int index, const std::string& value)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, which lets callers pass temporaries
        // such as a freshly made id.
        sqlite3_bind_text(s, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    // A payload value bound by its JSON type: null, integer, boolean as 1 or 0, text.
    static void bind(sqlite3_stmt* s, int index, const nlohmann::ordered_json& value)
    {
        // Any value that is not null, boolean or a number must be a string, or get_ref throws. A
        // number is bound as a 64-bit integer, so a fraction would be cut off.
        if (value.is_null())
            sqlite3_bind_null(s, index);
        else if (value.is_boolean())
            sqlite3_bind_int64(s, index, value.get<bool>() ? 1 : 0);
        else if (value.is_number())
            sqlite3_bind_int64(s, index, value.get<qint64>());
        else
            text(s, index, value.get_ref<const std::string&>());
    }
    // The row's stored version, or -1 when there is none.
    qint64 versionOf(sqlite3_stmt* select, const std::string& id)
    {
        text(select, 1, id);
        qint64 version = -1;
        // Column 4 is the fifth of SELECT *, so this relies on both tables having version right
        // after id and the three dates.
        if (sqlite3_step(select) == SQLITE_ROW)
            version = sqlite3_column_int64(select, 4);
        // The reset ends the read and must come after the column is fetched, since it makes the
        // row unavailable.
        sqlite3_reset(select);
        return version;
    }

    void productPage(const Page& page)
    {
        // IMMEDIATE takes the write lock at the start instead of at the first write. Deferred
        // foreign keys are checked at COMMIT, so a row may come before the one it refers to;
        // SQLite turns the setting off again at the end of each transaction, so every page has to
        // ask for it.
        sqlite3_exec(db, "BEGIN IMMEDIATE; PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr);
        for (const RemoteChange& change : page) {
            const std::string id = change.entityId.toStdString();
            const nlohmann::ordered_json& p = change.payload;
            const qint64 stored = versionOf(selectProduct, id);
            if (stored < 0) {
                // SQLite numbers its parameters from 1, hence the increment before each use. The
                // two key lists follow the insert's columns, split where the literal 'synced'
                // stands. Each key must be present in the payload, because reading a missing key
                // from a const JSON object is undefined; an absent value has to be an explicit
                // null.
                int i = 0;
                text(insertProduct, ++i, id);
                for (const char* key : { "createdAt", "updatedAt", "deletedAt", "version" })
                    bind(insertProduct, ++i, p[key]);
                for (const char* key : { "establishmentId", "categoryId", "brandId", "unitId", "sku", "barcode", "name",
                                         "description", "productType", "purchasePrice", "salePrice", "promoPrice",
                                         "taxRateBp", "minStock", "isStockable", "isActive", "imagePath" })
                    bind(insertProduct, ++i, p[key]);
                run(insertProduct);
            } else if (stored < change.version) {
                // Reached only when the change is newer. A change of the same or a lower version
                // falls through both branches and writes nothing.
                bind(updateProduct, 1, p["updatedAt"]);
                bind(updateProduct, 2, p["version"]);
                bind(updateProduct, 3, p["name"]);
                bind(updateProduct, 4, p["salePrice"]);
                text(updateProduct, 5, id);
                run(updateProduct);
            }
        }
        // Deferred foreign key violations first show up here, so the result of the commit has to
        // be checked.
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }

    void movementPage(const Page& page)
    {
        const std::string now = DateTimeCodec::toSql(SystemClock {}.now()).toStdString();
        sqlite3_exec(db, "BEGIN IMMEDIATE; PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr);
        for (const RemoteChange& change : page) {
            const std::string id = change.entityId.toStdString();
            const nlohmann::ordered_json& p = change.payload;
            // A movement that is already stored is skipped together with its balance update;
            // otherwise a repeated page would take the quantity out of stock twice.
            if (versionOf(selectMovement, id) >= 0)
                continue;
            int i = 0;
            text(insertMovement, ++i, id);
            for (const char* key : { "createdAt", "updatedAt", "deletedAt", "version", "establishmentId", "warehouseId",
                                     "productId", "variantId", "movementType", "referenceType", "referenceId", "quantityIn",
                                     "quantityOut", "unitCost", "movementDate", "userId", "notes" })
                bind(insertMovement, ++i, p[key]);
            run(insertMovement);
            text(upsertBalance, 1, newId().toStdString());
            bind(upsertBalance, 2, p["warehouseId"]);
            bind(upsertBalance, 3, p["productId"]);
            // Bound as text, not as the payload's null: SQLite treats nulls as distinct in a
            // unique key, so a null variant would never meet the conflict and each movement would
            // add a balance row of its own.
            text(upsertBalance, 4, "");
            // In minus out: these sales have 0 in and 1000 out, which lowers the balance by 1000,
            // one unit.
            sqlite3_bind_int64(upsertBalance, 5, p["quantityIn"].get<qint64>() - p["quantityOut"].get<qint64>());
            text(upsertBalance, 6, now);
            run(upsertBalance);
        }
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
};

void productPageThroughApplier(benchmark::State& state) { applyThroughApplier(state, productPages); }
// Each repetition calls the function again and so starts with its own database object and freshly
// built pages.
BENCHMARK(productPageThroughApplier)->Iterations(pagesPerRun)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void productPageRaw(benchmark::State& state)
{
    BenchDatabase bench;
    const std::vector<Page> pages = productPages(bench);
    // The pages need the application's database, so it is closed only once they are built. The raw
    // connection then has the file without the application's connection beside it.
    bench.closeDatabase();
    RawPages raw(bench.path());
    timePages(state, pages, [&](const Page& page) { raw.productPage(page); });
}
BENCHMARK(productPageRaw)->Iterations(pagesPerRun)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void movementPageThroughApplier(benchmark::State& state) { applyThroughApplier(state, movementPages); }
BENCHMARK(movementPageThroughApplier)->Iterations(pagesPerRun)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void movementPageRaw(benchmark::State& state)
{
    BenchDatabase bench;
    const std::vector<Page> pages = movementPages(bench);
    // Closed after the pages are built, for the same reason as in the raw product benchmark.
    bench.closeDatabase();
    RawPages raw(bench.path());
    timePages(state, pages, [&](const Page& page) { raw.movementPage(page); });
}
BENCHMARK(movementPageRaw)->Iterations(pagesPerRun)->Repetitions(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
