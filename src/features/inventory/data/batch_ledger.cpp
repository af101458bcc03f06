/*
 * Carries stock movements over to the lots of a product. record picks consume for exits and
 * restore for returns and cancellations; both end in move, which writes a lot movement and then
 * the lot's new quantity. restore depends on what consume wrote earlier, because consumedBy finds
 * the lots again through the reference or notes copied onto those rows.
 */
#include "features/inventory/data/batch_ledger.h"
#include "features/inventory/data/lot_receipts.h"

#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/catalog_tables.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/quantity.h"

#include <QStringList>

#include <algorithm>

namespace {

const QString batchEntity = QStringLiteral("pharmacy_batch");
const QString batchMovementEntity = QStringLiteral("pharmacy_batch_movement");
const QString activeStatus = QStringLiteral("active");

} // namespace

BatchLedger::BatchLedger(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
{
}

void BatchLedger::record(const AppSession& session, const StockMovement& movement, const std::optional<QString>& batchId)
{
    // A named lot skips the tracking lookup, and below it also goes to consume whatever the
    // movement's type.
    if (!batchId && !isTracked(movement.productId))
        return;
    if ((movement.quantityOut > 0 && MovementType::consumesLots(movement.movementType)) || batchId) {
        consume(session, movement, batchId);
        return;
    }
    // The reference is required because consumedBy dereferences it; an entry without one changes
    // no lot.
    if (movement.quantityIn > 0 && MovementType::restoresLots(movement.movementType) && movement.referenceId)
        restore(session, movement);
}

qint64 BatchLedger::unbatched(const QString& productId)
{
    const qint64 stock =
        m_database.connection()
            .selectValue(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) AS q FROM stock_balances WHERE product_id = ?"),
                         { productId })
            .toLongLong();
    // Deleted lots are left out, so any quantity still on them counts as stock outside lots. Stock
    // of 50 with live lots of 30 and 12 gives 8.
    const qint64 inLots = m_database.connection()
                              .selectValue(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) AS q FROM pharmacy_batches "
                                                          "WHERE product_id = ? AND deleted_at IS NULL"),
                                           { productId })
                              .toLongLong();
    return stock - inLots;
}

// The query yields a value only when a row matches, so validity alone answers the question.
bool BatchLedger::isTracked(const QString& productId)
{
    return m_database.connection()
        .selectValue(QStringLiteral("SELECT 1 FROM pharmacy_products "
                                    "WHERE product_id = ? AND is_batch_tracked = 1 AND deleted_at IS NULL LIMIT 1"),
                     { productId })
        .isValid();
}

void BatchLedger::consume(const AppSession& session, const StockMovement& movement, const std::optional<QString>& batchId)
{
    // A named lot serves all or nothing: 5 asked of a lot holding 3 throws before anything is
    // written, and no other lot makes up the difference.
    if (batchId) {
        const PharmacyBatch batch = m_database.pharmacyBatches().existingById(*batchId);
        if (batch.productId != movement.productId)
            throw ValidationException(tr(QStringLiteral("Ce lot ne correspond pas au produit.")));
        if (batch.quantity < movement.quantityOut)
            throw BusinessException(tr(QStringLiteral("Lot {a} : {b} restant(s) seulement."),
                                       { { QStringLiteral("a"), batch.batchNumber },
                                         { QStringLiteral("b"), Qty::format(batch.quantity) } }));
        // Status and expiry are not looked at: a blocked or expired lot is emptied this way.
        move(session, batch, movement, 0, movement.quantityOut);
        return;
    }

    // Must be read before any lot is moved: move lowers the lots but not stock_balances. With
    // stock 10 and one lot of 8 this is 2, yet after emptying the lot it would read 10. It can be
    // negative, hence the clamp where it is used, without which remaining would grow.
    const qint64 free = unbatched(movement.productId);
    const QString today = CalendarDay::of(m_clock.today());
    // A snapshot taken before the moves. It stays good for both loops because usable splits the
    // lots between them, so no lot is moved twice.
    const std::vector<PharmacyBatch> lots = batches(movement.productId);
    const auto usable = [&](const PharmacyBatch& lot) { return BatchLedger::usable(lot, today); };

    // Example: 10 go out, usable lots hold 4 and 3, and 2 are outside lots. The lots leave 3, the
    // loose stock leaves 1; a sale is then refused if an expired lot remains, while a loss takes
    // that 1 from it.
    qint64 remaining = movement.quantityOut;
    for (const PharmacyBatch& lot : lots) {
        if (remaining <= 0)
            break;
        if (!usable(lot))
            continue;
        const qint64 taken = std::min(lot.quantity, remaining);
        move(session, lot, movement, 0, taken);
        remaining -= taken;
    }
    if (remaining == 0)
        return;

    // Stock attached to no lot serves next and leaves no lot movement.
    remaining -= std::min(std::max<qint64>(free, 0), remaining);
    if (remaining == 0)
        return;

    QStringList unusable;
    for (const PharmacyBatch& lot : lots)
        if (!usable(lot))
            unusable << lot.batchNumber;
    if (movement.movementType == MovementType::sale) {
        // With no unusable lot to name, the sale is not refused here and the rest gets no lot
        // movement.
        if (unusable.isEmpty())
            return;
        const Product product = m_database.products().existingById(movement.productId);
        throw BusinessException(tr(QStringLiteral("« {a} » : les lots restants sont périmés ou bloqués ({b}). Retirez-les du stock."),
                                   { { QStringLiteral("a"), product.name },
                                     { QStringLiteral("b"), unusable.join(QStringLiteral(", ")) } }));
    }
    // Losses, counts and the other exits take the expired and blocked lots too; what is still
    // left after them is attributed to no lot.
    for (const PharmacyBatch& lot : lots) {
        if (remaining <= 0)
            break;
        if (usable(lot))
            continue;
        const qint64 taken = std::min(lot.quantity, remaining);
        move(session, lot, movement, 0, taken);
        remaining -= taken;
    }
}

