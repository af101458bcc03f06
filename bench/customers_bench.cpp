// The customers of a shop with 20,000 customers over the shared generated database's 200,000
// sales (each sale given to a customer, one in ten still owing a quarter of its total): the
// customer picker's search at a keystroke, every balance read whole (the till's own list without
// the customers area), and the customers screen opened for real to the first paint of its lines,
// alone and from the program's sidebar (another page's entry beside it); each beside the same
// answer read with raw prepared statements on a connection of their own.
// Each iteration is timed alone; the counters give the median and the 99th percentile.

#include "bench/support/bench_application.h"
#include "bench/support/bench_database.h"
#include "bench/support/latency.h"
#include "bench/support/paint_clock.h"
#include "bench/support/raw_statements.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/router/app_router.h"
#include "core/router/router_view.h"
#include "core/database/database_connection.h"
#include "core/database/watched_query.h"
#include "core/providers/app_context.h"
#include "core/security/session_notifier.h"
#include "core/startup/app_directories.h"
#include "core/utils/ids.h"
#include "features/customers/data/customer_service.h"
#include "features/customers/presentation/pages/customers_page.h"
#include "features/expenses/presentation/pages/expenses_page.h"
#include "modules/modules.h"
#include "shared/widgets/list_table.h"

#include <QApplication>
#include <QEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <functional>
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

// The program's own root view over the shop, with the two pages' modules switched on (the
// generated shop has only its mandatory ones), and the way from one page to another by a click on
// the sidebar's entry, as the person goes.
struct ShopWindow {
    OstrelApp app;

    explicit ShopWindow(CustomersShop& shop)
        : app(enabled(shop))
    {
        app.resize(1366, 800);
        app.show();
    }

    static AppContext& enabled(CustomersShop& shop)
    {
        for (const char* module : { "customers", "finance" })
            shop.context->database().connection().execute(
                QStringLiteral("INSERT OR IGNORE INTO establishment_modules (id, created_at, updated_at, establishment_id, "
                               "module_id, is_enabled, activated_at) SELECT ?1, datetime('now'), datetime('now'), ?2, id, 1, "
                               "datetime('now') FROM modules WHERE code = ?3"),
                { newId(), shop.shop, QString::fromLatin1(module) });
        return *shop.context;
    }

    // Turns the event loop until nothing is left to do, and deletes what was left.
    static void settle()
    {
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Clicks the sidebar's entry of `path`; false when there is none or the router went elsewhere.
    bool choose(const QString& path)
    {
        for (QPushButton* tile : app.findChildren<QPushButton*>(QStringLiteral("navTile")))
            if (tile->property("path").toString() == path) {
                tile->click();
                return app.router().location() == path;
            }
        return false;
    }
};

// From the click on the sidebar's entry `to` (the page `from` shown, settled for `fromSettled`,
// or just opened) to the first paint of what `painted` watches on the new page once `ready`
// holds for it; each iteration timed alone. Going back to `from` is outside the time.
template <typename Page>
void pageFromMenu(benchmark::State& state, const QString& from, bool fromSettled, const QString& to,
                  const std::function<bool(Page&)>& ready, const std::function<QWidget*(Page&)>& painted)
{
    CustomersShop& shop = CustomersShop::shared();
    ShopWindow window(shop);
    std::vector<double> milliseconds;
    for (auto _ : state) {
        state.PauseTiming();
        window.settle();
        if (!window.choose(from)) {
            state.SkipWithError(("no way to " + from.toStdString()).c_str());
            break;
        }
        if (fromSettled)
            window.settle();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        if (!window.choose(to)) {
            state.SkipWithError(("the router went to " + window.app.router().location().toStdString()).c_str());
            break;
        }
        // The page on view: the one left a moment ago may still wait for its deletion.
        auto* page = qobject_cast<Page*>(window.app.content()->currentPage());
        if (!page) {
            state.SkipWithError("the new page is not on view");
            break;
        }
        PaintClock paints(clock);
        QWidget* watched = painted(*page);
        watched->installEventFilter(&paints);
        while (!ready(*page))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // A paint is due: asked again in case it came in the same turn as what it shows.
        const qint64 answered = clock.nsecsElapsed();
        watched->update();
        waitForPaintAfter(paints, answered);
        milliseconds.push_back(double(paints.lastPaint) / 1e6);
        watched->removeEventFilter(&paints);
    }
    if (!milliseconds.empty())
        reportLatency(state, milliseconds);
}

bool customerLinesRead(CustomersPage& page) { return !page.rows().empty(); }
QWidget* customerLines(CustomersPage& page) { return page.list()->view()->viewport(); }

// From the expenses page's menu entry « Clients » to the first paint of the customers' lines.
void customersPageFromMenu(benchmark::State& state)
{
    pageFromMenu<CustomersPage>(state, QStringLiteral("/expenses"), true, QStringLiteral("/customers"), customerLinesRead,
                                customerLines);
}
BENCHMARK(customersPageFromMenu)->Iterations(20)->Unit(benchmark::kMillisecond);

// The same from the home page just opened, its figures still being read on a worker, as after a
// sign-in.
void customersPageFromHome(benchmark::State& state)
{
    pageFromMenu<CustomersPage>(state, QStringLiteral("/"), false, QStringLiteral("/customers"), customerLinesRead,
                                customerLines);
}
BENCHMARK(customersPageFromHome)->Iterations(20)->Unit(benchmark::kMillisecond);

// Another page the same way: the expenses page's first paint, from the home page just opened.
void expensesPageFromHome(benchmark::State& state)
{
    pageFromMenu<ExpensesPage>(state, QStringLiteral("/"), false, QStringLiteral("/expenses"),
                               [](ExpensesPage&) { return true; }, [](ExpensesPage& page) -> QWidget* { return &page; });
}
BENCHMARK(expensesPageFromHome)->Iterations(20)->Unit(benchmark::kMillisecond);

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
