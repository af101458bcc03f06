/*
 * Works out what to reorder. suggestions reads the active stocked products with their stock,
 * recent net sales and latest purchase in one query, turns the sales into a daily pace and hands
 * it to suggest, which decides on plain numbers without touching the database. Products that need
 * nothing are dropped; the rest are sorted by supplier, then by how soon they run out. No results
 * are kept between calls.
 */
#include "features/purchases/data/reorder_service.h"

#include "core/security/app_session.h"

#include <QHash>

#include <algorithm>
#include <cmath>

std::optional<qint64> ReorderSuggestion::daysOfCover() const
{
    if (dailySales <= 0)
        return std::nullopt;
    if (stock <= 0)
        return 0;
    // Whole division drops the part day: 5000 in stock at 2000 a day gives 2.
    return stock / dailySales;
}

ReorderService::ReorderService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

qint64 ReorderService::suggest(qint64 dailySales, qint64 minStock, const ReorderParams& params, qint64 stock)
{
    const qint64 d = dailySales;
    const qint64 horizon = d * (params.leadTimeDays + params.coverDays);
    const qint64 target = std::max(horizon, minStock > 0 ? 2 * minStock : 0);
    // Ordering starts when the stock is gone, is down to the minimum, or covers less than the
    // delivery time plus half the cover period. At 2000 a day with 7 and 14 days that point is
    // 28000 and the target 42000: a stock of 30000 suggests nothing, one of 19500 lacks 22500 and
    // suggests 23000.
    const bool needed = stock <= 0 || (minStock > 0 && stock <= minStock)
                        || (d > 0 && stock < d * (params.leadTimeDays + params.coverDays / 2));
    // A product at zero stock with neither sales nor a minimum counts as needed, but its target is
    // 0 as well, so nothing is ordered.
    if (!needed || target <= stock)
        return 0;
    return (target - stock + 999) / 1000 * 1000;
}

std::vector<ReorderSuggestion> ReorderService::suggestions(const AppSession& session, const ReorderParams& params)
{
    session.require(QStringLiteral("purchases.view"));
    // Calendar days back from now, so a daylight-saving change does not shift the window.
    const QDateTime windowStart = m_clock.now().addDays(-params.analysisDays);

    // %1 takes the column to read. Both uses share one ordering, down to the rowids, so supplier
    // and cost come from the same purchase line.
    const QString latestLine =
        QStringLiteral("(SELECT %1 FROM purchase_items pi JOIN purchases pu ON pu.id = pi.purchase_id "
                       "WHERE pi.product_id = p.id AND pu.status <> 'cancelled' AND pu.deleted_at IS NULL "
                       "ORDER BY pu.purchase_date DESC, pu.rowid DESC, pi.rowid DESC LIMIT 1)");
    const QString sql =
        QStringLiteral("SELECT p.id AS id, p.name AS name, p.min_stock AS min_stock, p.purchase_price AS purchase_price, "
                       "COALESCE((SELECT SUM(b.quantity) FROM stock_balances b WHERE b.product_id = p.id), 0) AS stock, "
                       "COALESCE((SELECT SUM(CASE WHEN m.movement_type = 'sale' THEN m.quantity_out ELSE 0 END) "
                       "- SUM(CASE WHEN m.movement_type = 'sale_cancel' THEN m.quantity_in ELSE 0 END) "
                       "FROM stock_movements m WHERE m.product_id = p.id AND m.movement_date >= ? "
                       "AND m.movement_type IN ('sale', 'sale_cancel')), 0) AS sold, ")
        + latestLine.arg(QStringLiteral("pu.supplier_id")) + QStringLiteral(" AS supplier_id, ")
        + latestLine.arg(QStringLiteral("pi.unit_cost")) + QStringLiteral(" AS last_cost ")
        + QStringLiteral("FROM products p WHERE p.establishment_id = ? AND p.deleted_at IS NULL AND p.is_active = 1 "
                         "AND p.is_stockable = 1 AND p.product_type <> 'service' ORDER BY p.name, p.rowid");
    // Values bind in the order of the question marks: the window start, inside the sold subquery,
    // comes before the establishment.
    const SqlRows rows = m_database.customSelect(sql, { windowStart, session.establishment.id });

    QHash<QString, QString> supplierNames;
    for (const SqlRow& row : m_database.customSelect(QStringLiteral("SELECT id, name FROM suppliers")))
        supplierNames.insert(row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("name")).toString());

    std::vector<ReorderSuggestion> result;
    for (const SqlRow& row : rows) {
        // Cancelling a sale made before the window can push the net below zero. The upper limit
        // keeps the value exact as a double.
        const qint64 sold = std::clamp<qint64>(row.value(QStringLiteral("sold")).toLongLong(), 0, qint64(1) << 52);
        // Rounding up keeps a slow seller from counting as unsold: 1000 over 30 days gives 34.
        const qint64 daily = params.analysisDays < 1
                                 ? 0
                                 : static_cast<qint64>(std::ceil(static_cast<double>(sold) / params.analysisDays));
        ReorderSuggestion suggestion;
        suggestion.productId = row.value(QStringLiteral("id")).toString();
        suggestion.name = row.value(QStringLiteral("name")).toString();
        suggestion.stock = row.value(QStringLiteral("stock")).toLongLong();
        suggestion.minStock = row.value(QStringLiteral("min_stock")).toLongLong();
        suggestion.dailySales = daily;
        suggestion.quantity = suggest(daily, suggestion.minStock, params, suggestion.stock);
        if (suggestion.quantity < 1)
            continue;
        const QVariant lastCost = row.value(QStringLiteral("last_cost"));
        suggestion.unitCost =
            lastCost.isNull() ? row.value(QStringLiteral("purchase_price")).toLongLong() : lastCost.toLongLong();
        const QVariant supplier = row.value(QStringLiteral("supplier_id"));
        if (!supplier.isNull()) {
            suggestion.supplierId = supplier.toString();
            if (supplierNames.contains(*suggestion.supplierId))
                suggestion.supplierName = supplierNames.value(*suggestion.supplierId);
        }
        result.push_back(std::move(suggestion));
    }

    const QString last(QChar(0xFFFF));
    // Stable, so that equal entries keep the query's order by product name.
    std::stable_sort(result.begin(), result.end(), [&](const ReorderSuggestion& a, const ReorderSuggestion& b) {
        const QString& nameA = a.supplierName ? *a.supplierName : last;
        const QString& nameB = b.supplierName ? *b.supplierName : last;
        if (nameA != nameB)
            return nameA < nameB;
        return a.daysOfCover().value_or(qint64(1) << 30) < b.daysOfCover().value_or(qint64(1) << 30);
    });
    return result;
}
