// The pharmacy's screens on the shared generated database (50,000 products, 1,000,000
// movements), 20,000 of its products given medicine records and three batches each (60,000):
//   - the batches list as the screen opens it (filter "stock", no search: its first page read
//     into the list's model) and the expiry figures, each beside the same statements prepared
//     once on a raw connection; and the list scrolled on to its eleventh page;
//   - a month's narcotics register for 200 narcotic products with 100,000 movements of history,
//     beside the raw reads it needs (each product's balance before the month, the month's walk,
//     then the products, the prescriptions and the batches of the month's sales by lists of ids).
// Each iteration is timed alone; the counters report the median and the 99th percentile.

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"

#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/presentation/pages/batches_page.h"

#include "core/database/date_time_codec.h"
#include "core/database/date_time_conditions.h"
#include "core/database/watched_query.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/watched_table_model.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// The shared copy with its records, batches and narcotics history.
struct Screens {
    // Times what the pharmacy's screens read, through the service and through equivalent raw
    // statements, all on one fixture built at first use. The service side goes through the same
    // watched queries and table model as the screens, while the raw side opens its own connection
    // to the same file and steps statements prepared before the loop. Since the benchmarks just
    // read, they can run in any order. In the raw ones the connection must be declared before its
    // statements, so that the statements are finalized before it closes.
    BenchDatabase bench;
    AppSession session;

