// The till's product lookups over the shared generated database of 50,000 products: a scanned
// barcode, a name search of three letters as the cashier types, and a search for a text that
// matches a hundred products and for one that matches none, each beside the walk over every
// product that answers it without the search index.

#include "bench/support/bench_database.h"

#include "features/catalog/data/catalog_service.h"

#include "core/database/database_connection.h"
#include "core/database/schema_migration.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// One copy per catalogue size for every benchmark: they only read. The shared database (50,000
// products, 1,000,000 movements) unless a size is given.
BenchDatabase& database(int products = 50'000)
{
    static std::map<int, std::unique_ptr<BenchDatabase>> copies;
    std::unique_ptr<BenchDatabase>& copy = copies[products];
    if (!copy)
        copy = std::make_unique<BenchDatabase>(BenchDatabaseParameters { .products = products, .movements = 20 * products });
    return *copy;
}


void reportMedian(benchmark::State& state, std::vector<double>& milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
}

void barcodeLookupIn(benchmark::State& state, int products)
{
    CatalogService catalog(database(products).database());
    const QString shop = database(products).session().establishment.id;
    int next = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // Generated barcodes are "2" followed by the product's number on twelve digits.
        const QString code = QStringLiteral("2%1").arg(1 + (next++ * 7919) % products, 12, 10, QLatin1Char('0'));
        const auto start = std::chrono::steady_clock::now();
        const std::optional<Product> found = catalog.findByBarcode(shop, code);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!found)
            state.SkipWithError("a generated barcode was not found");
    }
    reportMedian(state, milliseconds);
}
void barcodeLookup(benchmark::State& state)
{
    barcodeLookupIn(state, 50'000);
}
BENCHMARK(barcodeLookup)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void threeLetterSearchOf(benchmark::State& state, std::optional<ProductList> list)
{
    CatalogService catalog(database().database());
    const QString shop = database().session().establishment.id;
    const QStringList texts { QStringLiteral("pro"), QStringLiteral("uit"), QStringLiteral("001"),
                              QStringLiteral("odu"), QStringLiteral("t 0") };
    int next = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(catalog.search(shop, texts[next++ % texts.size()], 60, list));
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportMedian(state, milliseconds);
}
void threeLetterNameSearch(benchmark::State& state)
{
    threeLetterSearchOf(state, std::nullopt);
}
BENCHMARK(threeLetterNameSearch)->Iterations(200)->Unit(benchmark::kMillisecond);
// The same search as the till reads it: only the products the shop's till offers.
void threeLetterTillSearch(benchmark::State& state)
{
    threeLetterSearchOf(state, ProductList::shopTill);
}
BENCHMARK(threeLetterTillSearch)->Iterations(200)->Unit(benchmark::kMillisecond);
// A scanned code as the till reads it.
void tillBarcodeLookup(benchmark::State& state)
{
    CatalogService catalog(database().database());
    const QString shop = database().session().establishment.id;
    int next = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const QString code = QStringLiteral("2%1").arg(1 + (next++ * 7919) % 50'000, 12, 10, QLatin1Char('0'));
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(catalog.findByBarcode(shop, code, ProductList::shopTill));
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportMedian(state, milliseconds);
}
BENCHMARK(tillBarcodeLookup)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// Generated names are "Produit " followed by the product's number on six digits.
const QString matchingText = QStringLiteral("produit 0123");
const QString missingText = QStringLiteral("zzz");

void timeSearches(benchmark::State& state, const std::function<void(const QString&)>& run, const QString& text)
{
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run(text);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportMedian(state, milliseconds);
}

void indexedSearchIn(benchmark::State& state, const QString& text, int products)
{
    CatalogService catalog(database(products).database());
    const QString shop = database(products).session().establishment.id;
    timeSearches(state, [&](const QString& t) { benchmark::DoNotOptimize(catalog.search(shop, t, 60)); }, text);
}

void indexedSearch(benchmark::State& state, const QString& text)
{
    indexedSearchIn(state, text, 50'000);
}

// The statement the search ran before it read the index: every product tested in name order.
void walkedSearch(benchmark::State& state, const QString& text)
{
    AppDatabase& db = database().database();
    const QString shop = database().session().establishment.id;
    timeSearches(state, [&](const QString& t) {
        const QString pattern = QStringLiteral("%") + t.toLower() + QStringLiteral("%");
        benchmark::DoNotOptimize(db.customSelect(
            QStringLiteral("SELECT * FROM products WHERE establishment_id = ? AND deleted_at IS NULL AND is_active = 1 "
                           "AND (lower(name) LIKE ? OR lower(sku) LIKE ? OR barcode = ?) ORDER BY name, rowid LIMIT ?"),
            { shop, pattern, pattern, t, 60 }));
    }, text);
}

BENCHMARK_CAPTURE(indexedSearch, matching, matchingText)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walkedSearch, matching, matchingText)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearch, notMatching, missingText)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(walkedSearch, notMatching, missingText)->Iterations(200)->Unit(benchmark::kMillisecond);

// One- and two-letter texts, as the cashier's first keystrokes: a letter every generated name
// holds, and a letter and a pair that none holds (the walk over every product without an index).
BENCHMARK_CAPTURE(indexedSearch, oneLetterMatching, QStringLiteral("p"))->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearch, oneLetterNotMatching, QStringLiteral("z"))->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearch, twoLettersMatching, QStringLiteral("pr"))->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearch, twoLettersNotMatching, QStringLiteral("zq"))->Iterations(200)->Unit(benchmark::kMillisecond);

// Growth: the scanned code and the two searches as the catalogue grows (20 movements per product).
BENCHMARK_CAPTURE(barcodeLookupIn, growth12500, 12'500)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(barcodeLookupIn, growth25000, 25'000)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(barcodeLookupIn, growth50000, 50'000)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(barcodeLookupIn, growth100000, 100'000)->Iterations(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(indexedSearchIn, growthMatching12500, matchingText, 12'500)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearchIn, growthMatching25000, matchingText, 25'000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearchIn, growthMatching50000, matchingText, 50'000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearchIn, growthMatching100000, matchingText, 100'000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearchIn, growthNotMatching12500, missingText, 12'500)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearchIn, growthNotMatching25000, missingText, 25'000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearchIn, growthNotMatching50000, missingText, 50'000)->Iterations(200)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(indexedSearchIn, growthNotMatching100000, missingText, 100'000)->Iterations(200)->Unit(benchmark::kMillisecond);

// The first start of a file made before the search index: the index of 50,000 products is
// filled as the file opens (the time from opening to the first answer), once.
void searchIndexFilledAtFirstStart(benchmark::State& state)
{
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        BenchDatabase copy;
        for (const char* statement : { "DROP TRIGGER trg_products_search_ins", "DROP TRIGGER trg_products_search_upd",
                                       "DROP TRIGGER trg_products_search_del", "DROP TABLE products_search_terms",
                                       "DROP TABLE products_search" })
            copy.database().customStatement(QString::fromLatin1(statement));
        const QString path = copy.path();
        copy.closeDatabase();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        AppDatabase reopened(std::make_unique<DatabaseConnection>(
            [path] { return path; }, benchDatabaseKey(), [](DatabaseConnection& c) { SchemaMigration::run(c); }));
        const qint64 indexed = reopened.connection().selectValue(QStringLiteral("SELECT count(*) FROM products_search")).toLongLong();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (indexed != 50'000)
            state.SkipWithError("the index was not filled at the first start");
    }
    reportMedian(state, milliseconds);
}
BENCHMARK(searchIndexFilledAtFirstStart)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
