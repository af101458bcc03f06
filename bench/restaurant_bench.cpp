// The restaurant on the shared benchmark database with a year of restaurant history added: 40
// dining tables, 100 000 closed orders of 4 lines, 30 open orders (4 lines each: two to send, one
// in the kitchen, one ready; the first 20 carry a kitchen ticket). Each iteration is timed alone;
// the counters report the median and the 99th percentile in milliseconds, and for the floor the
// same statements run raw (prepared once, on a raw connection to the same file) as the floor the
// service is measured against.

#include "features/restaurant/data/restaurant_service.h"

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"

#include "core/database/watched_query.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/restaurant_tables.h"
#include "core/utils/ids.h"

#include <QDateTime>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace {

// The data set the benchmarks of this file share. The constructor fills it once, and what a
// benchmark writes stays there for those that run after it.
struct Restaurant {
    BenchDatabase bench;
    QString shop;
    QString card;
    std::vector<QString> openOrders;
    std::vector<QString> dishes;  // three dishes with a recipe of two ingredients each

    Restaurant()
    {
        AppDatabase& db = bench.database();
        shop = bench.session().establishment.id;
        const QString user = bench.session().user.id;
        // One transaction for the whole history: committing the half million rows one by one would
        // take far longer.
        db.transaction([&] {
            db.customStatement(QStringLiteral("CREATE TEMP TABLE bench_dishes (n INTEGER PRIMARY KEY, id TEXT, name TEXT)"));
            // Numbers the products from 0 to 199, so the order lines can pick one with i % 200.
            // The shop needs at least 200 products, otherwise the inner join drops the lines whose
            // number is not there.
            db.customStatement(QStringLiteral("INSERT INTO bench_dishes SELECT row_number() OVER (ORDER BY rowid) - 1, id, name "
                                              "FROM products WHERE establishment_id = ? LIMIT 200"), { shop });
            // Counts i from 0 to 39, giving T1 to T40 with the first twenty in one zone and the
            // rest in the other.
            db.customStatement(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39) "
                "INSERT INTO restaurant_tables (id, establishment_id, table_number, capacity, zone, sort_order) "
                "SELECT 'bench-table-' || i, ?, 'T' || (i + 1), 4, CASE WHEN i < 20 THEN 'Salle' ELSE 'Terrasse' END, i FROM n"),
                { shop });
            // Order 0 opens 525,600 minutes ago, which is 365 days, and each following one five
            // minutes later; all close 40 minutes after opening. The last, i = 99,999, closes
            // 25,565 minutes ago, so none lies in the future. A table comes round again every 40
            // orders, or 200 minutes, so its sittings do not overlap.
            db.customStatement(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                "INSERT INTO restaurant_orders (id, establishment_id, table_id, order_number, status, user_id, covers, "
                "opened_at, closed_at) SELECT 'bench-order-' || i, ?, 'bench-table-' || (i % 40), "
                "printf('CMD-2025-P01-%06d', i + 1), 'billed', ?, 2, "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 'now', printf('-%d minutes', 525600 - i * 5)), "
                "strftime('%Y-%m-%dT%H:%M:%S.000Z', 'now', printf('-%d minutes', 525560 - i * 5)) FROM n"),
                { shop, user });
            db.customStatement(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 399999) "
                "INSERT INTO restaurant_order_items (id, order_id, product_id, product_name_snapshot, quantity, "
                "unit_price, preparation_status) SELECT 'bench-item-' || i, 'bench-order-' || (i / 4), d.id, d.name, "
                "1000, 1500, 'served' FROM n JOIN bench_dishes d ON d.n = i % 200"));
            db.customStatement(QStringLiteral("DROP TABLE bench_dishes"));
        });

        RestaurantService service(db);
        const AppSession& session = waiter();
        const std::vector<QString>& products = bench.productIds();
        // Order i sits at table i, which leaves tables 30 to 39 without an open order. That way
        // the floor has both occupied and free tables to show.
        for (int i = 0; i < 30; ++i) {
            const RestaurantOrder order =
                service.openOrder(session, 2, QStringLiteral("bench-table-%1").arg(i));
            openOrders.push_back(order.id);
            const RestaurantOrderItem sent = service.addItem(session, order.id, products[std::size_t(i)]);
            const RestaurantOrderItem ready = service.addItem(session, order.id, products[std::size_t(i + 1)]);
            // The order of calls sets the states: the first two lines are sent and one of them
            // marked ready, while the two added afterwards stay to be sent. Moving the sending
            // below the last addItem would put all four in the kitchen. Orders 20 to 29 skip this
            // and send nothing.
            if (i < 20) {
                service.sendToKitchen(session, order.id);
                service.markReady(session, { ready.id });
            }
            service.addItem(session, order.id, products[std::size_t(i + 2)]);
            service.addItem(session, order.id, products[std::size_t(i + 3)]);
            (void)sent;
        }
        PaymentMethodsCompanion method =
            PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte"), QStringLiteral("card"));
        card = db.paymentMethods().insertReturning(method).id;
        // Dishes are products 1000 to 1002 and their ingredients 2000 to 2005: for d = 1 they are
        // 2002 and 2003. The ranges do not meet, so no ingredient is itself one of these dishes.
        // The product list must reach index 3009, which the billing benchmark uses.
        for (int d = 0; d < 3; ++d) {
            const QString dish = products[std::size_t(1000 + d)];
            const QString recipe =
                db.restaurantRecipes().insertReturning(RestaurantRecipesCompanion::insert(newId(), dish)).id;
            for (int k = 0; k < 2; ++k)
                db.restaurantRecipeItems().insertReturning(RestaurantRecipeItemsCompanion::insert(
                    newId(), recipe, products[std::size_t(2000 + 2 * d + k)], 250));
            dishes.push_back(dish);
        }
    }

    // Built on the first call, when the permissions are still empty: a copy of the benchmark
    // session whose permissions are replaced by the three listed. Later calls return the same
    // object, so the reference can be kept.
    const AppSession& waiter()
    {
        if (m_waiter.permissions.isEmpty()) {
            m_waiter = bench.session();
            m_waiter.permissions = { QStringLiteral("restaurant.create"), QStringLiteral("restaurant.validate"),
                                     QStringLiteral("sales.create") };
        }
        return m_waiter;
    }

    AppSession m_waiter;
};

