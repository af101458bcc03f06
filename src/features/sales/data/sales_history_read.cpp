#include "features/sales/data/sales_history_read.h"

#include "core/database/date_time_conditions.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"

namespace {

// The filter's condition over `sales` and its parameters. The text is one of a fixed set of
// fragments chosen by which filters are given; every value is bound. Date bounds compare instants
// and keep the index on (establishment_id, sale_date) in use (date_time_conditions.h).
SqlCondition historyCondition(const QString& establishmentId, const SalesHistoryFilter& filter)
{
    SqlCondition condition { QStringLiteral("establishment_id = ?"), { establishmentId } };
    const QString trimmed = filter.search.trimmed();
    if (!trimmed.isEmpty()) {
        // The numbers are matched in the index of the shop's numbers alone (a few bytes a sale),
        // not by visiting every row; the rows of the matches only are read after.
        condition.sql += QStringLiteral(" AND rowid IN (SELECT rowid FROM standing_sales WHERE establishment_id = ? "
                                        "AND invoice_number LIKE '%' || ? || '%')");
        condition.params << establishmentId << trimmed;
    }
    const auto add = [&condition](const SqlCondition& more) {
        condition.sql += QStringLiteral(" AND ") + more.sql;
        condition.params << more.params;
    };
    if (filter.from)
        add(dateTimeAtOrAfter(QStringLiteral("sale_date"), *filter.from));
    if (filter.to)
        add(dateTimeBefore(QStringLiteral("sale_date"), *filter.to));
    if (filter.status) {
        condition.sql += QStringLiteral(" AND status = ?");
        condition.params << *filter.status;
    }
    return condition;
}

} // namespace

WatchedQuery* watchSales(AppDatabase& database, const QString& establishmentId, const SalesHistoryFilter& filter,
                         QObject* parent)
{
    // The newest rows by text come from the index; their last one, less two days, bounds the
    // rows that can be among the newest by instant, which alone are then ordered exactly.
    const SqlCondition condition = historyCondition(establishmentId, filter);
    const QString sql =
        QStringLiteral("SELECT * FROM standing_sales WHERE %1 AND sale_date >= coalesce("
                       "(SELECT date(substr(sale_date, 1, 10), '-2 day') FROM standing_sales WHERE %1 "
                       "ORDER BY sale_date DESC LIMIT 1 OFFSET %2), '') "
                       "ORDER BY julianday(sale_date) DESC, rowid DESC LIMIT %3")
            .arg(condition.sql)
            .arg(salesHistoryLimit - 1)
            .arg(salesHistoryLimit);
    return database.watch(sql, condition.params + condition.params, parent);
}

std::vector<Sale> salesOf(const WatchedQuery& query)
{
    std::vector<Sale> sales;
    sales.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        sales.push_back(Sale::fromRow(row));
    return sales;
}

WatchedQuery* watchSalesTotals(AppDatabase& database, const QString& establishmentId, const SalesHistoryFilter& filter,
                               QObject* parent)
{
    const SqlCondition condition = historyCondition(establishmentId, filter);
    return database.watch(QStringLiteral("SELECT count(*) AS sales, coalesce(sum(total_amount), 0) AS total, "
                                         "coalesce(sum(paid_amount), 0) AS paid, coalesce(sum(balance_due), 0) AS due "
                                         "FROM standing_sales WHERE %1 AND status IN ('validated', 'partially_paid', 'paid')")
                              .arg(condition.sql),
                          condition.params, parent);
}

SalesHistoryTotals salesTotalsOf(const WatchedQuery& query)
{
    if (query.rows().empty())
        return {};
    const SqlRow& row = query.rows().front();
    return { .count = row.value(QStringLiteral("sales")).toLongLong(),
             .total = row.value(QStringLiteral("total")).toLongLong(),
             .paid = row.value(QStringLiteral("paid")).toLongLong(),
             .due = row.value(QStringLiteral("due")).toLongLong() };
}
