#pragma once

// The sale engine: every selling module ends its sale in `checkout`, which writes in one
// transaction the sale, its lines, the stock movements, the payments with their cash movements,
// the invoice, the loyalty points and the audit entry; later payments, collections of a
// customer's debt and cancellation move the sale afterwards.
//
// Sale states (column `status`) and the operation behind each move:
//
//   checkout ──► validated ──paySale / recordCustomerPayment──► partially_paid ──► paid
//       │             └──────────────────────────────────────────────────────────► paid
//       ├──► partially_paid, paid
//   cancel: validated | partially_paid | paid | draft ──► cancelled (final)
//
// Invariants kept by every operation:
//   1. total_amount = subtotal − discount_amount; paid_amount counts what was received
//      (prepayments included); balance_due = what is left, never negative;
//   2. every amount received is a `payments` row (direction "in") with a `sale_payments` link
//      for the part credited to the sale; a refund is a "out" payment with a negative link;
//   3. each stock movement of a sale carries the id of its sale line in its notes;
//   4. the sale and its invoice agree: "paid" together, "cancelled" together;
//   5. one operation is one transaction, taken for writing at its start: a refusal or failure
//      anywhere leaves every table, the document counter and the synchronisation queue as
//      they were.
//
// No statement text is built from input: every value is a bound parameter.

#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/loyalty/loyalty_service.h"
#include "features/sales/data/sold_line_consumer.h"
#include "features/sales/domain/sale_values.h"

#include "core/database/app_database.h"
#include "core/database/document_numbering.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct AppSession;

// One recorded sale as its documents and its detail dialog show it. Rows are taken as stored,
// soft-deleted ones included: a printed document shows what was sold.
struct SaleDetail {
    Sale sale;
    // The sale's lines, in stored order.
    std::vector<SaleItem> items;
    // Every payment linked to the sale with its method, refunds ("out") included, in the order
    // of the links.
    std::vector<std::pair<Payment, PaymentMethod>> payments;
    // The part of each payment above, same order, that counts for the sale (its link's amount:
    // negative for a refund).
    std::vector<qint64> credited;
    // Absent when the sale has none or the row is missing.
    std::optional<Customer> customer;
    // What was received above what the sale asks, its returns counted (one debt paid in full at
    // two tills), or received on a cancelled sale and never refunded (taken on another computer
    // while this one cancelled it): money to give back to the customer; 0 for a sale paid
    // within its total.
    qint64 toGiveBack = 0;

    // What was handed back of the payment at `index` once the sale took its part: a deposit
    // larger than the bill has its surplus paid back at once. 0 for a refund or a payment
    // credited whole.
    qint64 handedBack(std::size_t index) const;
};

class SalesService final
{
public:
    // The database is borrowed and must outlive the service; the collaborators are its own.
    // `consumers`, when given, is borrowed too (the application's till hooks): the checkout
    // hands them each sold line inside its transaction.
    explicit SalesService(AppDatabase& database, SystemClock clock = {}, const SoldLineConsumers* consumers = nullptr);

    // The establishment's active, not deleted payment methods, in stored order.
    std::vector<PaymentMethod> paymentMethods(const QString& establishmentId);

    // Permission "sales.create". Before anything is written, refuses (ValidationException unless
    // said): an empty cart "Le panier est vide."; BusinessException "« {a} » est délivré
    // uniquement sur ordonnance." for the first line of a prescription-only medicine (or a
    // narcotic) that carries no prescription, whatever module sells it; the loyalty redemption's
    // refusals; the calculator's refusals (the points' value is one more global discount); a
    // prepaid amount below 1 or prepayments above the total "Les acomptes imputés dépassent le
    // montant de la vente."; the settlement's refusals. Then, in one transaction:
    //   - BusinessException "Plafond de crédit dépassé pour {a}." when a balance remains and the
    //     customer's debt plus it passes a credit limit above 0 (reaching it is accepted);
    //   - BusinessException "Ouvrez une session de caisse avant d'encaisser des espèces." when a
    //     payment goes through the cash drawer and the user has no open session;
    //   - "Moyen de paiement invalide." for a method that is not an active one of the shop or
    //     whose cash flag differs from the input's; "Cet acompte est introuvable ou déjà imputé."
    //     for a prepayment that is not an incoming payment of the shop or that would be credited
    //     beyond its amount over all sales;
    //   - "Aucun entrepôt actif.", "Stock insuffisant pour « {a} » : {b} disponible(s)." and the
    //     loyalty balance read again ("Solde insuffisant : {a} points disponibles.") pass through;
    // and writes the number "FAC-<year>-<computer>-NNNNNN", the sale, its lines and their stock
    // movements (a composite line's components instead of the product), one payment per input
    // left above 0 after the change with its cash movement, the prepayment links, the invoice,
    // the points and the audit entry "sale_validated". Each line, once written, goes to the line
    // consumers in their order; a consumer's refusal passes through and nothing stays.
    CheckoutResult checkout(const AppSession& session, const CheckoutRequest& request);

