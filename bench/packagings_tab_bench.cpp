// The wholesale packagings tab with 5,000 packagings (a carton of 12 for each of the shared
// generated database's first 5,000 products), opened for real: from the page's construction to
// the first paint of its list, and the list read again after one product's name changed (the
// products' query re-runs, the packagings' titles follow), each to the paint after it. The raw
// side reads the packagings with their products' names and prices by a prepared statement.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/latency.h"
#include "bench/support/paint_clock.h"
#include "bench/support/raw_statements.h"

#include "app/app_composition.h"
#include "core/database/database_connection.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "features/wholesale/data/wholesale_service.h"
#include "features/wholesale/presentation/pages/price_lists_page.h"
#include "modules/modules.h"
#include "shared/widgets/list_table.h"

#include <QApplication>
#include <QEvent>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

// The generated database must hold at least this many products, since the constructor takes ids 0
// to 4999 from its product list.
constexpr int packagingCount = 5000;

// Members are destroyed in reverse order, so the context goes before the folder and the database
// it was composed from. Keep both declared above it.
struct PackagingsShop {
    BenchDatabase database;
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    AppSession session;
    QString renamed;

    PackagingsShop()
    {
        // The session must carry the wholesale permissions before it is used below, as both the
        // packaging saves and the composed application are given it.
        session = database.session();
        for (const char* action : { "view", "create", "update", "delete" })
            session.permissions.insert(QStringLiteral("wholesale.") + QString::fromLatin1(action));
        AppDatabase& db = database.database();
        WholesaleService service(db);
        // One transaction around all the saves makes a single commit instead of 5,000.
        db.connection().transaction([&] {
            // Quantities are in thousandths, so a carton of 12 is 12000.
            for (int i = 0; i < packagingCount; ++i)
                service.savePackaging(session, { .productId = database.productIds().at(std::size_t(i)),
                                                 .name = QStringLiteral("Carton"), .quantity = 12000 });
        });
        renamed = database.productIds().front();
        // Waiting here keeps the checkpoint of these writes within the setup rather than letting
        // it overlap a timed iteration.
        db.connection().waitForCheckpoint();
        context = composeBenchApplication(database, folder.path(), session);
    }

    static PackagingsShop& shared()
    {
        // Built on the first call and kept until exit, so the benchmarks share one fill, and names
        // changed by the rename benchmark stay changed for whatever runs after it.
        static PackagingsShop opened;
        return opened;
    }
};

void packagingsTabOpens(benchmark::State& state)
{
    PackagingsShop& shop = PackagingsShop::shared();
    std::size_t rows = 0;
    timedIterations(state, [&] {
        QElapsedTimer clock;
        clock.start();
        auto page = std::make_unique<PriceListsPage>(*shop.context);
        // Chosen before the page is shown, so the first paint waited for is that of the packagings
        // list.
        page->tabs()->setCurrentIndex(1);
        PaintClock paints(clock);
        // An item view paints on its viewport, so a filter on the view itself would miss those
        // paint events.
        page->packagingList()->view()->viewport()->installEventFilter(&paints);
        page->resize(1366, 800);
        page->show();
        waitForPaintAfter(paints, clock.nsecsElapsed());
        rows = std::size_t(page->packagingList()->rowCount());
        page.reset();
        // Widgets released with deleteLater() would otherwise outlive the page and pile up from
        // one iteration to the next.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    state.counters["rows"] = double(rows);
}
BENCHMARK(packagingsTabOpens)->Iterations(10)->Unit(benchmark::kMillisecond);

void packagingsTabAfterARename(benchmark::State& state)
{
    PackagingsShop& shop = PackagingsShop::shared();
    auto page = std::make_unique<PriceListsPage>(*shop.context);
    page->tabs()->setCurrentIndex(1);
    QElapsedTimer clock;
    clock.start();
    PaintClock paints(clock);
    page->packagingList()->view()->viewport()->installEventFilter(&paints);
    page->resize(1366, 800);
    page->show();
    waitForPaintAfter(paints, 0);
    DatabaseConnection& connection = shop.context->database().connection();
    timedIterations(state, [&](int iteration) {
        // Taken before the update and on the clock that PaintClock uses, so the two times can be
        // compared and an earlier paint does not count.
        const qint64 renamed = clock.nsecsElapsed();
        // The iteration number makes each name new: iteration 3 writes "Produit 000001 v3", which
        // the list cannot already be showing from iteration 2.
        connection.execute(QStringLiteral("UPDATE products SET name = ? WHERE id = ?"),
                           { QStringLiteral("Produit 000001 v%1").arg(iteration), shop.renamed });
        const QString expected = QStringLiteral("Produit 000001 v%1").arg(iteration);
        // Both conditions are needed: the first row must carry the new name, and a paint must have
        // followed the update. The loop has no time limit, so the renamed product has to stay
        // first in the list's order.
        while (!page->packagingRows().value(0).startsWith(expected) || paints.lastPaint < renamed)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    });
}
BENCHMARK(packagingsTabAfterARename)->Iterations(10)->Unit(benchmark::kMillisecond);

void rawPackagingsRead(benchmark::State& state)
{
    PackagingsShop& shop = PackagingsShop::shared();
    RawStatements raw(shop.database.path());
    sqlite3_stmt* read = raw.prepare("SELECT k.*, p.name, p.sale_price FROM product_packagings k "
                                     "JOIN products p ON p.id = k.product_id WHERE k.deleted_at IS NULL ORDER BY p.name");
    // The statement is prepared once outside the timing, so an iteration covers running it and not
    // parsing the SQL.
    timedIterations(state, [&] { benchmark::DoNotOptimize(RawStatements::run(read, {})); });
}
BENCHMARK(rawPackagingsRead)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