Restaurant& restaurant()
{
    // The first benchmark to call this pays for filling the database, so it must be called before
    // the timing loop starts.
    static Restaurant shared;
    return shared;
}

// Steps every row of `sql` with `bind` applied, touching each column once.
void runRaw(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& bind)
{
    // The statement is prepared and finalized on each call, so both steps count in the raw time.
    // Length -1 makes SQLite read the text up to its terminating zero.
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    bind(statement);
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    sqlite3_finalize(statement);
}

void floorRerun(benchmark::State& state)
{
    Restaurant& r = restaurant();
    RestaurantService service(r.bench.database());
    // The watched query is created once and refreshed in the loop, so setting it up is not part of
    // the timings.
    std::unique_ptr<WatchedQuery> floor(service.watchFloor(r.shop, nullptr));
    std::vector<double> engine;
    std::vector<double> raw;
    sqlite3* db = openRawConnection(r.bench.path());
    const QByteArray shop = r.shop.toUtf8();
    // SQLITE_STATIC tells SQLite not to copy the bytes, so shop, and from and to further down,
    // must outlive the statements they are bound to. They do, as runRaw finalizes its statement
    // before it returns.
    const auto bindShop = [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 1, shop.constData(), int(shop.size()), SQLITE_STATIC); };
    const QDateTime now = QDateTime::currentDateTime();
    // The reservations looked at run from one hour ago to the next local midnight, both written in
    // UTC. At 20:30 in a zone one hour ahead of UTC this is 18:30 to 23:00 UTC. The window is set
    // once, so all iterations ask for the same one.
    const QByteArray from = now.addSecs(-3600).toUTC().toString(Qt::ISODateWithMs).toUtf8();
    const QByteArray to = QDateTime(now.date().addDays(1), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs).toUtf8();
    for (auto _ : state) {
        // Service and raw runs alternate within an iteration, so both meet the same machine
        // conditions. The library's own time covers the two together, which is why the separate
        // figures go into counters.
        engine.push_back(millisecondsOf([&] {
            floor->refresh();
            benchmark::DoNotOptimize(service.floorOf(r.shop, *floor));
        }));
        raw.push_back(millisecondsOf([&] {
            // The open status is tested in the join, not in WHERE, where it would remove the
            // tables without an open order. Amounts are rounded line by line: 333 thousandths at
            // 1500 is (499,500 + 500) / 1000 = 500.
            runRaw(db,
                   "SELECT t.id, o.id, COALESCE(SUM(CASE WHEN i.preparation_status <> 'cancelled' AND i.sale_id IS NULL "
                   "AND i.hotel_charge_id IS NULL THEN (i.quantity * i.unit_price + 500) / 1000 END), 0), "
                   "COALESCE(SUM(CASE WHEN i.preparation_status = 'pending' AND i.sale_id IS NULL AND i.hotel_charge_id IS NULL "
                   "THEN 1 END), 0), COALESCE(SUM(CASE WHEN i.preparation_status = 'ready' THEN 1 END), 0) "
                   "FROM restaurant_tables t LEFT JOIN restaurant_orders o ON o.table_id = t.id AND o.status = 'open' "
                   "LEFT JOIN restaurant_order_items i ON i.order_id = o.id "
                   "WHERE t.establishment_id = ? AND t.status = 'active' AND t.deleted_at IS NULL GROUP BY t.id, o.id",
                   bindShop);
            runRaw(db, "SELECT * FROM restaurant_orders WHERE establishment_id = ? AND status = 'open' AND table_id IS NOT NULL",
                   bindShop);
            runRaw(db, "SELECT * FROM restaurant_tables WHERE establishment_id = ? AND deleted_at IS NULL AND status = 'active' "
                       "ORDER BY sort_order, table_number", bindShop);
            runRaw(db, "SELECT * FROM restaurant_reservations WHERE establishment_id = ? AND status = 'booked' "
                       "AND table_id IS NOT NULL AND deleted_at IS NULL AND julianday(reserved_at) >= julianday(?) "
                       "AND julianday(reserved_at) < julianday(?) ORDER BY julianday(reserved_at)",
                   [&](sqlite3_stmt* s) {
                       bindShop(s);
                       sqlite3_bind_text(s, 2, from.constData(), int(from.size()), SQLITE_STATIC);
                       sqlite3_bind_text(s, 3, to.constData(), int(to.size()), SQLITE_STATIC);
                   });
        }));
    }
    // sqlite3_close refuses a connection that still has unfinalized statements; runRaw leaves none
    // behind.
    sqlite3_close(db);
    // The copies are sorted so that the measured series keep their order.
    std::vector<double> engineSorted = engine;
    std::sort(engineSorted.begin(), engineSorted.end());
    std::vector<double> rawSorted = raw;
    std::sort(rawSorted.begin(), rawSorted.end());
    // With 300 samples this divides the values at index 150. A ratio of 2 means the service takes
    // twice as long as the raw statements.
    state.counters["ratio_p50"] = engineSorted[engineSorted.size() / 2] / rawSorted[rawSorted.size() / 2];
    reportLatency(state, engine);
    reportLatency(state, raw, "raw_");
}
BENCHMARK(floorRerun)->Iterations(300)->Unit(benchmark::kMillisecond);