    // Permission "sales.create". A later payment of one sale, every input recorded whole (no
    // change is given). Refuses: a negative input or a total below 1 "Montant invalide."; a
    // sale neither "validated" nor "partially_paid", or with nothing due, BusinessException
    // "Cette vente n'a pas de reste dû."; more than the balance "Le montant dépasse le reste
    // dû."; cash without an open session (BusinessException, as the checkout); a method as the
    // checkout refuses it, "Moyen de paiement invalide.". A sale paid off
    // has its invoice "paid". Audit "sale_payment". Returns the new balance due.
    qint64 paySale(const AppSession& session, const QString& saleId, const std::vector<PaymentInput>& inputs);

    // Permission "sales.update". Spreads `amount` over the customer's sales with a balance due
    // (none "cancelled", "refunded" or "draft"), oldest sale date first, one payment, link and
    // cash movement per sale; a sale paid off has its invoice "paid". Refuses: an amount not
    // above 0 "Montant invalide."; a method that is not an active one of the shop "Moyen de
    // paiement invalide."; cash without an open session (BusinessException); more than
    // the customer owes "Le montant dépasse la créance du client.". Audit "customer_payment".
    // Returns the amount.
    qint64 recordCustomerPayment(const AppSession& session, qint64 amount, const QString& customerId,
                                 const QString& paymentMethodId);

    // Permission "sales.cancel". Undoes a sale as a whole: its "sale" stock movements come back
    // ("sale_cancel", lots restored), every payment received for it is refunded with its method
    // ("REMB <number>", cash paid out of the open session as "Remboursement <number>"), its
    // prepared delivery notes are cancelled, its loyalty points are taken back, and the sale
    // and its invoice become "cancelled" (notes + "Annulée : <reason>"). Audit "sale_cancelled".
    // Refuses: a blank reason "Le motif d'annulation est obligatoire." (ValidationException);
    // then BusinessException "Cette vente est déjà annulée.", "Des marchandises de cette vente
    // ont été livrées : enregistrez un retour au lieu d'annuler la vente.", "Des articles de
    // cette vente ont déjà été retournés : enregistrez un retour pour le reste au lieu d'annuler
    // la vente.", and "Ouvrez une session de caisse pour rembourser des espèces.".
    // A reason longer than cancelReasonLength is refused "Le motif d'annulation dépasse {a}
    // caractères." before anything else is checked (the form cuts it there first).
    void cancel(const AppSession& session, const QString& saleId, const QString& reason);
    // The longest cancellation reason: the sale's notes, which hold at most Bounds::maxText
    // characters, take it after "Annulée : ".
    static qsizetype cancelReasonLength();

    // The sale with its lines, payments and customer, read outside any transaction. A sale that
    // does not exist, or belongs to another establishment than the session's, is refused alike:
    // BusinessException "Vente introuvable.".
    SaleDetail detail(const AppSession& session, const QString& saleId);

private:
    // The customer's outstanding amount over his sales that are not closed.
    qint64 customerBalance(const QString& customerId);
    // One payment received for `sale`: the payment, its link and, for a cash input with a
    // session, the cash movement "Vente <number>" at checkout, "Règlement <number>" for a payment
    // of what the sale still owes (`later`).
    void recordIncomingPayment(const AppSession& session, qint64 amount, const std::optional<QString>& cashSessionId,
                               const QDateTime& at, const PaymentInput& input, const Sale& sale, bool later = false);
    // Adds `amount` to the sale's paid amount, takes it off its balance and, when nothing is left,
    // marks it and its invoices "paid". Returns the sale as stored.
    Sale creditSale(const AppSession& session, const Sale& sale, qint64 amount);
    void setInvoicesStatus(const AppSession& session, const QString& saleId, const QString& status);
    Sale ownSale(const AppSession& session, const QString& saleId);
    // ownSale, refused when the sale was taken back.
    Sale standingSale(const AppSession& session, const QString& saleId);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_audit;
    InventoryService m_inventory;
    CashService m_cash;
    DocumentNumbering m_numbering;
    LoyaltyService m_loyalty;
    const SoldLineConsumers* m_consumers;
};
