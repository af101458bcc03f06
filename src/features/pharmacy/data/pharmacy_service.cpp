// PharmacyService: construction, medicine records and the medicine list. Dispensing and the
// batches are in pharmacy_dispensing.cpp and pharmacy_batches.cpp.

#include "features/pharmacy/data/pharmacy_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"
#include "core/utils/text_fold.h"

#include <QHash>

#include <stdexcept>

namespace {

// Medicine records are created and changed here, and the medicine list is read for the counter and
// for management. Writes go through m_writes with the device id, and saveMedicine also logs the
// old and new values. The list works in two steps: one SQL statement picks and orders the products
// with their stock figures, then medicineRows loads the full products and records by id and puts
// them together in the same order. The watched and the direct read share that statement and its
// parameters, so they give the same list.
const QString recordEntity = QStringLiteral("pharmacy_product");

} // namespace

// The helpers are built on the same database and clock, so what they do during dispense() belongs
// to the transaction opened there. The numbering takes no clock, as it is handed the time with
// each call.
PharmacyService::PharmacyService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_numbering(database)
    , m_inventory(database, clock)
    , m_ledger(database, clock)
    , m_sales(database, clock)
{
}

// The day comes from the service's clock and not from the system directly, so the prescription
// date check and the expiry limit of the list follow the same clock.
QString PharmacyService::today() const { return CalendarDay::of(m_clock.now()); }

// A deleted record counts as none, so saving a medicine again after its record was deleted creates
// a new one.
std::optional<PharmacyProduct> PharmacyService::info(const QString& productId)
{
    return m_database.pharmacyProducts().selectOne(QStringLiteral("product_id = ? AND deleted_at IS NULL"), { productId });
}

// Looks only within the session's establishment, and throws rather than returning nothing, so
// callers can use the result without a test.
Product PharmacyService::product(const AppSession& session, const QString& productId)
{
    const std::optional<Product> found = m_database.products().selectOne(
        QStringLiteral("id = ? AND establishment_id = ?"), { productId, session.establishment.id });
    if (!found)
        throw std::runtime_error(QStringLiteral("products %1 introuvable").arg(productId).toStdString());
    return *found;
}

// Prepares a product for batches: it creates the medicine record if there is none, and switches
// tracking on if the record has it off. A record already tracked is not written again. A product
// not managed in stock is refused before anything is written.
void PharmacyService::ensureTracked(const AppSession& session, const Product& product)
{
    if (!product.isStockable)
        throw ValidationException(tr(QStringLiteral("« {a} » n'est pas géré en stock."), { { QStringLiteral("a"), product.name } }));
    const std::optional<PharmacyProduct> record = info(product.id);
    if (!record) {
        const QDateTime now = m_clock.now();
        // Only the ids and the times are given; every other column is left to its default.
        PharmacyProductsCompanion values = PharmacyProductsCompanion::insert(newId(), product.id);
        values.createdAt = now;
        values.updatedAt = now;
        m_writes.insert(m_database.pharmacyProducts(), values, session.deviceId, recordEntity);
        return;
    }
    if (!record->isBatchTracked) {
        // The change carries the tracking flag alone, so the dci, dosage and other details already
        // entered are not part of it.
        PharmacyProductsCompanion change;
        change.isBatchTracked = true;
        m_writes.update(m_database.pharmacyProducts(), record->id, change, session.deviceId, recordEntity);
    }
}

