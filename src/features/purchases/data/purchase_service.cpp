/*
 * Carries a purchase from order through receipt, payment, refund, return or cancellation, and
 * reads it back for the screens. Reads, checks and writes of one operation share a transaction, so
 * a refusal thrown halfway undoes the steps before it. An order received at once and a later
 * receipt both run receiveInside; receipts and returns end in recompute, which derives the
 * header's amounts and status from the lines. Payments and refunds share settle and differ there
 * in direction and sign. Each writing operation also leaves an audit entry.
 */
#include "features/purchases/data/purchase_service.h"

#include "features/inventory/data/product_units.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/input_bounds.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"
#include "core/utils/text.h"
#include "core/utils/text_fold.h"

#include <QSet>

namespace {

// These names go with the writes of the two tables. purchaseEntity is also the key given to the
// numbering and the audit log, so changing it touches all three.
const QString purchaseEntity = QStringLiteral("purchase");
const QString itemEntity = QStringLiteral("purchase_item");

// Drops the entries at exactly 0, keeping the caller's order.
PurchaseQuantities withoutZeros(const PurchaseQuantities& quantities)
{
    // Negative entries are kept on purpose: the per-line checks of the callers then refuse them,
    // instead of their vanishing unnoticed.
    PurchaseQuantities kept;
    for (const auto& entry : quantities)
        if (entry.second != 0)
            kept.push_back(entry);
    return kept;
}

// Passes the name as the value of {a}, apart from the sentence, so the text handed to the
// translation stays the same for every product.
QString named(const QString& french, const QString& name)
{
    return tr(french, { { QStringLiteral("a"), name } });
}

} // namespace

// The helpers are all given the same database object, so stock, cash, numbering and audit writes
// can take part in the transaction an operation opens.
PurchaseService::PurchaseService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_inventory(database, clock)
    , m_cash(database, clock)
    , m_numbering(database)
{
}

