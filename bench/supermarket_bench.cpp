// The supermarket at the till and at the label scales: the promotion engine over a 30-line cart and 1,000 running
// promotions of every kind and target; one cart change that meets a product not yet seen (its
// context query included); and the resolution of a variable-weight label and of a plain
// barcode on the generated database of 50,000 products, beside the same statements run raw;
// and the label scales' article file of its 2,000 products sold by weight, beside its statement.
// Times are reported as p50_ms and p99_ms; the engine also counts user-space instructions
// (instructions_p50) when the kernel lets the process read its own counter.

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"

#include "features/supermarket/data/supermarket_service.h"
#include "features/supermarket/domain/promotion_engine.h"
#include "features/supermarket/domain/weight_barcode.h"

#include "core/database/generated/catalog_tables.h"
#include "core/utils/ids.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#ifdef Q_OS_LINUX
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// Measures promotions, scan resolution and the scale export, timing each operation by hand so that
// percentiles come from single calls. The promotion benchmarks share manyPromotions and cartOf30,
// built from index arithmetic so that each run gets the same input. The scan and export benchmarks
// share weighedShop, a database prepared once, and labelOf and barcodeOf produce codes its
// products answer to. RawScan repeats the scan lookup on a separate connection, giving a floor to
// compare the service with. Several loops also check their results, so a lookup that finds nothing
// is reported as an error instead of as a fast time.
constexpr int weighedProducts = 2000;

