// PharmacyService: the batches as the batches screen lists them, its expiry figures, and the
// trace of one batch.

#include "features/pharmacy/data/pharmacy_service.h"

#include "core/database/statement_row.h"
#include "core/database/watched_query.h"
#include "core/utils/calendar_day.h"
#include "core/utils/text_fold.h"

#include <QHash>

#include <algorithm>
#include <any>

// Builds one SELECT from the filter, the search and the row limit. The values are bound by
// position, so `params` must grow in the order of the question marks: establishment, filter days,
// search pattern twice, limit. Today is read once, when the watch is created, and each later run
// binds that same day.
WatchedQuery* PharmacyService::watchBatches(const QString& establishmentId, const QString& filter, const QString& search,
                                            QObject* parent, std::optional<int> rows)
{
    const QString day = today();
    QString condition;
    SqlParams params { establishmentId };
    // Both ends count: with today at 1 March the window runs from 1 March to 30 May, and a batch
    // that expires today is still expiring, not expired. The comparison needs day strings that
    // sort in calendar order.
    if (filter == BatchFilter::expiring) {
        condition = QStringLiteral("AND b.quantity > 0 AND b.expiry_date >= ? AND b.expiry_date <= ? ");
        params << day << CalendarDay::add(day, 90);
    } else if (filter == BatchFilter::expired) {
        condition = QStringLiteral("AND b.quantity > 0 AND b.expiry_date < ? ");
        params << day;
    } else if (filter == BatchFilter::blocked) {
        // Unlike the two expiry filters, this one lists batches whatever quantity they hold.
        condition = QStringLiteral("AND b.status = 'blocked' ");
    } else if (filter != BatchFilter::all) {
        // A filter name not known here falls back to the batches in stock; only `all` leaves the
        // condition empty and so shows used-up batches too.
        condition = QStringLiteral("AND b.quantity > 0 ");
    }
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        // The column and the typed text are folded alike, so that they can match. The same pattern
        // is bound twice, once for the product's name and once for the batch number.
        condition += QStringLiteral("AND (fold(p.name) LIKE ? OR fold(b.batch_number) LIKE ?) ");
        const QString pattern = foldedContainsPattern(text);
        params << pattern << pattern;
    }
    // The column order is a contract with the decoder below: batch, product, then supplier name.
    // The LEFT JOIN keeps batches without a supplier, and the rowid settles ties so that equal
    // rows do not change places between runs. Each condition ends in a space because ORDER BY
    // follows it directly.
    const QString sql = QStringLiteral("SELECT %1, %2, s.name AS supplier_name FROM pharmacy_batches b "
                                       "JOIN products p ON p.id = b.product_id "
                                       "LEFT JOIN suppliers s ON s.id = b.supplier_id "
                                       "WHERE b.establishment_id = ? AND b.deleted_at IS NULL %3"
                                       "ORDER BY b.expiry_date, p.name, b.rowid LIMIT ?")
                            .arg(m_database.pharmacyBatches().prefixedColumns(QStringLiteral("b")),
                                 m_database.products().prefixedColumns(QStringLiteral("p")), condition);
    // A negative limit reads every row.
    params << (rows ? std::max(*rows, 0) : -1);
    // Each run decodes its rows in place: the batch's columns, the product's, the supplier.
    auto decode = [](DatabaseConnection& connection, const QString& statement, const SqlParams& values) {
        std::vector<BatchView> views;
        connection.each(statement, values, [&](const StatementRow& row) {
            // The supplier's name comes after both blocks of columns: if a batch had 10 columns
            // and a product 20, the product would start at index 10 and the name would be at index
            // 30.
            constexpr int supplier = PharmacyBatch::columnCount + Product::columnCount;
            views.push_back({ .batch = PharmacyBatch::fromStatement(row, 0),
                              .product = Product::fromStatement(row, PharmacyBatch::columnCount),
                              .supplierName = row.optionalText(supplier) });
        });
        // The type stored here must stay exactly the one batchViewsOf() casts to.
        return std::any(std::move(views));
    };
    return new WatchedQuery(m_database.connection(), sql, params, std::move(decode), parent);
}

std::vector<BatchView> PharmacyService::batchViewsOf(const WatchedQuery& query)
{
    // The pointer form of any_cast gives null instead of throwing when the query holds no result
    // or one of another type; the caller then gets an empty list.
    const auto* views = std::any_cast<std::vector<BatchView>>(&query.decoded());
    return views ? *views : std::vector<BatchView>();
}

// One row of four counts. A batch in stock falls in at most one expiry band: before today is
// expired, today to day 30 critical, day 31 to day 90 warning, and later none. The blocked count
// is separate, so a blocked batch in stock can also be counted in a band.
WatchedQuery* PharmacyService::watchSummary(const QString& establishmentId, QObject* parent)
{
    const QString day = today();
    // Read by summaryOf with the unbatched count, which reads the balances: they are followed
    // too, so that a change of stock runs the figures again. Each figure is a count over the batches holding stock (or
    // the blocked ones) that a reading index holds in expiry order.
    const QString sql = QStringLiteral(
        "SELECT "
        "(SELECT COUNT(*) FROM pharmacy_batches WHERE establishment_id = ?1 AND deleted_at IS NULL AND quantity > 0 "
        " AND expiry_date < ?2) AS expired, "
        "(SELECT COUNT(*) FROM pharmacy_batches WHERE establishment_id = ?1 AND deleted_at IS NULL AND quantity > 0 "
        " AND expiry_date >= ?2 AND expiry_date <= ?3) AS critical, "
        "(SELECT COUNT(*) FROM pharmacy_batches WHERE establishment_id = ?1 AND deleted_at IS NULL AND quantity > 0 "
        " AND expiry_date > ?3 AND expiry_date <= ?4) AS warning, "
        "(SELECT COUNT(*) FROM pharmacy_batches WHERE establishment_id = ?1 AND deleted_at IS NULL AND status = 'blocked' "
        " AND quantity > 0) AS blocked");
    // Fills ?1 to ?4 in this order: establishment, today, today plus 30 days, today plus 90 days.
    // The numbered markers let one value serve several subqueries.
    WatchedQuery* query =
        m_database.watch(sql, { establishmentId, day, CalendarDay::add(day, 30), CalendarDay::add(day, 90) }, parent);
    query->watchAlso({ QStringLiteral("stock_balances") });
    return query;
}

