// The pharmacy counter on the shared generated database (50,000 products, 1,000,000 movements),
// 5,000 of its products given medicine records and three batches each:
//   - the counter's search for a name fragment and for a scanned barcode (the medicine list with
//     its figures and the two reads by ids), beside the same three statements prepared once on
//     a raw connection, the two timed in alternation (see SearchPair);
//   - one dispensing of a three-line cart of batch-tracked, prescription-only medicines with a
//     prescription, paid cash, beside the rows it writes by raw statements in one transaction.
// Each iteration is timed alone; the counters report the median and the 99th percentile.

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"

#include "features/cash/data/cash_service.h"
#include "features/pharmacy/data/pharmacy_service.h"

#include "core/database/date_time_codec.h"
#include "core/database/watched_query.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

// Measures the service against hand-written SQLite that does the same work, for reading (the
// search) and for writing (the sale). The searches share one fixture, built on first use; each
// dispensing benchmark builds a fixture of its own, since it changes the data. For a searched
// text, the first benchmark to run times both sides and stores the two series, and the benchmark
// loops then replay those stored times as manual times. The dispensing loops time their own
// iterations as they go. The raw statements are a hand-kept copy, so a change in what the service
// reads or writes must be carried over here, or the two sides no longer do equal work.
constexpr int medicines = 5'000;

// The shared database with the first 5,000 products made medicines (every tenth prescription-
// only), each with three active batches that hold its stock between them.
struct Pharmacy {
    BenchDatabase bench;
    AppSession session;

    // Fills the fixture in one transaction: the medicine records go first, because the batches are
    // then selected by joining those records to the products and their balances.
    Pharmacy()
    {
        session = bench.session();
        session.permissions += { QStringLiteral("pharmacy.create"), QStringLiteral("sales.create"),
                                 QStringLiteral("cash.create") };
        AppDatabase& db = bench.database();
        db.transaction([&] {
            // The `%1` of the LIMIT is the marker that arg() replaces. The modulo signs in this
            // text are followed by a space, and arg() leaves them alone; written as `%4`, a modulo
            // would be taken for a marker.
            db.customStatement(QStringLiteral(
                "INSERT INTO pharmacy_products (id, created_at, updated_at, product_id, dci, dosage, requires_prescription) "
                "SELECT lower(hex(randomblob(16))), datetime('now'), datetime('now'), p.id, 'Molécule ' || (p.rowid % 400), "
                "'500 mg', CASE WHEN p.rowid % 10 = 0 THEN 1 ELSE 0 END "
                "FROM products p ORDER BY p.rowid LIMIT %1").arg(medicines));
            // Each pass adds one batch per balance row, expiring in 60, 260 and 460 days, so all
            // of them count as usable today. Division drops the remainder for integer quantities:
            // a balance of 10,000 gives three batches of 3,333 and leaves 1 unbatched. MAX(…, 1)
            // keeps the initial quantity at 1 or more even for a balance of 2, whose batches hold
            // 0.
            for (int batch = 0; batch < 3; ++batch)
                db.customStatement(QStringLiteral(
                    "INSERT INTO pharmacy_batches (id, created_at, updated_at, establishment_id, product_id, batch_number, "
                    "expiry_date, initial_quantity, quantity) "
                    "SELECT lower(hex(randomblob(16))), datetime('now'), datetime('now'), p.establishment_id, p.id, 'L%1', "
                    "date('now', '+%2 days'), MAX(sb.quantity / 3, 1), sb.quantity / 3 "
                    "FROM pharmacy_products r JOIN products p ON p.id = r.product_id "
                    "JOIN stock_balances sb ON sb.product_id = p.id")
                                       .arg(batch)
                                       .arg(60 + 200 * batch));
        });
    }
    PharmacyService service() { return PharmacyService(bench.database()); }
};

// The local static is constructed at the first call, so a run filtered to other benchmarks does
// not pay for the fixture. Every later call returns the same object, which lives until the program
// exits.
Pharmacy& pharmacy()
{
    static Pharmacy shared;
    return shared;
}