// Creates or replaces the medicine details of a product and returns the stored record. All the
// fields are written each time, so a caller must pass the current value of those it does not want
// to change.
PharmacyProduct PharmacyService::saveMedicine(const AppSession& session, const QString& productId, const QString& dci,
                                              const QString& dosage, const std::optional<QString>& galenicForm,
                                              bool batchTracked, bool narcotic, bool prescription)
{
    session.require(QStringLiteral("pharmacy.update"));
    // A narcotic always requires a prescription: with narcotic true and prescription false, the
    // record is stored with both flags set.
    const bool requiresPrescription = prescription || narcotic;
    return m_database.transaction([&] {
        // Reading the product first also proves that it belongs to the session's establishment,
        // which the lookup of the medicine record does not check.
        const Product found = product(session, productId);
        if (batchTracked && !found.isStockable)
            throw ValidationException(tr(QStringLiteral("« {a} » n'est pas géré en stock : il ne peut pas être suivi par lots."),
                                         { { QStringLiteral("a"), found.name } }));
        const std::optional<PharmacyProduct> previous = info(productId);
        // Tracking cannot be stopped while a lot still holds stock, as those quantities would be
        // left without follow-up. Any lot with a quantity above 0 blocks it, whatever its status
        // or expiry; emptied lots do not. The test is skipped when tracking was already off.
        if (previous && previous->isBatchTracked && !batchTracked) {
            const qint64 holding = m_database.connection()
                                       .selectValue(QStringLiteral("SELECT COUNT(*) AS n FROM pharmacy_batches "
                                                                   "WHERE product_id = ? AND quantity > 0"),
                                                    { productId })
                                       .toLongLong();
            if (holding > 0)
                throw BusinessException(
                    tr(QStringLiteral("Des lots de ce produit sont encore en stock : le suivi par lots ne peut pas être arrêté.")));
        }

        PharmacyProductsCompanion values;
        // Blank texts are stored as absent. A medicine saved without a dci therefore gets no
        // equivalents.
        values.dci = trimmedOrAbsent(dci);
        values.dosage = trimmedOrAbsent(dosage);
        values.galenicForm = trimmedOrAbsent(galenicForm);
        values.requiresPrescription = requiresPrescription;
        values.isBatchTracked = batchTracked;
        values.isNarcotic = narcotic;
        PharmacyProduct stored;
        // An existing record keeps its id, product and creation time; these are set only in the
        // other branch.
        if (previous) {
            stored = m_writes.update(m_database.pharmacyProducts(), previous->id, values, session.deviceId, recordEntity);
        } else {
            const QDateTime now = m_clock.now();
            values.id = newId();
            values.productId = productId;
            values.createdAt = now;
            values.updatedAt = now;
            stored = m_writes.insert(m_database.pharmacyProducts(), values, session.deviceId, recordEntity);
        }
        // The old values come from the record read before the write, and they are given only for
        // an update. The log entry is part of the transaction, like the change it describes.
        AuditDetails details { .entityId = stored.id, .newValues = stored.toJson() };
        if (previous)
            details.oldValues = previous->toJson();
        m_logger.log(session, previous ? QStringLiteral("update") : QStringLiteral("create"), recordEntity, details);
        return stored;
    });
}

// ---- The medicine list ----

QString PharmacyService::medicinesSql(bool counter) const
{
    // One statement: the figures as correlated sub-queries, the records joined; the rows
    // themselves are read afterwards by lists of ids. The lots a sale takes from (active, expiry
    // today or later: BatchLedger::usable) give the next expiry and, with the stock held in no
    // lot, what the counter can deliver (BatchLedger::deliverable), with no read per row. The
    // counter lists only products with a record, so it walks the records (a few thousand) rather
    // than the whole catalogue; CROSS JOIN keeps SQLite from turning that order round.
    const QString from = counter
        ? QStringLiteral("FROM pharmacy_products r CROSS JOIN products p ON p.id = r.product_id "
                         "WHERE r.deleted_at IS NULL AND ?2 = 1 AND p.sale_price > 0 AND ")
        : QStringLiteral("FROM products p "
                         "LEFT JOIN pharmacy_products r ON r.product_id = p.id AND r.deleted_at IS NULL "
                         "WHERE ?2 = 0 AND ");
    // The markers are numbered because some values serve several times: today's date (?5) in two
    // sub-queries, and the search pattern (?4) on both name and dci. Each form of the FROM text
    // tests ?2, so the same five values fit both. A product without a sku needs its own test,
    // since NOT LIKE on null is not true and would drop it. Name and dci match on a part, barcode
    // and sku only in full. Products with a medicine record come first.
    return QStringLiteral(
               "SELECT p.id AS id, "
               "(SELECT COALESCE(SUM(sb.quantity), 0) FROM stock_balances sb WHERE sb.product_id = p.id) AS stock, "
               "(SELECT COALESCE(SUM(b.quantity), 0) FROM pharmacy_batches b "
               "  WHERE b.product_id = p.id AND b.deleted_at IS NULL) AS batched, "
               "(SELECT MIN(b.expiry_date) FROM pharmacy_batches b WHERE b.product_id = p.id AND b.deleted_at IS NULL "
               "  AND b.quantity > 0 AND b.status = 'active' AND b.expiry_date >= ?5) AS next_expiry, "
               "(SELECT COALESCE(SUM(b.quantity), 0) FROM pharmacy_batches b WHERE b.product_id = p.id "
               "  AND b.deleted_at IS NULL AND b.quantity > 0 AND b.status = 'active' AND b.expiry_date >= ?5) AS usable ")
        + from
        + QStringLiteral(
               "p.establishment_id = ?1 AND p.deleted_at IS NULL AND p.is_active = 1 "
               "AND (p.sku IS NULL OR p.sku NOT LIKE 'NUIT-%') "
               "AND (?3 = '' OR fold(p.name) LIKE ?4 OR fold(COALESCE(r.dci, '')) LIKE ?4 OR p.barcode = ?3 OR p.sku = ?3) "
               "ORDER BY (r.id IS NULL), p.name, p.id "
               "LIMIT 300");
}

