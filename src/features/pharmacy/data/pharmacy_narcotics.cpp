// PharmacyService: the narcotics register of a period, computed from the stock ledger.

#include "features/pharmacy/data/pharmacy_service.h"

#include "core/database/date_time_codec.h"
#include "core/database/date_time_conditions.h"
#include "core/security/app_session.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace {

// Ids bound in one IN list at most, well under SQLite's limit on variables.
constexpr qsizetype idsPerRead = 500;

// Runs `read` for each slice of `ids`.
void inSlices(const QStringList& ids, const std::function<void(const SqlParams&, const QString& markers)>& read)
{
    // With 1200 ids the callback runs three times, on 500, 500 and 200 ids. An empty list runs no
    // read at all. Callers must gather results across calls, since no single call sees the whole
    // list.
    for (qsizetype from = 0; from < ids.size(); from += idsPerRead) {
        SqlParams slice;
        for (qsizetype i = from; i < std::min(ids.size(), from + idsPerRead); ++i)
            slice << ids[i];
        // The markers are counted from this slice, so the last, shorter one still has exactly one
        // marker per bound id.
        read(slice, boundMarkers(slice.size()));
    }
}

} // namespace

// Returns one entry per stock movement of a narcotic in the period, each with the product's
// balance after it. A product with no movement in the period has no entry, even if it holds stock.
std::vector<NarcoticEntry> PharmacyService::narcoticsRegister(const AppSession& session, const QDateTime& start,
                                                              const QDateTime& end)
{
    session.require(QStringLiteral("pharmacy.view"));
    // The bounds compare instants, whatever offset a movement was stored at. Each narcotic's
    // balance at the start is one sum over its movements before the period, read through the
    // product index; then only the period's movements are walked, in the register's order. The
    // rows stay narrow; products, prescriptions and batches are read afterwards by lists of ids.
    // Both reads start from the narcotic records (CROSS JOIN keeps SQLite to that order) and reach
    // their movements through the product index, never the whole ledger.
    const SqlCondition inPeriod = dateTimeAtOrAfter(QStringLiteral("m.movement_date"), start);
    // The start is included and the end excluded, so with two periods that meet at the same
    // instant, a movement at that instant falls in the second only.
    const SqlCondition beforeEnd = dateTimeBefore(QStringLiteral("m.movement_date"), end);
    // The values must follow the order of the markers in the text: the establishment, then the end
    // condition as %1, then the period condition as %2. The second query below takes the two
    // conditions the other way round.
    SqlParams openingParams { session.establishment.id };
    openingParams += beforeEnd.params;
    openingParams += inPeriod.params;
    // Holds the running balance by product id. It starts as the opening balance and is moved
    // forward by each entry built in the last loop.
    QHash<QString, qint64> balances;
    // "Before the end and not in the period" leaves just the movements before the start. The inner
    // COALESCE makes an unknown result count as outside the period, and the outer one gives 0 to a
    // narcotic that has no earlier movement.
    for (const SqlRow& row : m_database.customSelect(
             QStringLiteral("SELECT r.product_id AS product_id, "
                            "(SELECT COALESCE(SUM(m.quantity_in - m.quantity_out), 0) FROM stock_movements m "
                            " WHERE m.product_id = r.product_id AND m.establishment_id = ? AND %1 AND NOT COALESCE(%2, 0)) "
                            "AS opening "
                            "FROM pharmacy_products r WHERE r.deleted_at IS NULL AND r.is_narcotic = 1")
                 .arg(beforeEnd.sql, inPeriod.sql),
             openingParams))
        balances.insert(row.value(QStringLiteral("product_id")).toString(), row.value(QStringLiteral("opening")).toLongLong());

    SqlParams params { session.establishment.id };
    params += inPeriod.params;
    params += beforeEnd.params;
    // The id after the name keeps two products of the same name apart. Within a product the
    // movements go by instant, then creation time, then rowid, so that ties always fall the same
    // way; the running balance depends on this order.
    const QString sql =
        QStringLiteral("SELECT m.product_id AS product_id, m.id AS movement_id, m.movement_date AS movement_date, "
                       "m.movement_type AS movement_type, m.quantity_in AS quantity_in, m.quantity_out AS quantity_out, "
                       "m.reference_type AS reference_type, m.reference_id AS reference_id "
                       "FROM pharmacy_products r "
                       "CROSS JOIN stock_movements m ON m.product_id = r.product_id "
                       "JOIN products p ON p.id = m.product_id "
                       "WHERE r.deleted_at IS NULL AND r.is_narcotic = 1 AND m.establishment_id = ? AND %1 AND %2 "
                       "ORDER BY p.name, p.id, julianday(m.movement_date), m.created_at, m.rowid")
            .arg(inPeriod.sql, beforeEnd.sql);
    const SqlRows rows = m_database.customSelect(sql, params);

    QStringList productIds;
    QStringList saleIds;
    QStringList saleMovementIds;
    for (const SqlRow& row : rows) {
        const QString productId = row.value(QStringLiteral("product_id")).toString();
        // The query groups rows by product, so comparing with the last id is enough to list each
        // product once. A change to the sort order would bring duplicates back.
        if (productIds.isEmpty() || productIds.back() != productId)
            productIds << productId;
        // Only movements that refer to a sale can have a prescription here, so only their ids are
        // collected. A sale with several movements appears several times in saleIds.
        if (row.value(QStringLiteral("reference_type")).toString() == QStringLiteral("sale")
            && !row.value(QStringLiteral("reference_id")).isNull()) {
            saleIds << row.value(QStringLiteral("reference_id")).toString();
            saleMovementIds << row.value(QStringLiteral("movement_id")).toString();
        }
    }
    QHash<QString, Product> products;
    inSlices(productIds, [&](const SqlParams& ids, const QString& markers) {
        for (Product& product : m_database.products().select(QStringLiteral("id IN (%1)").arg(markers), ids))
            products.insert(product.id, std::move(product));
    });
    QHash<QString, PharmacyPrescription> prescriptions;
    inSlices(saleIds, [&](const SqlParams& ids, const QString& markers) {
        // Reading by rowid and keeping the first one found gives a sale its earliest prescription
        // row. The contains test also covers a sale id repeated in two slices. Dereferencing
        // saleId is sound because the condition matches no row where it is null.
        for (PharmacyPrescription& prescription : m_database.pharmacyPrescriptions().select(
                 QStringLiteral("sale_id IN (%1)").arg(markers), ids, QStringLiteral("rowid")))
            if (!prescriptions.contains(*prescription.saleId))
                prescriptions.insert(*prescription.saleId, std::move(prescription));
    });
    QHash<QString, QStringList> batchNumbers;
    // Batches hang on the stock movement and not on the sale, so two movements of one sale each
    // show their own batch numbers.
    inSlices(saleMovementIds, [&](const SqlParams& ids, const QString& markers) {
        for (const SqlRow& batch : m_database.customSelect(
                 QStringLiteral("SELECT bm.stock_movement_id AS movement_id, b.batch_number AS number "
                                "FROM pharmacy_batch_movements bm JOIN pharmacy_batches b ON b.id = bm.batch_id "
                                "WHERE bm.stock_movement_id IN (%1) ORDER BY bm.rowid")
                     .arg(markers),
                 ids)) {
            QStringList& numbers = batchNumbers[batch.value(QStringLiteral("movement_id")).toString()];
            const QString number = batch.value(QStringLiteral("number")).toString();
            // A movement may draw on the same batch number more than once; it is shown once, at
            // its first place.
            if (!numbers.contains(number))
                numbers << number;
        }
    });

    std::vector<NarcoticEntry> entries;
    entries.reserve(static_cast<std::size_t>(rows.size()));
    // This second pass must follow the rows in the order of the query, as each balance builds on
    // the one before.
    for (const SqlRow& row : rows) {
        const QString productId = row.value(QStringLiteral("product_id")).toString();
        const qint64 in = row.value(QStringLiteral("quantity_in")).toLongLong();
        const qint64 out = row.value(QStringLiteral("quantity_out")).toLongLong();
        // A reference into the hash, so the sum is kept for the product's next movement. From an
        // opening balance of 20, an exit of 5 gives 15 and an entry of 30 then gives 45.
        qint64& balance = balances[productId];
        balance += in - out;
        NarcoticEntry entry { .date = DateTimeCodec::fromSql(row.value(QStringLiteral("movement_date")).toString()),
                              .product = products.value(productId),
                              .movementType = row.value(QStringLiteral("movement_type")).toString(),
                              .quantityIn = in,
                              .quantityOut = out,
                              .balance = balance };
        // The same test as in the collecting pass, so a lookup is made only for ids that were
        // read. Other movements keep an empty prescription and no batch numbers.
        if (row.value(QStringLiteral("reference_type")).toString() == QStringLiteral("sale")
            && !row.value(QStringLiteral("reference_id")).isNull()) {
            const QString saleId = row.value(QStringLiteral("reference_id")).toString();
            // A sale made without a prescription is still listed, with that field left unset.
            if (const auto found = prescriptions.constFind(saleId); found != prescriptions.constEnd())
                entry.prescription = *found;
            // A movement with no known batch gives an empty list, which joins to an empty text.
            entry.batchNumbers = batchNumbers.value(row.value(QStringLiteral("movement_id")).toString()).join(QStringLiteral(", "));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
