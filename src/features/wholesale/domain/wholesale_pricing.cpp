/*
 * Turns a price list, its tiers and a product into the unit price for a quantity, and a quantity
 * into a text of packs. The functions hold no state and read no database: the caller loads the
 * tiers and passes them in. One shared filter decides which tiers count, so the price in force and
 * the hint of the next tier look at the same rows. Integer arithmetic carries every amount, with
 * the rounding kept in one helper.
 */
#include "features/wholesale/domain/wholesale_pricing.h"

#include "core/utils/quantity.h"

#include <algorithm>
#include <limits>

namespace {

// Callers may pass the tiers of several products or lists together: the rows that do not concern
// this pair, or are deleted, drop out here.
bool appliesTo(const PriceListItem& tier, const PriceList& list, const Product& product)
{
    return tier.productId == product.id && tier.priceListId == list.id && !tier.deletedAt;
}

} // namespace

std::optional<qint64> mulDivRoundHalfUp(qint64 a, qint64 b, qint64 divisor)
{
    __extension__ typedef __int128 Wide;
    // Two 64-bit factors can overflow 64 bits before the division, so the product is formed wide
    // and the range is checked on the quotient.
    const Wide product = static_cast<Wide>(a) * b;
    const Wide half = divisor / 2;
    // Division truncates toward zero, so the half is added to the magnitude and the sign put back:
    // with divisor 10000, 25000 gives 3 and -25000 gives -3.
    const Wide rounded = product >= 0 ? (product + half) / divisor : -((-product + half) / divisor);
    if (rounded > std::numeric_limits<qint64>::max() || rounded < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

QString priceSourceLabel(PriceSource source)
{
    switch (source) {
    case PriceSource::tier:
        return QStringLiteral("Prix de la grille");
    case PriceSource::discount:
        return QStringLiteral("Remise de la grille");
    case PriceSource::typed:
        return QStringLiteral("Prix saisi");
    case PriceSource::publicPrice:
        break;
    }
    return QStringLiteral("Prix public");
}

qint64 WholesalePricing::publicPrice(const Product& product)
{
    if (product.promoPrice && *product.promoPrice < product.salePrice)
        return *product.promoPrice;
    return product.salePrice;
}

ResolvedPrice WholesalePricing::resolve(const std::vector<PriceListItem>& tiers, const std::optional<PriceList>& list,
                                        const Product& product, qint64 quantity) const
{
    if (list && list->isActive) {
        const PriceListItem* best = nullptr;
        // With minimums 1000, 10000 and 50000, a quantity of 12000 keeps the 10000 tier, and
        // nextTier gives the 50000 one. The order of the vector does not matter for distinct
        // minimums.
        for (const PriceListItem& tier : tiers) {
            if (appliesTo(tier, *list, product) && tier.minQuantity <= quantity
                && (!best || tier.minQuantity > best->minQuantity))
                best = &tier;
        }
        // A matching tier wins even when the discount or the promotional price would be lower.
        if (best)
            return { .price = best->price, .source = PriceSource::tier, .tier = *best };
        if (list->discountBp > 0) {
            // The cap at 10000 keeps the price from going below zero and the result within 64
            // bits, so the optional holds a value. 1500 on 1990 takes off 298.5, rounded to 299,
            // and leaves 1691.
            const qint64 off = *mulDivRoundHalfUp(product.salePrice, std::min<qint64>(list->discountBp, 10000), 10000);
            return { .price = product.salePrice - off, .source = PriceSource::discount };
        }
    }
    return { .price = publicPrice(product), .source = PriceSource::publicPrice };
}

std::optional<PriceListItem> WholesalePricing::nextTier(const std::vector<PriceListItem>& tiers,
                                                        const std::optional<PriceList>& list, const Product& product,
                                                        qint64 quantity) const
{
    if (!list)
        return std::nullopt;
    const PriceListItem* next = nullptr;
    for (const PriceListItem& tier : tiers) {
        if (appliesTo(tier, *list, product) && tier.minQuantity > quantity
            && (!next || tier.minQuantity < next->minQuantity))
            next = &tier;
    }
    if (!next)
        return std::nullopt;
    return *next;
}

QString WholesalePricing::inPacks(qint64 quantity, const std::optional<ProductPackaging>& packaging)
{
    // A zero pack size would divide by zero below, so it is treated like no packaging.
    if (!packaging || packaging->quantity <= 0)
        return Qty::format(quantity);
    const qint64 packs = quantity / packaging->quantity;
    if (packs == 0)
        return Qty::format(quantity);
    QString text = QString::number(packs) + QLatin1Char(' ') + packaging->name.toLower();
    if (packs >= 2 && !packaging->name.endsWith(QLatin1Char('s')))
        text += QLatin1Char('s');
    // 25500 in cartons of 12000 makes 2 packs and leaves 1500, shown as "2 cartons + 1,5".
    const qint64 rest = quantity - packs * packaging->quantity;
    if (rest == 0)
        return text;
    return text + QStringLiteral(" + ") + Qty::format(rest);
}