void addItemWithReread(benchmark::State& state)
{
    Restaurant& r = restaurant();
    RestaurantService service(r.bench.database());
    // The last open order, one of those with nothing sent to the kitchen. It goes on receiving
    // products through the run, so the reread has more and more to load.
    const QString order = r.openOrders.back();
    const std::vector<QString>& products = r.bench.productIds();
    std::vector<double> milliseconds;
    // Starts beyond the products used in the setup and by the billing benchmark. The modulo below
    // wraps to the start of the list instead of running past its end.
    std::size_t next = 5000;
    for (auto _ : state) {
        const QString product = products[next++ % products.size()];
        milliseconds.push_back(millisecondsOf([&] {
            service.addItem(r.waiter(), order, product);
            benchmark::DoNotOptimize(service.orderDetail(order));
        }));
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(addItemWithReread)->Iterations(300)->Unit(benchmark::kMillisecond);

void billTenLinesWithThreeRecipes(benchmark::State& state)
{
    Restaurant& r = restaurant();
    RestaurantService service(r.bench.database());
    const std::vector<QString>& products = r.bench.productIds();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        // A bill can be made once per order, so each iteration opens a new one. It has no table,
        // which keeps it clear of the thirty occupied ones. Opening it and adding its lines stay
        // outside the timing.
        const RestaurantOrder order = service.openOrder(r.waiter(), 4, std::nullopt);
        for (int i = 0; i < 10; ++i)
            service.addItem(r.waiter(), order.id, i < 3 ? r.dishes[std::size_t(i)] : products[std::size_t(3000 + i)]);
        // Read after the last line is added, so the single card payment below covers the exact
        // amount due.
        const qint64 due = service.orderDetail(order.id)->dueAmount();
        milliseconds.push_back(millisecondsOf([&] {
            benchmark::DoNotOptimize(service.bill(r.waiter(), order.id, std::nullopt, { { .paymentMethodId = r.card, .amount = due } }));
        }));
    }
    reportLatency(state, milliseconds);
}
BENCHMARK(billTenLinesWithThreeRecipes)->Iterations(200)->Unit(benchmark::kMillisecond);

void kitchenWithTwentyTickets(benchmark::State& state)
{
    Restaurant& r = restaurant();
    RestaurantService service(r.bench.database());
    std::unique_ptr<WatchedQuery> kitchen(service.watchKitchen(r.shop, nullptr));
    std::vector<double> milliseconds;
    for (auto _ : state) {
        milliseconds.push_back(millisecondsOf([&] {
            kitchen->refresh();
            // Building the views is timed together with the refresh, since the kitchen screen
            // needs both. This asks for one station, while the counter after the loop asks for all
            // of them.
            const std::vector<KitchenTicketView> views = service.kitchenOf(r.shop, KitchenStation::kitchen, *kitchen);
            benchmark::DoNotOptimize(views);
        }));
    }
    // Counted after the loop from the last refresh, so it does not weigh on the timings. It shows
    // how many tickets the measured query really carried.
    state.counters["tickets"] = double(service.kitchenOf(r.shop, KitchenStation::all, *kitchen).size());
    reportLatency(state, milliseconds);
}
BENCHMARK(kitchenWithTwentyTickets)->Iterations(300)->Unit(benchmark::kMillisecond);

} // namespace
