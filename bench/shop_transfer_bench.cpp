// The dialog that sends goods to another shop, over the stock of the shared generated database
// (50,000 products in stock): from its construction to the first paint of its lines, the memory it
// takes, and a keystroke of its search (the text typed to the lines shown again, painted); and as
// the person sees it, from the click on « Envoyer » of the transfers screen to the first paint of
// the lines, the stock read included. The raw side reads the same stock rows with a prepared
// statement, the floor under the opening.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/latency.h"
#include "bench/support/paint_clock.h"
#include "bench/support/raw_statements.h"
#include "bench/support/resident_memory.h"

#include "core/database/watched_query.h"
#include "core/providers/app_context.h"
#include "features/establishments/establishment_service.h"
#include "features/establishments/shop_transfers_page.h"
#include "features/inventory/data/inventory_service.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

struct TransferStock {
    BenchDatabase database;
    std::vector<StockRow> stock;
    Establishment other;

    TransferStock()
    {
        const std::unique_ptr<WatchedQuery> query(
            InventoryService(database.database()).watchStock(database.session().establishment.id, nullptr));
        for (StockRow& row : InventoryService::stockRowsOf(*query))
            if (row.quantity > 0)
                stock.push_back(row);
        other.id = QStringLiteral("other");
        other.name = QStringLiteral("Boutique Nord");
    }

    static TransferStock& shared()
    {
        static TransferStock opened;
        return opened;
    }
};

void transferDialogOpens(benchmark::State& state)
{
    TransferStock& shared = TransferStock::shared();
    double peakAbove = 0;
    timedIterations(state, [&] {
        std::vector<StockRow> stock = shared.stock;
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetPeakResident();
        const double before = residentMiB("VmRSS:");
        QElapsedTimer clock;
        clock.start();
        auto dialog = std::make_unique<SendTransferDialog>(std::vector<Establishment> { shared.other }, std::move(stock));
        PaintClock paints(clock);
        dialog->view()->viewport()->installEventFilter(&paints);
        dialog->show();
        waitForPaintAfter(paints, 0);
        peakAbove = std::max(peakAbove, residentMiB("VmHWM:") - before);
        dialog.reset();
    });
    state.counters["lines"] = double(shared.stock.size());
    state.counters["peak_above_before_mib"] = peakAbove;
}
BENCHMARK(transferDialogOpens)->Iterations(10)->Unit(benchmark::kMillisecond);

void transferDialogKeystroke(benchmark::State& state)
{
    TransferStock& shared = TransferStock::shared();
    SendTransferDialog dialog({ shared.other }, shared.stock);
    QElapsedTimer clock;
    clock.start();
    PaintClock paints(clock);
    dialog.view()->viewport()->installEventFilter(&paints);
    dialog.show();
    waitForPaintAfter(paints, 0);
    const QStringList texts { QStringLiteral("P"), QStringLiteral("Pr"), QStringLiteral("Produit 01"), QString() };
    timedIterations(state, [&](int iteration) {
        const qint64 typed = clock.nsecsElapsed();
        dialog.searchField()->setText(texts.at(iteration % texts.size()));
        dialog.view()->viewport()->update();
        waitForPaintAfter(paints, typed);
    });
}
BENCHMARK(transferDialogKeystroke)->Iterations(40)->Unit(benchmark::kMillisecond);

// The transfers screen of the shared database's shop, a second shop beside it.
struct TransfersScreen {
    BenchDatabase database;
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    std::unique_ptr<ShopTransfersPage> page;

    TransfersScreen()
    {
        const AppSession session = database.session();
        context = composeBenchApplication(database, folder.path(), session);
        context->service<EstablishmentService>().create(session, QStringLiteral("Boutique Nord"), QString(), QString(), false);
        page = std::make_unique<ShopTransfersPage>(*context);
        page->resize(1200, 800);
        page->show();
        while (page->isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

// From the click to the first paint of the dialog's lines once its stock is read ("p50_ms"), to
// the first paint of the dialog itself ("open_"), and the peak memory above what the process
// held before the click.
void transferDialogFromTheClick(benchmark::State& state)
{
    // Kept to the end of the process, never destroyed: the application object is gone by the time
    // statics are, and a widget destroyed after it crashes the run on its way out.
    static TransfersScreen& screen = *new TransfersScreen;
    double peakAbove = 0;
    std::vector<double> opened;
    std::vector<double> filled;
    for (auto _ : state) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetPeakResident();
        const double before = residentMiB("VmRSS:");
        QElapsedTimer clock;
        PaintClock paints(clock);
        SendTransferDialog* seen = nullptr;
        qint64 filledAt = -1;
        qint64 firstPaint = -1;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<SendTransferDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (!seen) {
                seen = dialog;
                dialog->view()->viewport()->installEventFilter(&paints);
                QObject::connect(dialog->view()->model(), &QAbstractItemModel::modelReset, &watch,
                                 [&] { filledAt = clock.nsecsElapsed(); });
                if (dialog->view()->model()->rowCount() > 0)
                    filledAt = clock.nsecsElapsed();
            }
            if (firstPaint < 0 && paints.lastPaint >= 0)
                firstPaint = paints.lastPaint;
            if (filledAt >= 0 && paints.lastPaint >= filledAt) {
                watch.stop();
                dialog->reject();
            }
        });
        clock.start();
        watch.start();
        screen.page->sendButton()->click();  // returns once the dialog is closed
        opened.push_back(double(firstPaint) / 1e6);
        filled.push_back(double(paints.lastPaint) / 1e6);
        peakAbove = std::max(peakAbove, residentMiB("VmHWM:") - before);
        state.SetIterationTime(double(paints.lastPaint) / 1e9);
    }
    reportLatency(state, filled);
    reportLatency(state, opened, "open_");
    state.counters["peak_above_before_mib"] = peakAbove;
}
BENCHMARK(transferDialogFromTheClick)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

void rawTransferStockRead(benchmark::State& state)
{
    TransferStock& shared = TransferStock::shared();
    RawStatements raw(shared.database.path());
    sqlite3_stmt* stock = raw.prepare(
        "SELECT p.id, p.name, COALESCE(SUM(b.quantity), 0) AS quantity FROM products p "
        "LEFT JOIN stock_balances b ON b.product_id = p.id WHERE p.establishment_id = ? AND p.deleted_at IS NULL "
        "AND p.is_stockable = 1 GROUP BY p.id ORDER BY p.name");
    const std::string shop = shared.database.session().establishment.id.toStdString();
    timedIterations(state, [&] { benchmark::DoNotOptimize(RawStatements::run(stock, { shop })); });
}
BENCHMARK(rawTransferStockRead)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