// Checks the lines on their own first, then opens the transaction for what depends on stored
// supplier and product rows. The result is the purchase as ordered or, with receiveNow, as it
// stands after the full receipt.
Purchase PurchaseService::createOrder(const AppSession& session, const std::vector<PurchaseLineInput>& lines,
                                      const QString& notes, const QString& supplierId,
                                      const PurchaseOrderOptions& options)
{
    session.require(QStringLiteral("purchases.create"));
    // receiveInside checks no permission itself, so the right to receive has to be asked for here,
    // before anything is written.
    if (options.receiveNow)
        session.require(QStringLiteral("purchases.validate"));

    if (lines.empty())
        throw ValidationException(tr(QStringLiteral("La commande ne contient aucune ligne.")));
    for (const PurchaseLineInput& line : lines) {
        if (line.quantity < 1)
            throw ValidationException(tr(QStringLiteral("Les quantités doivent être positives.")));
        if (line.unitCost < 0)
            throw ValidationException(tr(QStringLiteral("Les coûts ne peuvent pas être négatifs.")));
        // Each factor is bounded before the two are multiplied, and the line value is bounded
        // again afterwards, since two acceptable factors can still give too large an amount.
        Bounds::requireQuantity(line.quantity);
        Bounds::requireAmount(line.unitCost);
        Bounds::requireAmount(lineValue(line.quantity, line.unitCost));
        requireQuantityOfProduct(m_database, line.productId, line.quantity);
    }
    // One line per product: the same id on the first and third lines stops at the third, before
    // the transaction opens.
    QSet<QString> seen;
    for (const PurchaseLineInput& line : lines) {
        if (seen.contains(line.productId))
            throw ValidationException(tr(QStringLiteral("Un même produit apparaît sur plusieurs lignes.")));
        seen.insert(line.productId);
    }

    return m_database.transaction([&] {
        // A supplier of another establishment gets the same message as an unknown id, so the
        // refusal does not reveal that it exists.
        const std::optional<Supplier> supplier = m_database.suppliers().findById(supplierId);
        if (!supplier || supplier->establishmentId != session.establishment.id)
            throw ValidationException(tr(QStringLiteral("Fournisseur introuvable.")));
        if (!supplier->isActive)
            throw ValidationException(tr(QStringLiteral("Ce fournisseur est désactivé.")));

        // Filled in the order of the lines, because products[i] is read below as the product of
        // lines[i]. Skipping or sorting entries here would put names on the wrong lines.
        std::vector<Product> products;
        for (const PurchaseLineInput& line : lines) {
            const std::optional<Product> product = m_database.products().findById(line.productId);
            if (!product || product->establishmentId != session.establishment.id)
                throw ValidationException(tr(QStringLiteral("Produit introuvable.")));
            products.push_back(*product);
        }

        const QDateTime now = m_clock.now();
        // The default is looked up once and stored on the purchase, so later receipts and returns
        // use this warehouse even if the establishment's default changes in between.
        const Warehouse warehouse = m_inventory.defaultWarehouse(session.establishment.id);
        const QString number =
            m_numbering.next(now, session.deviceShortCode, purchaseEntity, session.establishment.id);
        // Adds the same line values that are stored on the items below, so the header total equals
        // their sum: lines worth 1500 and 2500 give 4000.
        qint64 total = 0;
        for (const PurchaseLineInput& line : lines)
            total = addAmounts(total, lineValue(line.quantity, line.unitCost));

        PurchasesCompanion values =
            PurchasesCompanion::insert(newId(), session.establishment.id, supplierId, session.user.id, number, now,
                                       total, total, PurchaseStatus::ordered);
        values.warehouseId = std::optional<QString>(warehouse.id);
        values.supplierInvoiceRef = trimmedOrAbsent(options.supplierInvoiceRef);
        values.notes = trimmedOrAbsent(notes);
        values.dueDate = options.dueDate;
        values.createdAt = now;
        values.updatedAt = now;
        const Purchase purchase = m_writes.insert(m_database.purchases(), values, session.deviceId, purchaseEntity);

        for (std::size_t i = 0; i < lines.size(); ++i) {
            const PurchaseLineInput& line = lines[i];
            // The product's name is copied onto the line, so the detail and the refusal messages
            // keep the name it was ordered under after a rename.
            PurchaseItemsCompanion item =
                PurchaseItemsCompanion::insert(newId(), purchase.id, line.productId, products[i].name, line.quantity,
                                               line.unitCost, lineValue(line.quantity, line.unitCost));
            item.createdAt = now;
            item.updatedAt = now;
            m_writes.insert(m_database.purchaseItems(), item, session.deviceId, itemEntity);
        }

        m_logger.log(session, QStringLiteral("purchase_ordered"), purchaseEntity,
                     { .entityId = purchase.id,
                       .newValues = nlohmann::ordered_json { { "number", number.toStdString() },
                                                             { "supplier_id", supplierId.toStdString() },
                                                             { "total", total },
                                                             { "lines", static_cast<qint64>(lines.size()) } } });

        if (!options.receiveNow)
            return purchase;
        // A receipt is keyed by line ids, which were generated during the inserts and not kept, so
        // the lines are read back, in insertion order. Each is entered at its full ordered
        // quantity: 2500 ordered gives an entry of 2500.
        PurchaseQuantities everything;
        for (const PurchaseItem& item :
             m_database.purchaseItems().select(QStringLiteral("purchase_id = ?"), { purchase.id }, QStringLiteral("rowid")))
            everything.emplace_back(item.id, item.quantityOrdered);
        // Called directly rather than through receive: the permission has been checked at the top
        // and the transaction is already open.
        return receiveInside(session, purchase, everything);
    });
}

Purchase PurchaseService::receive(const AppSession& session, const QString& purchaseId,
                                  const PurchaseQuantities& quantities)
{
    session.require(QStringLiteral("purchases.validate"));
    // The purchase is loaded inside the transaction, so the state that is checked is the one the
    // receipt then changes.
    return m_database.transaction([&] { return receiveInside(session, load(session, purchaseId), quantities); });
}

// The result is a copy as of this read. receive, pay, refund and returnItems hand back the row
// given by their last update instead, because this copy then holds old amounts.
Purchase PurchaseService::load(const AppSession& session, const QString& purchaseId)
{
    const std::optional<Purchase> purchase = m_database.purchases().findById(purchaseId);
    if (!purchase || purchase->establishmentId != session.establishment.id)
        throw BusinessException(tr(QStringLiteral("Achat introuvable.")));
    return *purchase;
}

// The fallback serves a purchase stored without a warehouse. It is looked up on each call and not
// written back to the purchase.
QString PurchaseService::warehouseOf(const Purchase& purchase)
{
    if (purchase.warehouseId)
        return *purchase.warehouseId;
    return m_inventory.defaultWarehouse(purchase.establishmentId).id;
}

