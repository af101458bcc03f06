// The till's product lookups over the shared generated database of 50,000 products: a scanned
// barcode, and a name search of three letters as the cashier types.

#include "bench/support/bench_database.h"

#include "features/catalog/data/catalog_service.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

BenchDatabase& database()
{
    // One copy for both benchmarks: they only read.
    static BenchDatabase bench;
    return bench;
}

void reportMedian(benchmark::State& state, std::vector<double>& milliseconds)
{
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["p50_ms"] = milliseconds[milliseconds.size() / 2];
}

void barcodeLookup(benchmark::State& state)
{
    CatalogService catalog(database().database());
    const QString shop = database().session().establishment.id;
    int next = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // Generated barcodes are "2" followed by the product's number on twelve digits.
        const QString code = QStringLiteral("2%1").arg(1 + (next++ * 7919) % 50'000, 12, 10, QLatin1Char('0'));
        const auto start = std::chrono::steady_clock::now();
        const std::optional<Product> found = catalog.findByBarcode(shop, code);
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!found)
            state.SkipWithError("a generated barcode was not found");
    }
    reportMedian(state, milliseconds);
}
BENCHMARK(barcodeLookup)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void threeLetterNameSearch(benchmark::State& state)
{
    CatalogService catalog(database().database());
    const QString shop = database().session().establishment.id;
    const QStringList texts { QStringLiteral("pro"), QStringLiteral("uit"), QStringLiteral("001"),
                              QStringLiteral("odu"), QStringLiteral("t 0") };
    int next = 0;
    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(catalog.search(shop, texts[next++ % texts.size()], 60));
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportMedian(state, milliseconds);
}
BENCHMARK(threeLetterNameSearch)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
