/*
 * Sells a cart, takes later payments on a sale, cancels a sale and reads one back with its money.
 * The writing operations check their permission and the plain input first, then check the stored
 * state and write in one database transaction. Money reaches a sale as a payment row plus a
 * sale_payments link, negative for a refund, while the sale row carries the running paid amount,
 * balance and status. Checkout writes those figures with the sale; later payments go through
 * creditSale, which also keeps the invoice in step.
 */
#include "features/sales/data/sales_service.h"

#include "features/sales/data/cash_session_check.h"
#include "features/sales/data/prescription_rule.h"

#include "features/inventory/data/product_units.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/sales/domain/sale_calculator.h"

#include "core/constants/payment_references.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/trade_tables.h"
#include "core/database/sql_value.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/input_bounds.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"

#include <QSet>

#include <algorithm>
#include <numeric>

#include <stdexcept>

namespace {

const QString documentType = QStringLiteral("sale");
const QString directionIn = QStringLiteral("in");
const QString directionOut = QStringLiteral("out");


// The JSON values of the audit entries hold UTF-8 std::string, which toStdString() gives.
std::string utf8(const QString& text) { return text.toStdString(); }

// Every input names an active payment method of the session's shop, with that method's own
// cash flag: the flag decides whether the drawer moves, so it must not be taken on trust.
void requireMethods(AppDatabase& database, const AppSession& session, const std::vector<PaymentInput>& inputs)
{
    // A method used by several inputs is looked up once. Id and flag are compared together, so a
    // second input with the same id but another cash flag is still looked up, and refused.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = inputs[j].paymentMethodId == inputs[i].paymentMethodId && inputs[j].affectsCash == inputs[i].affectsCash;
        if (seen)
            continue;
        const std::optional<PaymentMethod> method = database.paymentMethods().findById(inputs[i].paymentMethodId);
        if (!method || method->establishmentId != session.establishment.id || !method->isActive || method->deletedAt
            || method->affectsCash != inputs[i].affectsCash)
            throw ValidationException(tr(QStringLiteral("Moyen de paiement invalide.")));
    }
}

// A prepayment is money of this shop received ("in") and not yet credited elsewhere beyond its
// amount: crediting the same deposit twice would count the money twice.
void requirePrepaid(AppDatabase& database, const AppSession& session, const std::vector<PrepaidPayment>& prepaid)
{
    for (const PrepaidPayment& credited : prepaid) {
        const std::optional<Payment> payment = database.payments().findById(credited.paymentId);
        // Starts with what the stored links of any sale already credit from this payment. For a
        // payment that is not found it stays 0, and the refusal below catches it.
        qint64 already = 0;
        if (payment)
            already = database.connection()
                          .selectValue(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM sale_payments WHERE payment_id = ?"),
                                       { payment->id })
                          .toLongLong();
        // The other entries of this request count too, since none of them is stored yet. They are
        // told apart by address, so an entry does not count itself. A deposit of 1000 listed twice
        // for 600 gives 600 + 600 = 1200 and is refused.
        for (const PrepaidPayment& other : prepaid)
            if (&other != &credited && other.paymentId == credited.paymentId)
                already += other.amount;
        if (!payment || payment->establishmentId != session.establishment.id || payment->direction != QLatin1String("in")
            || already + credited.amount > payment->amount)
            throw ValidationException(tr(QStringLiteral("Cet acompte est introuvable ou déjà imputé.")));
    }
}

} // namespace

// The helpers all work on the same database, so what they write during an operation belongs to the
// transaction that operation opened. `consumers` is kept as a pointer: the list must outlive the
// service, and null means no one is told of the sold lines.
SalesService::SalesService(AppDatabase& database, SystemClock clock, const SoldLineConsumers* consumers)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_audit(database, clock)
    , m_inventory(database, clock)
    , m_cash(database, clock)
    , m_numbering(database)
    , m_loyalty(database, clock)
    , m_consumers(consumers)
{
}

// Lists by the conditions requireMethods() checks again at payment time, since a method can be
// switched off after it was listed.
std::vector<PaymentMethod> SalesService::paymentMethods(const QString& establishmentId)
{
    return m_database.paymentMethods().select(
        QStringLiteral("establishment_id = ? AND is_active = 1 AND deleted_at IS NULL"), { establishmentId },
        QStringLiteral("rowid"));
}

