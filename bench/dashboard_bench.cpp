// The home screen's figures on the shared generated database with 200,000 sales over a year.

#include "bench/support/bench_database.h"

#include "features/dashboard/data/dashboard_service.h"

#include <benchmark/benchmark.h>

namespace {

void dashboardLoad(benchmark::State& state)
{
    BenchDatabase bench({ .sales = 200'000 });
    DashboardService dashboard(bench.database());
    const QString shop = bench.session().establishment.id;
    for (auto _ : state) {
        const DashboardData data = dashboard.load(shop);
        if (!data.failures.isEmpty())
            state.SkipWithError("a figure could not be read");
        benchmark::DoNotOptimize(data.monthRevenue);
    }
}
BENCHMARK(dashboardLoad)->Iterations(10)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