// The caller must have checked the permission and opened a transaction, as neither is done here.
// Entries are checked, moved into stock and written one after the other, so when a later entry is
// refused, only the rollback undoes the earlier ones.
Purchase PurchaseService::receiveInside(const AppSession& session, const Purchase& purchase,
                                        const PurchaseQuantities& quantities)
{
    if (!canReceive(purchase))
        throw BusinessException(tr(QStringLiteral("Cet achat ne peut plus être réceptionné.")));
    // Dropping the zeros first makes a form left entirely at 0 count as empty, and it is refused
    // with a message of its own.
    const PurchaseQuantities entries = withoutZeros(quantities);
    if (entries.empty())
        throw ValidationException(tr(QStringLiteral("Aucune quantité à réceptionner.")));

    const QString warehouse = warehouseOf(purchase);

    for (const auto& [lineId, quantity] : entries) {
        // Read per entry: an earlier entry of the same line has already raised its received quantity.
        const std::optional<PurchaseItem> line = m_database.purchaseItems().selectOne(
            QStringLiteral("id = ? AND purchase_id = ?"), { lineId, purchase.id });
        // The query also matches the purchase, so a line id belonging to another purchase is
        // refused like an unknown one.
        if (!line)
            throw ValidationException(tr(QStringLiteral("Ligne de commande introuvable.")));
        if (quantity < 0)
            throw ValidationException(tr(QStringLiteral("Les quantités reçues doivent être positives.")));
        // Compared with what is left at this moment. On a line of 5000 with 2000 received, 3000
        // remains: of two entries of 2000 for it, the first passes and the second, finding only
        // 1000 left, is refused.
        if (quantity > remainingToReceive(*line))
            throw ValidationException(named(QStringLiteral("Quantité reçue supérieure au reste à recevoir pour « {a} »."),
                                            line->productNameSnapshot));

        const std::optional<Product> product = m_database.products().findById(line->productId);
        if (!product)
            throw ValidationException(tr(QStringLiteral("Produit introuvable.")));
        requireQuantityOfProduct(m_database, line->productId, quantity);
        // A product that is not stockable moves no goods, yet its line is still marked as received
        // below, so the purchase can reach its final status.
        if (product->isStockable)
            m_inventory.applyMovement(session, { .warehouseId = warehouse, .productId = product->id,
                                                 .movementType = MovementType::purchase,
                                                 .referenceType = ReferenceType::purchase,
                                                 .referenceId = purchase.id, .quantityIn = quantity,
                                                 .unitCost = line->unitCost, .notes = purchase.purchaseNumber });

        // The line keeps a running total, not the last receipt: 2000 already received and 3000 now
        // are stored as 5000.
        PurchaseItemsCompanion changes;
        changes.quantityReceived = addQuantities(line->quantityReceived, quantity);
        m_writes.update(m_database.purchaseItems(), lineId, changes, session.deviceId, itemEntity);

        // The last cost paid becomes the product's cost.
        if (product->purchasePrice != line->unitCost) {
            // Reached only when the cost differs, so a receipt at an unchanged price writes
            // neither a product change nor a cost_update entry. The order of receipts decides, not
            // the order of purchases: an old order received today sets the cost.
            ProductsCompanion price;
            price.purchasePrice = line->unitCost;
            m_writes.update(m_database.products(), product->id, price, session.deviceId, QStringLiteral("product"));
            m_logger.log(session, QStringLiteral("cost_update"), QStringLiteral("product"),
                         { .entityId = product->id,
                           .oldValues = nlohmann::ordered_json { { "purchase_price", product->purchasePrice } },
                           .newValues = nlohmann::ordered_json { { "purchase_price", line->unitCost } } });
        }
    }

    // Runs once, after the last entry, because it reads every line of the purchase. The audit
    // entry below takes its amount and status from the result; its "lines" figure counts entries,
    // so two entries for one line count as 2.
    const Purchase after = recompute(session, purchase.id);
    m_logger.log(session, QStringLiteral("purchase_received"), purchaseEntity,
                 { .entityId = purchase.id,
                   .newValues = nlohmann::ordered_json { { "lines", static_cast<qint64>(entries.size()) },
                                                         { "received_amount", after.receivedAmount },
                                                         { "status", after.status.toStdString() } } });
    return after;
}