// The user-space instructions of this thread, or nothing when the counter cannot be opened.
class InstructionCounter final
{
public:
    // Opens the counter stopped. If that fails, or on another platform, m_fd stays negative and
    // the other methods do nothing.
    InstructionCounter()
    {
#ifdef Q_OS_LINUX
        perf_event_attr attributes {};
        attributes.type = PERF_TYPE_HARDWARE;
        attributes.size = sizeof(attributes);
        attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
        attributes.disabled = 1;
        // Leaving out the kernel and the hypervisor keeps the count to the program's own code, and
        // is also what many systems require before an unprivileged process may open a counter.
        attributes.exclude_kernel = 1;
        attributes.exclude_hv = 1;
        // Process 0 and CPU -1 mean the calling thread on whichever CPU it runs. The call goes
        // through syscall because the C library has no wrapper for it.
        m_fd = static_cast<int>(syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
#endif
    }
    ~InstructionCounter()
    {
#ifdef Q_OS_LINUX
        if (m_fd >= 0)
            close(m_fd);
#endif
    }
    bool available() const { return m_fd >= 0; }
    // Resets before enabling, so each start/stop pair counts from zero instead of adding to the
    // previous iteration.
    void start()
    {
#ifdef Q_OS_LINUX
        if (m_fd >= 0) {
            ioctl(m_fd, PERF_EVENT_IOC_RESET, 0);
            ioctl(m_fd, PERF_EVENT_IOC_ENABLE, 0);
        }
#endif
    }
    // Returns 0 without a counter or after a short read, so a caller must ask available() before
    // treating 0 as a measurement.
    long long stop()
    {
        long long count = 0;
#ifdef Q_OS_LINUX
        if (m_fd >= 0) {
            ioctl(m_fd, PERF_EVENT_IOC_DISABLE, 0);
            // With no read format set, the kernel returns one 8-byte count, which is why the size
            // must match exactly.
            if (read(m_fd, &count, sizeof(count)) != sizeof(count))
                count = 0;
        }
#endif
        return count;
    }

private:
    int m_fd = -1;
};

// 1,000 promotions: the three kinds over the four targets, aimed at products, categories and
// aisles of the cart as well as at others, all running.
std::vector<Promotion> manyPromotions()
{
    std::vector<Promotion> promotions;
    const QStringList kinds { QStringLiteral("percent"), QStringLiteral("price"), QStringLiteral("multibuy") };
    const QStringList targets { QStringLiteral("product"), QStringLiteral("category"), QStringLiteral("aisle"), QStringLiteral("all") };
    for (int i = 0; i < 1000; ++i) {
        Promotion row;
        row.id = QString::number(i);
        row.name = QStringLiteral("Promo %1").arg(i);
        // The kind changes with each row and the target every three rows, so 12 consecutive rows
        // cover each pair once. Row 7 is a price promotion (7 % 3 = 1) on an aisle (7 / 3 = 2).
        row.kind = kinds[i % 3];
        row.targetType = targets[(i / 3) % 4];
        // The ids follow the naming of cartOf30, so some hit and some miss: row 7 aims at aisle-7,
        // which the cart has, and row 20 at aisle-20, which it does not. A promotion on everything
        // carries no target id.
        if (row.targetType != u"all")
            row.targetId = QStringLiteral("%1-%2").arg(row.targetType).arg(i % 60);
        // The values for the three kinds are filled in on each row whatever its own kind. This one
        // runs from 100 to 590.
        row.percentBp = 100 + (i % 50) * 10;
        row.price = 500 + i % 700;
        row.buyQuantity = 3;
        row.payQuantity = 2;
        row.startsAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        // Even rows end on 1 January 2027 and odd rows have no end, so both cases are present. The
        // benchmarks pass a fixed moment in June 2026, inside either range.
        row.endsAt = i % 2 == 0 ? std::optional<QDateTime>(QDateTime(QDate(2027, 1, 1), QTime(0, 0))) : std::nullopt;
        // One row in five lists the seven days and the others leave the field empty, so both forms
        // of the field are exercised.
        row.daysOfWeek = i % 5 == 0 ? QStringLiteral("1,2,3,4,5,6,7") : QString();
        row.isActive = true;
        promotions.push_back(row);
    }
    return promotions;
}

// Builds 30 distinct products with even numbers from 0 to 58, spread over 20 categories and 8
// aisles so that lines share targets. Quantities cycle through 1000, 2250, 3500 and 4750, and unit
// prices rise from 800 to 1873.
std::vector<PromoLine> cartOf30()
{
    std::vector<PromoLine> lines;
    for (int i = 0; i < 30; ++i)
        lines.push_back(PromoLine { .productId = QStringLiteral("product-%1").arg(i * 2),
                                    .categoryId = QStringLiteral("category-%1").arg(i % 20),
                                    .aisleId = QStringLiteral("aisle-%1").arg(i % 8),
                                    .quantity = 1000 + (i % 4) * 1250,
                                    .unitPrice = 800 + i * 37 });
    return lines;
}

void promotionEngineApply(benchmark::State& state)
{
    // The engine is built once outside the loop, so its construction is not part of the time or of
    // the instruction count.
    const PromotionEngine engine(manyPromotions());
    const std::vector<PromoLine> lines = cartOf30();
    const QDateTime now(QDate(2026, 6, 10), QTime(10, 0));
    InstructionCounter counter;
    std::vector<double> milliseconds;
    std::vector<long long> instructions;
    for (auto _ : state) {
        // The counter starts before the clock and stops after the time is stored, so the count
        // also includes the clock reads and that push_back.
        counter.start();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(engine.apply(lines, now));
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        instructions.push_back(counter.stop());
    }
    reportLatency(state, milliseconds);
    // Without a counter the list holds only zeros, so the figure is left out instead of being
    // shown as 0. With 2,000 iterations the sorted element 1000 is reported.
    if (counter.available()) {
        std::sort(instructions.begin(), instructions.end());
        state.counters["instructions_p50"] = static_cast<double>(instructions[instructions.size() / 2]);
    }
}
BENCHMARK(promotionEngineApply)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The generated database with numeric references and a "kg" unit on 2,000 products.
BenchDatabase& weighedShop()
{
    // The database is declared before the flag below because the flag's initialiser uses it.
    static BenchDatabase db;
    // The lambda runs once, as the initialiser of a static, so later calls return the database
    // without adding a second unit or updating the products again.
    static const bool prepared = [] {
        AppDatabase& database = db.database();
        UnitsCompanion kilogram = UnitsCompanion::insert(newId(), QStringLiteral("Kilogramme"), QStringLiteral("kg"));
        // A precision above 0 is what the raw article statement selects products by, so this value
        // is what brings these products into the list.
        kilogram.precision = 3;
        const QString kg = database.units().insertReturning(kilogram).id;
        // One transaction makes the 2,000 updates commit once. Product i * 25 gets reference i + 1
        // padded to five digits: index 0 becomes 00001 and index 49,975 becomes 02000, so the
        // weighed products are spread over the whole catalogue.
        database.transaction([&] {
            for (int i = 0; i < weighedProducts; ++i)
                database.customStatement(QStringLiteral("UPDATE products SET sku = ?, unit_id = ? WHERE id = ?"),
                                         { QStringLiteral("%1").arg(i + 1, 5, 10, QLatin1Char('0')), kg,
                                           db.productIds().at(static_cast<size_t>(i) * 25) });
        });
        return true;
    }();
    (void)prepared;
    return db;
}

// A weight label of the `n`-th weighed product (PLU n + 1), 1.250 kg.
QString labelOf(int n)
{
    // The twelve digits are 21, the five-digit PLU and the five-digit weight in grams. For n = 0
    // that is 21 00001 01250, and the check digit makes it 13. The modulo keeps the PLU between 1
    // and 2000, so larger n wrap round to existing products.
    const QString twelve = QStringLiteral("21%1%2").arg(n % weighedProducts + 1, 5, 10, QLatin1Char('0')).arg(1250, 5, 10, QLatin1Char('0'));
    return twelve + QString::number(WeightBarcode::checkDigit(twelve));
}

QString barcodeOf(int n)
{
    // The multiplier shares no factor with 50,000, so successive n jump about the catalogue and do
    // not repeat within 50,000 steps. n = 0 gives 2000000000001 and n = 1 gives 2000000007920.
    return QStringLiteral("2%1").arg(1 + (n * 7919) % 50'000, 12, 10, QLatin1Char('0'));
}

void cartChangeWithANewProduct(benchmark::State& state)
{
    BenchDatabase& db = weighedShop();
    SupermarketService service(db.database());
    const PromotionEngine engine(manyPromotions());
    std::vector<PromoLine> lines = cartOf30();
    const QDateTime now(QDate(2026, 6, 10), QTime(10, 0));
    int next = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // A step of 97 has no factor in common with the 50,000 products, so the 1,000 iterations
        // ask for 1,000 different ones and none has been asked for before.
        const QString productId = db.productIds().at(static_cast<size_t>(next++ * 97) % db.productIds().size());
        const auto start = std::chrono::steady_clock::now();
        const QHash<QString, ProductPromoContext> context = service.promoContext({ productId });
        const ProductPromoContext found = context.value(productId);
        // The last line is overwritten instead of a new one being added, so the cart stays at 30
        // lines and the iterations remain comparable.
        lines.back() = PromoLine { .productId = productId, .categoryId = found.categoryId, .aisleId = found.aisleId,
                                   .quantity = 1000, .unitPrice = 1500 };
        benchmark::DoNotOptimize(engine.apply(lines, now));
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(cartChangeWithANewProduct)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The flag is a template parameter, so one body serves both kinds of code and each instantiation
// is registered under its own name below.
template <bool label>
void resolveScan(benchmark::State& state)
{
    BenchDatabase& db = weighedShop();
    SupermarketService service(db.database());
    const QString shop = db.session().establishment.id;
    // Every code once before timing, so that both sides read from a warm page cache.
    for (int i = 0; i < 2000; ++i)
        benchmark::DoNotOptimize(service.resolveScan(shop, label ? labelOf(i * 37) : barcodeOf(i)));
    int next = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // Codes are built before the clock starts. The step of 37 shares no factor with 2,000, so
        // the 2,000 iterations visit each weighed product once, in the same sequence as the
        // warm-up.
        const QString code = label ? labelOf(next * 37) : barcodeOf(next);
        ++next;
        const auto start = std::chrono::steady_clock::now();
        const std::optional<ScanResult> found = service.resolveScan(shop, code);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Checks the route as well as the result: a label answered as an ordinary product, or a
        // barcode read as a label, also counts as an error.
        if (!found || found->fromLabel != label)
            state.SkipWithError("a generated code was not resolved");
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(resolveScan<true>)->Name("resolveScanWeightLabel")->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(resolveScan<false>)->Name("resolveScanPlainBarcode")->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The statements of resolveScan, prepared once on a raw connection of the same file.
class RawScan final
{
public:
    explicit RawScan(const QString& path)
        : m_db(openRawConnection(path))
    {
        // The unary plus keeps SQLite from using an index on establishment_id for this term, which
        // leaves the planner free to look the code up by barcode and by sku.
        m_byCode = prepare("SELECT * FROM products WHERE +establishment_id = ? AND deleted_at IS NULL AND is_active = 1 "
                           "AND (barcode = ? OR sku = ?) LIMIT 1");
        m_settings = prepare("SELECT value FROM app_settings WHERE key = 'scale_barcodes' AND establishment_id = ?");
        // The two GLOB tests together accept a reference made of digits alone, so the cast
        // compares a real number: 00042 matches PLU 42, while A42 is ruled out.
        m_byPlu = prepare("SELECT id FROM products WHERE establishment_id = ? AND deleted_at IS NULL AND is_active = 1 "
                          "AND sku GLOB '[0-9]*' AND sku NOT GLOB '*[^0-9]*' AND CAST(sku AS INTEGER) = ? LIMIT 1");
        m_byId = prepare("SELECT * FROM products WHERE id = ?");
    }
    ~RawScan()
    {
        // Statements are finalized first, since the connection does not close while one is still
        // open.
        for (sqlite3_stmt* statement : { m_byCode, m_settings, m_byPlu, m_byId })
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    // True when a product was found (by code, or by the label's PLU).
    bool resolve(const std::string& shop, const std::string& code, bool label)
    {
        bindText(m_byCode, 1, shop);
        bindText(m_byCode, 2, code);
        bindText(m_byCode, 3, code);
        // A direct match on barcode or reference ends the lookup, so the later statements run only
        // for codes that are not found here.
        if (readRow(m_byCode))
            return true;
        // The setting is read for the cost of the read, and its value is not used: the positions
        // of the PLU are fixed below.
        bindText(m_settings, 1, shop);
        readRow(m_settings);
        if (!label)
            return false;
        bindText(m_byPlu, 1, shop);
        // Skips the two prefix digits and takes the next five: 2100001012503 would give 00001,
        // hence 1. The code must have digits there, as std::stoll throws otherwise.
        sqlite3_bind_int64(m_byPlu, 2, std::stoll(code.substr(2, 5)));
        if (sqlite3_step(m_byPlu) != SQLITE_ROW) {
            sqlite3_reset(m_byPlu);
            return false;
        }
        // The text belongs to SQLite and becomes invalid at the reset on the next line, so it is
        // copied first.
        const std::string id = reinterpret_cast<const char*>(sqlite3_column_text(m_byPlu, 0));
        sqlite3_reset(m_byPlu);
        bindText(m_byId, 1, id);
        return readRow(m_byId);
    }

    // Returns the steps of the plan SQLite chooses for the statement, without running it. The
    // readable description is in column 3 of the EXPLAIN QUERY PLAN rows.
    std::vector<std::string> plan(const char* sql)
    {
        std::vector<std::string> lines;
        sqlite3_stmt* explain = prepare((std::string("EXPLAIN QUERY PLAN ") + sql).c_str());
        while (sqlite3_step(explain) == SQLITE_ROW)
            lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(explain, 3)));
        sqlite3_finalize(explain);
        return lines;
    }

private:
    // Throws with SQLite's message when the SQL does not compile. The caller owns the result: the
    // destructor finalizes the four members, and plan() finalizes its own.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        return statement;
    }
    // Indexes start at 1, as SQLite counts parameters. The text is copied by SQLite, so it may go
    // out of scope before the statement is stepped.
    static void bindText(sqlite3_stmt* statement, int index, const std::string& text)
    {
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    // Steps once and reads every column as the engine's row classes do; true for a row.
    static bool readRow(sqlite3_stmt* statement)
    {
        // The columns must be read between the step and the reset, as their values are gone
        // afterwards. The reset also leaves the statement ready for the next binding.
        const bool found = sqlite3_step(statement) == SQLITE_ROW;
        if (found)
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                benchmark::DoNotOptimize(sqlite3_column_type(statement, i) == SQLITE_TEXT ? sqlite3_column_bytes(statement, i)
                                                                                          : sqlite3_column_int64(statement, i));
        sqlite3_reset(statement);
        return found;
    }

    sqlite3* m_db;
    sqlite3_stmt* m_byCode = nullptr;
    sqlite3_stmt* m_settings = nullptr;
    sqlite3_stmt* m_byPlu = nullptr;
    sqlite3_stmt* m_byId = nullptr;
};

template <bool label>
void rawResolveScan(benchmark::State& state)
{
    BenchDatabase& db = weighedShop();
    RawScan raw(db.path());
    const std::string shop = db.session().establishment.id.toStdString();
    static bool planShown = false;
    // The static flag keeps the plan from being printed again if the benchmark is repeated. It
    // goes to stderr so that it does not mix with results written to standard output.
    if (label && !planShown) {
        planShown = true;
        for (const std::string& line : raw.plan("SELECT id FROM products WHERE establishment_id = 'x' AND deleted_at IS NULL "
                                                "AND is_active = 1 AND sku GLOB '[0-9]*' AND sku NOT GLOB '*[^0-9]*' "
                                                "AND CAST(sku AS INTEGER) = 42 LIMIT 1"))
            std::fprintf(stderr, "PLU lookup plan: %s\n", line.c_str());
    }
    // Runs the same 2,000 codes the timed loop will use, on this connection, because its page
    // cache is separate from the service's.
    for (int i = 0; i < 2000; ++i)
        benchmark::DoNotOptimize(raw.resolve(shop, (label ? labelOf(i * 37) : barcodeOf(i)).toStdString(), label));
    int next = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // The conversion to std::string happens before the clock starts, so the time is that of
        // the SQLite calls and the little code around them.
        const std::string code = (label ? labelOf(next * 37) : barcodeOf(next)).toStdString();
        ++next;
        const auto start = std::chrono::steady_clock::now();
        const bool found = raw.resolve(shop, code, label);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!found)
            state.SkipWithError("a generated code was not resolved");
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(rawResolveScan<true>)->Name("rawResolveScanWeightLabel")->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(rawResolveScan<false>)->Name("rawResolveScanPlainBarcode")->Iterations(2000)->Unit(benchmark::kMicrosecond);

void scaleArticleFile(benchmark::State& state)
{
    BenchDatabase& db = weighedShop();
    SupermarketService service(db.database());
    std::vector<double> milliseconds;
    std::vector<double> listing;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QString text = service.scaleExportCsv(db.session());
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // The text must have 2,001 line ends, one more than the number of weighed products.
        if (text.count(QLatin1Char('\n')) != weighedProducts + 1)
            state.SkipWithError("the file does not hold every weighed product");
        // Lists the articles a second time, on their own, so that the share of the query can be
        // told apart from the making of the text.
        const auto listed = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(service.scaleArticles(db.session().establishment.id));
        listing.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - listed).count());
    }
    reportLatency(state, milliseconds);
    // The extra argument keeps these figures apart from those of the whole file reported just
    // before.
    reportLatency(state, listing, "articles_");
}
BENCHMARK(scaleArticleFile)->Iterations(50)->Unit(benchmark::kMillisecond);

