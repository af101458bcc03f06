// Periodic contracts on the shared generated database with 2,000 contracts added, none due: one
// run of the invoicing catching up 100 periods over 50 contracts (two overdue periods each),
// every period its own transaction and sale. The 50 contracts are added before each run, off
// the clock. The counters give the median and the 99th percentile of a run in milliseconds.

#include "features/services/data/services_service.h"

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

struct ContractBook {
    BenchDatabase bench;
    AppSession session;
    QString customer;
    QString service;

    ContractBook()
    {
        session = bench.session();
        session.permissions += { QStringLiteral("services.create"), QStringLiteral("services.validate"), QStringLiteral("sales.create") };
        const QString shop = session.establishment.id;
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop, QStringLiteral("Maintenance"));
        values.salePrice = 25000;
        values.productType = QStringLiteral("service");
        service = bench.database().products().insertReturning(values).id;
        customer = bench.database().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Client"))).id;
        ServicesService services(bench.database());
        const QString later = CalendarDay::add(CalendarDay::of(SystemClock().now()), 400);
        for (int i = 0; i < 2000; ++i)
            services.createContract(session, draft(later));
    }

    ContractDraft draft(const QString& start) const
    {
        return { .customerId = customer, .title = QStringLiteral("Entretien"), .period = ContractPeriod::monthly, .startDay = start,
                 .lines = { { .productId = service, .quantity = 1000, .unitPrice = 25000 },
                            { .productId = service, .description = QStringLiteral("Déplacement"), .quantity = 1000, .unitPrice = 5000 } } };
    }
};

void invoiceDueHundredPeriodsOfFiftyContracts(benchmark::State& state)
{
    static ContractBook book;
    ServicesService services(book.bench.database());
    // Two due days up to today: 40 days back gives the periods of day −40 and of day −40 + 1 month.
    const QString start = CalendarDay::add(CalendarDay::of(SystemClock().now()), -40);
    std::vector<double> milliseconds;
    std::size_t periods = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 50; ++i)
            services.createContract(book.session, book.draft(start));
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        periods = services.invoiceDue(book.session).size();
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    state.counters["periods"] = double(periods);
    reportLatency(state, milliseconds);
}
BENCHMARK(invoiceDueHundredPeriodsOfFiftyContracts)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