// Prices the cart, settles the payments against it, then writes everything in one transaction. The
// sale row is written before the rest because lines, stock movements, links and invoice carry its
// id. Bad input raises a ValidationException, a broken business rule a BusinessException.
CheckoutResult SalesService::checkout(const AppSession& session, const CheckoutRequest& request)
{
    session.require(QStringLiteral("sales.create"));
    if (request.lines.empty())
        throw ValidationException(tr(QStringLiteral("Le panier est vide.")));
    requirePrescriptions(m_database, request.lines);
    for (const CartLine& line : request.lines)
        requireQuantityOfProduct(m_database, line.productId, line.quantity);

    // Everything that needs no database write is settled first: a refusal here touches nothing.
    const qint64 redemption = m_loyalty.redemptionValue(request.customerId, request.loyaltyPoints);
    // Redeemed points lower the price as part of the global discount and are not counted as money
    // paid: a discount of 500 with points worth 200 gives 700. A sum too large for 64 bits is
    // refused as a discount above the sale.
    qint64 globalDiscount = 0;
    if (__builtin_add_overflow(request.globalDiscount, redemption, &globalDiscount))
        throw ValidationException(tr(QStringLiteral("La remise dépasse le montant de la vente.")));
    const SaleTotals totals = saleCalculator.compute(request.lines, globalDiscount);

    // Each deposit must be at least 1, and the running sum is held to the total at every step, so
    // the amount left to settle cannot be negative. Deposits of 4000 and 3000 on a total of 10000
    // leave 3000.
    qint64 prepaidTotal = 0;
    for (const PrepaidPayment& prepaid : request.prepaid)
        if (prepaid.amount < 1 || __builtin_add_overflow(prepaidTotal, prepaid.amount, &prepaidTotal)
            || prepaidTotal > totals.total)
            throw ValidationException(tr(QStringLiteral("Les acomptes imputés dépassent le montant de la vente.")));

    const PaymentSettlement settlement =
        PaymentSettlement::settle(totals.total - prepaidTotal, request.payments, request.customerId.has_value());
    // The settlement knows only the payments of this request, so the deposits are added back. With
    // a total of 10000, a deposit of 4000 and 1000 settled now, `paid` is 5000.
    const qint64 paid = prepaidTotal + settlement.paid;
    // The balance is tested before the paid amount, so a sale with nothing left to pay is "paid"
    // even when no money came in, as with a total of 0.
    const QString status = settlement.balance == 0 ? SaleStatus::paid
        : paid > 0                                 ? SaleStatus::partiallyPaid
                                                   : SaleStatus::validated;
    // An input counts here whatever its amount, unlike in paySale(), which asks for a cash session
    // only for cash above 0.
    bool takesCash = false;
    for (const PaymentInput& input : request.payments)
        takesCash = takesCash || input.affectsCash;

    // The customer's debt, the cash session, the methods and the deposits are read inside the
    // transaction, so the sale is checked against the state it is written over.
    return m_database.transaction([&] {
        const QDateTime now = m_clock.now();
        const QString& establishmentId = session.establishment.id;

        if (request.customerId && settlement.balance > 0) {
            const std::optional<Customer> customer = m_database.customers().findById(*request.customerId);
            if (!customer)
                throw std::runtime_error(QStringLiteral("customers %1 introuvable").arg(*request.customerId).toStdString());
            // A limit of 0 means no limit. The new sale is not stored yet, so its balance is added
            // to what the customer already owes: with a limit of 50000 and 30000 owed, a balance
            // of 20000 passes and 20001 is refused.
            if (customer->creditLimit > 0 && customerBalance(customer->id) + settlement.balance > customer->creditLimit)
                throw BusinessException(tr(QStringLiteral("Plafond de crédit dépassé pour {a}."),
                                           { { QStringLiteral("a"), customer->fullName } }));
        }

        // Looked up even when no cash is taken, because the sale records the session it was made
        // in; a missing one is refused only for cash.
        const std::optional<CashSession> cashSession = m_cash.openSession(session);
        if (takesCash && !cashSession)
            refuseCashWithoutSession();
        const std::optional<QString> cashSessionId =
            cashSession ? std::optional<QString>(cashSession->id) : std::nullopt;
        // `takesCash` was built from the flags given in the request. They are compared with the
        // stored methods here, before the first row of the sale is written.
        requireMethods(m_database, session, request.payments);
        requirePrepaid(m_database, session, request.prepaid);

        const Warehouse warehouse = m_inventory.defaultWarehouse(establishmentId);
        // Taken after the checks above; the sale and its invoice share this number.
        const QString number = m_numbering.next(now, session.deviceShortCode, documentType, establishmentId);

        SalesCompanion saleValues =
            SalesCompanion::insert(newId(), establishmentId, session.user.id, number, now,
                                   session.organization.currencyCode, totals.gross, totals.total, status);
        saleValues.customerId = request.customerId;
        saleValues.cashSessionId = cashSessionId;
        saleValues.warehouseId = std::optional<QString>(warehouse.id);
        saleValues.discountAmount = totals.discount;
        saleValues.taxAmount = totals.tax;
        saleValues.paidAmount = paid;
        saleValues.balanceDue = settlement.balance;
        saleValues.notes = request.notes;
        saleValues.heldTicketId = request.heldTicketId;
        saleValues.createdAt = now;
        saleValues.updatedAt = now;
        const Sale sale = m_writes.insert(m_database.sales(), saleValues, session.deviceId, QStringLiteral("sale"));

        CheckoutResult result { .sale = sale, .settlement = settlement, .items = {} };
        result.items.reserve(totals.lines.size());
        for (const PricedLine& priced : totals.lines) {
            const CartLine& line = priced.line;
            // The line stores its own name, SKU, price and tax rate, so a later change to the
            // product leaves the sale as it was sold.
            SaleItemsCompanion itemValues = SaleItemsCompanion::insert(newId(), sale.id, line.productId, line.name,
                                                                       line.quantity, line.unitPrice, priced.total);
            itemValues.skuSnapshot = line.sku;
            itemValues.discountAmount = priced.discount;
            itemValues.taxRateBp = line.taxRateBp;
            itemValues.taxAmount = priced.tax;
            itemValues.restaurantOrderItemId = line.restaurantOrderItemId;
            itemValues.createdAt = now;
            itemValues.updatedAt = now;
            const SaleItem item =
                m_writes.insert(m_database.saleItems(), itemValues, session.deviceId, QStringLiteral("sale_item"));

            // cancel() finds the movements to undo by this reference type, sale id and movement
            // type, so all three must stay as they are. The notes hold the id of the line, which
            // tells apart the movements of one sale.
            MovementInput movement { .warehouseId = warehouse.id, .movementType = MovementType::sale,
                                     .referenceType = ReferenceType::sale, .referenceId = sale.id, .notes = item.id };
            // A line with components takes their stock and not that of its own product, even when
            // the line is marked as stockable.
            if (!line.components.empty()) {
                for (const StockComponent& component : line.components) {
                    // The product of the two quantities is divided by 1000 and rounded half up:
                    // 2000 of the line with 150 of the component gives 300000, so 300 leave the
                    // stock. The multiplication is checked because a wrapped result would move a
                    // wrong quantity.
                    qint64 product = 0;
                    if (__builtin_mul_overflow(line.quantity, component.quantity, &product))
                        throw ValidationException(tr(QStringLiteral("Quantité invalide pour « {a} »."),
                                                     { { QStringLiteral("a"), line.name } }));
                    const qint64 quantity = divRoundHalfUp(product, 1000);
                    // A share that rounds to 0, such as 1 × 400 / 1000, leaves no movement.
                    if (quantity < 1)
                        continue;
                    // One movement object serves every component, so each field that differs
                    // between them must be set again on each pass.
                    movement.productId = component.productId;
                    movement.quantityOut = quantity;
                    movement.unitCost = component.unitCost;
                    movement.allowNegative = true;
                    m_inventory.applyMovement(session, movement);
                }
            } else if (line.isStockable) {
                movement.productId = line.productId;
                movement.quantityOut = line.quantity;
                movement.unitCost = line.unitCost;
                movement.allowNegative = line.stockChecked;
                m_inventory.applyMovement(session, movement);
            }
            // Called once the line is stored and its stock moved, since a consumer receives the
            // stored sale and line. It runs inside the transaction, so an exception from a
            // consumer stops the whole checkout.
            if (m_consumers)
                for (const std::shared_ptr<SoldLineConsumer>& consumer : *m_consumers)
                    consumer->consume(session, sale, line, item);
            result.items.push_back(item);
        }

        // settlement.applied runs parallel to request.payments. What is recorded is the part
        // applied to the sale, not the input's own amount, and an input with nothing applied
        // leaves no payment.
        for (std::size_t i = 0; i < request.payments.size(); ++i)
            if (settlement.applied[i] > 0)
                recordIncomingPayment(session, settlement.applied[i], cashSessionId, now, request.payments[i], sale);

        // A deposit already has its payment row from the day it was received, so only the link to
        // this sale is written. A second payment would count the money twice.
        for (const PrepaidPayment& prepaid : request.prepaid) {
            SalePaymentsCompanion link = SalePaymentsCompanion::insert(newId(), sale.id, prepaid.paymentId, prepaid.amount);
            link.createdAt = now;
            link.updatedAt = now;
            m_writes.insert(m_database.salePayments(), link, session.deviceId, QStringLiteral("sale_payment"));
        }

        // An invoice knows only "paid" and "issued" at this point: a sale partly paid or not paid
        // at all gives "issued", until creditSale() settles it.
        InvoicesCompanion invoice = InvoicesCompanion::insert(newId(), sale.id, number, now,
                                                              status == SaleStatus::paid ? SaleStatus::paid
                                                                                         : QStringLiteral("issued"));
        invoice.createdAt = now;
        invoice.updatedAt = now;
        m_writes.insert(m_database.invoices(), invoice, session.deviceId, QStringLiteral("invoice"));

        const qint64 earned = m_loyalty.recordSale(session, sale, request.loyaltyPoints, redemption);

        // Loyalty and deposit entries are added only when they are above 0, so their absence in
        // the audit entry means there were none.
        nlohmann::ordered_json values = nlohmann::ordered_json::object();
        if (earned > 0)
            values["loyalty_earned"] = earned;
        if (request.loyaltyPoints > 0)
            values["loyalty_redeemed"] = request.loyaltyPoints;
        values["invoice_number"] = utf8(number);
        values["total"] = totals.total;
        values["paid"] = paid;
        if (prepaidTotal > 0)
            values["prepaid"] = prepaidTotal;
        values["lines"] = request.lines.size();
        m_audit.log(session, QStringLiteral("sale_validated"), QStringLiteral("sale"),
                    { .entityId = sale.id, .newValues = values });
        return result;
    });
}

// Takes one or more payments on a sale that still has a balance, and returns what is left to pay.
// Inputs of 0 are accepted and skipped, a negative one is refused, and the sum must be at least 1.
qint64 SalesService::paySale(const AppSession& session, const QString& saleId, const std::vector<PaymentInput>& inputs)
{
    session.require(QStringLiteral("sales.create"));
    qint64 amount = 0;
    bool valid = true;
    // Once an input fails, the && stops the later amounts from being added; the result is refused
    // just below anyway.
    for (const PaymentInput& input : inputs)
        valid = valid && input.amount >= 0 && !__builtin_add_overflow(amount, input.amount, &amount);
    if (!valid || amount < 1 || !Bounds::isAmount(amount))
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));

    return m_database.transaction([&] {
        const QDateTime now = m_clock.now();
        const Sale sale = standingSale(session, saleId);
        // Checked on the row read inside the transaction, as the sale may have been paid or
        // cancelled since the caller last saw it.
        if ((sale.status != SaleStatus::validated && sale.status != SaleStatus::partiallyPaid) || sale.balanceDue <= 0)
            throw BusinessException(tr(QStringLiteral("Cette vente n'a pas de reste dû.")));
        // Nothing above the balance is accepted, which is what keeps the balance computed by
        // creditSale() from going below 0.
        if (amount > sale.balanceDue)
            throw ValidationException(tr(QStringLiteral("Le montant dépasse le reste dû.")));

        const std::optional<CashSession> cashSession = m_cash.openSession(session);
        for (const PaymentInput& input : inputs)
            if (input.affectsCash && input.amount > 0 && !cashSession)
                refuseCashWithoutSession();
        requireMethods(m_database, session, inputs);
        const std::optional<QString> cashSessionId =
            cashSession ? std::optional<QString>(cashSession->id) : std::nullopt;
        // This writes the payments and their links only. The sale row is updated once afterwards,
        // with the sum, so `sale` stays a true picture of it throughout the loop.
        for (const PaymentInput& input : inputs)
            if (input.amount != 0)
                recordIncomingPayment(session, input.amount, cashSessionId, now, input, sale, true);

        const Sale updated = creditSale(session, sale, amount);
        m_audit.log(session, QStringLiteral("sale_payment"), QStringLiteral("sale"),
                    { .entityId = sale.id,
                      .newValues = nlohmann::ordered_json { { "amount", amount }, { "balance", updated.balanceDue } } });
        return updated.balanceDue;
    });
}

// Spreads one amount over the customer's unpaid sales, oldest first, with a payment of its own for
// each sale reached. 1000 over balances of 600 and 700 pays off the first and leaves 300 due on
// the second. Returns the amount, all of it assigned.
qint64 SalesService::recordCustomerPayment(const AppSession& session, qint64 amount, const QString& customerId,
                                           const QString& paymentMethodId)
{
    session.require(QStringLiteral("sales.update"));
    if (amount <= 0 || !Bounds::isAmount(amount))
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));

    return m_database.transaction([&] {
        const QDateTime now = m_clock.now();
        const std::optional<PaymentMethod> method = m_database.paymentMethods().findById(paymentMethodId);
        if (!method || method->establishmentId != session.establishment.id || !method->isActive || method->deletedAt)
            throw ValidationException(tr(QStringLiteral("Moyen de paiement invalide.")));
        const std::optional<CashSession> cashSession = m_cash.openSession(session);
        if (method->affectsCash && !cashSession)
            refuseCashWithoutSession();
        const std::optional<QString> cashSessionId =
            cashSession ? std::optional<QString>(cashSession->id) : std::nullopt;

        // The inner query picks the sales that stand and count; the outer one reads their full
        // rows from `sales`. The appended bracket closes the IN list. The order decides which sale
        // is paid first, with rowid settling equal dates.
        const std::vector<Sale> open = m_database.sales().select(
            QStringLiteral("rowid IN (SELECT rowid FROM standing_sales WHERE customer_id = ? AND balance_due > 0 AND ")
                + SaleStatus::countedSql(QStringLiteral("status")) + u')',
            { customerId }, QStringLiteral("sale_date, rowid"));
        qint64 owed = 0;
        for (const Sale& sale : open)
            owed += sale.balanceDue;
        // As the debts cover the amount, the loop below ends with a remainder of 0 and no money is
        // left without a sale.
        if (owed < amount)
            throw ValidationException(tr(QStringLiteral("Le montant dépasse la créance du client.")));

        qint64 remainder = amount;
        for (const Sale& sale : open) {
            if (remainder <= 0)
                break;
            const qint64 part = std::min(remainder, sale.balanceDue);
            // The cash flag comes from the method row just read, so these inputs need no pass
            // through requireMethods().
            const PaymentInput input { .paymentMethodId = method->id, .amount = part, .affectsCash = method->affectsCash };
            recordIncomingPayment(session, part, cashSessionId, now, input, sale, true);
            // creditSale() computes from the row it is given. Each sale is visited once, so the
            // figures read before the loop are still current.
            creditSale(session, sale, part);
            remainder -= part;
        }
        m_audit.log(session, QStringLiteral("customer_payment"), QStringLiteral("customer"),
                    { .entityId = customerId,
                      .newValues = nlohmann::ordered_json { { "amount", amount }, { "method", utf8(method->code) } } });
        return amount;
    });
}

namespace {
// Shared by the length limit and by the note cancel() writes, so that the two cannot drift apart.
const QString cancelledPrefix = QStringLiteral("Annulée : ");
} // namespace

qsizetype SalesService::cancelReasonLength()
{
    // The prefix is 10 characters long, so a reason may have 10 fewer than Bounds::maxText and the
    // line added to the sale's notes still fits.
    return Bounds::maxText - cancelledPrefix.size();
}

namespace {

// A sale cancelled once: one set of its rows on every computer that makes it, under ids derived from it.
const OneTimeChangeKind saleCancellation { "sale_cancellation", "sale",
                                           "restock movements, refunds and their links, cash paid back, loyalty taken back" };

} // namespace

// Undoes a sale by adding opposite rows: stock movements in, payments out and negative links. The
// original lines, movements and payments are kept. The refusals for delivered or returned goods
// come before the restocking, and the OneTimeChange is created before the first write and lives
// until the transaction's work is done.
void SalesService::cancel(const AppSession& session, const QString& saleId, const QString& reason)
{
    session.require(QStringLiteral("sales.cancel"));
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif d'annulation est obligatoire.")));
    // Measured on the reason as typed, because that text, not the trimmed one, goes into the
    // sale's notes.
    if (reason.size() > cancelReasonLength())
        throw ValidationException(tr(QStringLiteral("Le motif d'annulation dépasse {a} caractères."),
                                     { { QStringLiteral("a"), QString::number(cancelReasonLength()) } }));

    m_database.transaction([&] {
        const QDateTime now = m_clock.now();
        const Sale sale = standingSale(session, saleId);
        if (sale.status == SaleStatus::cancelled || sale.status == SaleStatus::refunded)
            throw BusinessException(tr(QStringLiteral("Cette vente est déjà annulée.")));
        // Cancelled on two computers apart, the sale is restocked and refunded once.
        const OneTimeChange once(saleCancellation, sale.id);

        const std::vector<DeliveryNote> notes =
            m_database.deliveryNotes().select(QStringLiteral("sale_id = ?"), { sale.id }, QStringLiteral("rowid"));
        // All the notes are looked at before any is changed: a single delivered one refuses the
        // whole cancellation.
        for (const DeliveryNote& note : notes)
            if (note.status == QLatin1String("delivered"))
                throw BusinessException(tr(QStringLiteral("Des marchandises de cette vente ont été livrées : enregistrez "
                                                          "un retour au lieu d'annuler la vente.")));
        // Only prepared notes are cancelled; a note in another state keeps its status.
        for (const DeliveryNote& note : notes) {
            if (note.status != QLatin1String("prepared"))
                continue;
            DeliveryNotesCompanion change;
            change.status = QStringLiteral("cancelled");
            change.cancelReason = std::optional<QString>(QStringLiteral("Vente annulée : ") + trimmed);
            m_writes.update(m_database.deliveryNotes(), note.id, change, session.deviceId, QStringLiteral("delivery_note"));
        }
        // Cancelling puts back the full quantities sold, so goods already returned would enter the
        // stock twice: with 5 sold and 2 returned, 7 would come back. An invalid value means the
        // query found no return.
        if (m_database.connection().selectValue(QStringLiteral("SELECT 1 FROM standing_sale_returns WHERE sale_id = ? LIMIT 1"),
                                                { sale.id }).isValid())
            throw BusinessException(tr(QStringLiteral("Des articles de cette vente ont déjà été retournés : enregistrez "
                                                      "un retour pour le reste au lieu d'annuler la vente.")));

        // The recorded movements are mirrored rather than the sale's lines. This brings back the
        // components of composed lines as they left, to the same warehouse and at the same unit
        // cost, even if the product or the default warehouse has changed since.
        const std::vector<StockMovement> movements = m_database.stockMovements().select(
            QStringLiteral("reference_type = ? AND reference_id = ? AND movement_type = ?"),
            { ReferenceType::sale, sale.id, MovementType::sale }, QStringLiteral("rowid"));
        for (const StockMovement& out : movements)
            m_inventory.applyMovement(session, { .warehouseId = out.warehouseId, .productId = out.productId,
                                                 .movementType = MovementType::saleCancel,
                                                 .referenceType = ReferenceType::sale, .referenceId = sale.id,
                                                 .quantityIn = out.quantityOut, .unitCost = out.unitCost,
                                                 .variantId = out.variantId, .notes = reason });

        // The amount of the link is refunded, not that of the payment: of a deposit of 1000 with
        // 600 credited to this sale, 600 goes back. The direction keeps outgoing payments from
        // being refunded in turn.
        const SqlRows received = m_database.customSelect(
            QStringLiteral("SELECT sp.amount AS link_amount, p.payment_method_id, p.currency_code, p.party_type, "
                           "p.party_id, m.affects_cash FROM sale_payments sp "
                           "JOIN standing_payments p ON p.id = sp.payment_id "
                           "JOIN payment_methods m ON m.id = p.payment_method_id "
                           "WHERE sp.sale_id = ? AND p.direction = 'in' ORDER BY sp.rowid"),
            { sale.id });
        // May be empty. That matters only if one of the payments was in cash, so it is tested per
        // payment below.
        const std::optional<CashSession> cashSession = m_cash.openSession(session);
        for (const SqlRow& row : received) {
            const qint64 amount = row.value(QStringLiteral("link_amount")).toLongLong();
            if (amount < 1)
                continue;
            const bool affectsCash = row.value(QStringLiteral("affects_cash")).toLongLong() != 0;
            // By now stock movements have been written, so this refusal relies on the transaction
            // to undo them.
            if (affectsCash && !cashSession)
                throw BusinessException(tr(QStringLiteral("Ouvrez une session de caisse pour rembourser des espèces.")));

            // The refund leaves by the method and in the currency the money came in.
            PaymentsCompanion refund = PaymentsCompanion::insert(
                newId(), session.establishment.id, row.value(QStringLiteral("payment_method_id")).toString(), amount,
                row.value(QStringLiteral("currency_code")).toString(), now, directionOut);
            refund.transactionReference = std::optional<QString>(PaymentReferences::saleRefund(sale.invoiceNumber));
            const QVariant partyType = row.value(QStringLiteral("party_type"));
            const QVariant partyId = row.value(QStringLiteral("party_id"));
            // A payment taken without a customer has no party. The NULL is carried over as absent,
            // where toString() alone would store an empty text.
            refund.partyType = partyType.isNull() ? std::nullopt : std::optional<QString>(partyType.toString());
            refund.partyId = partyId.isNull() ? std::nullopt : std::optional<QString>(partyId.toString());
            refund.createdAt = now;
            refund.updatedAt = now;
            const Payment payment = m_writes.insert(m_database.payments(), refund, session.deviceId, QStringLiteral("payment"));

            // The negative amount brings the sum of the sale's links back to 0, for example 5000
            // and -5000. detail() uses that sum to tell whether a cancelled sale still holds
            // money.
            SalePaymentsCompanion link = SalePaymentsCompanion::insert(newId(), sale.id, payment.id, -amount);
            link.createdAt = now;
            link.updatedAt = now;
            m_writes.insert(m_database.salePayments(), link, session.deviceId, QStringLiteral("sale_payment"));

            // A cash payment without an open session was refused above, so the session is set
            // here.
            if (affectsCash)
                m_cash.addTransaction(session, amount, cashSession->id,
                                      QStringLiteral("Remboursement ") + sale.invoiceNumber, CashReference::saleRefund,
                                      CashDirection::out, sale.id);
        }

        // Balance, status and notes change; the paid amount keeps the figure it had before the
        // cancellation.
        SalesCompanion change;
        change.balanceDue = qint64(0);
        change.status = SaleStatus::cancelled;
        const QString cancelled = cancelledPrefix + reason;
        // Earlier notes are kept and the cancellation goes on a new line. Without any, the text
        // starts directly with the prefix.
        change.notes = std::optional<QString>(sale.notes && !sale.notes->isEmpty() ? *sale.notes + u'\n' + cancelled
                                                                                   : cancelled);
        const Sale updated = m_writes.update(m_database.sales(), sale.id, change, session.deviceId, QStringLiteral("sale"));
        setInvoicesStatus(session, sale.id, SaleStatus::cancelled);
        // Given the sale as updated, so it must come after the row has been written as cancelled.
        m_loyalty.reverseSale(session, updated);
        m_audit.log(session, QStringLiteral("sale_cancelled"), QStringLiteral("sale"),
                    { .entityId = sale.id,
                      .oldValues = nlohmann::ordered_json { { "status", utf8(sale.status) } },
                      .newValues = nlohmann::ordered_json { { "status", utf8(SaleStatus::cancelled) },
                                                            { "reason", utf8(reason) } } });
    });
}

// What the customer owes over the sales that stand and have a counted status; 0 when there are
// none. checkout() calls it before its own sale is stored and adds the new balance itself.
qint64 SalesService::customerBalance(const QString& customerId)
{
    return m_database.connection()
        .selectValue(QStringLiteral("SELECT COALESCE(SUM(balance_due), 0) FROM standing_sales WHERE customer_id = ? AND ")
                         + SaleStatus::countedSql(QStringLiteral("status")),
                     { customerId })
        .toLongLong();
}

// Writes the payment, its link to the sale and, for cash, the movement in the session. It leaves
// the sale row alone: checkout() has already stored the paid amount and balance, and the other
// callers follow with creditSale().
void SalesService::recordIncomingPayment(const AppSession& session, qint64 amount,
                                         const std::optional<QString>& cashSessionId, const QDateTime& at,
                                         const PaymentInput& input, const Sale& sale, bool later)
{
    PaymentsCompanion values = PaymentsCompanion::insert(newId(), session.establishment.id, input.paymentMethodId, amount,
                                                         session.organization.currencyCode, at, directionIn);
    values.transactionReference = input.reference;
    // Without a customer on the sale the payment names no party, and a refund of it will name none
    // either.
    if (sale.customerId) {
        values.partyType = std::optional<QString>(QStringLiteral("customer"));
        values.partyId = sale.customerId;
    }
    values.createdAt = at;
    values.updatedAt = at;
    const Payment payment = m_writes.insert(m_database.payments(), values, session.deviceId, QStringLiteral("payment"));

    SalePaymentsCompanion link = SalePaymentsCompanion::insert(newId(), sale.id, payment.id, amount);
    link.createdAt = at;
    link.updatedAt = at;
    m_writes.insert(m_database.salePayments(), link, session.deviceId, QStringLiteral("sale_payment"));

    // The callers refuse cash without a session beforehand, so for cash the second test only
    // protects the dereference. `later` changes nothing but the label of the movement.
    if (input.affectsCash && cashSessionId)
        m_cash.addTransaction(session, amount, *cashSessionId,
                              (later ? QStringLiteral("Règlement ") : QStringLiteral("Vente ")) + sale.invoiceNumber,
                              CashReference::sale, CashDirection::in, sale.id);
}

// Moves `amount` from the balance to the paid part and returns the row as updated. The caller must
// pass the current row and an amount from 1 to its balance. With 4000 paid and 6000 due, 2500
// gives 6500 paid and 3500 due, partially paid; 6000 settles the sale.
Sale SalesService::creditSale(const AppSession& session, const Sale& sale, qint64 amount)
{
    SalesCompanion change;
    change.paidAmount = sale.paidAmount + amount;
    change.balanceDue = sale.balanceDue - amount;
    const bool settled = amount == sale.balanceDue;
    change.status = settled ? SaleStatus::paid : SaleStatus::partiallyPaid;
    const Sale updated = m_writes.update(m_database.sales(), sale.id, change, session.deviceId, QStringLiteral("sale"));
    // The invoice follows its sale, whichever operation paid it off.
    if (settled)
        setInvoicesStatus(session, sale.id, SaleStatus::paid);
    return updated;
}

// Each invoice is updated by its id through the tracked writes, as other rows are. A sale without
// an invoice changes nothing.
void SalesService::setInvoicesStatus(const AppSession& session, const QString& saleId, const QString& status)
{
    InvoicesCompanion change;
    change.status = status;
    for (const Invoice& invoice : m_database.invoices().select(QStringLiteral("sale_id = ?"), { saleId }))
        m_writes.update(m_database.invoices(), invoice.id, change, session.deviceId, QStringLiteral("invoice"));
}