// The texts searched: a name fragment that matches a hundred medicines, and the barcode of one.
const QString nameFragment = QStringLiteral("produit 0012");
// Both texts go through the same statement: the fragment can match through the LIKE tests on the
// folded names, the barcode through the equality with `p.barcode`.
const QString barcode = QStringLiteral("2000000000777");

// A statement cache on a raw connection, with each row read as its columns' values.
struct Raw {
    sqlite3* db;
    // Keyed by the full SQL text. A statement is prepared the first time its text is seen and kept
    // until the destructor, so texts that differ only in their number of markers each have an
    // entry.
    std::map<std::string, sqlite3_stmt*> statements;

    explicit Raw(const QString& path)
        : db(openRawConnection(path))
    {
    }
    // Finalizes before closing: sqlite3_close refuses, with SQLITE_BUSY, to close a connection
    // that still has prepared statements, and would leave it open.
    ~Raw()
    {
        for (auto& [sql, statement] : statements)
            sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // A bound parameter, either text or a 64-bit integer. The constructors are implicit so that a
    // braced list can mix ids, strings and amounts. A string literal has to be wrapped in
    // std::string first, since the language allows one user-defined conversion per element and
    // `const char*` would need two.
    struct Value {
        std::string text;
        qint64 integer = 0;
        bool isText = true;
        Value(std::string value) : text(std::move(value)) {}  // NOLINT
        Value(const QString& value) : text(value.toStdString()) {}  // NOLINT
        Value(qint64 value) : integer(value), isText(false) {}  // NOLINT
        Value(int value) : integer(value), isText(false) {}  // NOLINT
    };

    // Runs `sql` with `values`; returns every row as JSON under its column names.
    std::vector<nlohmann::ordered_json> rows(const std::string& sql, const std::vector<Value>& values)
    {
        // operator[] inserts a null handle for a new text, and the reference lets the prepare
        // below fill the map's own entry. References into a std::map survive later insertions.
        sqlite3_stmt*& statement = statements[sql];
        // The first run of a text therefore includes its preparation, and later runs do not. The
        // persistent flag tells SQLite that the statement will be kept and reused for a long time.
        if (!statement)
            sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        // SQLite numbers parameters from 1, hence `i + 1`. SQLITE_TRANSIENT makes it take its own
        // copy of the text, so the values may be temporaries of the caller's braced list.
        for (int i = 0; i < int(values.size()); ++i) {
            if (values[i].isText)
                sqlite3_bind_text(statement, i + 1, values[i].text.data(), int(values[i].text.size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_int64(statement, i + 1, values[i].integer);
        }
        std::vector<nlohmann::ordered_json> result;
        // An INSERT or UPDATE without RETURNING does its work in the first step and yields no row,
        // so the same loop serves reads and writes and returns an empty vector for the latter.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            nlohmann::ordered_json row = nlohmann::ordered_json::object();
            for (int c = 0; c < sqlite3_column_count(statement); ++c) {
                const char* name = sqlite3_column_name(statement, c);
                // Integers and text keep their type in the JSON; the default branch turns
                // everything else into null, which covers REAL and BLOB values as well as NULL.
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    row[name] = sqlite3_column_int64(statement, c);
                    break;
                case SQLITE_TEXT:
                    row[name] = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    break;
                default:
                    row[name] = nullptr;
                }
            }
            result.push_back(std::move(row));
        }
        // The reset must come before the next use, because SQLite rejects a bind on a statement
        // that has been stepped and not reset. A reset keeps the bound values, so they are cleared
        // separately and the next call starts from NULL parameters.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return result;
    }

    // Inserts or updates a synchronised row (`sql` ends in RETURNING *) and queues it.
    void tracked(const std::string& sql, const std::vector<Value>& values, const std::string& device, const char* entity)
    {
        // RETURNING * hands back the row as stored, including columns the statement left to their
        // defaults, so the payload is complete without a second read.
        const std::vector<nlohmann::ordered_json> written = rows(sql, values);
        // An UPDATE whose WHERE matches nothing returns no row, and then nothing is queued.
        if (written.empty())
            return;
        const nlohmann::ordered_json& row = written.front();
        rows("INSERT INTO sync_queue (id, device_id, entity_type, entity_id, operation, payload, created_at) "
             "VALUES (?, ?, ?, ?, 'create', ?, ?)",
             { newId(), device, std::string(entity), row["id"].get<std::string>(), row.dump(),
               row["updated_at"].get<std::string>() });
    }
};

// Builds the inside of an IN list: 3 gives `?, ?, ?`, and 0 gives an empty text. SQLite accepts
// `IN ()` as a list that matches nothing, so a search without results still runs its two follow-up
// reads.
std::string markers(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

// The service's own statement for the counter, run by hand on a raw connection with the rows
// read by their ids, the figures combined as the service combines them.
class RawCounterSearch
{
public:
    // The day is taken once, so every run of this object judges expiry by the same date. Asking
    // for the path builds the shared fixture if no benchmark has done so yet.
    explicit RawCounterSearch(const QString& text)
        : m_raw(pharmacy().bench.path())
        , m_shop(pharmacy().session.establishment.id)
        , m_trimmed(text.trimmed())
        , m_today(pharmacy().service().today())
    {
    }

    // The products found, each with what the counter can deliver.
    std::vector<std::pair<nlohmann::ordered_json, qint64>> run()
    {
        // The values follow the numbered parameters of `sql`: ?1 the shop, ?2 the constant 1, ?3
        // the trimmed text for the exact matches, ?4 the lower-cased text between percent signs
        // for LIKE, ?5 today. Reordering this list changes what each condition tests.
        const auto ids = m_raw.rows(sql, { m_shop, 1, m_trimmed,
                                           QStringLiteral("%") + m_trimmed.toLower() + QStringLiteral("%"), m_today });
        std::vector<Raw::Value> values;
        for (const auto& row : ids)
            values.emplace_back(row["id"].get<std::string>());
        // Rows fetched with IN come back in no promised order, so the products are indexed by id
        // and picked up below in the order of the first statement.
        std::map<std::string, nlohmann::ordered_json> products;
        // std::move is just a cast here: the id is copied out as the first argument before emplace
        // moves the row into the map, so the key is read from a row that is still whole.
        for (auto& product : m_raw.rows("SELECT * FROM products WHERE id IN (" + markers(values.size()) + ")", values))
            products.emplace(product["id"].get<std::string>(), std::move(product));
        // The medicine records are read and dropped. Reading them is part of the work being
        // compared, but nothing in the result is taken from them.
        m_raw.rows("SELECT * FROM pharmacy_products WHERE product_id IN (" + markers(values.size()) + ") AND deleted_at IS NULL",
                   values);
        std::vector<std::pair<nlohmann::ordered_json, qint64>> found;
        for (const auto& row : ids) {
            const auto product = products.find(row["id"].get<std::string>());
            if (product == products.end())
                continue;
            // Stock not covered by batches can be delivered as well as the usable batches. With
            // stock 10,000, batched 9,999 and usable 9,999 the result is 1 + 9,999 = 10,000. With
            // stock 5, batched 9 and usable 6, the difference of -4 is raised to 0 and the result
            // is 6, so a shortfall does not eat into the usable figure.
            const qint64 unbatched = row["stock"].get<qint64>() - row["batched"].get<qint64>();
            found.emplace_back(std::move(product->second), std::max<qint64>(unbatched, 0) + row["usable"].get<qint64>());
        }
        return found;
    }

private:
    // CROSS JOIN makes SQLite keep the written order, medicines outside and products inside, so it
    // walks the medicine records rather than all products. `usable` leaves out expired, blocked
    // and empty batches, while `batched` counts every batch not deleted. An empty ?3 lets every
    // name through, and the list then stops at 300. `fold` is not built into SQLite, so the
    // connection must have it registered before this can be prepared.
    static constexpr const char* sql =
        "SELECT p.id AS id, "
        "(SELECT COALESCE(SUM(sb.quantity), 0) FROM stock_balances sb WHERE sb.product_id = p.id) AS stock, "
        "(SELECT COALESCE(SUM(b.quantity), 0) FROM pharmacy_batches b WHERE b.product_id = p.id AND b.deleted_at IS NULL) "
        "AS batched, "
        "(SELECT MIN(b.expiry_date) FROM pharmacy_batches b WHERE b.product_id = p.id AND b.deleted_at IS NULL "
        "AND b.quantity > 0 AND b.status = 'active' AND b.expiry_date >= ?5) AS next_expiry, "
        "(SELECT COALESCE(SUM(b.quantity), 0) FROM pharmacy_batches b WHERE b.product_id = p.id AND b.deleted_at IS NULL "
        "AND b.quantity > 0 AND b.status = 'active' AND b.expiry_date >= ?5) AS usable "
        "FROM pharmacy_products r CROSS JOIN products p ON p.id = r.product_id "
        "WHERE r.deleted_at IS NULL AND ?2 = 1 AND p.sale_price > 0 AND p.establishment_id = ?1 "
        "AND p.deleted_at IS NULL AND p.is_active = 1 AND (p.sku IS NULL OR p.sku NOT LIKE 'NUIT-%') "
        "AND (?3 = '' OR fold(p.name) LIKE ?4 OR fold(COALESCE(r.dci, '')) LIKE ?4 OR p.barcode = ?3 OR p.sku = ?3) "
        "ORDER BY (r.id IS NULL), p.name, p.id LIMIT 300";

    Raw m_raw;
    QString m_shop;
    QString m_trimmed;
    QString m_today;
};

// The milliseconds of the service's search and of its raw counterpart, timed in alternation over
// the same seconds. The machine is shared with builds whose load changes from one second to the
// next: the same statement was seen to take 3 ms for a few seconds, then 6 ms, so two series
// timed one after the other could stand 0.5 to 2 times apart for the same work. Measured once for
// both benchmarks of the text (the first of them to run measures it); the answers are compared.
struct SearchPair {
    std::vector<double> service;
    std::vector<double> raw;
    std::string failure;
};

// Returns the stored series for the text, measuring them on the first call. `iterations` counts on
// that first call alone, so the benchmarks that share a text must be registered with the same
// number.
const SearchPair& searchPair(const QString& text, int iterations)
{
    static std::map<QString, SearchPair> measured;
    if (const auto found = measured.find(text); found != measured.end())
        return found->second;
    // The entry is created before the measuring and filled through the reference, which stays
    // valid when another text is added to the map later.
    SearchPair& pair = measured[text];
    PharmacyService service = pharmacy().service();
    const QString shop = pharmacy().session.establishment.id;
    RawCounterSearch raw(text);
    for (int i = 0; i < iterations; ++i) {
        // Declared outside the timed lambdas: filling the results is timed, while freeing them at
        // the end of the iteration is not.
        std::vector<MedicineRow> rows;
        std::vector<std::pair<nlohmann::ordered_json, qint64>> rawRows;
        // Each goes first every other time, so that neither always finds the other's pages warm.
        const auto serviceRun = [&] { pair.service.push_back(millisecondsOf([&] { rows = service.medicines(shop, true, text); })); };
        const auto rawRun = [&] { pair.raw.push_back(millisecondsOf([&] { rawRows = raw.run(); })); };
        if (i % 2 == 0) {
            serviceRun();
            rawRun();
        } else {
            rawRun();
            serviceRun();
        }
        // Checked after both timings, so the comparison costs neither side anything. Ids are
        // compared position by position, which makes the order part of the answer, and the
        // deliverable quantity must agree too. Any message left here makes both benchmarks of the
        // text report an error instead of figures.
        if (rows.empty())
            pair.failure = "the search found nothing";
        else if (rows.size() != rawRows.size())
            pair.failure = "the raw search found another number of rows";
        else
            for (std::size_t r = 0; r < rows.size(); ++r)
                if (rows[r].product.id.toStdString() != rawRows[r].first["id"].get<std::string>()
                    || rows[r].deliverable != rawRows[r].second)
                    pair.failure = "the raw search gave another answer";
    }
    return pair;
}

// Reports one side of the pair: each iteration's time is one of its runs.
void reportSide(benchmark::State& state, const SearchPair& pair, std::vector<double> milliseconds,
                const std::vector<double>& other, const char* otherName)
{
    if (!pair.failure.empty()) {
        state.SkipWithError(pair.failure.c_str());
        return;
    }
    std::size_t next = 0;
    // SetIterationTime expects seconds, hence the division by 1000. The modulo wraps around if
    // there are more iterations than samples: with 200 samples, the iteration at index 200 reuses
    // the first.
    for (auto _ : state)
        state.SetIterationTime(milliseconds[next++ % milliseconds.size()] / 1000.0);
    reportLatency(state, milliseconds);
    std::vector<double> sorted = other;
    reportLatency(state, sorted, otherName);
    // Reads counters that the two reportLatency calls have just set, so it has to come last. With
    // medians of 6 ms for this side and 4 ms for the other it gives 1.5, and the benchmark of the
    // other side shows about 0.67.
    state.counters["ratio_p50"] = state.counters["p50_ms"] / state.counters[std::string(otherName) + "p50_ms"];
}

void counterSearch(benchmark::State& state, const QString& text)
{
    const SearchPair& pair = searchPair(text, int(state.max_iterations));
    reportSide(state, pair, pair.service, pair.raw, "raw_");
}
// Manual time makes the benchmark library use the replayed durations instead of the time the loop
// itself takes.
BENCHMARK_CAPTURE(counterSearch, name, nameFragment)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(counterSearch, barcode, barcode)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);

void rawCounterSearch(benchmark::State& state, const QString& text)
{
    const SearchPair& pair = searchPair(text, int(state.max_iterations));
    reportSide(state, pair, pair.raw, pair.service, "service_");
}
// The iteration counts repeat those of the service's benchmarks for the same text, because the
// pair is measured once with the count of whichever runs first.
BENCHMARK_CAPTURE(rawCounterSearch, name, nameFragment)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rawCounterSearch, barcode, barcode)->Iterations(500)->UseManualTime()->Unit(benchmark::kMillisecond);


