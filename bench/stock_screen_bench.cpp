// The stock screen opened for real, as the menu opens it (its page, its service and its watched
// queries over the application context), on the shared generated database: 50,000 products and
// 1,000,000 movements. Measured from the page's construction to the first paint of its list
// holding every product; the counters split that into the query's answer and the paint after it,
// and give the program's peak resident memory while the page was opened and its resident memory
// just before (the application, its libraries and the database connection's page cache), the
// latter split into the mapped files (libraries, fonts) and the anonymous memory (the heap).

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/paint_clock.h"
#include "bench/support/resident_memory.h"

#include "app/app_composition.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "features/inventory/presentation/pages/inventory_page.h"
#include "modules/modules.h"
#include "shared/widgets/list_table.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct Application {
    BenchDatabase database;
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;

    explicit Application(int products)
        : database(BenchDatabaseParameters { .products = products, .movements = 20 * products })
    {
        context = composeBenchApplication(database, folder.path(), database.session());
    }
};

void stockScreenOpensIn(benchmark::State& state, int products)
{
    // One application per catalogue size.
    static std::map<int, std::unique_ptr<Application>> applications;
    std::unique_ptr<Application>& opened = applications[products];
    if (!opened)
        opened = std::make_unique<Application>(products);
    Application& application = *opened;
    double answer = 0;
    double paintAfterAnswer = 0;
    double peak = 0;
    double before = 0;
    double anonymousBefore = 0;
    double filesBefore = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetPeakResident();
        before = residentMiB("VmRSS:");
        anonymousBefore = residentMiB("RssAnon:");
        filesBefore = residentMiB("RssFile:");
        state.ResumeTiming();

        QElapsedTimer clock;
        clock.start();
        auto page = std::make_unique<InventoryPage>(*application.context);
        PaintClock paints(clock);
        page->stockList()->view()->viewport()->installEventFilter(&paints);
        page->resize(1366, 800);
        page->show();
        while (page->shownRows().empty())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 answered = clock.nsecsElapsed();
        waitForPaintAfter(paints, answered);
        const qint64 painted = paints.lastPaint;

        answer += double(answered) / 1e6;
        paintAfterAnswer += double(painted - answered) / 1e6;
        peak = std::max(peak, residentMiB("VmHWM:"));
        rows = page->shownRows().size();
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
    state.counters["answer_ms"] = benchmark::Counter(answer, benchmark::Counter::kAvgIterations);
    state.counters["paint_after_answer_ms"] = benchmark::Counter(paintAfterAnswer, benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_mib"] = peak;
    state.counters["rss_before_mib"] = before;
    state.counters["rss_anon_before_mib"] = anonymousBefore;
    state.counters["rss_file_before_mib"] = filesBefore;
    state.counters["rows"] = double(rows);
}

} // namespace

BENCHMARK_CAPTURE(stockScreenOpensIn, shared, 50'000)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3);
// Growth: the same as the catalogue grows (20 movements per product).
BENCHMARK_CAPTURE(stockScreenOpensIn, growth12500, 12'500)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(stockScreenOpensIn, growth25000, 25'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(stockScreenOpensIn, growth50000, 50'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(stockScreenOpensIn, growth100000, 100'000)->Unit(benchmark::kMillisecond)->Iterations(3);
