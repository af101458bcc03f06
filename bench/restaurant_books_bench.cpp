// The restaurant's bookings and recipe sheets on the shared benchmark database: a day of
// bookings among a year of 40 000, and the list of 300 recipe sheets of 6 ingredients each, each
// against the same statements run raw (prepared once, on a raw connection to the same file).
// Each iteration is timed alone; the counters give the medians in milliseconds and their ratio.

#include "features/restaurant/data/restaurant_service.h"

#include "bench/support/bench_database.h"

#include "core/database/date_time_codec.h"
#include "core/database/watched_query.h"

#include <QDateTime>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace {

// Uses the steady clock, so a change of the system time cannot bend a measure. The result keeps
// fractions: 250 microseconds come back as 0.25.
double timed(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes the samples by value, so sorting leaves the caller's vector in run order. Needs at least
// one sample. An even count gives the upper of the two middle values, not their average: with 300
// samples, the one at index 150.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A ratio above 1 means the engine side is slower: 3 ms against 2 ms gives 1.5.
void report(benchmark::State& state, const std::vector<double>& engine, const std::vector<double>& raw)
{
    state.counters["p50_ms"] = median(engine);
    state.counters["raw_p50_ms"] = median(raw);
    state.counters["ratio_p50"] = median(engine) / median(raw);
}

// Reads every column as text so that the raw side also pays for fetching values. The reset keeps
// the bindings, which lets a caller bind once and run the statement again in each iteration.
void stepAll(sqlite3_stmt* statement)
{
    while (sqlite3_step(statement) == SQLITE_ROW)
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    sqlite3_reset(statement);
}

void dayOfBookings(benchmark::State& state)
{
    static BenchDatabase bench;
    AppDatabase& db = bench.database();
    const QString shop = bench.session().establishment.id;
    const QString user = bench.session().user.id;
    // Static like the database it describes: a second run in the same process would otherwise
    // insert the same ids again.
    static bool filled = false;
    // Row i lies (i - 20000) * 13 minutes from now: row 0 is about 180 days back, row 20000 is
    // now, row 39999 about 180 days ahead. A day of 1440 minutes holds 1440 / 13, about 110 rows.
    if (!filled) {
        // 40 000 bookings over the past and next six months, about 110 a day, without tables.
        db.customStatement(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
            "INSERT INTO restaurant_reservations (id, establishment_id, customer_name, covers, reserved_at, user_id) "
            "SELECT 'bench-resa-' || i, ?, 'Client ' || i, 2, "
            "strftime('%Y-%m-%dT%H:%M:00.000Z', 'now', printf('%+d minutes', (i - 20000) * 13)), ? FROM n"),
            { shop, user });
        filled = true;
    }
    RestaurantService service(db);
    const QDate day = QDate::currentDate();
    // Created once with no parent, so the pointer owns it; the loop times its refreshes, not its
    // construction.
    std::unique_ptr<WatchedQuery> query(service.watchBookings(shop, day, nullptr));
    sqlite3* raw = openRawConnection(bench.path());
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT b.*, t.* FROM restaurant_reservations b LEFT JOIN restaurant_tables t ON t.id = b.table_id "
                       "WHERE b.establishment_id = ? AND b.reserved_at >= ? AND b.reserved_at < ? "
                       "AND julianday(b.reserved_at) >= julianday(?) AND julianday(b.reserved_at) < julianday(?) "
                       "ORDER BY julianday(b.reserved_at)",
                       -1, &statement, nullptr);
    const QByteArray shopText = shop.toUtf8();
    const QByteArray from = DateTimeCodec::toSql(QDateTime(day, QTime(0, 0))).toUtf8();
    const QByteArray to = DateTimeCodec::toSql(QDateTime(day.addDays(1), QTime(0, 0))).toUtf8();
    // Plain dates one day wider on each side, for the text comparison; the julianday() tests then
    // cut to the exact day. The margin is needed because the stored text is in UTC while the day
    // is local: at UTC+1, midnight of 10 March is stored as 9 March 23:00, which a text bound of
    // "2026-03-10" would drop.
    const QByteArray low = day.addDays(-1).toString(Qt::ISODate).toUtf8();
    const QByteArray high = day.addDays(2).toString(Qt::ISODate).toUtf8();
    // Parameters 2 and 3 take the wide dates, 4 and 5 the exact instants. SQLITE_STATIC makes
    // SQLite keep the pointers without copying, so these byte arrays must live until the last
    // step.
    sqlite3_bind_text(statement, 1, shopText.constData(), int(shopText.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, low.constData(), int(low.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 3, high.constData(), int(high.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 4, from.constData(), int(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(statement, 5, to.constData(), int(to.size()), SQLITE_STATIC);
    std::vector<double> engine;
    std::vector<double> rawTimes;
    for (auto _ : state) {
        engine.push_back(timed([&] {
            query->refresh();
            benchmark::DoNotOptimize(RestaurantService::bookingsOf(*query));
        }));
        // Timed in the same iteration as the engine, so a slow spell of the machine weighs on both
        // sides.
        rawTimes.push_back(timed([&] { stepAll(statement); }));
    }
    state.counters["bookings"] = double(RestaurantService::bookingsOf(*query).size());
    // Statements are finalized first: sqlite3_close refuses to close a connection that still has
    // one.
    sqlite3_finalize(statement);
    sqlite3_close(raw);
    report(state, engine, rawTimes);
}
// The library's own time per iteration covers both sides together; compare the counters instead.
BENCHMARK(dayOfBookings)->Iterations(300)->Unit(benchmark::kMillisecond);

void threeHundredRecipes(benchmark::State& state)
{
    static BenchDatabase bench;
    AppDatabase& db = bench.database();
    const QString shop = bench.session().establishment.id;
    static bool filled = false;
    if (!filled) {
        // One transaction for the whole fill, committed before the raw connection is opened, so
        // that connection sees every row.
        db.transaction([&] {
            db.customStatement(QStringLiteral("CREATE TEMP TABLE bench_ids (n INTEGER PRIMARY KEY, id TEXT)"));
            // Numbers the products from 0. The 2100 rows are 300 dishes (n 0 to 299) and 300 * 6 =
            // 1800 ingredients (n 300 to 2099).
            db.customStatement(QStringLiteral("INSERT INTO bench_ids SELECT row_number() OVER (ORDER BY rowid) - 1, id "
                                              "FROM products WHERE establishment_id = ? LIMIT 2100"), { shop });
            db.customStatement(QStringLiteral("INSERT INTO restaurant_recipes (id, product_id) SELECT 'bench-recipe-' || n, id "
                                              "FROM bench_ids WHERE n < 300"));
            // The integer division j / 6 puts six consecutive rows in each recipe: j = 13 goes to
            // bench-recipe-2 with product 313, and j = 1799 to bench-recipe-299 with product 2099.
            // No ingredient is shared between recipes or is itself one of the dishes.
            db.customStatement(QStringLiteral(
                "WITH RECURSIVE k(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM k WHERE j < 1799) "
                "INSERT INTO restaurant_recipe_items (id, recipe_id, ingredient_product_id, quantity) "
                "SELECT 'bench-ritem-' || j, 'bench-recipe-' || (j / 6), b.id, 250 FROM k JOIN bench_ids b ON b.n = 300 + j"));
            db.customStatement(QStringLiteral("DROP TABLE bench_ids"));
        });
        filled = true;
    }
    RestaurantService service(db);
    sqlite3* raw = openRawConnection(bench.path());
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* product = nullptr;
    sqlite3_stmt* recipe = nullptr;
    sqlite3_stmt* items = nullptr;
    sqlite3_prepare_v2(raw, "SELECT r.product_id FROM restaurant_recipes r JOIN products p ON p.id = r.product_id "
                            "WHERE p.establishment_id = ? AND r.deleted_at IS NULL ORDER BY p.name", -1, &list, nullptr);
    sqlite3_prepare_v2(raw, "SELECT * FROM products WHERE id = ?", -1, &product, nullptr);
    sqlite3_prepare_v2(raw, "SELECT * FROM restaurant_recipes WHERE product_id = ? AND deleted_at IS NULL", -1, &recipe, nullptr);
    sqlite3_prepare_v2(raw, "SELECT p.*, i.quantity FROM restaurant_recipe_items i JOIN products p ON p.id = i.ingredient_product_id "
                            "WHERE i.recipe_id = ? AND i.deleted_at IS NULL ORDER BY p.name", -1, &items, nullptr);
    const QByteArray shopText = shop.toUtf8();
    sqlite3_bind_text(list, 1, shopText.constData(), int(shopText.size()), SQLITE_STATIC);
    std::vector<double> engine;
    std::vector<double> rawTimes;
    for (auto _ : state) {
        engine.push_back(timed([&] { benchmark::DoNotOptimize(service.recipesOf(shop)); }));
        // One list, then three lookups per dish: for the 300 recipes filled above, 1 + 3 * 300 =
        // 901 statement runs.
        rawTimes.push_back(timed([&] {
            // The ids are copied because the text SQLite returns is valid only until the next step
            // or reset. The strings also back the static bindings below, so they must outlive the
            // loop.
            std::vector<std::string> dishes;
            while (sqlite3_step(list) == SQLITE_ROW)
                dishes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
            sqlite3_reset(list);
            for (const std::string& dish : dishes) {
                sqlite3_bind_text(product, 1, dish.c_str(), -1, SQLITE_STATIC);
                stepAll(product);
                sqlite3_bind_text(recipe, 1, dish.c_str(), -1, SQLITE_STATIC);
                std::string recipeId;
                // Column 0 of the SELECT * is taken as the recipe's id, so this relies on the
                // table's column order. The copy is made before the reset, which invalidates the
                // pointer; without that reset, the next dish could not be bound.
                if (sqlite3_step(recipe) == SQLITE_ROW)
                    recipeId = reinterpret_cast<const char*>(sqlite3_column_text(recipe, 0));
                sqlite3_reset(recipe);
                sqlite3_bind_text(items, 1, recipeId.c_str(), -1, SQLITE_STATIC);
                stepAll(items);
            }
        }));
    }
    state.counters["sheets"] = double(service.recipesOf(shop).size());
    for (sqlite3_stmt* statement : { list, product, recipe, items })
        sqlite3_finalize(statement);
    sqlite3_close(raw);
    report(state, engine, rawTimes);
}
BENCHMARK(threeHundredRecipes)->Iterations(30)->Unit(benchmark::kMillisecond);

} // namespace