// ---- Dispensing ----

// A private copy with three prescription-only medicines of the first thirty, an open cash
// session, and the cart of one unit of each.
struct Counter {
    BenchDatabase bench;
    AppSession session;
    QString cashMethod;
    QString cashSession;
    std::vector<CartLine> cart;
    // Parallel to `cart`: `batches[i]` is the batch received for the product of `cart[i]`, and the
    // raw benchmark relies on the shared index.
    std::vector<QString> batches;

    Counter()
    {
        session = bench.session();
        session.permissions += { QStringLiteral("pharmacy.create"), QStringLiteral("sales.create"),
                                 QStringLiteral("cash.create"), QStringLiteral("inventory.create") };
        AppDatabase& db = bench.database();
        PharmacyService service(db);
        // Takes the products at positions 0, 10 and 20. The medicine record is saved before its
        // batch is received, and the dereference requires each id to be found.
        for (int i = 0; i < 3; ++i) {
            const Product product = *db.products().findById(bench.productIds()[std::size_t(10 * i)]);
            service.saveMedicine(session, product.id, QStringLiteral("Molécule %1").arg(i), QStringLiteral("500 mg"),
                                 std::nullopt, true, false, true);
            // Each dispensing takes 1,000 from a batch, so 300 iterations use 300,000 of its
            // 100,000,000 and no iteration runs short. The distant expiry date keeps the batch
            // usable whenever the benchmark is run.
            batches.push_back(service
                                  .receiveBatch(session, { .productId = product.id, .batchNumber = QStringLiteral("B%1").arg(i),
                                                           .expiryDate = QStringLiteral("2099-12-31"),
                                                           .quantity = 100'000'000 })
                                  .id);
            // Quantities are in thousandths, so 1000 is one whole unit while `unitPrice` is the
            // price of that unit.
            cart.push_back({ .productId = product.id, .name = product.name, .sku = product.sku, .quantity = 1000,
                             .unitPrice = product.salePrice, .taxRateBp = product.taxRateBp, .isStockable = true,
                             .unitCost = product.purchasePrice });
        }
        // Takes the first active method that affects cash, in line with the `affectsCash` flag of
        // the payment given to the service.
        cashMethod = db.connection()
                         .selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE establishment_id = ? "
                                                     "AND affects_cash = 1 AND is_active = 1"),
                                      { session.establishment.id })
                         .toString();
        // The id is kept for the raw benchmark, which writes it into its rows; the service is not
        // handed it.
        cashSession = CashService(db).open(session, 0).id;
    }
    // The sum of the unit prices is the cart's total because each line holds exactly one unit:
    // prices of 500, 700 and 800 give 2,000. Another quantity in the cart would need it multiplied
    // in here.
    qint64 total() const
    {
        qint64 sum = 0;
        for (const CartLine& line : cart)
            sum += line.unitPrice;
        return sum;
    }
};