// Rebuilds the header from the lines instead of adding to the stored amounts, so the result does
// not depend on how many receipts or returns came before. It must run after the line updates, or
// it would store the old figures.
Purchase PurchaseService::recompute(const AppSession& session, const QString& purchaseId)
{
    // Dereferenced without a test, so the id must be that of an existing purchase. Both callers
    // hold one that was loaded or inserted in the same transaction.
    const Purchase purchase = *m_database.purchases().findById(purchaseId);
    const std::vector<PurchaseItem> items =
        m_database.purchaseItems().select(QStringLiteral("purchase_id = ?"), { purchaseId });
    qint64 received = 0;
    qint64 returned = 0;
    // "all" starts true and falls at the first line not fully received; "any" starts false and
    // rises at the first line with something received. A purchase without lines would therefore
    // count as fully received, but createOrder refuses an empty order.
    bool all = true;
    bool any = false;
    for (const PurchaseItem& item : items) {
        // Each line is valued on its cumulative quantity, so partial receipts round once.
        received = addAmounts(received, lineValue(item.quantityReceived, item.unitCost));
        returned = addAmounts(returned, lineValue(item.quantityReturned, item.unitCost));
        all = all && item.quantityReceived == item.quantityOrdered;
        any = any || item.quantityReceived > 0;
    }
    PurchasesCompanion changes;
    changes.receivedAmount = received;
    changes.returnedAmount = returned;
    // With lines of 2000 and 3000, receiving 2000 and 0 gives partiallyReceived, and receiving the
    // other 3000 gives received. With nothing received the status stays as it was. Returns leave
    // the received quantities alone, so a purchase sent back in full remains received.
    changes.status = all ? PurchaseStatus::received : any ? PurchaseStatus::partiallyReceived : purchase.status;
    return m_writes.update(m_database.purchases(), purchaseId, changes, session.deviceId, purchaseEntity);
}

// Read again at the time of payment, so a method switched off or deleted since the screen listed
// it is refused.
PaymentMethod PurchaseService::paymentMethod(const AppSession& session, const QString& paymentMethodId)
{
    const std::optional<PaymentMethod> method = m_database.paymentMethods().findById(paymentMethodId);
    if (!method || method->establishmentId != session.establishment.id || method->deletedAt || !method->isActive)
        throw ValidationException(tr(QStringLiteral("Moyen de paiement introuvable ou désactivé.")));
    return *method;
}

Purchase PurchaseService::pay(const AppSession& session, const QString& purchaseId, qint64 amount,
                              const QString& paymentMethodId, const QString& reference)
{
    session.require(QStringLiteral("purchases.update"));
    // The amount is positive for payments and refunds alike; the direction travels separately, as
    // the last argument of settle.
    if (amount <= 0 || !Bounds::isAmount(amount))
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    return m_database.transaction([&] {
        const Purchase purchase = load(session, purchaseId);
        if (purchase.status == PurchaseStatus::cancelled)
            throw BusinessException(tr(QStringLiteral("Cet achat est annulé.")));
        // The remainder comes from the purchase just read in this transaction, so payments
        // recorded earlier are already counted.
        if (amount > payableRemainder(purchase))
            throw ValidationException(tr(QStringLiteral("Le montant dépasse le reste à payer sur cet achat.")));
        return settle(session, purchase, amount, paymentMethod(session, paymentMethodId), reference, false);
    });
}

Purchase PurchaseService::refund(const AppSession& session, const QString& purchaseId, qint64 amount,
                                 const QString& paymentMethodId, const QString& reference)
{
    session.require(QStringLiteral("purchases.update"));
    if (amount <= 0 || !Bounds::isAmount(amount))
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    return m_database.transaction([&] {
        const Purchase purchase = load(session, purchaseId);
        // Tested before the amount, so that a purchase with nothing to reclaim gets its own
        // message rather than one about an excess.
        if (refundable(purchase) < 1)
            throw BusinessException(tr(QStringLiteral("Le fournisseur ne doit rien sur cet achat.")));
        if (amount > refundable(purchase))
            throw ValidationException(tr(QStringLiteral("Le remboursement dépasse le trop-perçu du fournisseur.")));
        return settle(session, purchase, amount, paymentMethod(session, paymentMethodId), reference, true);
    });
}

// Writes the payment, its link to the purchase, the cash entry if there is one, and the new paid
// amount. The caller must have opened the transaction and checked the amount against its limit,
// since only the cash balance is checked here.
Purchase PurchaseService::settle(const AppSession& session, const Purchase& purchase, qint64 amount,
                                 const PaymentMethod& method, const QString& reference, bool isRefund)
{
    // Stays empty for a method that does not move cash. Its presence decides further down whether
    // a cash entry is written.
    std::optional<CashSession> cash;
    if (method.affectsCash) {
        cash = m_cash.openSession(session);
        if (!cash)
            throw BusinessException(isRefund ? tr(QStringLiteral("Ouvrez une session de caisse pour encaisser des espèces."))
                                             : tr(QStringLiteral("Ouvrez une session de caisse pour payer en espèces.")));
        // Only money going out needs the balance: with 4000 expected in the session, a payment of
        // 5000 is refused while a refund of 5000 goes through.
        if (!isRefund && cash->expectedBalance < amount)
            throw BusinessException(tr(QStringLiteral("Espèces insuffisantes dans la caisse.")));
    }

    const QDateTime now = m_clock.now();
    PaymentsCompanion payment =
        PaymentsCompanion::insert(newId(), session.establishment.id, method.id, amount,
                                  session.organization.currencyCode, now,
                                  isRefund ? QStringLiteral("in") : QStringLiteral("out"));
    payment.transactionReference = trimmedOrAbsent(reference);
    payment.partyType = std::optional<QString>(QStringLiteral("supplier"));
    payment.partyId = std::optional<QString>(purchase.supplierId);
    payment.createdAt = now;
    payment.updatedAt = now;
    const Payment stored = m_writes.insert(m_database.payments(), payment, session.deviceId, QStringLiteral("payment"));

    // The payment row keeps the plain amount with "in" or "out"; the sign appears only on the link
    // and the paid amount. After 10000 paid, a refund of 3000 stores a payment of 3000 "in" and a
    // link of -3000, and the paid amount becomes 7000.
    const qint64 signedAmount = isRefund ? -amount : amount;
    PurchasePaymentsCompanion link = PurchasePaymentsCompanion::insert(newId(), purchase.id, stored.id, signedAmount);
    link.createdAt = now;
    link.updatedAt = now;
    m_writes.insert(m_database.purchasePayments(), link, session.deviceId, QStringLiteral("purchase_payment"));

    // The cash entry also takes the unsigned amount with a direction; passing signedAmount here
    // would count the sign of a refund twice.
    if (cash)
        m_cash.addTransaction(session, amount, cash->id,
                              (isRefund ? QStringLiteral("Remboursement fournisseur ") : QStringLiteral("Paiement fournisseur "))
                                  + purchase.purchaseNumber,
                              CashReference::purchase, isRefund ? CashDirection::in : CashDirection::out, purchase.id);

    PurchasesCompanion changes;
    // Adds to the copy received as argument, so that copy must have been read in this same
    // transaction: an older one would drop any payment recorded since.
    changes.paidAmount = purchase.paidAmount + signedAmount;
    const Purchase after = m_writes.update(m_database.purchases(), purchase.id, changes, session.deviceId, purchaseEntity);
    m_logger.log(session, isRefund ? QStringLiteral("supplier_refund") : QStringLiteral("supplier_payment"),
                 purchaseEntity,
                 { .entityId = purchase.id,
                   .newValues = nlohmann::ordered_json { { "amount", amount }, { "method", method.code.toStdString() } } });
    return after;
}

