// The workshop's order list on the shared generated database (50,000 products, 1,000,000
// movements, 200,000 sales) given a garage of 20,000 work orders with lines, tasks and sales:
// the board (the open orders, no search) and a plate search, each as the service builds its
// views (the list, then its tasks and its sales in two statements), beside the same three
// statements run raw and every column read. Each iteration is timed alone; the counters give the
// median and the 99th percentile in milliseconds.

#include "bench/support/latency.h"
#include "bench/support/bench_database.h"
#include "bench/support/workshop_bench_data.h"

#include "features/workshop/data/workshop_service.h"

#include "core/database/watched_query.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int orderCount = 20'000;

// Members are initialised in the order they are declared, and each leans on those before it: the
// session comes from bench, and seeding the work orders needs both. Moving data above session
// would hand over a session not yet built.
struct Garage {
    BenchDatabase bench { { .sales = 200'000 } };
    AppSession session = workshopSession(bench.session());
    WorkshopBenchData data = seedWorkshop(bench.database(), session, bench.warehouseId(), orderCount);
};

Garage& garage()
{
    static Garage shared;
    return shared;
}

// SQLite's LIKE ignores the case of ASCII letters, so in the raw statement this text finds "LT
// 012" as well.
const QString plateSearch = QStringLiteral("lt 012");

// With board true the open statuses filter the orders and the search text is empty; with false
// there is no status filter and the plate text applies. The query is created inside the loop, so
// each sample includes setting it up as well as building the views.
void serviceList(benchmark::State& state, bool board)
{
    Garage& shop = garage();
    WorkshopService service(shop.bench.database());
    const QString establishment = shop.session.establishment.id;
    std::vector<double> milliseconds;
    std::size_t listed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<WatchedQuery> query(service.watchOrders(
            establishment, board ? std::optional<QStringList>(WorkOrderStatus::openStatuses()) : std::nullopt,
            board ? QString() : plateSearch, nullptr));
        const std::vector<WorkOrderView> views = service.ordersOf(*query);
        // The sample ends once the views exist. Freeing them and the query comes later, inside the
        // benchmark's own iteration time but outside these figures.
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        listed = views.size();
    }
    state.counters["orders"] = double(listed);
    reportLatency(state, milliseconds);
}

// The three statements of the list, prepared once per iteration as the engine does, each column
// read by its type.
struct RawList {
    sqlite3* db;
    explicit RawList(const QString& path) : db(openRawConnection(path)) {}
    // SQLite refuses to close a connection that still has open statements; run finalises its own
    // before it returns.
    ~RawList() { sqlite3_close(db); }

    // Gives the texts of `idColumn` (and of `otherColumn` into `others`) of every row.
    std::vector<std::string> run(const std::string& sql, const std::vector<std::string>& texts, int idColumn = -1,
                                 int otherColumn = -1, std::vector<std::string>* others = nullptr)
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &statement, nullptr);
        for (int i = 0; i < int(texts.size()); ++i)
            sqlite3_bind_text(statement, i + 1, texts[i].data(), int(texts[i].size()), SQLITE_TRANSIENT);
        std::vector<std::string> ids;
        std::vector<std::string> values;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // Integers are read as they are and other types as text; a NULL gives a null
                // pointer and is passed over. The text is copied because SQLite's pointer does not
                // outlast the next step.
                if (sqlite3_column_type(statement, column) == SQLITE_INTEGER)
                    benchmark::DoNotOptimize(sqlite3_column_int64(statement, column));
                else if (const unsigned char* text = sqlite3_column_text(statement, column))
                    values.emplace_back(reinterpret_cast<const char*>(text));
            }
            if (idColumn >= 0 && sqlite3_column_type(statement, idColumn) == SQLITE_TEXT)
                ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, idColumn)));
            // An order without a sale has NULL here and adds nothing, so others can be shorter
            // than the ids. Passing others requires a real otherColumn, as the default of -1 names
            // no column.
            if (others && sqlite3_column_type(statement, otherColumn) == SQLITE_TEXT)
                others->emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, otherColumn)));
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(values.data());
        return ids;
    }
};

// Marks for an IN list: 3 gives "?, ?, ?". For 0 it gives NULL, and IN (NULL) matches no row, so
// the statement still runs with nothing to bind.
std::string markers(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text.empty() ? "NULL" : text;
}

void rawList(benchmark::State& state, bool board)
{
    Garage& shop = garage();
    AppDatabase& database = shop.bench.database();
    RawList raw(shop.bench.path());
    // The work order's columns must come first: run takes the ids from column 0, and the position
    // of sale_id, counted below in that table alone, has to hold in the joined row too.
    const std::string columns = (database.workOrders().prefixedColumns(QStringLiteral("o")) + QStringLiteral(", ")
                                 + database.customers().prefixedColumns(QStringLiteral("c")) + QStringLiteral(", ")
                                 + database.workshopAssets().prefixedColumns(QStringLiteral("a")))
                                    .toStdString();
    // Four marks for the statuses, or six for one repeated pattern; params must supply as many,
    // after the establishment's id.
    std::string filter = board ? " AND o.status IN (?, ?, ?, ?)"
                               : " AND (o.reference LIKE ? OR o.description LIKE ? OR c.full_name LIKE ? "
                                 "OR c.phone LIKE ? OR a.label LIKE ? OR a.identifier LIKE ?)";
    const std::string list = "SELECT " + columns + " FROM work_orders o JOIN customers c ON c.id = o.customer_id "
                             "LEFT JOIN workshop_assets a ON a.id = o.asset_id WHERE o.establishment_id = ? AND o.deleted_at IS NULL"
        + filter + " ORDER BY julianday(o.received_at) DESC, o.rowid DESC LIMIT 500";
    std::vector<std::string> params { shop.session.establishment.id.toStdString() };
    // The statuses are written out here, while serviceList takes WorkOrderStatus::openStatuses():
    // the two sets must agree for the figures to compare.
    if (board)
        params.insert(params.end(), { "open", "quoted", "in_progress", "completed" });
    else
        params.insert(params.end(), 6, "%" + plateSearch.toStdString() + "%");
    const std::string sales = database.sales().prefixedColumns(QStringLiteral("s")).toStdString();
    int saleColumn = 0;
    for (const TableColumn& column : database.workOrders().columns()) {
        if (column.name == QStringLiteral("sale_id"))
            break;
        ++saleColumn;
    }

    std::vector<double> milliseconds;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::string> saleIds;
        const std::vector<std::string> ids = raw.run(list, params, 0, saleColumn, &saleIds);
        raw.run("SELECT t.work_order_id AS work_order_id, t.status AS status, u.full_name AS full_name FROM work_order_tasks t "
                "LEFT JOIN users u ON u.id = t.assigned_user_id WHERE t.work_order_id IN (" + markers(ids.size())
                    + ") AND t.status <> 'cancelled'",
                ids);
        if (!saleIds.empty())
            raw.run("SELECT " + sales + " FROM sales s WHERE s.id IN (" + markers(saleIds.size()) + ")", saleIds);
        // Building the marks and the SQL text counts in the sample.
        milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportLatency(state, milliseconds);
}

// The second argument is just a label for the report and the last one picks the case. In the plate
// pair, plateSearch is likewise a label, not the variable of that name.
BENCHMARK_CAPTURE(serviceList, board, true)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rawList, board, true)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(serviceList, plateSearch, false)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(rawList, plateSearch, false)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
