#pragma once

// The reads behind the sales history: an establishment's sales and their totals. Reads only; no
// permission is checked. Every value travels as a bound parameter.

#include "core/database/app_database.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class WatchedQuery;

// What the history lists. Absent bounds and status do not filter.
struct SalesHistoryFilter {
    // Matched, trimmed, anywhere in the invoice number (SQL LIKE: ASCII letters without case;
    // "%" and "_" act as wildcards). Blank: no filter.
    QString search;
    // Sales dated at or after `from` and strictly before `to`: callers give local midnights of
    // calendar days, so a sale at 00:00 of the first day is in and one at 00:00 of the day after
    // the last is out.
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
    // One status code ("validated", "partially_paid", "paid", "cancelled", "refunded", "draft").
    std::optional<QString> status;
    bool operator==(const SalesHistoryFilter&) const = default;
};

// At most this many sales are listed, newest first.
inline constexpr int salesHistoryLimit = 300;

// The establishment's sales that stand (standing_sales: not a bill taken back because the same
// lines were billed on another computer first) matching `filter`, whatever their status, newest sale
// date first, at most salesHistoryLimit rows; re-run whenever `sales` changes. Owned by `parent`.
WatchedQuery* watchSales(AppDatabase& database, const QString& establishmentId, const SalesHistoryFilter& filter,
                         QObject* parent);
std::vector<Sale> salesOf(const WatchedQuery& query);

// The sums over every sale matching the filter (not only the listed ones) that counts as a sale:
// "validated", "partially_paid" and "paid". Cancelled, refunded and draft sales are listed but
// not counted. Read from the index of the counted sales' amounts by date (idx_sales_history_totals)
// when no search is typed; the history asks for them over a chosen period only.
struct SalesHistoryTotals {
    qint64 count = 0;
    qint64 total = 0;
    qint64 paid = 0;
    qint64 due = 0;
    bool operator==(const SalesHistoryTotals&) const = default;
};
WatchedQuery* watchSalesTotals(AppDatabase& database, const QString& establishmentId, const SalesHistoryFilter& filter,
                               QObject* parent);
SalesHistoryTotals salesTotalsOf(const WatchedQuery& query);