// The order of this list is the numbering ?1 to ?5 in medicinesSql, so the two must be changed
// together.
SqlParams PharmacyService::medicinesParams(const QString& establishmentId, bool counter, const QString& search) const
{
    // Spaces around the search are removed first, as they would defeat the exact match on barcode
    // and sku.
    const QString trimmed = search.trimmed();
    return { establishmentId, counter ? 1 : 0, trimmed, foldedContainsPattern(trimmed),
             today() };
}

// The rows of this query hold only ids and figures; medicineRowsOf turns them into medicines. The
// day is bound when the watch is created, so a watch kept open past midnight still uses the
// earlier day for expiry.
WatchedQuery* PharmacyService::watchMedicines(const QString& establishmentId, bool counter, const QString& search,
                                              QObject* parent)
{
    return m_database.watch(medicinesSql(counter), medicinesParams(establishmentId, counter, search), parent);
}

std::vector<MedicineRow> PharmacyService::medicineRowsOf(const WatchedQuery& query) { return medicineRows(query.rows()); }

// The direct form of the watched list, for a caller that needs the medicines once.
std::vector<MedicineRow> PharmacyService::medicines(const QString& establishmentId, bool counter, const QString& search)
{
    return medicineRows(m_database.customSelect(medicinesSql(counter), medicinesParams(establishmentId, counter, search)));
}

// Completes the id and figure rows with full products and records, in the order of the rows. Two
// reads by id list serve all of them, in place of two reads per row.
std::vector<MedicineRow> PharmacyService::medicineRows(const SqlRows& rows)
{
    if (rows.empty())
        return {};
    SqlParams ids;
    for (const SqlRow& row : rows)
        ids << row.value(QStringLiteral("id")).toString();
    // One list of markers serves both reads, since they bind the same ids. No slicing is needed
    // because the list query stops at 300 rows.
    const QString markers = boundMarkers(ids.size());
    QHash<QString, Product> products;
    for (Product& product : m_database.products().select(QStringLiteral("id IN (%1)").arg(markers), ids))
        products.insert(product.id, std::move(product));
    // Products without a medicine record have no entry here, and their row is given an absent
    // record further down.
    QHash<QString, PharmacyProduct> records;
    for (PharmacyProduct& record :
         m_database.pharmacyProducts().select(QStringLiteral("product_id IN (%1) AND deleted_at IS NULL").arg(markers), ids))
        records.insert(record.productId, std::move(record));

    std::vector<MedicineRow> result;
    result.reserve(rows.size());
    for (const SqlRow& row : rows) {
        const QString id = row.value(QStringLiteral("id")).toString();
        const auto product = products.constFind(id);
        if (product == products.constEnd())
            continue;  // gone between the two reads
        // The next expiry is null when no active, unexpired lot holds stock; it is then passed on
        // as absent and not as an empty date.
        const QVariant next = row.value(QStringLiteral("next_expiry"));
        const auto record = records.constFind(id);
        const qint64 stock = row.value(QStringLiteral("stock")).toLongLong();
        const qint64 batched = row.value(QStringLiteral("batched")).toLongLong();
        // Stock less batched quantity is what lies in no lot. With a stock of 50, 30 in lots and
        // 20 of those usable, BatchLedger::deliverable receives 20 and 20; the 10 in expired or
        // inactive lots are left out of both figures.
        result.push_back({ .product = *product,
                           .record = record == records.constEnd() ? std::nullopt : std::optional<PharmacyProduct>(*record),
                           .stock = stock,
                           .deliverable = BatchLedger::deliverable(stock - batched, row.value(QStringLiteral("usable")).toLongLong()),
                           .batched = batched,
                           .nextExpiry = next.isNull() ? std::nullopt : std::optional<QString>(next.toString()) });
    }
    return result;
}
