#include "features/establishments/shop_comparison.h"

#include "core/database/app_database.h"
#include "core/database/generated/organization_tables.h"
#include "core/utils/money.h"

namespace {

// Date-times are stored as text with their offset; julianday() reads every stored form, so
// the period is compared as instants rather than as texts.
const QString inPeriod = QStringLiteral("julianday(%1) >= julianday(?) AND julianday(%1) < julianday(?)");

qint64 integerOf(const SqlRow& row, int column)
{
    return row.at(column).toLongLong();
}

} // namespace

ShopStats readShopStats(AppDatabase& database, const Establishment& shop, const QDateTime& from,
                        const QDateTime& until)
{
    ShopStats stats { .establishment = shop };

    const SqlRows sales = database.customSelect(
        QStringLiteral("SELECT count(*), COALESCE(SUM(total_amount), 0) FROM standing_sales "
                       "WHERE establishment_id = ? "
                       "AND status NOT IN ('cancelled', 'refunded', 'draft') AND ")
            + inPeriod.arg(QStringLiteral("sale_date")),
        { shop.id, from, until });
    stats.salesCount = integerOf(sales.at(0), 0);
    stats.revenue = integerOf(sales.at(0), 1);

    const SqlRows payments = database.customSelect(
        QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM standing_payments "
                       "WHERE establishment_id = ? AND direction = 'in' "
                       "AND status = 'validated' AND ")
            + inPeriod.arg(QStringLiteral("payment_date")),
        { shop.id, from, until });
    stats.collected = integerOf(payments.at(0), 0);

    const SqlRows expenses = database.customSelect(
        QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM expenses "
                       "WHERE establishment_id = ? AND deleted_at IS NULL AND status = 'validated' AND ")
            + inPeriod.arg(QStringLiteral("expense_date")),
        { shop.id, from, until });
    stats.expenses = integerOf(expenses.at(0), 0);

    // Quantities are in thousandths, so the sum is in thousandths of a minor unit. Every
    // warehouse and variant of the shop's live products counts, active or not; balances at or
    // below zero count for nothing.
    const SqlRows stock = database.customSelect(
        QStringLiteral("SELECT COALESCE(SUM(b.quantity * p.purchase_price), 0) FROM stock_balances b "
                       "JOIN products p ON p.id = b.product_id "
                       "WHERE p.establishment_id = ? AND p.deleted_at IS NULL AND b.quantity > 0"),
        { shop.id });
    stats.stockValue = divRoundHalfUp(integerOf(stock.at(0), 0), 1000);

    return stats;
}