// The days are compared as texts, so both must be in the same sortable form. A lot expiring today
// is still usable.
bool BatchLedger::usable(const PharmacyBatch& lot, const QString& today)
{
    return lot.status == activeStatus && lot.expiryDate >= today;
}

qint64 BatchLedger::deliverable(const QString& productId)
{
    const QString today = CalendarDay::of(m_clock.today());
    qint64 inUsableLots = 0;
    for (const PharmacyBatch& lot : batches(productId))
        if (usable(lot, today))
            inUsableLots += lot.quantity;
    return deliverable(unbatched(productId), inUsableLots);
}

// A negative figure outside lots must not reduce what the lots can give: -3 and 12 make 12, while
// 5 and 12 make 17.
qint64 BatchLedger::deliverable(qint64 unbatched, qint64 inUsableLots)
{
    return std::max<qint64>(unbatched, 0) + inUsableLots;
}

SqlRows BatchLedger::consumedBy(const StockMovement& movement)
{
    // A customer return carries the return as its reference and the sale line's id as its notes,
    // like the sale's own lot movements (reference the sale) and those of earlier returns of the
    // line: the lots are those the line took, net of what its returns already put back. So a box
    // of an expired or recalled lot goes back into that lot, under the lot's own controls.
    if (movement.movementType == MovementType::returnIn && movement.referenceType == ReferenceType::saleReturn) {
        // Without the sale line's id the lots cannot be found, so the whole return becomes stock
        // outside lots.
        if (!movement.notes || movement.notes->isEmpty())
            return {};
        // A line that took 5 from a lot and had 2 returned leaves a net of 3. The bound values
        // follow the order of the question marks.
        return m_database.customSelect(
            QStringLiteral("SELECT bm.batch_id AS id, SUM(bm.quantity_out) - SUM(bm.quantity_in) AS net "
                           "FROM pharmacy_batch_movements bm JOIN pharmacy_batches b ON b.id = bm.batch_id "
                           "WHERE bm.notes = ? AND b.product_id = ? "
                           "AND ((bm.reference_type = ? AND bm.movement_type = ?) "
                           "OR (bm.reference_type = ? AND bm.movement_type = ?)) "
                           "GROUP BY bm.batch_id HAVING net > 0 ORDER BY MIN(b.expiry_date)"),
            { *movement.notes, movement.productId, ReferenceType::sale, MovementType::sale, ReferenceType::saleReturn,
              MovementType::returnIn });
    }
    // Movement types are not filtered, so earlier reversals under the same reference count as put
    // back: 6 out and 6 in give 0, and the lot drops out. The reference id is present because
    // record checked it.
    return m_database.customSelect(
        QStringLiteral("SELECT bm.batch_id AS id, SUM(bm.quantity_out) - SUM(bm.quantity_in) AS net "
                       "FROM pharmacy_batch_movements bm JOIN pharmacy_batches b ON b.id = bm.batch_id "
                       "WHERE bm.reference_type = ? AND bm.reference_id = ? AND b.product_id = ? "
                       "GROUP BY bm.batch_id HAVING net > 0 ORDER BY MIN(b.expiry_date)"),
        { movement.referenceType, *movement.referenceId, movement.productId });
}