    Screens()
    {
        session = bench.session();
        session.permissions += QStringLiteral("pharmacy.view");
        AppDatabase& db = bench.database();
        // Writes three layers in order: the records, the batches joined to them, then the
        // narcotics' movements. Those movements lie 18 hours apart, so 480 of them reach back 360
        // days, and 200 products × 480 gives 96,000 rows beside the 4,000 already there. Every
        // third one brings in 3,000 and the others take out 1,000, so each group of three leaves
        // 1,000 more.
        db.transaction([&] {
            // The first 200 products are narcotics.
            db.customStatement(QStringLiteral(
                "INSERT INTO pharmacy_products (id, created_at, updated_at, product_id, dci, requires_prescription, is_narcotic) "
                "SELECT lower(hex(randomblob(16))), datetime('now'), datetime('now'), p.id, 'Molécule ' || (p.rowid % 900), "
                "CASE WHEN p.rowid <= 200 THEN 1 ELSE 0 END, CASE WHEN p.rowid <= 200 THEN 1 ELSE 0 END "
                "FROM products p ORDER BY p.rowid LIMIT 20000"));
            // Spreads the expiry days from 60 days ago to 439 days ahead, so every expiry figure
            // has something to count. For rowid 10 and batch 1, (370 + 113) % 500 - 60 = 423 days
            // ahead; for rowid 1 and batch 0, 37 - 60 = -23, already expired. The second modulo
            // blocks about one batch in 97: batch 0 of rowid 97, batch 1 of rowid 96.
            for (int batch = 0; batch < 3; ++batch)
                db.customStatement(QStringLiteral(
                    "INSERT INTO pharmacy_batches (id, created_at, updated_at, establishment_id, product_id, batch_number, "
                    "expiry_date, initial_quantity, quantity, status) "
                    "SELECT lower(hex(randomblob(16))), datetime('now'), datetime('now'), p.establishment_id, p.id, 'L%1', "
                    "date('now', printf('%+d days', (p.rowid * 37 + %2) % 500 - 60)), MAX(sb.quantity / 3, 1), sb.quantity / 3, "
                    "CASE WHEN (p.rowid + %1) % 97 = 0 THEN 'blocked' ELSE 'active' END "
                    "FROM pharmacy_products r JOIN products p ON p.id = r.product_id "
                    "JOIN stock_balances sb ON sb.product_id = p.id")
                                       .arg(batch)
                                       .arg(batch * 113));
            // The 200 narcotics already have 20 movements each; 480 more each over the last year.
            db.customStatement(QStringLiteral(
                "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 480), "
                "n(i, t) AS (SELECT i, strftime('%Y-%m-%dT%H:%M:%S.000Z', 'now', printf('-%d hours', i * 18)) FROM k) "
                "INSERT INTO stock_movements (id, created_at, updated_at, establishment_id, warehouse_id, product_id, "
                "movement_type, reference_type, reference_id, quantity_in, quantity_out, unit_cost, movement_date, user_id) "
                "SELECT lower(hex(randomblob(16))), n.t, n.t, ?, ?, p.id, "
                "CASE WHEN n.i % 3 = 0 THEN 'purchase' ELSE 'sale' END, CASE WHEN n.i % 3 = 0 THEN 'purchase' ELSE 'sale' END, "
                "lower(hex(randomblob(16))), CASE WHEN n.i % 3 = 0 THEN 3000 ELSE 0 END, CASE WHEN n.i % 3 = 0 THEN 0 ELSE 1000 END, "
                "100, n.t, ? FROM products p CROSS JOIN n "
                "WHERE p.rowid <= 200"),
                { session.establishment.id, bench.warehouseId(), session.user.id });
        });
        // The log of these writes is checkpointed before anything is timed.
        db.connection().waitForCheckpoint();
        // TRUNCATE moves the whole log into the database file and empties it, so the first
        // benchmark does not have to read through a long log that a later one might find
        // shortened. It has to follow the commit, since a checkpoint cannot run inside the
        // transaction.
        db.connection().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
};

Screens& screens()
{
    // Built by whichever benchmark asks first. The callers do so before their timed loops, so the
    // filling is in no measurement.
    static Screens shared;
    return shared;
}

// The batches list's model as the screen builds it (filter "stock", no search), its first page read.
std::unique_ptr<WatchedTableModel<BatchView>> stockList(PharmacyService& service, const QString& shop)
{
    // A single column is enough, as the benchmarks look at the model's lines and never at its
    // cells.
    std::vector<WatchedColumn<BatchView>> columns { { QStringLiteral("Produit"), [](const BatchView& view) { return view.product.name; } } };
    // The model calls the first function with the number of rows wanted, and batchViewsOf turns
    // the query into lines. The lambda holds `service` by reference, so the model must not outlive
    // it; `shop` is copied.
    return std::make_unique<WatchedTableModel<BatchView>>(
        [&service, shop](int window) { return service.watchBatches(shop, QStringLiteral("stock"), QString(), nullptr, window); },
        BatchesPage::pageRows, std::move(columns), &PharmacyService::batchViewsOf);
}

void batchList(benchmark::State& state)
{
    PharmacyService service(screens().bench.database());
    const QString shop = screens().session.establishment.id;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        std::size_t rows = 0;
        milliseconds.push_back(millisecondsOf([&] {
            // The model is a temporary, so building it, reading the first page and destroying it
            // all fall within the timed statement. Just the row count leaves it.
            rows = stockList(service, shop)->lines().size();
        }));
        // An empty list would be fast and meaningless, so it is reported as an error instead of a
        // time.
        if (rows == 0)
            state.SkipWithError("no batch listed");
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(batchList)->Iterations(10)->Unit(benchmark::kMillisecond);

// Scrolling on: the eleventh page, which reads the window of the first eleven again.
void batchListEleventhPage(benchmark::State& state)
{
    PharmacyService service(screens().bench.database());
    const QString shop = screens().session.establishment.id;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // A new model for each iteration, since fetching changes how many pages it holds. Opening
        // it reads page one and is not timed.
        const std::unique_ptr<WatchedTableModel<BatchView>> model = stockList(service, shop);
        // Nine calls bring the model from one page to ten, so the timed call below is the one that
        // reads the eleventh.
        for (int page = 1; page < 10; ++page)
            model->fetchMore({});
        milliseconds.push_back(millisecondsOf([&] { model->fetchMore({}); }));
        // Exactly eleven full pages must be there. Fewer lines would mean that a fetch added
        // nothing and that the time is not that of an eleventh page.
        if (model->lines().size() != std::size_t(11 * BatchesPage::pageRows))
            state.SkipWithError("the eleventh page was not read");
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(batchListEleventhPage)->Iterations(5)->Unit(benchmark::kMillisecond);

void expiryFigures(benchmark::State& state)
{
    PharmacyService service(screens().bench.database());
    const QString shop = screens().session.establishment.id;
    std::vector<double> milliseconds;
    for (auto _ : state)
        milliseconds.push_back(millisecondsOf([&] {
            // watchSummary is given no parent, so the unique_ptr owns the query and deletes it
            // within the timed part, before the next iteration creates another.
            std::unique_ptr<WatchedQuery> query(service.watchSummary(shop, nullptr));
            benchmark::DoNotOptimize(service.summaryOf(*query, shop));
        }));
    reportLatency(state, milliseconds);
}
BENCHMARK(expiryFigures)->Iterations(20)->Unit(benchmark::kMillisecond);

void monthRegister(benchmark::State& state)
{
    PharmacyService service(screens().bench.database());
    const QDateTime now = QDateTime::currentDateTime();
    // From midnight on the first of the current month to midnight on the first of the next, the
    // end not included: on 15 March, from 1 March to 1 April. The generated history stops at the
    // present, so the number of entries depends on the day of the run.
    const QDateTime start(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    const QDateTime end = start.addMonths(1);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        std::size_t entries = 0;
        milliseconds.push_back(millisecondsOf([&] { entries = service.narcoticsRegister(screens().session, start, end).size(); }));
        if (entries == 0)
            state.SkipWithError("the register is empty");
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(monthRegister)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- The raw statements ----

struct RawStatement {
    sqlite3_stmt* statement = nullptr;
    RawStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr); }
    ~RawStatement() { sqlite3_finalize(statement); }
    void bind(int index, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        // `bytes` ends with this method while the statement is stepped later, so SQLite has to
        // take its own copy.
        sqlite3_bind_text(statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    // Steps every row, reading each column as the application's row reader does; returns the rows.
    std::size_t readAll()
    {
        std::size_t rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                    benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c))));
                else
                    benchmark::DoNotOptimize(sqlite3_column_int64(statement, c));
            ++rows;
        }
        // Lets the next call start from the first row; the bindings survive a reset.
        sqlite3_reset(statement);
        return rows;
    }
};

