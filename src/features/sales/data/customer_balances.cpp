#include "features/sales/data/customer_balances.h"

#include "features/sales/domain/sale_values.h"

#include "core/database/watched_query.h"

WatchedQuery* watchCustomerBalances(AppDatabase& database, const QString& establishmentId, QObject* parent)
{
    // The status condition belongs to the join: a customer without such sales stays listed.
    const QString sql =
        QStringLiteral("SELECT %1, COALESCE(SUM(s.balance_due), 0) AS customer_balance FROM customers c "
                       "LEFT JOIN sales s ON s.customer_id = c.id AND %2 "
                       "WHERE c.establishment_id = ? AND c.deleted_at IS NULL "
                       "GROUP BY c.id ORDER BY c.full_name COLLATE BINARY, c.rowid")
            .arg(database.customers().prefixedColumns(QStringLiteral("c")),
                 SaleStatus::countedSql(QStringLiteral("s.status")));
    return database.watch(sql, { establishmentId }, parent);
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
