// The price rules alone, on rows built in memory: public and promotional prices, tiers on both
// sides of their minimums, the list's discount, inactive lists and deleted tiers, and the text
// of a quantity in packs.

#include "features/wholesale/domain/wholesale_pricing.h"

#include <gtest/gtest.h>

namespace {

// The id p1 is also the default product of tier(), so a tier applies to this product unless a test
// names another one. Without a promotional price the sale price is the public price.
Product product(qint64 salePrice, std::optional<qint64> promoPrice = std::nullopt)
{
    Product row;
    row.id = QStringLiteral("p1");
    row.name = QStringLiteral("Eau");
    row.salePrice = salePrice;
    row.promoPrice = promoPrice;
    return row;
}

// The id l1 matches the default list of tier(). The discount is in basis points: 1250 is 12,5 %.
PriceList list(qint64 discountBp, bool active = true)
{
    PriceList row;
    row.id = QStringLiteral("l1");
    row.name = QStringLiteral("Revendeurs");
    row.discountBp = discountBp;
    row.isActive = active;
    return row;
}

// Minimums are in thousandths of a unit, so 100000 means from 100 units. A deleted tier is a row
// whose deletedAt is set; it stays in the vector, and the rules have to skip it themselves.
PriceListItem tier(const QString& id, qint64 minQuantity, qint64 price, const QString& productId = QStringLiteral("p1"),
                   const QString& listId = QStringLiteral("l1"), bool deleted = false)
{
    PriceListItem row;
    row.id = id;
    row.priceListId = listId;
    row.productId = productId;
    row.minQuantity = minQuantity;
    row.price = price;
    if (deleted)
        row.deletedAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    return row;
}

// One constant object serves the tests: resolve() and nextTier() get the tiers, list, product and
// quantity as arguments, so nothing carries over from one case to the next.
const WholesalePricing pricing;

TEST(WholesalePricingTest, ResolveTakesTierThenDiscountThenPublicPrice)
{
    // The rows that must not apply carry the prices 1, 2 and 3, so a wrong choice would show in
    // the result and tell which row was taken. A case below picks them by position as tiers[2] to
    // tiers[4], so new rows belong at the end.
    const std::vector<PriceListItem> tiers {
        tier(QStringLiteral("t0"), 0, 900),
        tier(QStringLiteral("t100"), 100000, 850),
        tier(QStringLiteral("other product"), 0, 1, QStringLiteral("p2")),
        tier(QStringLiteral("other list"), 0, 2, QStringLiteral("p1"), QStringLiteral("l2")),
        tier(QStringLiteral("deleted"), 50000, 3, QStringLiteral("p1"), QStringLiteral("l1"), true),
        tier(QStringLiteral("dearer"), 200000, 1200),
    };
    // An empty tierId means that no tier was used, which goes with the sources publicPrice and
    // discount.
    struct Case {
        const char* name;
        std::vector<PriceListItem> tiers;
        std::optional<PriceList> list;
        Product product;
        qint64 quantity;
        qint64 price;
        PriceSource source;
        QString tierId;
    };
    // 12,5 % of 999 is 124,875, which leaves 874,125 and so 874. With 10 % off, the discount
    // counts from the sale price: 1000 gives 900 even though the promotion is at 800. An inactive
    // list falls back to the public price, promotion included, hence 800. The quantity 60000 lies
    // above the deleted tier's minimum of 50000, so only its deletion keeps it out.
    const std::vector<Case> cases {
        { "no list: sale price", {}, std::nullopt, product(1000), 1000, 1000, PriceSource::publicPrice, {} },
        { "promotional price below the sale price", {}, std::nullopt, product(1000, 800), 1000, 800,
          PriceSource::publicPrice, {} },
        { "promotional price equal to the sale price is ignored", {}, std::nullopt, product(1000, 1000), 1000, 1000,
          PriceSource::publicPrice, {} },
        { "promotional price above the sale price is ignored", {}, std::nullopt, product(1000, 1100), 1000, 1000,
          PriceSource::publicPrice, {} },
        { "tier of minimum 0 just below the next minimum", tiers, list(0), product(1000), 99999, 900, PriceSource::tier,
          QStringLiteral("t0") },
        { "tier of minimum 100 at exactly 100", tiers, list(0), product(1000), 100000, 850, PriceSource::tier,
          QStringLiteral("t100") },
        { "a tier above the public price still applies", tiers, list(0), product(1000), 200000, 1200, PriceSource::tier,
          QStringLiteral("dearer") },
        { "deleted tier, other product and other list never apply", { tiers[2], tiers[3], tiers[4] }, list(0),
          product(1000), 60000, 1000, PriceSource::publicPrice, {} },
        { "discount rounds half away from zero: 999 - 124,875", {}, list(1250), product(999), 1000, 874,
          PriceSource::discount, {} },
        { "a full discount gives 0", {}, list(10000), product(999), 1000, 0, PriceSource::discount, {} },
        { "discount from the sale price, not the lower promotional one", {}, list(1000), product(1000, 800), 1000, 900,
          PriceSource::discount, {} },
        { "a tier wins over the discount", tiers, list(1000), product(1000), 1000, 900, PriceSource::tier,
          QStringLiteral("t0") },
        { "inactive list: public price whatever its tiers and discount", tiers, list(1000, false), product(1000, 800),
          100000, 800, PriceSource::publicPrice, {} },
        { "active list with neither tier nor discount", {}, list(0), product(1000), 1000, 1000,
          PriceSource::publicPrice, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ResolvedPrice resolved = pricing.resolve(c.tiers, c.list, c.product, c.quantity);
        EXPECT_EQ(resolved.price, c.price);
        EXPECT_EQ(resolved.source, c.source);
        // The tier is optional; its absence is turned into an empty string so that one comparison
        // covers both outcomes.
        EXPECT_EQ(resolved.tier ? resolved.tier->id : QString(), c.tierId);
    }
}

TEST(WholesalePricingTest, EqualMinimumsKeepTheFirstTierMet)
{
    // At 2000 both tiers of minimum 1000 qualify: the first is kept at 700 although the second is
    // cheaper, so the order of the rows decides and not the price. The same goes for the next
    // tier, where two rows share the minimum 5000.
    const std::vector<PriceListItem> tiers { tier(QStringLiteral("first"), 1000, 700), tier(QStringLiteral("second"), 1000, 600),
                                             tier(QStringLiteral("far"), 5000, 500), tier(QStringLiteral("far too"), 5000, 400) };
    EXPECT_EQ(pricing.resolve(tiers, list(0), product(1000), 2000).tier->id, QStringLiteral("first"));
    EXPECT_EQ(pricing.nextTier(tiers, list(0), product(1000), 2000)->id, QStringLiteral("far"));
}

TEST(WholesalePricingTest, NextTierIsTheSmallestMinimumAboveTheQuantity)
{
    // The highest minimum comes first, so the answer has to come from comparing minimums and not
    // from the order of the rows. The deleted tier at 20000 would be the nearest one above 1000 if
    // it counted.
    const std::vector<PriceListItem> tiers {
        tier(QStringLiteral("t100"), 100000, 850), tier(QStringLiteral("t0"), 0, 900),
        tier(QStringLiteral("t50"), 50000, 870), tier(QStringLiteral("deleted"), 20000, 1, QStringLiteral("p1"),
                                                      QStringLiteral("l1"), true),
    };
    struct Case {
        const char* name;
        std::optional<PriceList> list;
        qint64 quantity;
        QString next;
    };
    // The minimum must be strictly above the quantity: at 99999 the next tier is t100, at 100000
    // that tier is already reached and none is left. Unlike resolve(), nextTier() does not look at
    // whether the list is active, but it does need a list.
    const std::vector<Case> cases {
        { "no list, no hint", std::nullopt, 1000, {} },
        { "below every minimum but 0", list(0), 1000, QStringLiteral("t50") },
        { "just below a minimum", list(0), 99999, QStringLiteral("t100") },
        { "at the highest minimum", list(0), 100000, {} },
        { "an inactive list still hints", list(0, false), 60000, QStringLiteral("t100") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PriceListItem> next = pricing.nextTier(tiers, c.list, product(1000), c.quantity);
        EXPECT_EQ(next ? next->id : QString(), c.next);
    }
}

TEST(WholesalePricingTest, QuantityInPacks)
{
    ProductPackaging carton;
    carton.name = QStringLiteral("Carton");
    // 12 units, in thousandths.
    carton.quantity = 12000;
    ProductPackaging colis = carton;
    // This name already ends in s, so its plural must not gain another.
    colis.name = QStringLiteral("Colis");
    // A pack of 0 units cannot divide a quantity, so the text falls back to plain units.
    ProductPackaging empty = carton;
    empty.quantity = 0;
    struct Case {
        qint64 quantity;
        std::optional<ProductPackaging> packaging;
        QString text;
    };
    // 25500 holds two packs of 12000, and the 1500 left over read as 1,5 units. 5000 does not fill
    // a pack and a negative quantity is not split, so both are given in units. The pack's name is
    // put in lower case and takes an s from two packs on.
    const std::vector<Case> cases {
        { 24000, carton, QStringLiteral("2 cartons") },
        { 12000, carton, QStringLiteral("1 carton") },
        { 25500, carton, QStringLiteral("2 cartons + 1,5") },
        { 5000, carton, QStringLiteral("5") },
        { -5000, carton, QStringLiteral("-5") },
        { 36000, colis, QStringLiteral("3 colis") },
        { 24000, std::nullopt, QStringLiteral("24") },
        { 24000, empty, QStringLiteral("24") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(WholesalePricing::inPacks(c.quantity, c.packaging), c.text);
    }
}

} // namespace
