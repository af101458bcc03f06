#pragma once

// The customers of an establishment with what each still owes on his sales: the balance is the
// sales' own (their balance_due), summed by the database in the listing query over the sales
// that count (SaleStatus::countedSql); nothing is stored on the customer. Reads only; no
// permission is checked; the establishment travels as a bound parameter.

#include "core/database/app_database.h"
#include "core/database/generated/partner_tables.h"

#include <QString>

#include <optional>
#include <vector>

class QObject;
class WatchedQuery;

struct CustomerWithBalance {
    Customer customer;
    // The sum of balance_due over the customer's sales that are not cancelled, refunded or draft.
    qint64 balance = 0;
};

// The establishment's not deleted customers (inactive ones included) with their balances, by
// name in byte order, the first `limit` only when given (the balances are summed for those
// alone); re-runs after any change of customers or sales. Owned by `parent`.
WatchedQuery* watchCustomerBalances(AppDatabase& database, const QString& establishmentId, QObject* parent,
                                    std::optional<int> limit = std::nullopt);
std::vector<CustomerWithBalance> customerBalancesOf(const WatchedQuery& query);

// What the establishment's not deleted customers owe in all: the sum of their balances, read from
// the sales that still owe something (or are owed); column "owed". Re-runs like the list.
WatchedQuery* watchCustomersOwed(AppDatabase& database, const QString& establishmentId, QObject* parent);
qint64 customersOwedOf(const WatchedQuery& query);
