/*
 * Reads the dashboard figures of one establishment in a single pass. `load` takes the day from the
 * clock, derives the local midnights that bound the periods, then runs each figure through a
 * wrapper that turns an exception into an entry of `failures`, so one failed read does not stop
 * the next. Revenue, the sales count and the top products keep only the statuses in
 * `countedSaleStatuses`, while margin, receivables and supplier debts reuse the reports'
 * calculations. A figure named in `failures` may be unset or partly filled, so callers must check
 * there before showing it.
 */
#include "features/dashboard/data/dashboard_service.h"

#include "core/database/date_time_conditions.h"
#include "core/errors/failure_text.h"
#include "core/utils/input_bounds.h"
#include "features/reports/data/report_service.h"
#include "features/reports/data/sales_position.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace {

// Today included: the chart covers today and the 13 days before it.
constexpr int chartDays = 14;

} // namespace

DashboardService::DashboardService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

qint64 DashboardService::sumSales(const QString& establishmentId, const QDateTime& from, const QDateTime& to)
{
    // The condition brings its SQL and its bound values separately. The values must follow the
    // order of the question marks: the establishment first, then those of the dates.
    const SqlCondition within = dateTimeWithin(QStringLiteral("sale_date"), from, to);
    return m_database.connection()
        .selectValue(QStringLiteral("SELECT COALESCE(SUM(total_amount), 0) FROM standing_sales WHERE establishment_id = ? "
                                    "AND status IN %1 AND %2")
                         .arg(countedSaleStatuses, within.sql),
                     SqlParams { establishmentId } + within.params)
        .toLongLong();
}

