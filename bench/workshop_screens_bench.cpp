// The workshop's screens on the garage of the board benchmark (20,000 work orders on the shared
// generated database) with 30,000 assets:
//   - the board page shown over the application context, one task of an order in progress
//     moved on (in progress ↔ done): timed from the committed change to the first paint after
//     the board has read its orders again and redrawn what changed (that order's card; a
//     redrawn card is a new widget, the old one hidden at once);
//   - the asset list for a plate fragment, as the service builds it (the watched list of ids with
//     the visits, then the assets and their owners in one further statement), beside the same two
//     statements prepared once on a raw connection, every column read.
// Each iteration is timed alone; the counters give the median and the 99th percentile.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/latency.h"
#include "bench/support/paint_clock.h"
#include "bench/support/workshop_bench_data.h"

#include "app/app_composition.h"
#include "core/database/watched_query.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/workshop_board_page.h"
#include "modules/modules.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QPointer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int extraAssets = 22'000;  // beside the garage's 8,000

// The garage with its extra assets (plates "CE 00001 KL" …, one owner in four thousand each).
struct AssetGarage {
    BenchDatabase bench { { .sales = 200'000 } };
    AppSession session = workshopSession(bench.session());
    WorkshopBenchData data = seedWorkshop(bench.database(), session, bench.warehouseId(), 20'000);

    AssetGarage()
    {
        AppDatabase& database = bench.database();
        database.transaction([&] {
            database.customStatement(
                QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                               "INSERT INTO workshop_assets (id, establishment_id, customer_id, kind, label, identifier, serial_number) "
                               "SELECT lower(hex(randomblob(16))), ?, c.id, CASE WHEN k.i % 10 = 0 THEN 'equipment' ELSE 'vehicle' END, "
                               "'Renault Master ' || (k.i % 40), printf('CE %05d KL', k.i), "
                               "CASE WHEN k.i % 10 = 0 THEN printf('SN-%06d', k.i) END "
                               "FROM k JOIN (SELECT id, row_number() OVER (ORDER BY rowid) - 1 AS n FROM customers "
                               "WHERE establishment_id = ?) c ON c.n = k.i % 4000")
                    .arg(extraAssets),
                { session.establishment.id, session.establishment.id });
        });
    }
};

AssetGarage& assetGarage()
{
    static AssetGarage shared;
    return shared;
}

const QString plateFragment = QStringLiteral("lt 01");

void assetListForPlate(benchmark::State& state)
{
    AssetGarage& garage = assetGarage();
    WorkshopService service(garage.bench.database());
    std::size_t listed = 0;
    timedIterations(state, [&] {
        std::unique_ptr<WatchedQuery> query(service.watchAssets(garage.session.establishment.id, plateFragment, nullptr));
        listed = service.assetsOf(*query).size();
    });
    state.counters["assets"] = double(listed);
}
BENCHMARK(assetListForPlate)->Iterations(100)->Unit(benchmark::kMillisecond);

// Steps through every row of `statement`, reading each column by its type; gives the texts of
// the first column.
std::vector<std::string> readAll(sqlite3_stmt* statement)
{
    std::vector<std::string> firsts;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(statement); ++column) {
            if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
                benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
            else if (const unsigned char* text = sqlite3_column_text(statement, column))
                benchmark::DoNotOptimize(text);
        }
        firsts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_reset(statement);
    return firsts;
}

void rawAssetListForPlate(benchmark::State& state)
{
    AssetGarage& garage = assetGarage();
    AppDatabase& database = garage.bench.database();
    database.connection().waitForCheckpoint();
    sqlite3* db = openRawConnection(garage.bench.path());
    sqlite3_stmt* list = nullptr;
    sqlite3_prepare_v3(db,
                       "SELECT a.id AS id, (SELECT count(*) FROM work_orders v WHERE v.asset_id = a.id) AS visits, "
                       "(SELECT v.received_at FROM work_orders v WHERE v.asset_id = a.id ORDER BY julianday(v.received_at) DESC LIMIT 1) "
                       "AS last_visit FROM workshop_assets a JOIN customers c ON c.id = a.customer_id "
                       "WHERE a.establishment_id = ?1 AND a.deleted_at IS NULL AND (?2 = '' OR a.label LIKE ?3 "
                       "OR COALESCE(a.identifier, '') LIKE ?3 OR COALESCE(a.serial_number, '') LIKE ?3 OR c.full_name LIKE ?3) "
                       "ORDER BY a.is_active DESC, last_visit IS NULL, julianday(last_visit) DESC, a.label, a.rowid LIMIT 500",
                       -1, SQLITE_PREPARE_PERSISTENT, &list, nullptr);
    const std::string columns = (database.workshopAssets().prefixedColumns(QStringLiteral("a")) + QStringLiteral(", ")
                                 + database.customers().prefixedColumns(QStringLiteral("c")))
                                    .toStdString();
    const std::string shop = garage.session.establishment.id.toStdString();
    const std::string typed = plateFragment.toStdString();
    const std::string pattern = "%" + typed + "%";
    std::size_t listed = 0;
    timedIterations(state, [&] {
        sqlite3_bind_text(list, 1, shop.data(), int(shop.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(list, 2, typed.data(), int(typed.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(list, 3, pattern.data(), int(pattern.size()), SQLITE_TRANSIENT);
        const std::vector<std::string> ids = readAll(list);
        listed = ids.size();
        if (ids.empty())
            return;
        // The rows of the listed assets, by a list of ids as long as the answer.
        std::string sql = "SELECT " + columns + " FROM workshop_assets a JOIN customers c ON c.id = a.customer_id WHERE a.id IN (";
        for (std::size_t i = 0; i < ids.size(); ++i)
            sql += i == 0 ? "?" : ", ?";
        sql += ")";
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &rows, nullptr);
        for (std::size_t i = 0; i < ids.size(); ++i)
            sqlite3_bind_text(rows, int(i) + 1, ids[i].data(), int(ids[i].size()), SQLITE_TRANSIENT);
        readAll(rows);
        sqlite3_finalize(rows);
    });
    state.counters["assets"] = double(listed);
    sqlite3_finalize(list);
    sqlite3_close(db);
}
BENCHMARK(rawAssetListForPlate)->Iterations(100)->Unit(benchmark::kMillisecond);

// One card of the board on view.
QFrame* someCard(const QWidget& page)
{
    for (QFrame* frame : page.findChildren<QFrame*>())
        if (frame->property("role") == QStringLiteral("card") && !frame->isHidden())
            return frame;
    return nullptr;
}

// The card of one order on view.
QFrame* cardOf(const QWidget& page, const QString& orderId)
{
    for (QFrame* frame : page.findChildren<QFrame*>())
        if (frame->property("orderId") == orderId && !frame->isHidden())
            return frame;
    return nullptr;
}

// The application over the garage, with the board shown and one task of an order in progress.
struct BoardApplication {
    BenchDatabase bench { { .sales = 200'000 } };
    AppSession session = workshopSession(bench.session());
    WorkshopBenchData data = seedWorkshop(bench.database(), session, bench.warehouseId(), 20'000);
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    WorkOrderTask task;
    std::unique_ptr<WorkshopBoardPage> page;

    BoardApplication()
    {
        context = composeBenchApplication(bench, folder.path(), session);
        WorkshopService& service = context->service<WorkshopService>();
        const WorkOrder order =
            service.createOrder(session, { .customerId = data.customerIds.front(), .description = QStringLiteral("Freins") });
        service.addItem(session, order.id, data.labourId, 1000, std::nullopt);
        service.start(session, order.id);
        task = service.addTask(session, order.id, session.user.id, QStringLiteral("Plaquettes"));
        service.setTaskStatus(session, task.id, TaskStatus::inProgress);
        page = std::make_unique<WorkshopBoardPage>(*context);
        page->resize(1366, 800);
        page->show();
        while (!someCard(*page))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
};

void boardAfterTaskChange(benchmark::State& state)
{
    // Kept to the program's end: its widgets must not outlive the Qt application at exit.
    static BoardApplication& application = *new BoardApplication;
    const AppSession& session = application.session;
    WorkshopService& service = application.context->service<WorkshopService>();
    const WorkOrderTask& task = application.task;
    WorkshopBoardPage* page = application.page.get();
    QElapsedTimer clock;
    clock.start();
    PaintClock paints(clock);
    // Any widget's paint: the cards are painted, not the page itself.
    QApplication::instance()->installEventFilter(&paints);
    std::vector<double> milliseconds;
    std::vector<double> redraws;
    static bool done = false;
    for (auto _ : state) {
        state.PauseTiming();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QPointer<QFrame> before = cardOf(*page, task.workOrderId);
        state.ResumeTiming();
        const qint64 start = clock.nsecsElapsed();
        service.setTaskStatus(session, task.id, done ? TaskStatus::inProgress : TaskStatus::done);
        done = !done;
        while (before && !before->isHidden())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 redrawn = clock.nsecsElapsed();
        waitForPaintAfter(paints, redrawn);
        milliseconds.push_back(double(paints.lastPaint - start) / 1e6);
        redraws.push_back(double(redrawn - start) / 1e6);
    }
    reportLatency(state, milliseconds);
    reportLatency(state, redraws, "redraw_");
    QApplication::instance()->removeEventFilter(&paints);
    int cards = 0;
    for (QFrame* frame : page->findChildren<QFrame*>())
        cards += frame->property("role") == QStringLiteral("card") && !frame->isHidden() ? 1 : 0;
    state.counters["cards"] = double(cards);
}
BENCHMARK(boardAfterTaskChange)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace
