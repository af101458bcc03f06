// The money side of a work order: deposits, the delivery into one sale of the sale engine with
// the deposits as prepayments, and the cancellation that unwinds the order.

#include "features/workshop/data/workshop_service.h"

#include "features/sales/domain/sale_calculator.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/ids.h"

namespace {

// Audit entries use orderEntity with the order's id even when a deposit changed, so the history of
// an order holds its deposits too; the other names tag only the row writes.
const QString orderEntity = QStringLiteral("work_order");
const QString itemEntity = QStringLiteral("work_order_item");
const QString depositEntity = QStringLiteral("work_order_deposit");
const QString taskEntity = QStringLiteral("work_order_task");

} // namespace

// True unless the linked sale is found and is cancelled or refunded. An order with no sale id, or
// whose sale is not in this database, therefore counts as invoiced. Both callers ask only about a
// delivered order, where that answer refuses a second delivery or a cancellation.
bool WorkshopService::invoiced(const WorkOrder& order)
{
    const std::optional<Sale> sale = order.saleId ? m_database.sales().findById(*order.saleId) : std::nullopt;
    return !sale || (sale->status != SaleStatus::cancelled && sale->status != SaleStatus::refunded);
}

// Keeps the order of deposits(), oldest first, which deliver() relies on when it spreads the
// amounts. Each view also carries the payment and its method, both needed by payBack. Moving out
// of the views is possible because the list from deposits() is dropped after the loop.
std::vector<DepositView> WorkshopService::heldDeposits(const QString& orderId)
{
    std::vector<DepositView> held;
    for (DepositView& view : deposits(orderId))
        if (view.deposit.status == DepositStatus::held)
            held.push_back(std::move(view));
    return held;
}

WorkOrderDeposit WorkshopService::addDeposit(const AppSession& session, const QString& orderId, qint64 amount,
                                             const QString& paymentMethodId, const QString& reference)
{
    session.require(QStringLiteral("workshop.create"));
    // Zero is refused as well as a negative amount, before a transaction is opened.
    if (amount <= 0)
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    return m_database.transaction([&] {
        const WorkOrder current = order(session, orderId);
        requireStatus(current, WorkOrderStatus::openStatuses(), QStringLiteral("Cet ordre de travail est clôturé."));
        const std::optional<PaymentMethod> method = m_database.paymentMethods().findById(paymentMethodId);
        // A method of another establishment gets the same refusal as an unknown id.
        if (!method || method->establishmentId != session.establishment.id)
            throw ValidationException(tr(QStringLiteral("Moyen de paiement invalide.")));
        const QString label = QStringLiteral("Acompte ") + current.reference;
        // The money is received first because the deposit row stores the id of that payment. Both
        // are written in one transaction, with the same amount.
        const Payment received = m_held.receive(session, *method, amount, current.customerId, label, reference,
                                                CashReference::workOrderDeposit, orderId);
        const QDateTime now = m_clock.now();

        WorkOrderDepositsCompanion values =
            WorkOrderDepositsCompanion::insert(newId(), orderId, received.id, amount, session.user.id);
        values.createdAt = now;
        values.updatedAt = now;
        const WorkOrderDeposit deposit = m_writes.insert(m_database.workOrderDeposits(), values, session.deviceId, depositEntity);
        m_logger.log(session, QStringLiteral("deposit"), orderEntity,
                     { .entityId = orderId,
                       .newValues = nlohmann::ordered_json { { "amount", amount }, { "method", method->code.toStdString() } } });
        return deposit;
    });
}

namespace {

// A work order invoiced once at its delivery (again after its last sale was cancelled): one set of its rows on
// every computer that makes it, under ids derived from it.
const OneTimeChangeKind workOrderInvoicing { "work_order_invoicing", "work order and the cancelled sale it was last delivered in",
                                             "the sale, its lines, payments and invoice" };

} // namespace

// Issues the parts, sells the lines with the held deposits as prepayments, settles each deposit,
// then links lines and order to the sale, all in one transaction. The one-time key is the order
// id, a slash and the id of the previous sale: order A gives "A/" on its first delivery and "A/S"
// after its sale S was cancelled. The order must still hold its old sale id when that key is
// built, so the new one is written last.
CheckoutResult WorkshopService::deliver(const AppSession& session, const QString& orderId,
                                        const std::vector<PaymentInput>& payments)
{
    session.require(QStringLiteral("workshop.validate"));
    session.require(QStringLiteral("sales.create"));
    return m_database.transaction([&] {
        const WorkOrder current = order(session, orderId);
        // A delivered order goes through again only when its sale was cancelled or refunded; one
        // in another state must be completed first.
        if (current.status == WorkOrderStatus::delivered) {
            if (invoiced(current))
                throw BusinessException(tr(QStringLiteral("Cet ordre de travail est déjà facturé.")));
        } else if (current.status != WorkOrderStatus::completed) {
            throw BusinessException(tr(QStringLiteral("Terminez les travaux avant la livraison.")));
        }
        // Delivered on two computers apart, the work order makes one sale and issues its parts
        // once; delivered again after its sale was cancelled, it is another delivery.
        const OneTimeChange once(workOrderInvoicing, current.id + u'/' + current.saleId.value_or(QString()));
        std::vector<WorkOrderItem> lines = activeItems(orderId);
        if (lines.empty())
            throw BusinessException(tr(QStringLiteral("Aucune pièce ni main-d'œuvre à facturer.")));
        // The line returned by issue() replaces the one read, so the cart and the later link to
        // the sale items work from the line as issued.
        for (WorkOrderItem& line : lines)
            line = issue(session, current, line);

        // The asset only completes the note of the sale; an order without one is delivered the
        // same way.
        std::optional<WorkshopAsset> asset;
        if (current.assetId)
            asset = m_database.workshopAssets().findById(*current.assetId);
        std::vector<CartLine> cart;
        cart.reserve(lines.size());
        for (const WorkOrderItem& line : lines)
            cart.push_back(toCartLine(line));

        // Each held deposit, oldest first, pays what is left of the total; the rest of it is
        // paid back once the sale is written.
        const std::vector<DepositView> held = heldDeposits(orderId);
        // Filled in the order of `held`, so that an index means the same deposit in `held`,
        // `amounts` and `spread.surplus`.
        std::vector<HeldAmount> amounts;
        for (const DepositView& view : held)
            amounts.push_back({ .paymentId = view.deposit.paymentId, .amount = view.deposit.amount });
        // The total has to be known before the checkout, which takes the prepayments as input.
        // With a total of 10000 and deposits of 6000 then 7000, the first pays 6000, the second
        // 4000, and the surplus is 0 and 3000.
        const HeldSpread spread = spreadHeld(saleCalculator.compute(cart).total, amounts);

        QString note = QStringLiteral("Ordre de travail ") + current.reference;
        if (asset)
            note += QStringLiteral(" — ") + assetDisplay(*asset);
        const CheckoutResult result =
            m_sales.checkout(session, { .lines = cart, .customerId = current.customerId, .payments = payments,
                                        .notes = note, .prepaid = spread.prepaid });

        // Runs after the checkout because each deposit records the id of the sale. Every held
        // deposit becomes applied, even one that was not needed at all: its whole amount is then
        // surplus and goes back through a refund payment.
        for (std::size_t i = 0; i < held.size(); ++i) {
            WorkOrderDepositsCompanion changes;
            changes.status = DepositStatus::applied;
            changes.saleId = std::optional<QString>(result.sale.id);
            if (spread.surplus[i] > 0)
                changes.refundPaymentId = std::optional<QString>(
                    m_held
                        .payBack(session, held[i].payment, held[i].method, spread.surplus[i],
                                 QStringLiteral("Trop-perçu acompte ") + current.reference, CashReference::workOrderRefund)
                        .id);
            m_writes.update(m_database.workOrderDeposits(), held[i].deposit.id, changes, session.deviceId, depositEntity);
        }
        // Lines and sale items are paired by position: the cart was built in the order of `lines`,
        // and the items are expected back in that order. Sorting or filtering either list in
        // between would link the wrong rows.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            WorkOrderItemsCompanion changes;
            changes.saleItemId = std::optional<QString>(result.items.at(i).id);
            m_writes.update(m_database.workOrderItems(), lines[i].id, changes, session.deviceId, itemEntity);
        }

        WorkOrdersCompanion changes;
        changes.status = WorkOrderStatus::delivered;
        changes.deliveredAt = std::optional<QDateTime>(m_clock.now());
        // The amount is taken from the sale as written, not from the total computed for the
        // spread. On a repeated delivery these fields replace those of the cancelled sale.
        changes.totalAmount = result.sale.totalAmount;
        changes.saleId = std::optional<QString>(result.sale.id);
        m_writes.update(m_database.workOrders(), orderId, changes, session.deviceId, orderEntity);
        m_logger.log(session, QStringLiteral("deliver"), orderEntity,
                     { .entityId = orderId,
                       .newValues = nlohmann::ordered_json { { "sale", result.sale.invoiceNumber.toStdString() },
                                                             { "total", result.sale.totalAmount },
                                                             { "balance_due", result.sale.balanceDue } } });
        return result;
    });
}

// Unwinds the order in one transaction: issued parts return to stock, held deposits are paid back,
// unfinished tasks are cancelled, and the order is closed with its reason.
void WorkshopService::cancelOrder(const AppSession& session, const QString& orderId, const QString& reason)
{
    session.require(QStringLiteral("workshop.cancel"));
    // A reason made of spaces counts as empty, and the trimmed text is what gets stored and
    // logged.
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif est obligatoire.")));
    m_database.transaction([&] {
        const WorkOrder current = order(session, orderId);
        if (current.status == WorkOrderStatus::delivered) {
            // A sale that is not here may stand on another computer: restocking and refunding
            // here would do twice what its cancellation does there.
            if (invoiced(current))
                throw BusinessException(tr(QStringLiteral("Ordre livré et facturé : annulez d'abord la facture depuis les ventes.")));
        } else {
            requireStatus(current, WorkOrderStatus::openStatuses(), QStringLiteral("Cet ordre de travail est déjà annulé."));
        }

        for (const WorkOrderItem& line : activeItems(orderId)) {
            // A line with nothing issued has taken nothing from stock, so there is nothing to put
            // back.
            if (line.issuedQuantity < 1)
                continue;
            restock(session, current, line, QStringLiteral("Ordre annulé"));
            WorkOrderItemsCompanion changes;
            // Set to zero after restock() has used the line as read, so the row no longer shows
            // these parts as out.
            changes.issuedQuantity = 0;
            m_writes.update(m_database.workOrderItems(), line.id, changes, session.deviceId, itemEntity);
        }
        // Only held deposits are paid back, in full. Those applied to an earlier sale are left as
        // they are.
        for (const DepositView& view : heldDeposits(orderId)) {
            const Payment out = m_held.payBack(session, view.payment, view.method, view.deposit.amount,
                                               QStringLiteral("Remboursement acompte ") + current.reference,
                                               CashReference::workOrderRefund);
            WorkOrderDepositsCompanion changes;
            changes.status = DepositStatus::refunded;
            changes.refundPaymentId = std::optional<QString>(out.id);
            m_writes.update(m_database.workOrderDeposits(), view.deposit.id, changes, session.deviceId, depositEntity);
        }
        // Finished tasks keep their status and their time; only those to do or in progress are
        // closed with the order.
        for (const WorkOrderTask& task : m_database.workOrderTasks().select(
                 QStringLiteral("work_order_id = ? AND status IN ('todo', 'in_progress')"), { orderId }, QStringLiteral("rowid"))) {
            WorkOrderTasksCompanion changes;
            changes.status = TaskStatus::cancelled;
            m_writes.update(m_database.workOrderTasks(), task.id, changes, session.deviceId, taskEntity);
        }

        WorkOrdersCompanion changes;
        changes.status = WorkOrderStatus::cancelled;
        changes.cancelReason = std::optional<QString>(trimmed);
        changes.cancelledAt = std::optional<QDateTime>(m_clock.now());
        m_writes.update(m_database.workOrders(), orderId, changes, session.deviceId, orderEntity);
        m_logger.log(session, QStringLiteral("cancel"), orderEntity,
                     { .entityId = orderId, .newValues = nlohmann::ordered_json { { "reason", trimmed.toStdString() } } });
    });
}
