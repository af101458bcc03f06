// PharmacyService: the narcotics register of a period, computed from the stock ledger.

#include "features/pharmacy/data/pharmacy_service.h"

#include "core/database/date_time_codec.h"
#include "core/database/date_time_conditions.h"
#include "core/security/app_session.h"

#include <QHash>
#include <QStringList>

std::vector<NarcoticEntry> PharmacyService::narcoticsRegister(const AppSession& session, const QDateTime& start,
                                                              const QDateTime& end)
{
    session.require(QStringLiteral("pharmacy.view"));
    // Every narcotic movement up to the end, so that balances start from the first one; the
    // bounds compare instants, whatever offset a movement was stored at.
    const SqlCondition inPeriod = dateTimeAtOrAfter(QStringLiteral("m.movement_date"), start);
    const SqlCondition beforeEnd = dateTimeBefore(QStringLiteral("m.movement_date"), end);
    SqlParams params = inPeriod.params;
    params << session.establishment.id;
    params += beforeEnd.params;
    const QString sql =
        QStringLiteral("SELECT %1, m.id AS movement_id, m.movement_date AS movement_date, m.movement_type AS movement_type, "
                       "m.quantity_in AS quantity_in, m.quantity_out AS quantity_out, m.reference_type AS reference_type, "
                       "m.reference_id AS reference_id, CASE WHEN %2 THEN 1 ELSE 0 END AS in_period "
                       "FROM stock_movements m "
                       "JOIN pharmacy_products r ON r.product_id = m.product_id AND r.deleted_at IS NULL "
                       "JOIN products p ON p.id = m.product_id "
                       "WHERE m.establishment_id = ? AND r.is_narcotic = 1 AND %3 "
                       "ORDER BY p.name, p.id, julianday(m.movement_date), m.created_at, m.rowid")
            .arg(m_database.products().prefixedColumns(QStringLiteral("p")), inPeriod.sql, beforeEnd.sql);

    std::vector<NarcoticEntry> entries;
    QHash<QString, qint64> balances;
    for (const SqlRow& row : m_database.customSelect(sql, params)) {
        const Product product = Product::fromRow(row, QStringLiteral("p"));
        const qint64 in = row.value(QStringLiteral("quantity_in")).toLongLong();
        const qint64 out = row.value(QStringLiteral("quantity_out")).toLongLong();
        qint64& balance = balances[product.id];
        balance += in - out;
        if (row.value(QStringLiteral("in_period")).toInt() != 1)
            continue;
        NarcoticEntry entry { .date = DateTimeCodec::fromSql(row.value(QStringLiteral("movement_date")).toString()),
                              .product = product,
                              .movementType = row.value(QStringLiteral("movement_type")).toString(),
                              .quantityIn = in,
                              .quantityOut = out,
                              .balance = balance };
        const QVariant reference = row.value(QStringLiteral("reference_id"));
        if (row.value(QStringLiteral("reference_type")).toString() == QStringLiteral("sale") && !reference.isNull()) {
            entry.prescription = m_database.pharmacyPrescriptions().selectOne(QStringLiteral("sale_id = ?"), { reference });
            QStringList numbers;
            for (const SqlRow& batch : m_database.customSelect(
                     QStringLiteral("SELECT b.batch_number AS number FROM pharmacy_batch_movements bm "
                                    "JOIN pharmacy_batches b ON b.id = bm.batch_id WHERE bm.stock_movement_id = ? "
                                    "ORDER BY bm.rowid"),
                     { row.value(QStringLiteral("movement_id")) })) {
                const QString number = batch.value(QStringLiteral("number")).toString();
                if (!numbers.contains(number))
                    numbers << number;
            }
            entry.batchNumbers = numbers.join(QStringLiteral(", "));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