DashboardData DashboardService::load(const QString& establishmentId)
{
    DatabaseConnection& db = m_database.connection();
    // Read once, so that the bounds agree even if midnight passes during the reads. On the 15th,
    // `today` is the 15th at 00:00, `tomorrow` the 16th and `firstOfMonth` the 1st.
    const QDate day = m_clock.now().date();
    const QDateTime today(day, QTime(0, 0));
    // Built from the next date rather than by adding 24 hours, since a day on which the clocks
    // change lasts 23 or 25.
    const QDateTime tomorrow(day.addDays(1), QTime(0, 0));
    const QDateTime firstOfMonth(QDate(day.year(), day.month(), 1), QTime(0, 0));

    const SqlCondition fromToday = dateTimeAtOrAfter(QStringLiteral("sale_date"), today);
    // Prefixed because it goes into the top products query, where `standing_sales` is joined under
    // the alias `s`.
    const SqlCondition salesThisMonth = dateTimeAtOrAfter(QStringLiteral("s.sale_date"), firstOfMonth);
    const SqlCondition expensesThisMonth = dateTimeAtOrAfter(QStringLiteral("expense_date"), firstOfMonth);

    DashboardData data;
    // Runs `read` at once and files any exception under the figure's name. A new figure must go
    // through it too, or its failure would lose all the others.
    const auto figure = [&data](const QString& name, const std::function<void()>& read) {
        try {
            read();
        } catch (...) {
            data.failures.insert(name, failureText(std::current_exception()));
        }
    };

    figure(DashboardFigure::todaySalesCount, [&] {
        data.todaySalesCount =
            db.selectValue(QStringLiteral("SELECT count(*) FROM standing_sales WHERE establishment_id = ? AND status IN %1 "
                                          "AND %2")
                               .arg(countedSaleStatuses, fromToday.sql),
                           SqlParams { establishmentId } + fromToday.params)
                .toLongLong();
    });
    figure(DashboardFigure::monthExpenses, [&] {
        data.monthExpenses = exactFigure(
            db.selectValue(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM expenses WHERE establishment_id = ? "
                                          "AND deleted_at IS NULL AND status = 'validated' AND %1")
                               .arg(expensesThisMonth.sql),
                           SqlParams { establishmentId } + expensesThisMonth.params));
    });
    figure(DashboardFigure::receivables, [&] { data.receivables = receivablesNow(db, establishmentId); });
    // The reports' own gross margin of the month so far: tax excluded, returns deducted.
    figure(DashboardFigure::monthMargin, [&] {
        data.monthMargin = ReportService(m_database, m_clock).grossMargin(establishmentId, ReportPeriod::custom(firstOfMonth.date(), day));
    });
    figure(DashboardFigure::stockAlerts, [&] {
        // Quantities are summed over all the balances of a product, and the LEFT JOIN keeps a
        // product without any balance, which counts as 0 and so as out of stock. Balances of 3 and
        // 4 with a minimum of 10 give 7, low; a quantity of 0 is out but not low; a minimum of 0
        // never makes a product low.
        const SqlRows rows = db.select(
            QStringLiteral("SELECT  SUM(CASE WHEN q <= 0 THEN 1 ELSE 0 END) AS out_count,  SUM(CASE WHEN q > 0 AND "
                           "min_stock > 0 AND q <= min_stock THEN 1 ELSE 0 END) AS low_count FROM (SELECT p.id, "
                           "p.min_stock, COALESCE(SUM(b.quantity), 0) AS q FROM products p   LEFT JOIN stock_balances b "
                           "ON b.product_id = p.id   WHERE p.establishment_id = ? AND p.is_stockable = 1 AND "
                           "p.is_active = 1 AND p.deleted_at IS NULL   GROUP BY p.id)"),
            { establishmentId });
        if (!rows.empty()) {
            // With no product to count the query still returns one row, whose sums are NULL;
            // `toLongLong` turns them into 0.
            data.outOfStockCount = rows.front().value(QStringLiteral("out_count")).toLongLong();
            data.lowStockCount = rows.front().value(QStringLiteral("low_count")).toLongLong();
        }
    });
    figure(DashboardFigure::dailyRevenue, [&] {
        // One read of the fourteen days, each sale's instant in whole milliseconds (SQLite keeps
        // them so), put on the day whose local midnights enclose it: the same totals as one sum
        // per day, without reading the days' index entries fourteen times.
        std::vector<std::pair<QDateTime, qint64>> days;
        // Holds one midnight more than `days`: the last one, tomorrow's, closes today.
        std::vector<qint64> starts;
        // n runs from 13 (the oldest day) through 0 (today) to -1 (tomorrow), which enters
        // `starts` only.
        for (int n = chartDays - 1; n >= -1; --n) {
            const QDateTime start(day.addDays(-n), QTime(0, 0));
            starts.push_back(start.toMSecsSinceEpoch());
            if (n >= 0)
                days.emplace_back(start, 0);
        }
        const SqlCondition within = dateTimeWithin(QStringLiteral("sale_date"), days.front().first, tomorrow);
        for (const SqlRow& row : db.select(
                 QStringLiteral("SELECT CAST(round((julianday(sale_date) - 2440587.5) * 86400000) AS INTEGER) AS at, "
                                "total_amount FROM standing_sales WHERE establishment_id = ? AND status IN %1 AND %2")
                     .arg(countedSaleStatuses, within.sql),
                 SqlParams { establishmentId } + within.params)) {
            const qint64 at = row.at(0).toLongLong();
            // Finds the first midnight strictly after the sale; its day is the one before. A sale
            // at exactly today's midnight gives position 14, hence day 13, today; one millisecond
            // earlier gives position 13, hence day 12, yesterday.
            const auto next = std::upper_bound(starts.begin(), starts.end(), at);
            // `begin` means before the oldest day and `end` means from tomorrow's midnight on:
            // neither has an entry in `days`.
            if (next != starts.begin() && next != starts.end()) {
                qint64& dayTotal = days[static_cast<size_t>(next - starts.begin() - 1)].second;
                dayTotal = addAmounts(dayTotal, row.at(1).toLongLong());
            }
        }
        // Handed over only once complete, so a read that fails midway leaves no partial chart.
        // Days without a sale stay in it with 0.
        data.dailyRevenue = std::move(days);
    });
    figure(DashboardFigure::topProducts, [&] {
        // Ranked by amount, not by quantity. Grouping by product keeps one line for a product
        // renamed during the month, its name coming from one of its sale lines.
        const SqlRows rows = db.select(
            QStringLiteral("SELECT i.product_name_snapshot AS name, SUM(i.quantity) AS qty, SUM(i.line_total) AS amount "
                           "FROM sale_items i JOIN standing_sales s ON s.id = i.sale_id WHERE s.establishment_id = ? "
                           "AND s.status IN %1 AND %2 GROUP BY i.product_id ORDER BY amount DESC LIMIT 5")
                .arg(countedSaleStatuses, salesThisMonth.sql),
            SqlParams { establishmentId } + salesThisMonth.params);
        for (const SqlRow& row : rows)
            data.topProducts.push_back({ .name = row.value(QStringLiteral("name")).toString(),
                                         .quantity = exactFigure(row.value(QStringLiteral("qty"))),
                                         .amount = exactFigure(row.value(QStringLiteral("amount"))) });
    });
    figure(DashboardFigure::recentSales, [&] {
        // The eight latest by instant are among the sales whose stored text is at most 26 hours
        // (two offsets apart) before the eighth latest text: the date index finds those, and only
        // they are ordered by instant.
        const QVariant eighth = db.selectValue(QStringLiteral("SELECT sale_date FROM standing_sales WHERE establishment_id = ? "
                                                              "ORDER BY sale_date DESC LIMIT 1 OFFSET 7"),
                                               { establishmentId });
        // Only the date part is used. Going back two days covers the 26 hours: from the 15th at
        // 01:00 they reach the 13th at 23:00, and the bare date of the 13th sorts before every
        // text of that day.
        const QDate eighthDay = QDate::fromString(eighth.toString().left(10), Qt::ISODate);
        // Below every stored text when there are fewer than eight sales or the text is unreadable.
        const QString from = eighthDay.isValid() ? eighthDay.addDays(-2).toString(Qt::ISODate) : QStringLiteral("");
        // The candidates are ordered from the date index alone; only the eight are read whole.
        for (const SqlRow& row : db.select(QStringLiteral("SELECT * FROM standing_sales WHERE rowid IN (SELECT rowid FROM standing_sales "
                                                          "WHERE establishment_id = ? AND sale_date >= ? ORDER BY "
                                                          "julianday(sale_date) DESC, rowid DESC LIMIT 8) "
                                                          "ORDER BY julianday(sale_date) DESC, rowid DESC"),
                                           { establishmentId, from }))
            data.recentSales.push_back(Sale::fromRow(row));
    });
    figure(DashboardFigure::supplierDebt, [&] { data.supplierDebt = supplierDebtsNow(db, establishmentId); });
    // Counts the queue of the whole database, not of this establishment alone, and includes
    // entries whose sending failed.
    figure(DashboardFigure::pendingSyncCount, [&] {
        data.pendingSyncCount =
            db.selectValue(QStringLiteral("SELECT count(*) FROM sync_queue WHERE status IN ('pending', 'failed')")).toLongLong();
    });
    figure(DashboardFigure::monthRevenue, [&] { data.monthRevenue = sumSales(establishmentId, firstOfMonth, tomorrow); });
    figure(DashboardFigure::todayRevenue, [&] { data.todayRevenue = sumSales(establishmentId, today, tomorrow); });

    // Reached however many reads failed: a true zero differs from a failed figure only by the
    // absence of its name in `failures`.
    return data;
}
