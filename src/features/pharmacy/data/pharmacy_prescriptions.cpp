// PharmacyService: the prescriptions register and the detail of one prescription.

#include "features/pharmacy/data/pharmacy_service.h"

#include "core/database/watched_query.h"
#include "core/utils/text_fold.h"
#include "core/security/app_session.h"

#include <stdexcept>

// Two reads serve the prescriptions: a watched list for the register, and the full detail of one
// prescription. The list query joins each prescription to its standing sale in one row, and
// prescriptionViewsOf turns those rows into views, so the two must agree on the r and s prefixes
// and on sale_found. The detail starts from the prescription, then follows its links to the
// customer, the sale, the sale's items and the batches they came from.
WatchedQuery* PharmacyService::watchPrescriptions(const QString& establishmentId, const QString& search, QObject* parent)
{
    SqlParams params { establishmentId };
    QString condition;
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        // The trailing space matters, because ORDER BY follows directly in the final text. The
        // columns and the search text are both folded, so they are compared in the same form.
        condition = QStringLiteral("AND (fold(r.patient_name) LIKE ? OR fold(r.prescriber) LIKE ? "
                                   "OR fold(r.prescription_number) LIKE ?) ");
        const QString pattern = foldedContainsPattern(text);
        params << pattern << pattern << pattern;
    }
    // The left join keeps a prescription whose sale is missing from standing_sales. Such rows sort
    // last, and the others go from the newest sale to the oldest. At most 300 rows are returned,
    // so older prescriptions are reached by searching.
    const QString sql = QStringLiteral("SELECT %1, %2, s.id AS sale_found FROM pharmacy_prescriptions r "
                                       "LEFT JOIN standing_sales s ON s.id = r.sale_id "
                                       "WHERE r.establishment_id = ? AND r.deleted_at IS NULL %3"
                                       "ORDER BY s.sale_date IS NULL, s.sale_date DESC, r.created_at DESC, r.rowid DESC "
                                       "LIMIT 300")
                            .arg(m_database.pharmacyPrescriptions().prefixedColumns(QStringLiteral("r")),
                                 m_database.sales().prefixedColumns(QStringLiteral("s")), condition);
    return m_database.watch(sql, params, parent);
}

std::vector<PrescriptionView> PharmacyService::prescriptionViewsOf(const WatchedQuery& query)
{
    std::vector<PrescriptionView> views;
    views.reserve(query.rows().size());
    // When the join found no sale, all the s columns are null, so sale_found is tested before a
    // Sale is built from them.
    for (const SqlRow& row : query.rows())
        views.push_back({ .prescription = PharmacyPrescription::fromRow(row, QStringLiteral("r")),
                          .sale = row.value(QStringLiteral("sale_found")).isNull()
                              ? std::nullopt
                              : std::optional<Sale>(Sale::fromRow(row, QStringLiteral("s"))) });
    return views;
}

PrescriptionDetail PharmacyService::prescriptionDetail(const AppSession& session, const QString& prescriptionId)
{
    // The establishment is part of the condition, so an id belonging to another establishment is
    // reported as not found.
    const std::optional<PharmacyPrescription> prescription = m_database.pharmacyPrescriptions().selectOne(
        QStringLiteral("id = ? AND establishment_id = ?"), { prescriptionId, session.establishment.id });
    if (!prescription)
        throw std::runtime_error(QStringLiteral("pharmacy_prescriptions %1 introuvable").arg(prescriptionId).toStdString());
    PrescriptionDetail detail { .prescription = *prescription };
    if (prescription->customerId)
        detail.customer = m_database.customers().findById(*prescription->customerId);
    // The sale is taken only if standing_sales still lists it; otherwise the detail is returned
    // without a sale and without lines.
    if (prescription->saleId)
        detail.sale = m_database.sales().selectOne(QStringLiteral("rowid IN (SELECT rowid FROM standing_sales WHERE id = ?)"),
                                                   { *prescription->saleId });
    if (!detail.sale)
        return detail;

    // The notes of a sale's batch movement are read as the id of the sale item it served, and that
    // is the only link between batch and item here. Changing what is written there would empty the
    // batches below.
    const QString sql = QStringLiteral("SELECT %1, m.notes AS item_id, m.quantity_out AS taken "
                                       "FROM pharmacy_batch_movements m JOIN pharmacy_batches b ON b.id = m.batch_id "
                                       "WHERE m.reference_type = 'sale' AND m.reference_id = ? AND m.quantity_out > 0 "
                                       "ORDER BY m.rowid")
                            .arg(m_database.pharmacyBatches().prefixedColumns(QStringLiteral("b")));
    const SqlRows taken = m_database.customSelect(sql, { detail.sale->id });
    // The batch rows were read once for the whole sale and are shared out here. An item of 10
    // units taken as 4 from one batch and 6 from another gets two batches, with 4 and 6; an item
    // with no matching movement keeps an empty list.
    for (SaleItem& item : m_database.saleItems().select(QStringLiteral("sale_id = ?"), { detail.sale->id }, QStringLiteral("rowid"))) {
        DispensedLine line { .item = std::move(item) };
        for (const SqlRow& row : taken)
            if (row.value(QStringLiteral("item_id")).toString() == line.item.id)
                line.batches.emplace_back(PharmacyBatch::fromRow(row, QStringLiteral("b")),
                                          row.value(QStringLiteral("taken")).toLongLong());
        detail.lines.push_back(std::move(line));
    }
    return detail;
}
