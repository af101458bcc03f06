#pragma once

// The values every selling module hands to the sale engine and gets back from it. Plain,
// immutable-by-convention data: money in minor units of the organisation's currency, quantities
// in thousandths (1000 = one unit or one kilogram), rates in basis points (1800 = 18 %), prices
// tax included. All integers are 64-bit: quantity × price alone passes 32 bits.

#include "core/database/generated/sales_tables.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

// One ingredient of a composite line (a dish made from a recipe): it leaves stock instead of
// the line's own product.
struct StockComponent {
    QString productId;
    qint64 quantity = 0;  // thousandths of the ingredient for one unit (1000) of the line
    qint64 unitCost = 0;  // minor units, carried to the ingredient's stock movement

    bool operator==(const StockComponent&) const = default;
};

// One cart line. The field names are also the keys of a held ticket's stored line (without
// `components`, which a held ticket does not keep).
struct CartLine {
    QString productId;
    QString name;                 // shown, stored as the line's name snapshot, used in refusals
    std::optional<QString> sku;   // stored as the line's reference snapshot
    qint64 quantity = 0;          // thousandths, at least 1
    qint64 unitPrice = 0;         // minor units per unit (1000 thousandths), tax included, >= 0
    qint64 discount = 0;          // the line's own discount, an amount, >= 0 and <= gross
    qint64 taxRateBp = 0;         // tax included in the price, basis points, >= 0
    bool isStockable = false;     // selling the line takes the product out of stock
    qint64 unitCost = 0;          // minor units, carried to the stock movement
    std::vector<StockComponent> components;  // empty for an ordinary product
    // The number of the prescription the line is dispensed under; a prescription-only medicine
    // is sold only with one (the pharmacy counter gives it). A held ticket does not keep it.
    std::optional<QString> prescription;
    // The stock was checked when the product was taken (a dish charged to a hotel room): the sale
    // takes it out without refusing it a second time, so that such a bill can always be settled.
    bool stockChecked = false;
    // The restaurant order line the sale line bills, stored with it (a held ticket does not keep it).
    std::optional<QString> restaurantOrderItemId;

    // A copy in which each given value replaces the old one; everything else is kept.
    CartLine copyWith(std::optional<qint64> quantity = std::nullopt, std::optional<qint64> discount = std::nullopt) const
    {
        CartLine copy = *this;
        if (quantity)
            copy.quantity = *quantity;
        if (discount)
            copy.discount = *discount;
        return copy;
    }

    bool operator==(const CartLine&) const = default;
};

// A cart line as priced: total = gross − discount, tax contained in total.
struct PricedLine {
    CartLine line;
    qint64 gross = 0;     // quantity × unit price / 1000, rounded half away from zero
    qint64 discount = 0;  // own discount plus the line's share of the sale-wide discount
    qint64 tax = 0;
    qint64 total = 0;

    bool operator==(const PricedLine&) const = default;
};

// The figures of a sale; each sum is the sum of the lines' values and total = gross − discount.
struct SaleTotals {
    std::vector<PricedLine> lines;  // in cart order
    qint64 gross = 0;               // stored as the sale's subtotal
    qint64 discount = 0;
    qint64 tax = 0;
    qint64 total = 0;

    bool operator==(const SaleTotals&) const = default;
};

// One payment entered at the till.
struct PaymentInput {
    QString paymentMethodId;           // a payment_methods row
    qint64 amount = 0;                 // tendered, at least 1
    bool affectsCash = false;          // the method's affects_cash: change comes out of it, a session is needed
    std::optional<QString> reference;  // stored as the payment's transaction_reference

    bool operator==(const PaymentInput&) const = default;
};

// Money received before the checkout (a deposit) credited to the sale.
struct PrepaidPayment {
    QString paymentId;  // the payments row recorded when the money came in
    qint64 amount = 0;  // the part credited to this sale, at least 1

    bool operator==(const PrepaidPayment&) const = default;
};

// What the payments entered settle of an amount due. paid = Σ applied, balance = due − paid
// (never negative), change given back in cash only.
struct PaymentSettlement {
    std::vector<qint64> applied;  // per input, in input order: tendered less the change taken from it
    qint64 paid = 0;
    qint64 balance = 0;
    qint64 change = 0;

    // Change that no drawer gives back for a purchase smaller than it: a cash tender whose change
    // is both above the amount due and at least this (ten million minor units, 10 000 000 FCFA) is
    // a product code scanned or a key held down in the cash field, never notes handed over.
    static constexpr qint64 codeLikeChange = 10'000'000;

    // Refusals, in this order (ValidationException):
    //   an input below 1: "Les montants de paiement doivent être positifs.";
    //   non-cash inputs above the amount due: "Les paiements hors espèces dépassent le montant de la vente.";
    //   change of codeLikeChange or more above the amount due: "Ce montant ressemble à un code scanné…";
    //   a balance left without a customer: "Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.".
    // A negative amount due settles as 0.
    static PaymentSettlement settle(qint64 amountDue, const std::vector<PaymentInput>& inputs, bool hasCustomer);

    // The largest banknote (10 000 FCFA): change below it is what one note handed over for a
    // smaller purchase gives back, a 10 000 note for 500 included.
    static constexpr qint64 largestNote = 10'000;

    // Change larger than what it is given back on (paid + balance, the amount due) that no single
    // note explains: 20 000 given for 1 200 is more often a slip of the finger than two notes, so
    // the till asks before recording it.
    bool changeNeedsConfirmation() const { return change > paid + balance && change >= largestNote; }

    bool operator==(const PaymentSettlement&) const = default;
};

// The sale handed to SalesService::checkout.
struct CheckoutRequest {
    std::vector<CartLine> lines;          // the sale's lines and the returned items follow this order
    qint64 globalDiscount = 0;            // on the whole sale, before loyalty redemption
    std::optional<QString> customerId;    // required for any balance left due
    std::vector<PaymentInput> payments;   // in order
    std::optional<QString> notes;
    std::vector<PrepaidPayment> prepaid;  // deposits credited to the sale
    qint64 loyaltyPoints = 0;             // points spent on this sale, 0 when none
    std::optional<QString> heldTicketId;  // the held ticket whose cart this sale finishes
};

// What a checkout wrote.
struct CheckoutResult {
    Sale sale;
    PaymentSettlement settlement;
    std::vector<SaleItem> items;  // one per request line, in the request's order
};

// The status of a sale. The engine writes the first four; "draft" and "refunded" come only from
// elsewhere and count as closed (nothing due, no later payment; "refunded" is not cancellable).
namespace SaleStatus {
inline const QString validated = QStringLiteral("validated");            // on credit, nothing paid
inline const QString partiallyPaid = QStringLiteral("partially_paid");   // something paid, a balance remains
inline const QString paid = QStringLiteral("paid");                      // nothing remains due
inline const QString cancelled = QStringLiteral("cancelled");            // final
inline const QString draft = QStringLiteral("draft");
inline const QString refunded = QStringLiteral("refunded");

// A recorded sale that still stands: what a customer can bring goods back from.
inline bool isOpen(const QString& status)
{
    return status == validated || status == partiallyPaid || status == paid;
}

// The condition on `column` that keeps the sales counted in what a customer owes.
inline QString countedSql(const QString& column)
{
    return column + QStringLiteral(" NOT IN ('cancelled', 'refunded', 'draft')");
}
} // namespace SaleStatus
