#pragma once

// The price rules of wholesale selling, free of any database access: the unit price a customer
// pays for a product at a quantity, and the hint of the next tier.
//
// Public price: the promotional price when set and strictly below the sale price, else the
// sale price. With an active list: the tier of this product and list with the highest minimum
// at or below the quantity (first met on equal minimums), else the list's discount taken from
// the sale price (never the promotional one), else the public price.

#include "features/wholesale/domain/wholesale_values.h"

#include <optional>
#include <vector>

// a × b ÷ divisor rounded half away from zero, formed in 128 bits; absent when the result does not
// fit in 64 bits. The divisor must be positive and even-or-odd alike (1000, 10000).
std::optional<qint64> mulDivRoundHalfUp(qint64 a, qint64 b, qint64 divisor);

class WholesalePricing final
{
public:
    static qint64 publicPrice(const Product& product);

    ResolvedPrice resolve(const std::vector<PriceListItem>& tiers, const std::optional<PriceList>& list,
                          const Product& product, qint64 quantity) const;
    // The live tier of this product and list with the smallest minimum strictly above the
    // quantity; whether the list is active is not looked at.
    std::optional<PriceListItem> nextTier(const std::vector<PriceListItem>& tiers, const std::optional<PriceList>& list,
                                          const Product& product, qint64 quantity) const;

    // Packs as text: "2 cartons", "1 carton", "2 cartons + 1,5", or the plain quantity when
    // there is no packaging or less than one pack.
    static QString inPacks(qint64 quantity, const std::optional<ProductPackaging>& packaging);
};
