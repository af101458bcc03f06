/*
 * Loads one sale with its lines, payments and customer, and watches a shop's list of sales and
 * their totals. The watch functions return a live query, whose rows salesOf and salesTotalsOf turn
 * into values; each reader expects the columns of its own query. List and totals share one
 * condition and one parameter list, which must change together.
 */
#include "features/sales/data/sale_detail_read.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"

namespace {

// The filter's condition over `sales`, with its parameters after the establishment's. Each
// optional part is switched off by a NULL parameter, so the statement text never depends on
// the input. Stored date-times carry their offset, so they compare through julianday().
const QString historyCondition = QStringLiteral(
    "establishment_id = ? "
    "AND (? IS NULL OR invoice_number LIKE '%' || ? || '%') "
    "AND (? IS NULL OR julianday(sale_date) >= julianday(?)) "
    "AND (? IS NULL OR julianday(sale_date) < julianday(?)) "
    "AND (? IS NULL OR status = ?)");

// Nine values for the nine markers of historyCondition, in its order: each optional value appears
// twice, once for its NULL test and once for the comparison. An empty filter gives the
// establishment followed by eight NULLs.
SqlParams historyParams(const QString& establishmentId, const SalesHistoryFilter& filter)
{
    const QString trimmed = filter.search.trimmed();
    const QVariant search = trimmed.isEmpty() ? QVariant() : QVariant(trimmed);
    const QVariant from = filter.from ? QVariant(*filter.from) : QVariant();
    const QVariant to = filter.to ? QVariant(*filter.to) : QVariant();
    const QVariant status = filter.status ? QVariant(*filter.status) : QVariant();
    return { establishmentId, search, search, from, from, to, to, status, status };
}

} // namespace

SaleDetailData readSaleDetail(AppDatabase& database, const QString& establishmentId, const QString& saleId)
{
    std::optional<Sale> sale = database.sales().findById(saleId);
    // A sale of another shop gets the same message as one that does not exist.
    if (!sale || sale->establishmentId != establishmentId)
        throw BusinessException(tr(QStringLiteral("Vente introuvable.")));

    SaleDetailData detail { .sale = std::move(*sale), .items = {}, .payments = {}, .customer = std::nullopt };
    detail.items = database.saleItems().select(QStringLiteral("sale_id = ?"), { saleId }, QStringLiteral("rowid"));
    // Both tables have columns of the same name, such as id, so each set is read under its own
    // prefix, the one fromRow() is given below. Payments come in the order their links were
    // stored.
    const SqlRows rows = database.customSelect(
        QStringLiteral("SELECT %1, %2 FROM sale_payments sp "
                       "JOIN payments p ON p.id = sp.payment_id "
                       "JOIN payment_methods m ON m.id = p.payment_method_id "
                       "WHERE sp.sale_id = ? ORDER BY sp.rowid")
            .arg(database.payments().prefixedColumns(QStringLiteral("p")),
                 database.paymentMethods().prefixedColumns(QStringLiteral("m"))),
        { saleId });
    detail.payments.reserve(rows.size());
    for (const SqlRow& row : rows)
        detail.payments.emplace_back(Payment::fromRow(row, QStringLiteral("p")), PaymentMethod::fromRow(row, QStringLiteral("m")));
    if (detail.sale.customerId)
        detail.customer = database.customers().findById(*detail.sale.customerId);
    return detail;
}

WatchedQuery* watchSales(AppDatabase& database, const QString& establishmentId, const SalesHistoryFilter& filter,
                         QObject* parent)
{
    // The condition goes in first. Its own '%' signs are followed by a quote, not a digit, so the
    // second arg() replaces %2 only. Sales of the same instant are ordered by rowid, the latest
    // stored first.
    return database.watch(QStringLiteral("SELECT * FROM sales WHERE %1 ORDER BY julianday(sale_date) DESC, rowid DESC LIMIT %2")
                              .arg(historyCondition)
                              .arg(salesHistoryLimit),
                          historyParams(establishmentId, filter), parent);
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
    // The filter's status and the fixed list both apply, so filtering on "cancelled" gives totals
    // of 0. sum() over no rows is NULL, hence the coalesce.
    return database.watch(QStringLiteral("SELECT count(*) AS sales, coalesce(sum(total_amount), 0) AS total, "
                                         "coalesce(sum(paid_amount), 0) AS paid, coalesce(sum(balance_due), 0) AS due "
                                         "FROM sales WHERE %1 AND status IN ('validated', 'partially_paid', 'paid')")
                              .arg(historyCondition),
                          historyParams(establishmentId, filter), parent);
}

SalesHistoryTotals salesTotalsOf(const WatchedQuery& query)
{
    // An aggregate without GROUP BY yields one row even when no sale matches; without any row the
    // totals stay at 0.
    if (query.rows().empty())
        return {};
    const SqlRow& row = query.rows().front();
    return { .count = row.value(QStringLiteral("sales")).toLongLong(),
             .total = row.value(QStringLiteral("total")).toLongLong(),
             .paid = row.value(QStringLiteral("paid")).toLongLong(),
             .due = row.value(QStringLiteral("due")).toLongLong() };
}