void BatchLedger::restore(const AppSession& session, const StockMovement& movement)
{
    const SqlRows consumed = consumedBy(movement);

    qint64 remaining = movement.quantityIn;
    for (const SqlRow& row : consumed) {
        if (remaining <= 0)
            break;
        const QString batchId = row.value(QStringLiteral("id")).toString();
        // Read by id rather than through batches, which omits empty lots: a lot the sale emptied
        // must still be found.
        const PharmacyBatch batch = m_database.pharmacyBatches().existingById(batchId);
        // Never more than the lot is still owed: 4 coming back against nets of 3 and 2 put back 3,
        // then 1.
        const qint64 back = std::min(row.value(QStringLiteral("net")).toLongLong(), remaining);
        move(session, batch, movement, back, 0);
        remaining -= back;
    }
    // Whatever is left comes back as stock outside lots.
}

void BatchLedger::move(const AppSession& session, const PharmacyBatch& batch, const StockMovement& movement,
                       qint64 into, qint64 out)
{
    // Type, reference, notes and times are copied from the stock movement; consumedBy later
    // searches on the first three.
    PharmacyBatchMovementsCompanion row = PharmacyBatchMovementsCompanion::insert(
        newId(), batch.id, movement.movementType, movement.referenceType, session.user.id, movement.movementDate);
    row.createdAt = movement.createdAt;
    row.updatedAt = movement.createdAt;
    row.stockMovementId = std::optional<QString>(movement.id);
    row.quantityIn = into;
    row.quantityOut = out;
    row.referenceId = movement.referenceId;
    row.notes = movement.notes;
    // Must come before the quantity is worked out, since heldByLedger sums the stored rows and has
    // to include this one.
    m_writes.insert(m_database.pharmacyBatchMovements(), row, session.deviceId, batchMovementEntity);

    PharmacyBatchesCompanion change;
    // The ledger's sum is meaningful only if the lot's entry is in it. A lot of 20 with no receipt
    // row and 3 taken out would sum to -3 and be stored as 0; the other branch gives 20 - 3 = 17.
    change.quantity = lotLedgerHasReceipt(m_database, batch.id) ? heldByLedger(batch.id) : batch.quantity + into - out;
    m_writes.update(m_database.pharmacyBatches(), batch.id, change, session.deviceId, batchEntity);
}

qint64 BatchLedger::heldByLedger(const QString& batchId)
{
    // With two arguments, SQLite's MAX is the plain larger-of function, applied to the finished
    // sum. COALESCE covers a lot without movements.
    return m_database.connection()
        .selectValue(QStringLiteral("SELECT MAX(COALESCE(SUM(quantity_in - quantity_out), 0), 0) FROM pharmacy_batch_movements "
                                    "WHERE batch_id = ?"),
                     { batchId })
        .toLongLong();
}

// Tells whether the lot's ledger records how its stock came in, by a 'receive' or 'assign' row.
// `besides` names one movement to leave out of the search.
bool lotLedgerHasReceipt(AppDatabase& database, const QString& batchId, const QString& besides)
{
    return database.connection()
               .selectValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pharmacy_batch_movements WHERE batch_id = ? "
                                           "AND movement_type IN ('receive', 'assign') AND id <> ?)"),
                            { batchId, besides })
               .toLongLong()
           != 0;
}

// Blocked and expired lots are included, as consume needs them for its refusal message and its
// last pass; callers sort them out with usable. The order returned is the order in which lots are
// emptied.
std::vector<PharmacyBatch> BatchLedger::batches(const QString& productId)
{
    // Creation times are compared as instants (stored texts may differ in form); the rowid
    // keeps lots of one instant in their order of insertion.
    return m_database.pharmacyBatches().select(QStringLiteral("product_id = ? AND deleted_at IS NULL AND quantity > 0"),
                                               { productId },
                                               QStringLiteral("expiry_date ASC, julianday(created_at) ASC, rowid ASC"));
}