// Does not look at deletedAt, so detail() can still show a sale that was taken back; paySale() and
// cancel() go through standingSale(), which refuses it.
Sale SalesService::ownSale(const AppSession& session, const QString& saleId)
{
    // Another shop's sale, or none, is not this session's to pay or cancel.
    const std::optional<Sale> sale = m_database.sales().findById(saleId);
    if (!sale || sale->establishmentId != session.establishment.id)
        throw BusinessException(tr(QStringLiteral("Vente introuvable.")));
    return *sale;
}

Sale SalesService::standingSale(const AppSession& session, const QString& saleId)
{
    // A sale taken back by the synchronisation (the same bill made first on another computer)
    // keeps its status but counts nowhere: paying or cancelling it would take money or restock
    // goods a second time.
    Sale sale = ownSale(session, saleId);
    if (sale.deletedAt)
        throw BusinessException(tr(QStringLiteral("Cette vente a été reprise par la synchronisation : elle ne peut être "
                                                  "ni payée ni annulée.")));
    return sale;
}

// The part of an incoming payment that was not credited to this sale: 5000 received with 4200
// credited gives 800. An outgoing payment or an index past either list gives 0.
qint64 SaleDetail::handedBack(std::size_t index) const
{
    if (index >= payments.size() || index >= credited.size() || payments[index].first.direction != QLatin1String("in"))
        return 0;
    return std::max<qint64>(0, payments[index].first.amount - credited[index]);
}

// Reads the sale with its lines, payments and customer, and works out what is owed back to the
// customer. `payments` and `credited` are filled in the same loop and must stay parallel, because
// handedBack() reads both at one index.
SaleDetail SalesService::detail(const AppSession& session, const QString& saleId)
{
    SaleDetail detail { .sale = ownSale(session, saleId), .items = {}, .payments = {}, .credited = {}, .customer = std::nullopt };
    if (SaleStatus::isOpen(detail.sale.status)) {
        const qint64 credited = m_database.connection()
                                    .selectValue(QStringLiteral("SELECT COALESCE(SUM(credited_amount), 0) FROM standing_sale_returns "
                                                                "WHERE sale_id = ?"),
                                                 { saleId })
                                    .toLongLong();
        // Returned goods reduce what the sale costs, so money paid beyond that is to give back.
        // With a total of 10000 fully paid and 3000 credited for returns, it is 3000; with only
        // 6000 paid, the result is -1000, held at 0.
        detail.toGiveBack = std::max<qint64>(detail.sale.paidAmount + credited - detail.sale.totalAmount, 0);
    }
    detail.items = m_database.saleItems().select(QStringLiteral("sale_id = ?"), { saleId }, QStringLiteral("rowid"));
    // The link's amount is read beside the payment because the two can differ, as when a deposit
    // is credited only in part. Both tables' columns are prefixed to keep equal names apart.
    const QString sql = QStringLiteral("SELECT %1, %2, l.amount AS credited FROM sale_payments l "
                                       "JOIN standing_payments p ON p.id = l.payment_id "
                                       "JOIN payment_methods m ON m.id = p.payment_method_id "
                                       "WHERE l.sale_id = ? ORDER BY l.rowid")
                            .arg(m_database.payments().prefixedColumns(QStringLiteral("p")),
                                 m_database.paymentMethods().prefixedColumns(QStringLiteral("m")));
    for (const SqlRow& row : m_database.customSelect(sql, { saleId })) {
        detail.payments.emplace_back(Payment::fromRow(row, QStringLiteral("p")), PaymentMethod::fromRow(row, QStringLiteral("m")));
        // Kept with its sign: the link of a refund is negative and lowers the sum taken for a
        // cancelled sale below.
        detail.credited.push_back(row.value(QStringLiteral("credited")).toLongLong());
    }
    // A cancelled sale that still holds money (taken on another computer while this one cancelled
    // it, never refunded): what it holds is to give back.
    if (detail.sale.status == SaleStatus::cancelled)
        detail.toGiveBack = std::max<qint64>(std::accumulate(detail.credited.begin(), detail.credited.end(), qint64(0)), 0);
    if (detail.sale.customerId)
        detail.customer = m_database.customers().findById(*detail.sale.customerId);
    return detail;
}
