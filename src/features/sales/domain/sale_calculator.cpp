/*
 * Prices a cart, then works out how a set of payments covers an amount due, using only integer
 * arithmetic. `compute` makes a first pass that checks and prices the lines, prorates the global
 * discount over what they leave, then makes a last pass that extracts the tax and sums the totals.
 * `settle` takes an amount due, gives change from cash only and leaves the rest as a balance.
 * Neither keeps state between calls, and a bad input is refused by a ValidationException instead
 * of being corrected.
 */
#include "features/sales/domain/sale_calculator.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/utils/input_bounds.h"

#include <algorithm>
#include <limits>

namespace {

// `__int128` is a GCC and Clang extension; `__extension__` silences the pedantic warning about it.
__extension__ typedef __int128 Wide;

constexpr Wide int64Max = std::numeric_limits<qint64>::max();

// n / d rounded half away from zero on a wide dividend; d > 0. Products of two 64-bit amounts
// (quantity × price, discount × base, total × 10000) are formed in 128 bits so they never wrap.
Wide wideDivRoundHalfUp(Wide n, Wide d)
{
    // Rounds on the magnitude and restores the sign after, so 5 / 2 gives 3 and -5 / 2 gives -3.
    const Wide magnitude = n < 0 ? -n : n;
    const Wide quotient = (magnitude + d / 2) / d;
    return n < 0 ? -quotient : quotient;
}

[[noreturn]] void refuseLine(const QString& message, const CartLine& line)
{
    throw ValidationException(tr(message, { { QStringLiteral("a"), line.name } }));
}

} // namespace

SaleTotals SaleCalculator::compute(const std::vector<CartLine>& lines, qint64 globalDiscount) const
{
    SaleTotals totals;
    // An empty cart returns zero totals before the global discount is looked at.
    if (lines.empty())
        return totals;
    if (globalDiscount < 0)
        throw ValidationException(tr(QStringLiteral("La remise ne peut pas être négative.")));
    Bounds::requireAmount(globalDiscount);

    std::vector<qint64> gross(lines.size());
    std::vector<qint64> base(lines.size());
    Wide saleBase = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CartLine& line = lines[i];
        if (line.quantity < 1 || !Bounds::isQuantity(line.quantity))
            refuseLine(QStringLiteral("Quantité invalide pour « {a} »."), line);
        if (line.unitPrice < 0 || line.discount < 0 || !Bounds::isAmount(line.unitPrice)
            || !Bounds::isAmount(line.discount))
            refuseLine(QStringLiteral("Prix ou remise invalide pour « {a} »."), line);
        if (line.taxRateBp < 0)
            refuseLine(QStringLiteral("Taux de taxe invalide pour « {a} »."), line);
        // Quantities are in thousandths: 1500 at a price of 333 gives 499500 / 1000, rounded to
        // 500.
        const Wide lineGross = wideDivRoundHalfUp(Wide(line.quantity) * line.unitPrice, 1000);
        // Must come before the narrowing cast below, which would otherwise lose the high bits.
        if (lineGross > int64Max)
            refuseLine(QStringLiteral("Montant trop élevé pour « {a} »."), line);
        if (lineGross < line.discount)
            refuseLine(QStringLiteral("La remise dépasse le montant de « {a} »."), line);
        gross[i] = static_cast<qint64>(lineGross);
        base[i] = gross[i] - line.discount;
        saleBase += base[i];
        // The sums are stored as 64-bit amounts: a cart whose gross passes that range is refused
        // at the line that makes it pass.
        if (saleBase > int64Max || Wide(0) + totals.gross + gross[i] > int64Max)
            refuseLine(QStringLiteral("Montant trop élevé pour « {a} »."), line);
        totals.gross += gross[i];
    }
    if (saleBase < globalDiscount)
        throw ValidationException(tr(QStringLiteral("La remise dépasse le montant de la vente.")));

    std::vector<qint64> share(lines.size(), 0);
    // The proration divides by `saleBase`, so a cart worth 0 must skip it; its discount can only
    // be 0 here.
    if (globalDiscount > 0 && saleBase > 0) {
        qint64 remainder = globalDiscount;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            qint64 part = remainder;
            // The last line takes whatever is left, so the shares add up exactly to the discount:
            // 100 over three lines of 100 gives 33, 33 and 34.
            if (i + 1 < lines.size()) {
                const Wide prorated = wideDivRoundHalfUp(Wide(globalDiscount) * base[i], saleBase);
                // Rounding up can use the discount early: 2 over four lines of 1 prorates to 1
                // each, so the third is capped at 0 and the remainder never goes negative.
                part = static_cast<qint64>(std::clamp<Wide>(prorated, 0, remainder));
            }
            share[i] = part;
            remainder -= part;
        }
    }

    totals.lines.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CartLine& line = lines[i];
        PricedLine priced { .line = line, .gross = gross[i], .discount = line.discount + share[i] };
        priced.total = priced.gross - priced.discount;
        // Prices include the tax, which is extracted from the discounted total: 1200 at 2000 basis
        // points is 1000 before tax, so 200 of tax.
        if (line.taxRateBp != 0)
            priced.tax = priced.total
                - static_cast<qint64>(wideDivRoundHalfUp(Wide(priced.total) * 10000, Wide(10000) + line.taxRateBp));
        totals.discount += priced.discount;
        totals.tax += priced.tax;
        totals.total += priced.total;
        totals.lines.push_back(std::move(priced));
    }
    return totals;
}