// Joins two readings: the four counts come from the watched row, while the unbatched count is
// queried afresh on each call. That last figure counts products, not units: a tracked product with
// 12000 in its balances and 9000 in its batches adds one, and one with 9000 in both adds nothing.
ExpirySummary PharmacyService::summaryOf(const WatchedQuery& query, const QString& establishmentId)
{
    ExpirySummary summary;
    // Without a row yet, the four counts keep their initial values.
    if (!query.rows().empty()) {
        const SqlRow& row = query.rows().front();
        summary.expired = row.value(QStringLiteral("expired")).toLongLong();
        summary.critical = row.value(QStringLiteral("critical")).toLongLong();
        summary.warning = row.value(QStringLiteral("warning")).toLongLong();
        summary.blocked = row.value(QStringLiteral("blocked")).toLongLong();
    }
    // From the records (CROSS JOIN keeps SQLite to that order): both sums come from reading
    // indexes alone, and the product's establishment is read only for a record left with stock
    // outside its batches.
    summary.unbatched =
        m_database.connection()
            .selectValue(QStringLiteral(
                             "SELECT COUNT(*) FROM pharmacy_products r CROSS JOIN products p ON p.id = r.product_id "
                             "WHERE r.is_batch_tracked = 1 AND r.deleted_at IS NULL "
                             "AND (SELECT COALESCE(SUM(sb.quantity), 0) FROM stock_balances sb WHERE sb.product_id = r.product_id) "
                             "  > (SELECT COALESCE(SUM(b.quantity), 0) FROM pharmacy_batches b "
                             "     WHERE b.product_id = r.product_id AND b.deleted_at IS NULL) "
                             "AND p.establishment_id = ?"),
                         { establishmentId })
            .toLongLong();
    return summary;
}

// Reads the batch's movements in date order, then fetches the sales and prescriptions they refer
// to in one query each, and finally joins them in memory by sale id. There is one line per
// movement, in the same order.
std::vector<BatchTraceLine> PharmacyService::batchTrace(const QString& batchId)
{
    const std::vector<PharmacyBatchMovement> movements = m_database.pharmacyBatchMovements().select(
        QStringLiteral("batch_id = ?"), { batchId }, QStringLiteral("movement_date, created_at, rowid"));
    SqlParams saleIds;
    // A sale that drew on the batch several times is asked for once.
    for (const PharmacyBatchMovement& movement : movements)
        if (movement.referenceType == QStringLiteral("sale") && movement.referenceId && !saleIds.contains(*movement.referenceId))
            saleIds << *movement.referenceId;

    struct SaleFacts {
        QString invoiceNumber;
        std::optional<QString> customerName;
    };
    QHash<QString, SaleFacts> sales;
    QHash<QString, PharmacyPrescription> prescriptions;
    if (!saleIds.isEmpty()) {
        // One marker per sale id; the same list of markers and values serves both lookups.
        const QString markers = boundMarkers(saleIds.size());
        for (const SqlRow& row : m_database.customSelect(
                 QStringLiteral("SELECT s.id AS id, s.invoice_number AS invoice_number, c.full_name AS customer_name "
                                "FROM sales s LEFT JOIN customers c ON c.id = s.customer_id WHERE s.id IN (%1)")
                     .arg(markers),
                 saleIds)) {
            // A sale without a customer keeps a null name, distinct from an empty one.
            const QVariant customer = row.value(QStringLiteral("customer_name"));
            sales.insert(row.value(QStringLiteral("id")).toString(),
                         { row.value(QStringLiteral("invoice_number")).toString(),
                           customer.isNull() ? std::nullopt : std::optional<QString>(customer.toString()) });
        }
        // Read in rowid order with the first one kept, so a sale with several prescriptions shows
        // the one with the lowest rowid. Dereferencing saleId holds because SQL's IN never matches
        // a null.
        for (PharmacyPrescription& prescription : m_database.pharmacyPrescriptions().select(
                 QStringLiteral("sale_id IN (%1)").arg(markers), saleIds, QStringLiteral("rowid")))
            if (!prescriptions.contains(*prescription.saleId))
                prescriptions.insert(*prescription.saleId, std::move(prescription));
    }

    std::vector<BatchTraceLine> lines;
    lines.reserve(movements.size());
    for (const PharmacyBatchMovement& movement : movements) {
        BatchTraceLine line { .movement = movement };
        if (movement.referenceType == QStringLiteral("sale") && movement.referenceId) {
            // A sale that was not found leaves the invoice and customer unset, and the movement is
            // still listed.
            if (const auto sale = sales.constFind(*movement.referenceId); sale != sales.constEnd()) {
                line.invoiceNumber = sale->invoiceNumber;
                line.customerName = sale->customerName;
            }
            if (const auto prescription = prescriptions.constFind(*movement.referenceId); prescription != prescriptions.constEnd()) {
                line.patientName = prescription->patientName;
                line.prescriptionNumber = prescription->prescriptionNumber;
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}