struct RawConnection {
    sqlite3* db;
    RawConnection() : db(openRawConnection(screens().bench.path())) {}
    ~RawConnection() { sqlite3_close(db); }
};

void rawBatchList(benchmark::State& state)
{
    // Declared first and so destroyed last: `list` is finalized before the connection is closed.
    // The other raw benchmarks keep the same order.
    RawConnection raw;
    // The LEFT JOIN keeps batches without a supplier. The sort ends with the rowid, so batches
    // with the same expiry date and product name still have one fixed order and the limit cuts at
    // the same place each time.
    RawStatement list(raw.db, "SELECT b.*, p.*, s.name AS supplier_name FROM pharmacy_batches b "
                              "JOIN products p ON p.id = b.product_id LEFT JOIN suppliers s ON s.id = b.supplier_id "
                              "WHERE b.establishment_id = ? AND b.deleted_at IS NULL AND b.quantity > 0 "
                              "ORDER BY b.expiry_date, p.name, b.rowid LIMIT ?");
    list.bind(1, screens().session.establishment.id);
    // One row more than a page, enough to show whether another page follows without counting the
    // whole list.
    sqlite3_bind_int(list.statement, 2, BatchesPage::pageRows + 1);
    std::vector<double> milliseconds;
    for (auto _ : state)
        milliseconds.push_back(millisecondsOf([&] { benchmark::DoNotOptimize(list.readAll()); }));
    reportLatency(state, milliseconds);
}
BENCHMARK(rawBatchList)->Iterations(10)->Unit(benchmark::kMillisecond);

