// The reports over the shared generated database with 200,000 sales over a year: the year's
// activity report with its previous year, the stock report and the accounting entries.

#include "bench/support/bench_database.h"

#include "features/reports/data/accounting_export.h"
#include "features/reports/data/report_service.h"
#include "features/reports/domain/report_period.h"

#include "core/utils/clock.h"

#include <benchmark/benchmark.h>

namespace {

BenchDatabase& database()
{
    // One copy for the three benchmarks: they only read.
    static BenchDatabase bench({ .sales = 200'000 });
    return bench;
}

const ReportPeriod lastYear()
{
    // The generated sales cover the last 365 days: a custom period over them.
    const QDate today = SystemClock().now().date();
    return ReportPeriod::custom(today.addDays(-365), today);
}

void yearActivityReport(benchmark::State& state)
{
    const ReportService reports(database().database());
    for (auto _ : state)
        benchmark::DoNotOptimize(reports.build(database().session(), lastYear()));
}
BENCHMARK(yearActivityReport)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void yearStockReport(benchmark::State& state)
{
    const ReportService reports(database().database());
    for (auto _ : state)
        benchmark::DoNotOptimize(reports.stock(database().session(), lastYear()));
}
BENCHMARK(yearStockReport)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void yearAccountingEntries(benchmark::State& state)
{
    const AccountingExport accounting(database().database());
    for (auto _ : state)
        benchmark::DoNotOptimize(accounting.lines(database().session(), lastYear()));
}
BENCHMARK(yearAccountingEntries)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
