#include "features/sales/data/customer_balances.h"

#include "features/sales/domain/sale_values.h"

#include "core/database/watched_query.h"

WatchedQuery* watchCustomerBalances(AppDatabase& database, const QString& establishmentId, QObject* parent,
                                    std::optional<int> limit)
{
    // One customer's sum is read from the index of the sales by customer, status and balance
    // (idx_sales_customer_due) alone: a few entries per customer, whatever the number of sales.
    const QString sql =
        QStringLiteral("SELECT %1, (SELECT COALESCE(SUM(s.balance_due), 0) FROM standing_sales s "
                       "WHERE s.customer_id = c.id AND %2) AS customer_balance FROM customers c "
                       "WHERE c.establishment_id = ? AND c.deleted_at IS NULL "
                       "ORDER BY c.full_name COLLATE BINARY, c.rowid%3")
            .arg(database.customers().prefixedColumns(QStringLiteral("c")),
                 SaleStatus::countedSql(QStringLiteral("s.status")), limit ? QStringLiteral(" LIMIT ?") : QString());
    SqlParams params { establishmentId };
    if (limit)
        params << *limit;
    return database.watch(sql, params, parent);
}

WatchedQuery* watchCustomersOwed(AppDatabase& database, const QString& establishmentId, QObject* parent)
{
    // A balance of 0 adds nothing: only the sales of the partial index of what is due are read.
    const QString sql = QStringLiteral("SELECT COALESCE(SUM(s.balance_due), 0) AS owed FROM standing_sales s "
                                       "JOIN customers c ON c.id = s.customer_id "
                                       "WHERE s.balance_due <> 0 AND %1 AND c.establishment_id = ? AND c.deleted_at IS NULL")
                            .arg(SaleStatus::countedSql(QStringLiteral("s.status")));
    return database.watch(sql, { establishmentId }, parent);
}

qint64 customersOwedOf(const WatchedQuery& query)
{
    return query.rows().empty() ? 0 : query.rows().front().value(QStringLiteral("owed")).toLongLong();
}

std::vector<CustomerWithBalance> customerBalancesOf(const WatchedQuery& query)
{
    std::vector<CustomerWithBalance> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back({ .customer = Customer::fromRow(row, QStringLiteral("c")),
                         .balance = row.value(QStringLiteral("customer_balance")).toLongLong() });
    return rows;
}