void rawExpiryFigures(benchmark::State& state)
{
    RawConnection raw;
    // The three date ranges meet without overlapping: before today, today to day 30 inclusive, day
    // 31 to day 90 inclusive. With today at 2025-03-01 the limits are 2025-03-31 and 2025-05-30.
    // Blocked batches are counted whatever their date, so one batch can appear in two figures. The
    // numbered parameters let a single binding serve all four counts.
    RawStatement counts(raw.db,
                        "SELECT (SELECT COUNT(*) FROM pharmacy_batches WHERE establishment_id = ?1 AND deleted_at IS NULL "
                        "AND quantity > 0 AND expiry_date < ?2), "
                        "(SELECT COUNT(*) FROM pharmacy_batches WHERE establishment_id = ?1 AND deleted_at IS NULL "
                        "AND quantity > 0 AND expiry_date >= ?2 AND expiry_date <= ?3), "
                        "(SELECT COUNT(*) FROM pharmacy_batches WHERE establishment_id = ?1 AND deleted_at IS NULL "
                        "AND quantity > 0 AND expiry_date > ?3 AND expiry_date <= ?4), "
                        "(SELECT COUNT(*) FROM pharmacy_batches WHERE establishment_id = ?1 AND deleted_at IS NULL "
                        "AND status = 'blocked' AND quantity > 0)");
    // Counts tracked medicines with more stock than their batches hold. The fixture provides them
    // through its division by three: a single balance of 10,000 has batches totalling 9,999 and is
    // counted, while one of 9,000 is not.
    RawStatement unbatched(raw.db,
                           "SELECT COUNT(*) FROM pharmacy_products r CROSS JOIN products p ON p.id = r.product_id "
                           "WHERE r.is_batch_tracked = 1 AND r.deleted_at IS NULL "
                           "AND (SELECT COALESCE(SUM(sb.quantity), 0) FROM stock_balances sb WHERE sb.product_id = r.product_id) "
                           "  > (SELECT COALESCE(SUM(b.quantity), 0) FROM pharmacy_batches b "
                           "     WHERE b.product_id = r.product_id AND b.deleted_at IS NULL) "
                           "AND p.establishment_id = ?");
    const QString shop = screens().session.establishment.id;
    const QString today = CalendarDay::of(QDateTime::currentDateTime());
    counts.bind(1, shop);
    counts.bind(2, today);
    counts.bind(3, CalendarDay::add(today, 30));
    counts.bind(4, CalendarDay::add(today, 90));
    unbatched.bind(1, shop);
    std::vector<double> milliseconds;
    // The two statements are timed together, because the service's summary is compared as one
    // reading.
    for (auto _ : state)
        milliseconds.push_back(millisecondsOf([&] {
            benchmark::DoNotOptimize(counts.readAll());
            benchmark::DoNotOptimize(unbatched.readAll());
        }));
    reportLatency(state, milliseconds);
}
BENCHMARK(rawExpiryFigures)->Iterations(20)->Unit(benchmark::kMillisecond);

// Reads every row of `sql` run with `ids` bound, 500 at a time, as the service does.
std::size_t readByIds(sqlite3* db, const std::string& prefix, const std::vector<std::string>& ids, const std::string& suffix)
{
    std::size_t rows = 0;
    // Splits the ids so that no statement has more than 500 markers: 1,200 ids are read as 500,
    // 500 and 200. An empty list runs no statement at all and returns 0.
    for (std::size_t from = 0; from < ids.size(); from += 500) {
        const std::size_t count = std::min<std::size_t>(500, ids.size() - from);
        std::string markers;
        for (std::size_t i = 0; i < count; ++i)
            markers += i == 0 ? "?" : ", ?";
        // The number of markers can differ from one lot to the next, so the statement is prepared
        // for each lot and its preparation is part of the time. The temporary text lasts until the
        // constructor returns, which is as long as SQLite needs it.
        RawStatement read(db, (prefix + markers + suffix).c_str());
        for (std::size_t i = 0; i < count; ++i)
            sqlite3_bind_text(read.statement, int(i + 1), ids[from + i].data(), int(ids[from + i].size()), SQLITE_TRANSIENT);
        rows += read.readAll();
    }
    return rows;
}