// The raw benchmark writes the same values as literals in its SQL and in the sale's note, so a
// change here has to be made there as well.
const PrescriptionDraft prescription { .patient = QStringLiteral("Kossi Mensah"), .prescriber = QStringLiteral("Dr Tamblo"),
                                       .date = QStringLiteral("2025-01-15") };

void dispenseThreeLines(benchmark::State& state)
{
    // A local fixture, so neither dispensing benchmark meets the rows the other has written, and
    // its setup stays outside the timed part.
    Counter counter;
    PharmacyService service(counter.bench.database());
    const std::vector<PaymentInput> payments { { .paymentMethodId = counter.cashMethod, .amount = counter.total(),
                                                 .affectsCash = true } };
    std::vector<double> milliseconds;
    for (auto _ : state)
        milliseconds.push_back(millisecondsOf([&] {
            benchmark::DoNotOptimize(service.dispense(counter.session, counter.cart, payments, prescription));
        }));
    reportLatency(state, milliseconds);
}
BENCHMARK(dispenseThreeLines)->Iterations(300)->Unit(benchmark::kMillisecond);

// The rows one dispensing writes, by statements prepared once: both numbers, the sale, per line
// its item, stock movement, balance, batch movement and batch quantity, the payment with its link,
// cash movement and session balance, the invoice, the prescription with its dispensed lines, both
// audit rows, and a queued change per synchronised row. It checks nothing.
void rawDispenseThreeLines(benchmark::State& state)
{
    Counter counter;
    const std::string warehouse = counter.bench.warehouseId().toStdString();
    const std::string device = counter.session.deviceId.toStdString();
    const std::string shop = counter.session.establishment.id.toStdString();
    const std::string user = counter.session.user.id.toStdString();
    const std::string cashSession = counter.cashSession.toStdString();
    const qint64 total = counter.total();
    // Done once everything needed from the application's database has been read, so the raw
    // connection works on the file without the application's connection beside it.
    counter.bench.closeDatabase();
    Raw raw(counter.bench.path());
    // Takes the next number in one statement: the first use of a sequence inserts 1, and a later
    // one meets the conflict and adds 1, so a stored 41 returns 42. The cached text serves both
    // document types.
    const std::string number = "INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) "
                               "VALUES (?, ?, '2026-P01', 1) ON CONFLICT (establishment_id, document_type, scope) "
                               "DO UPDATE SET last_number = last_number + 1 RETURNING last_number";
    std::vector<double> milliseconds;
    for (auto _ : state)
        milliseconds.push_back(millisecondsOf([&] {
            // One timestamp for every row of the dispensing, so the sale and everything hanging
            // from it carry the same moment.
            const std::string now = DateTimeCodec::toSql(QDateTime::currentDateTime()).toStdString();
            // IMMEDIATE takes the write lock at once, before the numbers are drawn. Without an
            // explicit transaction, each of the 51 statements that follow would commit separately,
            // and the comparison with one dispensing would be lost.
            sqlite3_exec(raw.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // Both numbers are drawn first because the sale's note quotes the prescription number,
            // although the prescription row itself is written much later.
            const qint64 ord = raw.rows(number, { shop, std::string("pharmacy_prescription") }).front()["last_number"].get<qint64>();
            const qint64 fac = raw.rows(number, { shop, std::string("sale") }).front()["last_number"].get<qint64>();
            const std::string prescriptionNumber = "ORD-2026-P01-" + std::to_string(ord);
            const std::string invoiceNumber = "FAC-2026-P01-" + std::to_string(fac);
            const std::string saleId = newId().toStdString();
            raw.tracked("INSERT INTO sales (id, created_at, updated_at, establishment_id, user_id, cash_session_id, "
                        "warehouse_id, invoice_number, sale_date, currency_code, subtotal, discount_amount, tax_amount, "
                        "total_amount, paid_amount, balance_due, status, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'XAF', ?, "
                        "0, 0, ?, ?, 0, 'paid', ?) RETURNING *",
                        { saleId, now, now, shop, user, cashSession, warehouse, invoiceNumber, now, total, total, total,
                          "Ordonnance " + prescriptionNumber + " — Dr Tamblo — patient Kossi Mensah" },
                        device, "sale");
            // Filled in cart order, so that `items[i]` can link each dispensed line to its sale
            // item further down.
            std::vector<std::string> items;
            for (std::size_t i = 0; i < counter.cart.size(); ++i) {
                const CartLine& line = counter.cart[i];
                const std::string itemId = newId().toStdString();
                const std::string movementId = newId().toStdString();
                items.push_back(itemId);
                // The line total is the unit price, again because the line is one unit.
                raw.tracked("INSERT INTO sale_items (id, created_at, updated_at, sale_id, product_id, product_name_snapshot, "
                            "quantity, unit_price, discount_amount, tax_rate_bp, tax_amount, line_total) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 0, ?) RETURNING *",
                            { itemId, now, now, saleId, line.productId, line.name, line.quantity, line.unitPrice,
                              line.taxRateBp, line.unitPrice },
                            device, "sale_item");
                raw.tracked("INSERT INTO stock_movements (id, created_at, updated_at, establishment_id, warehouse_id, "
                            "product_id, movement_type, reference_type, reference_id, quantity_in, quantity_out, unit_cost, "
                            "movement_date, user_id, notes) VALUES (?, ?, ?, ?, ?, ?, 'sale', 'sale', ?, 0, ?, ?, ?, ?, ?) "
                            "RETURNING *",
                            { movementId, now, now, shop, warehouse, line.productId, saleId, line.quantity, line.unitCost,
                              now, user, itemId },
                            device, "stock_movement");
                // Needs the id of the stock movement just written: this row is what ties the
                // movement to the batch it came from.
                raw.tracked("INSERT INTO pharmacy_batch_movements (id, created_at, updated_at, batch_id, stock_movement_id, "
                            "movement_type, quantity_out, reference_type, reference_id, user_id, movement_date, notes) "
                            "VALUES (?, ?, ?, ?, ?, 'sale', ?, 'sale', ?, ?, ?, ?) RETURNING *",
                            { newId(), now, now, counter.batches[i], movementId, line.quantity, saleId, user, now, itemId },
                            device, "pharmacy_batch_movement");
                raw.tracked("UPDATE pharmacy_batches SET quantity = quantity - ?, version = version + 1, updated_at = ?, "
                            "sync_status = 'pending' WHERE id = ? RETURNING *",
                            { line.quantity, now, counter.batches[i] }, device, "pharmacy_batch");
                // The balance goes through rows() and not tracked(), so it is changed without a
                // queued entry.
                raw.rows("UPDATE stock_balances SET quantity = quantity - ?, updated_at = ? WHERE warehouse_id = ? "
                         "AND product_id = ? AND variant_id = ''",
                         { line.quantity, now, warehouse, line.productId });
            }
            const std::string paymentId = newId().toStdString();
            raw.tracked("INSERT INTO payments (id, created_at, updated_at, establishment_id, payment_method_id, amount, "
                        "currency_code, payment_date, direction) VALUES (?, ?, ?, ?, ?, ?, 'XAF', ?, 'in') RETURNING *",
                        { paymentId, now, now, shop, counter.cashMethod, total, now }, device, "payment");
            raw.tracked("INSERT INTO sale_payments (id, created_at, updated_at, sale_id, payment_id, amount) "
                        "VALUES (?, ?, ?, ?, ?, ?) RETURNING *",
                        { newId(), now, now, saleId, paymentId, total }, device, "sale_payment");
            raw.tracked("INSERT INTO cash_transactions (id, created_at, updated_at, cash_session_id, transaction_type, "
                        "reference_type, reference_id, amount, description, transaction_date) "
                        "VALUES (?, ?, ?, ?, 'in', 'sale', ?, ?, ?, ?) RETURNING *",
                        { newId(), now, now, cashSession, saleId, total, "Vente " + invoiceNumber, now }, device,
                        "cash_transaction");
            // The session's expected balance grows by the full total, matching the cash
            // transaction written just before it.
            raw.tracked("UPDATE cash_sessions SET expected_balance = expected_balance + ?, version = version + 1, "
                        "updated_at = ?, sync_status = 'pending' WHERE id = ? RETURNING *",
                        { total, now, cashSession }, device, "cash_session");
            raw.tracked("INSERT INTO invoices (id, created_at, updated_at, sale_id, invoice_number, issue_date, status) "
                        "VALUES (?, ?, ?, ?, ?, ?, 'paid') RETURNING *",
                        { newId(), now, now, saleId, invoiceNumber, now }, device, "invoice");
            const std::string prescriptionId = newId().toStdString();
            raw.tracked("INSERT INTO pharmacy_prescriptions (id, created_at, updated_at, establishment_id, "
                        "prescription_number, patient_name, prescriber, prescription_date, sale_id, user_id) "
                        "VALUES (?, ?, ?, ?, ?, 'Kossi Mensah', 'Dr Tamblo', '2025-01-15', ?, ?) RETURNING *",
                        { prescriptionId, now, now, shop, prescriptionNumber, saleId, user }, device,
                        "pharmacy_prescription");
            for (std::size_t i = 0; i < counter.cart.size(); ++i)
                raw.tracked("INSERT INTO pharmacy_dispensing_items (id, created_at, updated_at, prescription_id, product_id, "
                            "quantity, sale_item_id) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING *",
                            { newId(), now, now, prescriptionId, counter.cart[i].productId, counter.cart[i].quantity,
                              items[i] },
                            device, "pharmacy_dispensing_item");
            // The audit rows are not queued either. That leaves 22 queued changes per dispensing:
            // the sale, four for each of three lines, six from the payment to the prescription,
            // and three dispensed lines.
            for (const char* action : { "sale_validated", "dispense" })
                raw.rows("INSERT INTO audit_logs (id, organization_id, establishment_id, user_id, action, entity_type, "
                         "entity_id, new_values, device_id, created_at) VALUES (?, ?, ?, ?, ?, 'sale', ?, '{}', ?, ?)",
                         { newId(), counter.session.organization.id, shop, user, std::string(action), saleId, device, now });
            // The commit is inside the timed part, because writing the transaction to the file
            // belongs to the cost of a dispensing.
            sqlite3_exec(raw.db, "COMMIT", nullptr, nullptr, nullptr);
        }));
    reportLatency(state, milliseconds);
}
BENCHMARK(rawDispenseThreeLines)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
