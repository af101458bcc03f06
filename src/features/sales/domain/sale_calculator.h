#pragma once

// The pure pricing of a cart: gross, discounts (the line's own plus its share of a sale-wide
// discount), the tax contained in each line, and their sums. No state, no database: screens call
// it for live totals and the checkout calls it again before writing.

#include "features/sales/domain/sale_values.h"

#include <vector>

class SaleCalculator final
{
public:
    // An empty cart gives zero totals at once (nothing else is checked). Otherwise refuses, with
    // a ValidationException, in this order ({a} the line's name; only the first failing line):
    //   1. a negative global discount: "La remise ne peut pas être négative.";
    //   2. per line in cart order: quantity below 1 "Quantité invalide pour « {a} ».", a negative
    //      price or discount "Prix ou remise invalide pour « {a} ».", a negative tax rate
    //      "Taux de taxe invalide pour « {a} ».", a gross beyond the 64-bit range
    //      "Montant trop élevé pour « {a} ».", a discount above the gross
    //      "La remise dépasse le montant de « {a} ».";
    //   3. a sale base below the global discount: "La remise dépasse le montant de la vente.".
    // The global discount is prorated over the lines' bases (gross − own discount), half away
    // from zero, the last line taking the remainder, so the shares add up to it exactly.
    SaleTotals compute(const std::vector<CartLine>& lines, qint64 globalDiscount = 0) const;
};

// The one instance every caller uses.
inline constexpr SaleCalculator saleCalculator {};