// `applied` keeps the size and order of `inputs`, and an entry can end at 0 when its cash is all
// given back. No inputs at all leaves the whole amount as balance, which needs a customer.
PaymentSettlement PaymentSettlement::settle(qint64 amountDue, const std::vector<PaymentInput>& inputs, bool hasCustomer)
{
    for (const PaymentInput& input : inputs)
        if (input.amount < 1)
            throw ValidationException(tr(QStringLiteral("Les montants de paiement doivent être positifs.")));
        else
            Bounds::requireAmount(input.amount);

    const qint64 due = std::max<qint64>(amountDue, 0);
    Wide nonCash = 0;
    Wide tendered = 0;
    for (const PaymentInput& input : inputs) {
        tendered += input.amount;
        if (!input.affectsCash)
            nonCash += input.amount;
    }
    // This also ensures that the change never exceeds the cash tendered, so the loop below can
    // always take it out in full.
    if (nonCash > due)
        throw ValidationException(tr(QStringLiteral("Les paiements hors espèces dépassent le montant de la vente.")));
    // Beyond this the change itself would not fit in an amount: no till takes such a tender.
    if (tendered - due > int64Max)
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));

    PaymentSettlement settlement;
    settlement.change = tendered > due ? static_cast<qint64>(tendered - due) : 0;
    // Both conditions are needed: a large note on a small bill passes while its change stays under
    // `codeLikeChange`.
    if (settlement.change > due && settlement.change >= codeLikeChange)
        throw ValidationException(tr(QStringLiteral(
            "Ce montant ressemble à un code scanné, pas à des espèces reçues : tapez la somme remise par le client.")));
    settlement.applied.reserve(inputs.size());
    for (const PaymentInput& input : inputs)
        settlement.applied.push_back(input.amount);

    // Change only ever leaves the drawer: take it from the cash inputs, last first.
    qint64 change = settlement.change;
    // With 700 due and cash inputs of 1000 then 500, the change is 800: the last input drops to 0
    // and the first to 700.
    for (std::size_t i = inputs.size(); i-- > 0 && change > 0;) {
        if (!inputs[i].affectsCash)
            continue;
        const qint64 taken = std::min(change, settlement.applied[i]);
        settlement.applied[i] -= taken;
        change -= taken;
    }

    Wide paid = 0;
    for (const qint64 amount : settlement.applied)
        paid += amount;
    settlement.paid = static_cast<qint64>(paid);  // at most the amount due once the change is out
    settlement.balance = due - settlement.paid;
    if (settlement.balance >= 1 && !hasCustomer)
        throw ValidationException(
            tr(QStringLiteral("Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.")));
    return settlement;
}
