// The sales history opened for real on the shared generated database (200,000 sales): from the
// page's construction to the first paint of its 300 newest sales; the same page on this month
// (its totals summed from their index); and an invoice-number search that matches nothing, the
// longest to answer. Each beside the same reads made with raw prepared statements.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/latency.h"
#include "bench/support/paint_clock.h"
#include "bench/support/raw_statements.h"

#include "app/app_composition.h"
#include "core/database/watched_query.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "features/reports/domain/report_period.h"
#include "features/sales/data/sales_history_read.h"
#include "features/sales/presentation/pages/sales_history_page.h"
#include "modules/modules.h"
#include "shared/widgets/list_table.h"
#include "features/reports/presentation/widgets/period_selector.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

// The context is declared after the database and the folder it is composed on, so it is destroyed
// before them.
struct HistoryShop {
    BenchDatabase database { BenchDatabaseParameters { .sales = 200'000 } };
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    QString shop;

    HistoryShop()
    {
        shop = database.session().establishment.id;
        context = composeBenchApplication(database, folder.path(), database.session());
    }

    // Built on the first call and then shared by the benchmarks below. Each calls it before its
    // timed iterations, so generating the sales is not measured.
    static HistoryShop& shared()
    {
        static HistoryShop opened;
        return opened;
    }
};

// Opens the page, lets `prepare` set its filter, and waits for the list's first paint after it.
template <typename Prepare>
void openAndPaint(HistoryShop& shop, Prepare prepare)
{
    // Started before the page is constructed, so construction and the filter set by `prepare` are
    // part of the measure.
    QElapsedTimer clock;
    clock.start();
    auto page = std::make_unique<SalesHistoryPage>(*shop.context);
    prepare(*page);
    PaintClock paints(clock);
    // Installed before show() so that no paint of the list goes unseen. The page must hold a
    // ListTable, as the result of the lookup is used directly.
    page->findChild<ListTable*>()->view()->viewport()->installEventFilter(&paints);
    page->resize(1366, 800);
    page->show();
    // Read on the same clock once show() has returned; the wait looks for a paint after this
    // moment.
    const qint64 ready = clock.nsecsElapsed();
    waitForPaintAfter(paints, ready);
    page.reset();
    // Deletes at once what the page left to deleteLater(), so that leftovers do not pile up and
    // weigh on the next iteration.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void salesHistoryOpens(benchmark::State& state)
{
    HistoryShop& shop = HistoryShop::shared();
    timedIterations(state, [&] { openAndPaint(shop, [](SalesHistoryPage&) {}); });
}
BENCHMARK(salesHistoryOpens)->Iterations(20)->Unit(benchmark::kMillisecond);

void salesHistoryOpensOnTheMonth(benchmark::State& state)
{
    HistoryShop& shop = HistoryShop::shared();
    timedIterations(state, [&] {
        // Clicks the month chip before the page is shown, through the same button a person uses,
        // so the awaited paint comes after the filter is set.
        openAndPaint(shop, [](SalesHistoryPage& page) {
            page.findChild<PeriodSelector*>(QStringLiteral("historyPeriod"))->chip(PeriodKind::month)->click();
        });
    });
}
BENCHMARK(salesHistoryOpensOnTheMonth)->Iterations(20)->Unit(benchmark::kMillisecond);

void salesHistorySearchWithoutMatch(benchmark::State& state)
{
    HistoryShop& shop = HistoryShop::shared();
    timedIterations(state, [&](int iteration) {
        // The text changes with each iteration (ZZ0, ZZ1, ZZ2 and so on), so no search repeats an
        // earlier one.
        const SalesHistoryFilter filter { .search = QStringLiteral("ZZ%1").arg(iteration) };
        // A new query each time, owned here since it has no parent: its creation, reading and
        // destruction all count.
        std::unique_ptr<WatchedQuery> query(watchSales(shop.context->database(), shop.shop, filter, nullptr));
        benchmark::DoNotOptimize(salesOf(*query).size());
    });
}
BENCHMARK(salesHistorySearchWithoutMatch)->Iterations(20)->Unit(benchmark::kMillisecond);

void rawSalesHistoryReads(benchmark::State& state)
{
    HistoryShop& shop = HistoryShop::shared();
    RawStatements raw(shop.database.path());
    // Prepared once outside the timing. It covers only the list's rows, with no widget or
    // painting, so it is a lower bound for opening the page.
    sqlite3_stmt* newest = raw.prepare("SELECT * FROM sales WHERE establishment_id = ? ORDER BY sale_date DESC LIMIT 300");
    const std::string id = shop.shop.toStdString();
    timedIterations(state, [&] { benchmark::DoNotOptimize(RawStatements::run(newest, { id })); });
}
BENCHMARK(rawSalesHistoryReads)->Iterations(20)->Unit(benchmark::kMillisecond);

// With no match the LIMIT of 300 is never reached, and the leading % keeps an ordinary index from
// narrowing the LIKE, so every sale of the shop is tested.
void rawSalesHistorySearchWithoutMatch(benchmark::State& state)
{
    HistoryShop& shop = HistoryShop::shared();
    RawStatements raw(shop.database.path());
    sqlite3_stmt* search = raw.prepare("SELECT * FROM sales WHERE establishment_id = ? AND invoice_number LIKE ? "
                                       "ORDER BY sale_date DESC LIMIT 300");
    const std::string id = shop.shop.toStdString();
    timedIterations(state, [&](int iteration) {
        // Wraps the same text as the page's search: iteration 3 looks for %ZZ3%.
        const std::string pattern = "%ZZ" + std::to_string(iteration) + "%";
        benchmark::DoNotOptimize(RawStatements::run(search, { id, pattern }));
    });
}
BENCHMARK(rawSalesHistorySearchWithoutMatch)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