// The article file's statement stepped raw, every column read.
void rawScaleArticles(benchmark::State& state)
{
    BenchDatabase& db = weighedShop();
    sqlite3* raw = openRawConnection(db.path());
    sqlite3_stmt* statement = nullptr;
    // The LEFT JOIN keeps products without a unit, but their precision is NULL and fails the test
    // above 0, so they drop out in the WHERE clause. The rowid settles the order of products with
    // equal names.
    sqlite3_prepare_v3(raw,
                       "SELECT p.sku AS sku, p.name AS name, p.sale_price AS sale_price, p.tax_rate_bp AS tax_rate_bp, "
                       "u.symbol AS symbol FROM products p LEFT JOIN units u ON u.id = p.unit_id WHERE p.establishment_id = ? "
                       "AND p.deleted_at IS NULL AND p.is_active = 1 AND u.precision > 0 ORDER BY p.name, p.rowid",
                       -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    const std::string shop = db.session().establishment.id.toStdString();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Binding is inside the timed part, as it is in RawScan, since a real call has to pass its
        // shop too.
        sqlite3_bind_text(statement, 1, shop.data(), static_cast<int>(shop.size()), SQLITE_TRANSIENT);
        int rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                benchmark::DoNotOptimize(sqlite3_column_type(statement, i) == SQLITE_TEXT ? sqlite3_column_bytes(statement, i)
                                                                                          : sqlite3_column_int64(statement, i));
        }
        // Ends the read and allows the statement to be bound again in the next iteration.
        sqlite3_reset(statement);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Holds as long as the weighed products are the shop's only active ones whose unit has a
        // precision above 0.
        if (rows != weighedProducts)
            state.SkipWithError("the statement does not list every weighed product");
    }
    reportLatency(state, milliseconds);
    // The statement must be finalized before the connection is closed.
    sqlite3_finalize(statement);
    sqlite3_close(raw);
}
BENCHMARK(rawScaleArticles)->Iterations(50)->Unit(benchmark::kMillisecond);

} // namespace