// Binds `params` from the first marker on, a date-time as the application stores it.
void bindAll(sqlite3_stmt* statement, const SqlParams& params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QByteArray text = params[i].typeId() == QMetaType::QDateTime ? DateTimeCodec::toSql(params[i].toDateTime()).toUtf8()
                                                                             : params[i].toString().toUtf8();
        sqlite3_bind_text(statement, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
}

void rawMonthRegister(benchmark::State& state)
{
    RawConnection raw;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0));
    // Each condition brings its SQL and its own parameters, so wherever the text is placed, the
    // parameters must be added in the same position.
    const SqlCondition inPeriod = dateTimeAtOrAfter(QStringLiteral("m.movement_date"), start);
    const SqlCondition beforeEnd = dateTimeBefore(QStringLiteral("m.movement_date"), start.addMonths(1));
    const QString shop = screens().session.establishment.id;
    // Sums what came in less what went out before the month: before its end and not within it.
    // COALESCE turns an undecided period test into 0, since NOT NULL would be NULL and drop the
    // movement from the balance. Passing both conditions to a single arg() call replaces them in
    // one pass, so a percent sign in one is not mistaken for the other's marker.
    RawStatement opening(raw.db, QStringLiteral("SELECT r.product_id, (SELECT COALESCE(SUM(m.quantity_in - m.quantity_out), 0) "
                                                "FROM stock_movements m WHERE m.product_id = r.product_id AND m.establishment_id = ? "
                                                "AND %1 AND NOT COALESCE(%2, 0)) "
                                                "FROM pharmacy_products r WHERE r.deleted_at IS NULL AND r.is_narcotic = 1")
                                     .arg(beforeEnd.sql, inPeriod.sql)
                                     .toUtf8()
                                     .constData());
    // The shop first, then the end and then the start, as the markers stand in this statement. The
    // ledger below places its two conditions the other way round, and its parameters follow that.
    bindAll(opening.statement, SqlParams { shop } + beforeEnd.params + inPeriod.params);
    // Sorting by name and then by id keeps the movements of a product together even when two
    // products share a name, which the collecting of product ids in the loop depends on.
    RawStatement ledger(raw.db, QStringLiteral("SELECT m.product_id, m.id, m.movement_date, m.movement_type, m.quantity_in, "
                                               "m.quantity_out, m.reference_type, m.reference_id FROM pharmacy_products r "
                                               "CROSS JOIN stock_movements m ON m.product_id = r.product_id "
                                               "JOIN products p ON p.id = m.product_id "
                                               "WHERE r.deleted_at IS NULL AND r.is_narcotic = 1 AND m.establishment_id = ? "
                                               "AND %1 AND %2 "
                                               "ORDER BY p.name, p.id, julianday(m.movement_date), m.created_at, m.rowid")
                                    .arg(inPeriod.sql, beforeEnd.sql)
                                    .toUtf8()
                                    .constData());
    bindAll(ledger.statement, SqlParams { shop } + inPeriod.params + beforeEnd.params);
    // Copies the column into a string, because SQLite's pointer is valid just until the next step
    // or reset. The column must hold text: a NULL would come back as a null pointer, from which no
    // std::string can be built.
    const auto text = [&](int column) { return std::string(reinterpret_cast<const char*>(sqlite3_column_text(ledger.statement, column))); };
    std::vector<double> milliseconds;
    for (auto _ : state)
        milliseconds.push_back(millisecondsOf([&] {
            benchmark::DoNotOptimize(opening.readAll());
            std::vector<std::string> products;
            std::vector<std::string> sales;
            std::vector<std::string> movements;
            while (sqlite3_step(ledger.statement) == SQLITE_ROW) {
                const std::string product = text(0);
                // Comparing with the last id is enough to list each product once, since its rows
                // are consecutive.
                if (products.empty() || products.back() != product)
                    products.push_back(product);
                benchmark::DoNotOptimize(QString::fromStdString(text(2)));
                // The reference id is read for sales alone. `sales` and `movements` grow together,
                // the first to find prescriptions by sale and the second to find batches by
                // movement.
                if (text(6) == "sale") {
                    sales.push_back(text(7));
                    movements.push_back(text(1));
                }
            }
            // Must precede the next iteration, which steps the same statement again with the
            // bindings made before the loop.
            sqlite3_reset(ledger.statement);
            // The three reads by ids come after the walk, once the lists are complete, and their
            // cost grows with the number of movements the month holds.
            benchmark::DoNotOptimize(readByIds(raw.db, "SELECT * FROM products WHERE id IN (", products, ")"));
            benchmark::DoNotOptimize(readByIds(raw.db, "SELECT * FROM pharmacy_prescriptions WHERE sale_id IN (", sales, ")"));
            benchmark::DoNotOptimize(readByIds(raw.db, "SELECT bm.stock_movement_id, b.batch_number FROM pharmacy_batch_movements bm "
                                                       "JOIN pharmacy_batches b ON b.id = bm.batch_id WHERE bm.stock_movement_id IN (",
                                               movements, ")"));
        }));
    reportLatency(state, milliseconds);
}
BENCHMARK(rawMonthRegister)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

