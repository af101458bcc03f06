// The reports over the shared generated database with 200,000 sales over a year: the year's
// activity report with its previous year, the stock report and the accounting entries; and the
// activity report's sums made with raw prepared statements, the floor it is measured against.

#include "bench/support/bench_database.h"
#include "bench/support/raw_statements.h"

#include "features/reports/data/accounting_export.h"
#include "features/reports/data/report_service.h"
#include "features/reports/domain/report_period.h"

#include "core/database/date_time_codec.h"
#include "core/utils/clock.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The static local is built on the first call and kept until the program ends. The benchmarks
// below call this before their timing loop, so generating the sales is not counted even when one
// of them runs alone.
BenchDatabase& database()
{
    // One copy for the benchmarks: they only read.
    static BenchDatabase bench({ .sales = 200'000 });
    return bench;
}

const ReportPeriod lastYear()
{
    // The generated sales cover the last 365 days: a custom period over them.
    const QDate today = SystemClock().now().date();
    // The clock is read on each call, so the range moves with the day of the run. The call sits
    // inside the timed loops, where it costs the service and the raw version the same.
    return ReportPeriod::custom(today.addDays(-365), today);
}

void yearActivityReport(benchmark::State& state)
{
    // The service is built outside the loop, so the measured time covers the report alone.
    const ReportService reports(database().database());
    for (auto _ : state)
        benchmark::DoNotOptimize(reports.build(database().session(), lastYear()));
}
// One iteration and three repetitions give three separate timings of a single build. Fixing the
// iteration count keeps the library from choosing its own, which would be slow for a job of this
// size.
BENCHMARK(yearActivityReport)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The activity report's reads, raw: the same statements over the same indexes, each prepared once
// on a raw connection with the application's settings and the same wide page cache for the run,
// the rows summed in plain containers; both periods, the position once.
class RawActivityReport
{
public:
    explicit RawActivityReport(const QString& path)
        : m_raw(path)
    {
    }

    // Returns a checksum that adds counts, amounts and text lengths together. It has no business
    // meaning: it makes the results depend on the rows read, so that the work cannot be dropped.
    qint64 build(const std::string& shop, const ReportPeriod& period)
    {
        // A negative cache_size is in KiB: -524288 asks for 512 MiB during the build, and -65536
        // below brings the connection back to 64 MiB.
        exec("PRAGMA cache_size = -524288");
        // The two calls to periodSums run the same SQL with other bounds, so the second one reuses
        // the statements prepared by the first. The position has no period and is summed a single
        // time.
        qint64 checksum = periodSums(shop, period) + periodSums(shop, period.previous()) + position(shop);
        exec("PRAGMA cache_size = -65536");
        return checksum;
    }

private:
    struct Product {
        std::string name;
        qint64 quantity = 0, revenue = 0, tax = 0;
    };
    // Looked up by the row's bytes, a key copied only when it first comes.
    struct Hash {
        using is_transparent = void;
        // A std::string key converts to a string_view here, so a stored key and a view over the
        // same bytes get the same hash. Lookup by view needs this, together with the transparent
        // std::equal_to<> in Map.
        std::size_t operator()(std::string_view key) const { return std::hash<std::string_view> {}(key); }
    };
    template<typename Value>
    using Map = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;
    // Finds the entry for the key, or inserts one with a zeroed value, so callers can add to the
    // result straight away. The reference stays valid when later inserts rehash the map, since
    // unordered_map does not move its elements.
    template<typename Value>
    static Value& at(Map<Value>& map, std::string_view key)
    {
        auto found = map.find(key);
        if (found == map.end())
            found = map.emplace(std::string(key), Value {}).first;
        return found->second;
    }

    static std::string_view text(sqlite3_stmt* s, int column)
    {
        // A NULL column gives a null pointer and a length of 0, returned as an empty view. The
        // text is fetched before its length because that call may convert the value, and the
        // length must be that of the converted text. The view points into SQLite's memory and dies
        // with the next step or reset, so a caller that keeps the bytes must copy them.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        return { bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(s, column)) };
    }
    // SQLite reads NULL as 0 here, so a SUM without any value adds nothing to a checksum.
    static qint64 integer(sqlite3_stmt* s, int column) { return sqlite3_column_int64(s, column); }

    void exec(const char* sql) { sqlite3_exec(m_raw.connection(), sql, nullptr, nullptr, nullptr); }

    sqlite3_stmt* statement(const char* sql)
    {
        // The reference is to the map's own slot, which starts as null for a new text. Assigning
        // through it stores the handle for the next call with the same SQL.
        sqlite3_stmt*& prepared = m_prepared[sql];
        if (!prepared)
            prepared = m_raw.prepare(sql);
        return prepared;
    }

    // Steps `sql` bound with `args`, handing each row to `onRow`.
    template<typename OnRow>
    void each(const char* sql, const std::vector<RawStatements::Arg>& args, OnRow onRow)
    {
        // Equal SQL text means the same statement object, so onRow must not call each() with the
        // SQL being stepped: it would rebind and reset the cursor under this loop.
        sqlite3_stmt* s = statement(sql);
        RawStatements::bind(s, args);
        while (sqlite3_step(s) == SQLITE_ROW)
            onRow(s);
        // Without the reset the statement would stay active after its last row and could not take
        // new bindings on its next use.
        sqlite3_reset(s);
    }

    qint64 periodSums(const std::string& shop, const ReportPeriod& period)
    {
        // The three values fill ?1, ?2 and ?3 in that order. The queries use them as a half-open
        // range: a row dated exactly at the start counts, one dated exactly at the end does not.
        const std::vector<RawStatements::Arg> bounds { shop, DateTimeCodec::toSql(period.start()).toStdString(),
                                                       DateTimeCodec::toSql(period.end()).toStdString() };
        qint64 checksum = 0;
        // The ids are packed into one buffer to avoid an allocation per sale. Offsets are kept
        // rather than views because an append may move the buffer. The ids "ab" and "cde" give
        // "abcde" with the spans (0,2) and (2,3).
        std::string idBytes;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        Map<std::pair<qint64, qint64>> users;
        Map<qint64> days;
        qint64 count = 0, total = 0, tax = 0, discount = 0, due = 0;
        each("SELECT id, user_id, sale_date, total_amount, tax_amount, discount_amount, balance_due FROM sales WHERE "
             "establishment_id = ?1 AND status IN ('validated','partially_paid','paid') AND sale_date >= ?2 AND "
             "sale_date < ?3",
             bounds, [&](sqlite3_stmt* s) {
                 const std::string_view id = text(s, 0);
                 spans.emplace_back(idBytes.size(), id.size());
                 idBytes.append(id);
                 ++count;
                 total += integer(s, 3);
                 tax += integer(s, 4);
                 discount += integer(s, 5);
                 due += integer(s, 6);
                 // The first ten characters of the stored date are its year, month and day, so the
                 // sales of one day share a key.
                 at(days, text(s, 2).substr(0, 10)) += integer(s, 3);
                 // The pair holds the user's number of sales, then their total. Sales with a NULL
                 // user_id gather under the empty key.
                 auto& user = at(users, text(s, 1));
                 ++user.first;
                 user.second += integer(s, 3);
             });
        std::vector<std::string_view> ids;
        ids.reserve(spans.size());
        // The buffer no longer grows from here on, so views into it stay valid for the rest of the
        // method.
        for (const auto& [offset, size] : spans)
            ids.emplace_back(idBytes.data() + offset, size);
        // string_view compares bytes as unsigned values, like SQLite's default BINARY collation.
        // The walk over the sale lines below relies on both sides having the same order.
        std::sort(ids.begin(), ids.end());
        checksum += count + total + tax + discount + due + static_cast<qint64>(days.size());

        each("SELECT COUNT(*), COALESCE(SUM(total_amount),0) FROM sales WHERE establishment_id = ?1 AND status = "
             "'cancelled' AND sale_date >= ?2 AND sale_date < ?3",
             bounds, [&](sqlite3_stmt* s) { checksum += integer(s, 0) + integer(s, 1); });
        // One callback serves the whole list by adding column 1, so a statement put here must
        // return its figure there and take the same three bounds. Column 0 holds the group key or
        // another figure and is not read.
        for (const char* sql :
             { "SELECT COALESCE(i.product_id, m.product_id), SUM(m.quantity_out * m.unit_cost) FROM stock_movements m "
               "LEFT JOIN sale_items i ON i.id = m.notes AND i.sale_id = m.reference_id WHERE m.movement_type = 'sale' AND "
               "m.reference_type = 'sale' AND m.reference_id IN (SELECT id FROM sales WHERE establishment_id = ?1 AND "
               "status IN ('validated','partially_paid','paid') AND sale_date >= ?2 AND sale_date < ?3) GROUP BY "
               "COALESCE(i.product_id, m.product_id)",
               "SELECT m.product_id, SUM(m.quantity_out * m.unit_cost) - SUM(m.quantity_in * m.unit_cost) FROM "
               "stock_movements m JOIN work_orders w ON w.id = m.reference_id WHERE m.reference_type = 'work_order' AND "
               "w.sale_id IN (SELECT id FROM sales WHERE establishment_id = ?1 AND status IN "
               "('validated','partially_paid','paid') AND sale_date >= ?2 AND sale_date < ?3) GROUP BY m.product_id",
               "SELECT COUNT(*), COALESCE(SUM(total_amount),0) FROM sale_returns WHERE establishment_id = ?1 AND "
               "return_date >= ?2 AND return_date < ?3",
               "SELECT ri.product_id, SUM(ri.amount) FROM sale_return_items ri JOIN sale_returns r ON r.id = ri.return_id "
               "WHERE r.establishment_id = ?1 AND r.return_date >= ?2 AND r.return_date < ?3 GROUP BY ri.product_id",
               "SELECT e.category_id, SUM(e.amount) FROM expenses e WHERE e.establishment_id = ?1 AND e.status = "
               "'validated' AND e.deleted_at IS NULL AND e.expense_date >= ?2 AND e.expense_date < ?3 GROUP BY "
               "e.category_id",
               "SELECT COALESCE(SUM(CASE WHEN movement_type = 'loss' THEN quantity_out * unit_cost ELSE 0 END),0), "
               "COALESCE(SUM(CASE WHEN movement_type = 'purchase' THEN quantity_in * unit_cost WHEN movement_type = "
               "'return_out' THEN -quantity_out * unit_cost ELSE 0 END),0) FROM stock_movements WHERE establishment_id = "
               "?1 AND movement_type IN ('loss', 'purchase', 'return_out') AND movement_date >= ?2 AND movement_date < ?3",
               "SELECT substr(expense_date, 1, 10) AS d, SUM(amount) FROM expenses WHERE establishment_id = ?1 AND status "
               "= 'validated' AND deleted_at IS NULL AND expense_date >= ?2 AND expense_date < ?3 GROUP BY d" })
            each(sql, bounds, [&](sqlite3_stmt* s) { checksum += integer(s, 1); });

        // The lines of the period's sales, in sale order beside the sorted ids.
        Map<Product> products;
        // Without a sale in the period no line can match, so the pass over sale_items is skipped.
        if (!ids.empty()) {
            std::size_t next = 0;
            // This is a merge join: the lines of all sales are read in sale order while next moves
            // forward through the sorted ids, which avoids a lookup per sale.
            each("SELECT sale_id, product_id, product_name_snapshot, quantity, line_total, tax_amount FROM sale_items "
                 "ORDER BY sale_id",
                 {}, [&](sqlite3_stmt* s) {
                     const std::string_view sale = text(s, 0);
                     // With the ids a and c and lines of a, a, b and c, both lines of a match, the
                     // line of b moves next to c and is skipped, then c matches. A match leaves
                     // next in place, because the following line may belong to the same sale.
                     while (next < ids.size() && ids[next] < sale)
                         ++next;
                     if (next == ids.size() || ids[next] != sale)
                         return;
                     Product& product = at(products, text(s, 1));
                     // Keeps the greatest name in byte order, as MAX() would, so the choice does
                     // not depend on the order of the lines when a product was sold under several
                     // names.
                     if (const std::string_view name = text(s, 2); name > product.name)
                         product.name = std::string(name);
                     product.quantity += integer(s, 3);
                     product.revenue += integer(s, 4);
                     product.tax += integer(s, 5);
                 });
        }
        // The views point at the keys of products, so that map must not lose entries while ranked
        // is in use.
        std::vector<std::pair<qint64, std::string_view>> ranked;
        ranked.reserve(products.size());
        for (const auto& [id, product] : products)
            ranked.emplace_back(product.revenue, id);
        // Highest revenue first, then the smaller id, which makes the order the same from run to
        // run. Revenues of b 500, c 900 and a 500 come out as c, a, b.
        std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        checksum += static_cast<qint64>(ranked.size());

        Map<qint64> methods;
        // A payment whose direction is not "in" adds 0 but still creates its method's entry, so
        // that method's name is looked up below as well.
        each("SELECT payment_method_id, direction, party_type, amount FROM payments WHERE establishment_id = ?1 AND "
             "status = 'validated' AND payment_date >= ?2 AND payment_date < ?3",
             bounds, [&](sqlite3_stmt* s) { at(methods, text(s, 0)) += text(s, 1) == "in" ? integer(s, 3) : 0; });
        // One lookup per user through the same prepared statement. The sum is added inside the
        // callback, so an id without a row in users contributes nothing.
        for (const auto& [id, sum] : users)
            each("SELECT COALESCE(full_name, '') FROM users WHERE id = ?1", { id },
                 [&](sqlite3_stmt* s) { checksum += sum.second + static_cast<qint64>(text(s, 0).size()); });
        for (const auto& [id, sum] : methods)
            each("SELECT COALESCE(name, '') FROM payment_methods WHERE id = ?1", { id },
                 [&](sqlite3_stmt* s) { checksum += sum + static_cast<qint64>(text(s, 0).size()); });
        return checksum;
    }

    qint64 position(const std::string& shop)
    {
        qint64 checksum = 0;
        // The literal 0 in the first column keeps the figure in column 1, where the callback reads
        // it. For purchases, the two-argument MAX works per row: 100 received, 30 returned and 80
        // paid gives -10, counted as 0, so an overpaid purchase does not reduce what is owed on
        // the others.
        for (const char* sql :
             { "SELECT 0, COALESCE(SUM(b.quantity * p.purchase_price), 0) FROM stock_balances b JOIN products p ON p.id = "
               "b.product_id WHERE p.establishment_id = ?1 AND b.quantity > 0",
               "SELECT 0, COALESCE(SUM(balance_due), 0) FROM sales WHERE establishment_id = ?1 AND status IN "
               "('validated','partially_paid','paid') AND balance_due <> 0",
               "SELECT 0, COALESCE(SUM(MAX(received_amount - returned_amount - paid_amount, 0)), 0) FROM purchases WHERE "
               "establishment_id = ?1 AND status <> 'cancelled'",
               "SELECT w.reference, SUM(m.quantity_out * m.unit_cost) - SUM(m.quantity_in * m.unit_cost) AS v FROM "
               "stock_movements m JOIN work_orders w ON w.id = m.reference_id JOIN customers c ON c.id = w.customer_id "
               "LEFT JOIN sales s ON s.id = w.sale_id WHERE m.reference_type = 'work_order' AND w.establishment_id = ?1 "
               "AND w.status <> 'cancelled' AND (w.sale_id IS NULL OR s.status = 'cancelled') GROUP BY w.id HAVING v <> 0 "
               "ORDER BY w.reference" })
            each(sql, { shop }, [&](sqlite3_stmt* s) { checksum += integer(s, 1); });
        return checksum;
    }

    RawStatements m_raw;
    // Keyed by the SQL text rather than by the pointer, so equal text finds its statement wherever
    // the literal is stored.
    std::map<std::string, sqlite3_stmt*> m_prepared;
};

void rawYearActivityReport(benchmark::State& state)
{
    // Each repetition enters this function again with a new object and an empty statement map. The
    // connection is opened before the timing, but the statements are prepared inside build(), so
    // their preparation is part of the measured time.
    RawActivityReport raw(database().path());
    const std::string shop = database().session().establishment.id.toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.build(shop, lastYear()));
}
BENCHMARK(rawYearActivityReport)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void yearStockReport(benchmark::State& state)
{
    const ReportService reports(database().database());
    for (auto _ : state)
        benchmark::DoNotOptimize(reports.stock(database().session(), lastYear()));
}
BENCHMARK(yearStockReport)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// Like the other reports, this returns its whole result to DoNotOptimize, so the compiler cannot
// discard the call.
void yearAccountingEntries(benchmark::State& state)
{
    const AccountingExport accounting(database().database());
    for (auto _ : state)
        benchmark::DoNotOptimize(accounting.lines(database().session(), lastYear()));
}
BENCHMARK(yearAccountingEntries)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace
