// The customers of a shop with 20,000 customers over the shared generated database's 200,000
// sales (each sale given to a customer, one in ten still owing a quarter of its total): the
// customer picker's search at a keystroke, every balance read whole (the till's own list without
// the customers area), and the customers screen opened for real to the first paint of its lines;
// each beside the same answer read with raw prepared statements on a connection of their own.
// Each iteration is timed alone; the counters give the median and the 99th percentile.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/latency.h"
#include "bench/support/paint_clock.h"
#include "bench/support/raw_statements.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/router/app_router.h"
#include "core/database/database_connection.h"
#include "core/database/watched_query.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "core/utils/ids.h"
#include "features/customers/data/customer_service.h"
#include "features/customers/presentation/pages/customers_page.h"
#include "modules/modules.h"
#include "shared/widgets/list_table.h"

#include <QApplication>
#include <QEvent>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int customerCount = 20'000;

struct CustomersShop {
    BenchDatabase database { BenchDatabaseParameters { .sales = 200'000 } };
    QTemporaryDir folder;
    std::unique_ptr<AppContext> context;
    QString shop;

    CustomersShop()
    {
        AppDatabase& db = database.database();
        shop = database.session().establishment.id;
        DatabaseConnection& connection = db.connection();
        connection.transaction([&] {
            for (int i = 0; i < customerCount; ++i) {
                CustomersCompanion values = CustomersCompanion::insert(
                    newId(), shop, QStringLiteral("Client %1").arg(i, 5, 10, QLatin1Char('0')));
                values.phone = QStringLiteral("6%1").arg(i * 7919 % 100'000'000, 8, 10, QLatin1Char('0'));
                db.customers().insert(values);
            }
            connection.execute(QStringLiteral(
                "UPDATE sales SET customer_id = (SELECT id FROM customers WHERE customers.rowid = "
                "(SELECT min(rowid) FROM customers) + sales.rowid % %1)").arg(customerCount));
            connection.execute(QStringLiteral(
                "UPDATE sales SET balance_due = total_amount / 4, paid_amount = total_amount - total_amount / 4, "
                "status = 'partially_paid' WHERE rowid % 10 = 0"));
        });
        connection.waitForCheckpoint();
        context = composeBenchApplication(database, folder.path(), database.session());
    }

    static CustomersShop& shared()
    {
        static CustomersShop opened;
        return opened;
    }
};

// A keystroke's text: a part of a name that a few hundred customers share, never the same twice
// in a row.
QString typed(int iteration)
{
    return QStringLiteral("nt %1").arg(iteration % 200, 3, 10, QLatin1Char('0'));
}

void customerPickerKeystroke(benchmark::State& state)
{
    CustomersShop& shop = CustomersShop::shared();
    CustomerService& service = shop.context->service<CustomerService>();
    std::size_t found = 0;
    timedIterations(state, [&](int iteration) {
        found = service.search(shop.shop, { .text = typed(iteration), .limit = 20 }).size();
    });
    state.counters["proposed"] = double(found);
}
BENCHMARK(customerPickerKeystroke)->Iterations(300)->Unit(benchmark::kMillisecond);

void rawCustomerPickerKeystroke(benchmark::State& state)
{
    CustomersShop& shop = CustomersShop::shared();
    RawStatements raw(shop.database.path());
    sqlite3_stmt* search = raw.prepare(
        "SELECT * FROM customers WHERE establishment_id = ? AND deleted_at IS NULL AND (is_active = 1 OR id = ?) "
        "AND (lower(full_name) LIKE ? ESCAPE '\\' OR phone LIKE ? ESCAPE '\\') "
        "ORDER BY full_name COLLATE BINARY, rowid LIMIT 20");
    const std::string id = shop.shop.toStdString();
    timedIterations(state, [&](int iteration) {
        const std::string pattern = "%" + typed(iteration).toStdString() + "%";
        benchmark::DoNotOptimize(RawStatements::run(search, { id, "", pattern, pattern }));
    });
}
BENCHMARK(rawCustomerPickerKeystroke)->Iterations(300)->Unit(benchmark::kMillisecond);

// Every customer with his balance, read whole.
void everyCustomerBalance(benchmark::State& state)
{
    CustomersShop& shop = CustomersShop::shared();
    CustomerService& service = shop.context->service<CustomerService>();
    std::size_t rows = 0;
    timedIterations(state, [&] {
        std::unique_ptr<WatchedQuery> query(service.watchCustomers(shop.shop, nullptr));
        rows = CustomerService::customersOf(*query).size();
    });
    state.counters["rows"] = double(rows);
}
BENCHMARK(everyCustomerBalance)->Iterations(20)->Unit(benchmark::kMillisecond);

void rawEveryCustomerBalance(benchmark::State& state)
{
    CustomersShop& shop = CustomersShop::shared();
    RawStatements raw(shop.database.path());
    sqlite3_stmt* balances = raw.prepare(
        "SELECT c.*, (SELECT COALESCE(SUM(s.balance_due), 0) FROM sales s WHERE s.customer_id = c.id "
        "AND s.status NOT IN ('cancelled', 'refunded', 'draft')) FROM customers c "
        "WHERE c.establishment_id = ? AND c.deleted_at IS NULL ORDER BY c.full_name COLLATE BINARY, c.rowid");
    const std::string id = shop.shop.toStdString();
    timedIterations(state, [&] { benchmark::DoNotOptimize(RawStatements::run(balances, { id })); });
}
BENCHMARK(rawEveryCustomerBalance)->Iterations(20)->Unit(benchmark::kMillisecond);

// From the page's construction to the first paint of its lines, with the total shown.
void customersPageOpens(benchmark::State& state)
{
    CustomersShop& shop = CustomersShop::shared();
    std::size_t rows = 0;
    int widgets = 0;
    timedIterations(state, [&] {
        QElapsedTimer clock;
        clock.start();
        auto page = std::make_unique<CustomersPage>(*shop.context);
        PaintClock paints(clock);
        page->list()->view()->viewport()->installEventFilter(&paints);
        page->resize(1366, 800);
        page->show();
        while (page->rows().empty())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        const qint64 answered = clock.nsecsElapsed();
        waitForPaintAfter(paints, answered);
        rows = page->rows().size();
        widgets = int(page->findChildren<QWidget*>().size());
        page.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    state.counters["rows_read"] = double(rows);
    state.counters["widgets"] = widgets;
}
BENCHMARK(customersPageOpens)->Iterations(20)->Unit(benchmark::kMillisecond);

// From the menu's « Clients » to the first paint of the page's lines, through the program's own
// root view: the router leaves the expenses page, the shell puts the customers page in place and
// the page reads and paints its first lines. Going back to the expenses page is outside the time.
void customersPageFromMenu(benchmark::State& state)
{
    CustomersShop& shop = CustomersShop::shared();
    // The generated shop has only its mandatory modules: the two pages' own are switched on.
    for (const char* module : { "customers", "expenses" })
        shop.context->database().connection().execute(
            QStringLiteral("INSERT OR IGNORE INTO establishment_modules (id, created_at, updated_at, establishment_id, "
                           "module_id, is_enabled, activated_at) SELECT ?1, datetime('now'), datetime('now'), ?2, id, 1, "
                           "datetime('now') FROM modules WHERE code = ?3"),
            { newId(), shop.shop, QString::fromLatin1(module) });
    OstrelApp app(*shop.context);
    app.resize(1366, 800);
    app.show();
    const auto settle = [] {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    std::vector<double> milliseconds;
    std::size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        app.router().go(QStringLiteral("/expenses"));
        settle();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        app.router().go(QStringLiteral("/customers"));
        if (app.router().location() != QStringLiteral("/customers")) {
            state.SkipWithError(("the router went to " + app.router().location().toStdString()).c_str());
            break;
        }
        CustomersPage* page = nullptr;
        while (!(page = app.findChild<CustomersPage*>()))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        PaintClock paints(clock);
        page->list()->view()->viewport()->installEventFilter(&paints);
        while (page->rows().empty())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // A paint of the lines is due: asked again in case it came in the same turn as the rows.
        const qint64 answered = clock.nsecsElapsed();
        page->list()->view()->viewport()->update();
        waitForPaintAfter(paints, answered);
        milliseconds.push_back(double(paints.lastPaint) / 1e6);
        rows = page->rows().size();
        page->list()->view()->viewport()->removeEventFilter(&paints);
    }
    if (milliseconds.empty())
        return;
    reportLatency(state, milliseconds);
    state.counters["rows_read"] = double(rows);
}
BENCHMARK(customersPageFromMenu)->Iterations(20)->Unit(benchmark::kMillisecond);

// What the page reads: its first page of customers with their balances, and the total owed.
void rawCustomersPageReads(benchmark::State& state)
{
    CustomersShop& shop = CustomersShop::shared();
    RawStatements raw(shop.database.path());
    sqlite3_stmt* firstPage = raw.prepare(
        "SELECT c.*, (SELECT COALESCE(SUM(s.balance_due), 0) FROM sales s WHERE s.customer_id = c.id "
        "AND s.status NOT IN ('cancelled', 'refunded', 'draft')) FROM customers c "
        "WHERE c.establishment_id = ? AND c.deleted_at IS NULL ORDER BY c.full_name COLLATE BINARY, c.rowid LIMIT 101");
    sqlite3_stmt* owed = raw.prepare(
        "SELECT COALESCE(SUM(s.balance_due), 0) FROM sales s JOIN customers c ON c.id = s.customer_id "
        "WHERE s.balance_due <> 0 AND s.status NOT IN ('cancelled', 'refunded', 'draft') AND c.establishment_id = ? "
        "AND c.deleted_at IS NULL");
    const std::string id = shop.shop.toStdString();
    timedIterations(state, [&] {
        benchmark::DoNotOptimize(RawStatements::run(firstPage, { id }));
        benchmark::DoNotOptimize(RawStatements::value(owed, { id }));
    });
}
BENCHMARK(rawCustomersPageReads)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