// Mirrors the receipt, with goods leaving stock, and ends in the same recompute. The reason goes
// to the stock movements and to the audit entry.
Purchase PurchaseService::returnItems(const AppSession& session, const QString& purchaseId,
                                      const PurchaseQuantities& quantities, const QString& reason)
{
    session.require(QStringLiteral("purchases.update"));
    if (reason.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif du retour est obligatoire.")));
    const PurchaseQuantities entries = withoutZeros(quantities);
    if (entries.empty())
        throw ValidationException(tr(QStringLiteral("Aucune quantité à retourner.")));

    return m_database.transaction([&] {
        const Purchase purchase = load(session, purchaseId);
        if (purchase.status == PurchaseStatus::cancelled)
            throw BusinessException(tr(QStringLiteral("Cet achat est annulé.")));
        const QString warehouse = warehouseOf(purchase);

        for (const auto& [lineId, quantity] : entries) {
            // Read again for each entry, so a repeated line is checked against what the previous
            // entry left: with 3000 returnable, entries of 2000 and 2000 fail at the second.
            const std::optional<PurchaseItem> line = m_database.purchaseItems().selectOne(
                QStringLiteral("id = ? AND purchase_id = ?"), { lineId, purchase.id });
            if (!line)
                throw ValidationException(tr(QStringLiteral("Ligne de commande introuvable.")));
            if (quantity < 0 || quantity > returnable(*line))
                throw ValidationException(
                    named(QStringLiteral("Quantité retournée invalide pour « {a} »."), line->productNameSnapshot));
            requireQuantityOfProduct(m_database, line->productId, quantity);
            const std::optional<Product> product = m_database.products().findById(line->productId);
            // Goods leave stock only for a product that is found and stockable, at the line's own
            // cost rather than the product's present one. The returned quantity rises in either
            // case.
            if (product && product->isStockable)
                m_inventory.applyMovement(session, { .warehouseId = warehouse, .productId = product->id,
                                                     .movementType = MovementType::returnOut,
                                                     .referenceType = ReferenceType::purchase,
                                                     .referenceId = purchase.id, .quantityOut = quantity,
                                                     .unitCost = line->unitCost, .notes = reason });
            PurchaseItemsCompanion changes;
            // The received quantity is not lowered, so returned goods do not become receivable
            // again: 5000 received and 1000 returned are kept as those two figures.
            changes.quantityReturned = addQuantities(line->quantityReturned, quantity);
            m_writes.update(m_database.purchaseItems(), lineId, changes, session.deviceId, itemEntity);
        }

        const Purchase after = recompute(session, purchase.id);
        m_logger.log(session, QStringLiteral("purchase_return"), purchaseEntity,
                     { .entityId = purchase.id,
                       .newValues = nlohmann::ordered_json { { "reason", reason.toStdString() },
                                                             { "returned_amount", after.returnedAmount } } });
        return after;
    });
}

namespace {

// A purchase cancelled once: one set of its rows on every computer that makes it, under ids derived from it.
const OneTimeChangeKind purchaseCancellation { "purchase_cancellation", "purchase",
                                               "the purchase's status alone (refused once goods or money moved, "
                                               "overruled by goods or money moved apart)" };

} // namespace

void PurchaseService::cancel(const AppSession& session, const QString& purchaseId, const QString& reason)
{
    session.require(QStringLiteral("purchases.cancel"));
    if (reason.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif d'annulation est obligatoire.")));

    m_database.transaction([&] {
        const Purchase purchase = load(session, purchaseId);
        if (purchase.status == PurchaseStatus::cancelled)
            throw BusinessException(tr(QStringLiteral("Cet achat est déjà annulé.")));
        // The status is needed beside the amount: goods received at a unit cost of 0 leave the
        // received amount at 0, and only the status then shows that something came in.
        if (purchase.receivedAmount > 0 || purchase.status != PurchaseStatus::ordered)
            throw BusinessException(tr(QStringLiteral(
                "Des marchandises ont été reçues : utilisez un retour fournisseur plutôt qu'une annulation.")));
        // The net amount counts, not the existence of payments: one that was refunded in full
        // brings it back to 0 and no longer prevents the cancellation.
        if (purchase.paidAmount >= 1)
            throw BusinessException(tr(QStringLiteral("Cet achat a déjà été payé : il ne peut pas être annulé.")));
        // Must stay a named local declared before the writes, so that it lives until the end of
        // the lambda and spans both the status update and the audit entry. An unnamed temporary
        // would be destroyed at the end of its own statement.
        const OneTimeChange once(purchaseCancellation, purchase.id);

        const QString note = QStringLiteral("Annulé : ") + reason.trimmed();
        PurchasesCompanion changes;
        changes.status = PurchaseStatus::cancelled;
        // Existing notes are kept and the reason goes on a new line below them: "Livrer lundi"
        // cancelled for "doublon" becomes "Livrer lundi", then "Annulé : doublon".
        changes.notes = std::optional<QString>(purchase.notes && !purchase.notes->isEmpty()
                                                   ? *purchase.notes + QLatin1Char('\n') + note
                                                   : note);
        m_writes.update(m_database.purchases(), purchase.id, changes, session.deviceId, purchaseEntity);
        m_logger.log(session, QStringLiteral("purchase_cancelled"), purchaseEntity,
                     { .entityId = purchase.id,
                       .newValues = nlohmann::ordered_json { { "reason", reason.toStdString() } } });
    });
}

PurchaseDetail PurchaseService::detail(const AppSession& session, const QString& purchaseId)
{
    const Purchase purchase = load(session, purchaseId);
    const std::optional<Supplier> supplier = m_database.suppliers().findById(purchase.supplierId);
    if (!supplier)
        throw BusinessException(tr(QStringLiteral("Fournisseur introuvable.")));
    PurchaseDetail detail { .purchase = purchase, .supplier = *supplier, .items = {}, .payments = {} };
    // rowid settles the order of lines with the same name, so they do not change places between
    // two reads.
    detail.items = m_database.purchaseItems().select(QStringLiteral("purchase_id = ?"), { purchaseId },
                                                     QStringLiteral("product_name_snapshot, rowid"));
    // Both tables' columns come back in one row, so the prefixes "p" and "m" keep columns of the
    // same name apart; fromRow below must be given the same ones. The joins are inner, so a link
    // whose payment is not in standing_payments is not listed.
    const QString sql = QStringLiteral("SELECT %1, %2 FROM purchase_payments l "
                                       "JOIN standing_payments p ON p.id = l.payment_id "
                                       "JOIN payment_methods m ON m.id = p.payment_method_id "
                                       "WHERE l.purchase_id = ? ORDER BY p.payment_date, l.rowid")
                            .arg(m_database.payments().prefixedColumns(QStringLiteral("p")),
                                 m_database.paymentMethods().prefixedColumns(QStringLiteral("m")));
    for (const SqlRow& row : m_database.customSelect(sql, { purchaseId }))
        detail.payments.emplace_back(Payment::fromRow(row, QStringLiteral("p")),
                                     PaymentMethod::fromRow(row, QStringLiteral("m")));
    return detail;
}

// Builds one statement from the filters given. The marks are matched by position, so each filter
// must add its text and its values together and in the same order. A status and a search without a
// supplier give five values for five marks: the establishment, the status, and the pattern three
// times.
WatchedQuery* PurchaseService::watchPurchases(const QString& establishmentId, const QString& search,
                                              const std::optional<QString>& status,
                                              const std::optional<QString>& supplierId, QObject* parent)
{
    QString sql = QStringLiteral("SELECT %1, s.name AS supplier_name FROM purchases p "
                                 "JOIN suppliers s ON s.id = p.supplier_id WHERE p.establishment_id = ?")
                      .arg(m_database.purchases().prefixedColumns(QStringLiteral("p")));
    SqlParams params { establishmentId };
    if (supplierId) {
        sql += QStringLiteral(" AND p.supplier_id = ?");
        params << *supplierId;
    }
    if (status) {
        sql += QStringLiteral(" AND p.status = ?");
        params << *status;
    }
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        // Typed "%" and "_" keep their pattern meaning; the text is only ever a bound value.
        // The number is the program's own code, LIKE ignoring its case; names and references folded.
        const QString pattern = foldedContainsPattern(text);
        // The parentheses are essential: AND binds tighter than OR, so without them a match on the
        // supplier's name or the reference would bring in purchases of other establishments.
        sql += QStringLiteral(" AND (p.purchase_number LIKE ? OR fold(s.name) LIKE ? OR fold(p.supplier_invoice_ref) LIKE ?)");
        params << pattern << pattern << pattern;
    }
    // The limit applies after the filters, so a search can reach a purchase older than the 300
    // newest. rowid orders purchases that bear the same date.
    sql += QStringLiteral(" ORDER BY p.purchase_date DESC, p.rowid DESC LIMIT 300");
    return m_database.watch(sql, params, parent);
}

// Depends on the "p" prefix and the supplier_name alias chosen in watchPurchases, so it suits only
// queries that select their columns that way.
std::vector<PurchaseListRow> PurchaseService::rowsOf(const WatchedQuery& query)
{
    std::vector<PurchaseListRow> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back({ Purchase::fromRow(row, QStringLiteral("p")), row.value(QStringLiteral("supplier_name")).toString() });
    return rows;
}

// Applies the same conditions as paymentMethod, so a method offered from this list is accepted at
// payment unless it has changed in the meantime.
std::vector<PaymentMethod> PurchaseService::activePaymentMethods(const QString& establishmentId)
{
    return m_database.paymentMethods().select(
        QStringLiteral("establishment_id = ? AND is_active = 1 AND deleted_at IS NULL"), { establishmentId },
        QStringLiteral("name, rowid"));
}
