// PharmacyService: batches received by hand, assigned from stock, blocked and destroyed, and the
// receipt of a purchase in batches.

#include "features/pharmacy/data/pharmacy_service.h"

#include "features/inventory/data/lot_receipts.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/purchases/data/purchase_service.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/quantity.h"

#include <QHash>

#include <stdexcept>

namespace {

const QString batchEntity = QStringLiteral("pharmacy_batch");
const QString batchMovementEntity = QStringLiteral("pharmacy_batch_movement");
const QString receiveType = QStringLiteral("receive");
const QString assignType = QStringLiteral("assign");

// Makes typed variants of a number meet: " ab12 " and "AB12" both give "AB12". Lookup and storage
// in upsertBatch() both go through it.
QString normalised(const QString& batchNumber) { return batchNumber.trimmed().toUpper(); }

// The quantity logged is the draft's, that is, what this operation added, not what the batch holds
// afterwards.
nlohmann::ordered_json creditValues(const Product& product, const PharmacyBatch& batch, const BatchDraft& draft)
{
    return { { "product", product.name.toStdString() },
             { "batch", batch.batchNumber.toStdString() },
             { "quantity", draft.quantity },
             { "expiry", draft.expiryDate.toStdString() } };
}

} // namespace

// Throws at the first rule broken, before its callers write anything. It accepts an expiry already
// past; receivePurchase() adds that check itself.
void PharmacyService::validateBatch(const BatchDraft& draft)
{
    if (draft.batchNumber.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le numéro de lot est obligatoire.")));
    if (!CalendarDay::isValid(draft.expiryDate))
        throw ValidationException(tr(QStringLiteral("Date de péremption invalide.")));
    // The two days are compared as strings, once both are known to be valid; made and expiring on
    // the same day is accepted.
    if (draft.manufacturingDate
        && (!CalendarDay::isValid(*draft.manufacturingDate) || *draft.manufacturingDate > draft.expiryDate))
        throw ValidationException(tr(QStringLiteral("Date de fabrication invalide.")));
    if (draft.quantity <= 0)
        throw ValidationException(tr(QStringLiteral("La quantité doit être positive.")));
    if (draft.unitCost && *draft.unitCost < 0)
        throw ValidationException(tr(QStringLiteral("Coût invalide.")));
}

// Finds or creates the batch for this establishment, product and normalised number, without
// crediting it: the caller must follow with credit() in the same transaction. `created` tells
// credit() whether the initial quantity already includes the draft's.
PharmacyService::UpsertedBatch PharmacyService::upsertBatch(const AppSession& session, const Product& product,
                                                            const BatchDraft& draft)
{
    const QString number = normalised(draft.batchNumber);
    const std::optional<PharmacyBatch> existing = m_database.pharmacyBatches().selectOne(
        QStringLiteral("establishment_id = ? AND product_id = ? AND batch_number = ? AND merged_into IS NULL"),
        { session.establishment.id, product.id, number });
    if (existing) {
        // One number stands for one expiry: receiving more of a known lot under another date is
        // refused rather than mixing the two.
        if (existing->expiryDate != draft.expiryDate)
            throw ValidationException(tr(QStringLiteral("Le lot {a} existe déjà avec une péremption au {b}."),
                                         { { QStringLiteral("a"), number },
                                           { QStringLiteral("b"), CalendarDay::display(existing->expiryDate) } }));
        // An existing batch is returned as it stands; the draft's supplier, purchase and cost are
        // not applied to it.
        return { .batch = *existing, .created = false };
    }
    const QDateTime now = m_clock.now();
    // The new batch starts with its initial quantity set and nothing held: a draft of 5000 is
    // stored as 5000 received and 0 in hand, and credit() then raises the second figure.
    PharmacyBatchesCompanion values = PharmacyBatchesCompanion::insert(
        newId(), session.establishment.id, product.id, number, draft.expiryDate, draft.quantity, 0);
    values.manufacturingDate = draft.manufacturingDate;
    values.supplierId = draft.supplierId;
    values.purchaseId = draft.purchaseId;
    values.unitCost = draft.unitCost.value_or(product.purchasePrice);
    values.createdAt = now;
    values.updatedAt = now;
    return { .batch = m_writes.insert(m_database.pharmacyBatches(), values, session.deviceId, batchEntity), .created = true };
}

// Records the incoming movement, then updates the batch's figures. It does not touch the product's
// stock; `stockMovementId` links to the stock entry when the caller made one.
PharmacyBatch PharmacyService::credit(const AppSession& session, const UpsertedBatch& target, qint64 quantity,
                                      const QString& movementType, const std::optional<QString>& referenceType,
                                      const std::optional<QString>& stockMovementId)
{
    const PharmacyBatch& batch = target.batch;
    const QDateTime now = m_clock.now();
    PharmacyBatchMovementsCompanion movement = PharmacyBatchMovementsCompanion::insert(
        newId(), batch.id, movementType, referenceType.value_or(ReferenceType::pharmacyBatch), session.user.id, now);
    movement.quantityIn = quantity;
    movement.referenceId = std::optional<QString>(batch.id);
    movement.stockMovementId = stockMovementId;
    movement.createdAt = now;
    movement.updatedAt = now;
    // Stored before the quantity is worked out, since the ledger is consulted next and is given
    // this movement's id.
    m_writes.insert(m_database.pharmacyBatchMovements(), movement, session.deviceId, batchMovementEntity);

    // A batch just created already counts this quantity as received; any other one receives it now.
    PharmacyBatchesCompanion change;
    // Without such a receipt, the quantity is added to the one upsertBatch() returned: 3000 held
    // plus 2000 gives 5000. Otherwise the ledger's own figure is taken as it is.
    change.quantity = lotLedgerHasReceipt(m_database, batch.id, movement.id.value()) ? m_ledger.heldByLedger(batch.id)
                                                                                      : batch.quantity + quantity;
    // For an existing batch that had received 10000, a credit of 2000 makes 12000. Doing the same
    // for a new batch would count its first quantity twice.
    if (!target.created)
        change.initialQuantity = batch.initialQuantity + quantity;
    return m_writes.update(m_database.pharmacyBatches(), batch.id, change, session.deviceId, batchEntity);
}

// The lookup is bound to the session's establishment, so the id of a batch held elsewhere counts
// as not found.
PharmacyBatch PharmacyService::batch(const AppSession& session, const QString& batchId)
{
    const std::optional<PharmacyBatch> found = m_database.pharmacyBatches().selectOne(
        QStringLiteral("id = ? AND establishment_id = ?"), { batchId, session.establishment.id });
    if (!found)
        throw std::runtime_error(QStringLiteral("pharmacy_batches %1 introuvable").arg(batchId).toStdString());
    return *found;
}

// Brings new goods in, so it needs the inventory right as well as the pharmacy one. The order
// inside the transaction matters: the batch must exist for the stock movement to refer to its id,
// and that movement must exist for credit() to record its id.
PharmacyBatch PharmacyService::receiveBatch(const AppSession& session, const BatchDraft& draft)
{
    session.require(QStringLiteral("pharmacy.create"));
    session.require(QStringLiteral("inventory.create"));
    validateBatch(draft);
    return m_database.transaction([&] {
        const Product found = product(session, draft.productId);
        ensureTracked(session, found);
        const Warehouse warehouse = m_inventory.defaultWarehouse(session.establishment.id);
        const UpsertedBatch target = upsertBatch(session, found, draft);
        const StockMovement entry = m_inventory.applyMovement(
            session, { .warehouseId = warehouse.id,
                       .productId = found.id,
                       .movementType = MovementType::purchase,
                       .referenceType = ReferenceType::pharmacyBatch,
                       .referenceId = target.batch.id,
                       .quantityIn = draft.quantity,
                       .unitCost = draft.unitCost.value_or(found.purchasePrice),
                       .notes = QStringLiteral("Lot ") + target.batch.batchNumber });
        const PharmacyBatch stored = credit(session, target, draft.quantity, receiveType, std::nullopt, entry.id);
        m_logger.log(session, QStringLiteral("receive_batch"), batchEntity,
                     { .entityId = stored.id, .newValues = creditValues(found, stored, draft) });
        return stored;
    });
}

// Puts stock already on hand into a batch, so no stock movement is made and the inventory right is
// not asked for.
PharmacyBatch PharmacyService::assignBatch(const AppSession& session, const BatchDraft& draft)
{
    session.require(QStringLiteral("pharmacy.create"));
    validateBatch(draft);
    return m_database.transaction([&] {
        const Product found = product(session, draft.productId);
        ensureTracked(session, found);
        // Read before the batch is credited, as the credit uses up part of it. With 3000 free,
        // assigning 3000 passes and 4000 is refused. The message shows a negative figure as 0.
        const qint64 free = m_ledger.unbatched(found.id);
        if (draft.quantity > free)
            throw BusinessException(tr(QStringLiteral("Seulement {a} de « {b} » ne sont rattachés à aucun lot."),
                                       { { QStringLiteral("a"), Qty::format(std::max<qint64>(free, 0)) },
                                         { QStringLiteral("b"), found.name } }));
        const UpsertedBatch target = upsertBatch(session, found, draft);
        const PharmacyBatch stored = credit(session, target, draft.quantity, assignType);
        m_logger.log(session, QStringLiteral("assign_batch"), batchEntity,
                     { .entityId = stored.id, .newValues = creditValues(found, stored, draft) });
        return stored;
    });
}

// Changes the batch's status and reason only; its quantity and the product's stock stay as they
// are. Blocking needs a reason, unblocking does not.
void PharmacyService::setBatchBlocked(const AppSession& session, const QString& batchId, bool blocked,
                                      const std::optional<QString>& reason)
{
    session.require(QStringLiteral("pharmacy.update"));
    if (blocked && (!reason || reason->trimmed().isEmpty()))
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    m_database.transaction([&] {
        const PharmacyBatch found = batch(session, batchId);
        PharmacyBatchesCompanion change;
        change.status = blocked ? QStringLiteral("blocked") : QStringLiteral("active");
        // Unblocking clears the stored reason; a reason passed with it is kept in the log alone.
        change.blockReason = blocked ? std::optional<QString>(reason->trimmed()) : std::nullopt;
        m_writes.update(m_database.pharmacyBatches(), found.id, change, session.deviceId, batchEntity);
        nlohmann::ordered_json values { { "batch", found.batchNumber.toStdString() } };
        if (reason)
            values["reason"] = reason->toStdString();
        m_logger.log(session, blocked ? QStringLiteral("block_batch") : QStringLiteral("unblock_batch"), batchEntity,
                     { .entityId = found.id, .newValues = values });
    });
}

// Writes off all that the batch still holds as a loss; there is no partial destruction. The
// trimmed reason goes into both the movement's notes and the log.
void PharmacyService::destroyBatch(const AppSession& session, const QString& batchId, const QString& reason)
{
    session.require(QStringLiteral("pharmacy.delete"));
    const QString why = reason.trimmed();
    if (why.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    m_database.transaction([&] {
        const PharmacyBatch found = batch(session, batchId);
        // An empty batch would give a loss of zero, so it is refused.
        if (found.quantity == 0)
            throw BusinessException(tr(QStringLiteral("Ce lot est déjà épuisé.")));
        const Warehouse warehouse = m_inventory.defaultWarehouse(session.establishment.id);
        // The batch row is not written here: the movement carries `batchId` instead. The entry
        // made in receiveBatch() leaves that field out, because credit() writes the batch's side
        // there.
        m_inventory.applyMovement(session, { .warehouseId = warehouse.id,
                                             .productId = found.productId,
                                             .movementType = MovementType::loss,
                                             .referenceType = ReferenceType::pharmacyBatch,
                                             .referenceId = found.id,
                                             .quantityOut = found.quantity,
                                             .unitCost = found.unitCost,
                                             .notes = QStringLiteral("Lot ") + found.batchNumber + QStringLiteral(" — ") + why,
                                             .batchId = found.id });
        // `found` was read before the movement, so the log shows the quantity destroyed.
        m_logger.log(session, QStringLiteral("destroy_batch"), batchEntity,
                     { .entityId = found.id,
                       .newValues = nlohmann::ordered_json { { "batch", found.batchNumber.toStdString() },
                                                             { "quantity", found.quantity },
                                                             { "reason", why.toStdString() } } });
    });
}

qint64 PharmacyService::unbatched(const QString& productId) { return m_ledger.unbatched(productId); }

std::vector<Supplier> PharmacyService::suppliers(const QString& establishmentId)
{
    return m_database.suppliers().select(QStringLiteral("establishment_id = ? AND deleted_at IS NULL"), { establishmentId },
                                         QStringLiteral("name, rowid"));
}

std::vector<Product> PharmacyService::stockableProducts(const QString& establishmentId)
{
    return m_database.products().select(
        QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND is_active = 1 AND is_stockable = 1"),
        { establishmentId }, QStringLiteral("name, rowid"));
}

// Works in two passes around the purchase's own receipt: the first checks each line and adds up
// the quantities per purchase item, the second creates or tops up the batches. An invalid line
// therefore stops everything before the first write.
Purchase PharmacyService::receivePurchase(const AppSession& session, const QString& purchaseId,
                                          const std::vector<ReceiptBatchLine>& lines)
{
    session.require(QStringLiteral("purchases.validate"));
    session.require(QStringLiteral("pharmacy.create"));
    if (lines.empty())
        throw ValidationException(tr(QStringLiteral("Aucune quantité à réceptionner.")));
    return m_database.transaction([&] {
        const std::optional<Purchase> purchase = m_database.purchases().selectOne(
            QStringLiteral("id = ? AND establishment_id = ?"), { purchaseId, session.establishment.id });
        if (!purchase)
            throw std::runtime_error(QStringLiteral("purchases %1 introuvable").arg(purchaseId).toStdString());
        QHash<QString, PurchaseItem> items;
        // Keyed by id so that each line can be matched to its item; a line naming an item of
        // another purchase is refused below.
        for (PurchaseItem& item : m_database.purchaseItems().select(QStringLiteral("purchase_id = ?"), { purchaseId }))
            items.insert(item.id, std::move(item));

        const QString day = today();
        PurchaseQuantities totals;
        for (const ReceiptBatchLine& line : lines) {
            if (!items.contains(line.purchaseItemId))
                throw ValidationException(tr(QStringLiteral("Ligne d'achat inconnue.")));
            validateBatch({ .productId = items.value(line.purchaseItemId).productId, .batchNumber = line.batchNumber,
                            .expiryDate = line.expiry, .quantity = line.quantity });
            // A lot that expires today is refused as well.
            if (line.expiry <= day)
                throw ValidationException(tr(QStringLiteral("Le lot {a} est déjà périmé."),
                                             { { QStringLiteral("a"), normalised(line.batchNumber) } }));
            // One item may arrive in several lots, while the purchase is received per item: lots
            // of 3000 and 2000 for the same item become a single total of 5000.
            const auto known = std::find_if(totals.begin(), totals.end(),
                                            [&](const auto& total) { return total.first == line.purchaseItemId; });
            if (known == totals.end())
                totals.emplace_back(line.purchaseItemId, line.quantity);
            else
                known->second += line.quantity;
        }

        // Receives the purchase on the same database and clock, inside this transaction, so that
        // the receipt and its batches are written together.
        const Purchase received = PurchaseService(m_database, m_clock).receive(session, purchaseId, totals);

        for (const ReceiptBatchLine& line : lines) {
            // The first pass proved that the id is present; for an absent one, QHash's operator[]
            // would insert an empty item.
            const PurchaseItem& item = items[line.purchaseItemId];
            const Product found = product(session, item.productId);
            ensureTracked(session, found);
            const BatchDraft draft { .productId = found.id,
                                     .batchNumber = line.batchNumber,
                                     .expiryDate = line.expiry,
                                     .quantity = line.quantity,
                                     .supplierId = purchase->supplierId,
                                     .purchaseId = purchase->id,
                                     .unitCost = item.unitCost };
            // Two lines may name the same lot of a product: the first creates the batch, and the
            // second finds it and adds to it, so 3000 then 2000 end as 5000 received. If their
            // expiry days differ, the second is refused.
            const UpsertedBatch target = upsertBatch(session, found, draft);
            // Credited as an assignment with no stock movement id, since the receipt above was
            // made for the purchase as a whole.
            const PharmacyBatch stored = credit(session, target, line.quantity, assignType, ReferenceType::purchase);
            nlohmann::ordered_json values { { "purchase", purchase->id.toStdString() } };
            // Adds the product, batch, quantity and expiry after the purchase id, so the log entry
            // ties the lot to its purchase.
            values.update(creditValues(found, stored, draft));
            m_logger.log(session, QStringLiteral("receive_purchase_batch"), batchEntity,
                         { .entityId = stored.id, .newValues = values });
        }
        return received;
    });
}
