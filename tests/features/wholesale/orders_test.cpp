// Pricing whole orders from the database and recording them as one sale of the sale engine.

#include "wholesale_test.h"

#include "core/database/generated/security_tables.h"

#include <limits>

namespace {

// Checks how a wholesale order is priced from the customer's list and then recorded as a sale. The
// fixture gives water two tiers on the resellers' list and leaves rice to the list's discount, so
// both ways of pricing are at hand. Quantities are in thousandths of a unit: 1000 is one unit and
// 100000 is the tier of 100. Lines go through price() for the checks on amounts and refusals, and
// through createOrder() for the sale, its items and its audit row. The refusal test for orders
// also compares database snapshots, and the last tests look up articles by code and sales by
// number.
class OrdersTest : public WholesaleTest
{
protected:
    // The base set-up must run first, since the tiers need its service, session, list and product.
    // The tier at 0 makes 950 the price of water from the first unit, and the one at 100000 lowers
    // it to 900 from 100 units.
    void SetUp() override
    {
        WholesaleTest::SetUp();
        m_service->setTiers(m_session, m_list,
                            { { .productId = m_water, .minQuantity = 0, .price = 950 },
                              { .productId = m_water, .minQuantity = 100000, .price = 900 } });
    }

    // Reads the JSON kept in the audit row of an action. The query sets no order among rows, so a
    // test calling it should have recorded that action once.
    QString auditValues(const QString& action)
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = ?"), { action })
            .toString();
    }
};

// Each line is priced on its own quantity: the nine cartons of water do not help the 99.999 loose
// units reach the tier of 100.
TEST_F(OrdersTest, PriceFollowsTheCustomersListLineByLine)
{
    // The first quantity stops one thousandth short of the tier at 100000, which pins the
    // boundary. The last line types a price of 0, which must count as a typed price and not as an
    // absent one.
    const std::vector<PricedWholesaleLine> priced = m_service->price(
        m_reseller, { units(m_water, 99999), packs(m_water, m_carton, 9), units(m_rice, 1000),
                      { .productId = m_rice, .quantity = 333, .unitPrice = 1500 },
                      { .productId = m_water, .quantity = 1000, .unitPrice = 0 } });
    ASSERT_EQ(priced.size(), 5u);

    EXPECT_EQ(priced[0].price.price, 950);
    EXPECT_EQ(priced[0].price.source, PriceSource::tier);
    ASSERT_TRUE(priced[0].nextTier);
    EXPECT_EQ(priced[0].nextTier->minQuantity, 100000);
    // A line given in units reports 0 packs, which tells it apart from a line given by packaging.
    EXPECT_EQ(priced[0].packs, 0);
    EXPECT_EQ(priced[0].total(), 94999);  // 94 999,05

    // Nine cartons of twelve: 108 units, past the tier of 100.
    EXPECT_EQ(priced[1].quantity, 108000);
    EXPECT_EQ(priced[1].packs, 9);
    EXPECT_EQ(priced[1].packaging->id, m_carton);
    EXPECT_EQ(priced[1].price.price, 900);
    // The line already stands on the highest tier, so no further one is left to hint at.
    EXPECT_FALSE(priced[1].nextTier);

    // No tier for rice: the list's 10 % on 999 (99,9 rounds to 100).
    EXPECT_EQ(priced[2].price.price, 899);
    EXPECT_EQ(priced[2].price.source, PriceSource::discount);

    // Typed prices are taken as typed, said to be typed (not the public price), with the hint
    // still worked out.
    EXPECT_EQ(priced[3].price.price, 1500);
    EXPECT_EQ(priced[3].price.source, PriceSource::typed);
    // Half an amount rounds up: 333 thousandths at 1500 make 499.5, recorded as 500, while the
    // 94999.05 of the first line went down to 94999.
    EXPECT_EQ(priced[3].total(), 500);  // 499,5
    EXPECT_EQ(priced[4].price.price, 0);
    EXPECT_EQ(priced[4].nextTier->minQuantity, 100000);

    // A customer without a list pays the public price (the promotional 800 for water).
    const std::vector<PricedWholesaleLine> publicPrices = m_service->price(m_walkIn, { units(m_water, 1000) });
    EXPECT_EQ(publicPrices[0].price.price, 800);
    EXPECT_FALSE(publicPrices[0].nextTier);
}

// Both states bring the public price back, but they differ in what remains visible: an inactive
// list is still found with its tiers, a deleted one is not.
TEST_F(OrdersTest, InactiveAndDeletedListsGivePublicPrices)
{
    m_service->setPriceListActive(m_session, m_list, false);
    const PricedWholesaleLine inactive = m_service->price(m_reseller, { units(m_water, 1000) }).front();
    EXPECT_EQ(inactive.price.price, 800);
    EXPECT_EQ(inactive.price.source, PriceSource::publicPrice);
    // The hint is still worked out from the tiers of the inactive list, although the price no
    // longer comes from them.
    EXPECT_EQ(inactive.nextTier->minQuantity, 100000);
    EXPECT_TRUE(m_service->priceListOf(m_reseller).list.has_value());

    // The deletion is written straight to the list's own row, with its tiers left alone. The
    // lookup itself therefore has to leave out a deleted list and its tiers.
    PriceListsCompanion deleted;
    deleted.deletedAt = std::optional<QDateTime>(QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    m_database->priceLists().update(deleted, QStringLiteral("id = ?"), { m_list });
    const CustomerPriceList none = m_service->priceListOf(m_reseller);
    EXPECT_FALSE(none.list);
    EXPECT_TRUE(none.tiers.empty());
    const PricedWholesaleLine afterDeletion = m_service->price(m_reseller, { units(m_water, 1000) }).front();
    EXPECT_EQ(afterDeletion.price.price, 800);
    EXPECT_FALSE(afterDeletion.nextTier);
}

TEST_F(OrdersTest, PriceRefusesBadLinesWithTheirMessage)
{
    // A packaging that really exists, but for rice. Asking for water in it shows that the
    // packaging is matched against the line's product and not merely looked up by its id.
    const QString otherCarton =
        m_service->savePackaging(m_session, { .productId = m_rice, .name = QStringLiteral("Sac"), .quantity = 25000 }).id;
    // Half the 64-bit maximum is itself a valid number, so it is the multiplication that
    // overflows: by the 12000 thousandths of a carton in one case, by the typed price of 1000000
    // in another.
    const qint64 huge = std::numeric_limits<qint64>::max() / 2;
    struct Case {
        const char* name;
        WholesaleLineInput line;
        QString message;
    };
    // The carton count of eleven nines and the barcode typed as units both fit in 64 bits:
    // 99999999999 × 12000 is about 1.2 × 10^15. Their refusal thus needs a bound on quantities
    // well below the overflow limit, and a check for overflow alone would let them through.
    const std::vector<Case> cases {
        { "unknown product", units(QStringLiteral("nope"), 1000), QStringLiteral("Article inconnu.") },
        { "unknown packaging", packs(m_water, QStringLiteral("nope"), 1), QStringLiteral("Conditionnement invalide.") },
        { "packaging of another product", packs(m_water, otherCarton, 1), QStringLiteral("Conditionnement invalide.") },
        { "zero packs", packs(m_water, m_carton, 0), QStringLiteral("Quantité invalide pour « Eau ».") },
        { "zero units", units(m_water, 0), QStringLiteral("Quantité invalide pour « Eau ».") },
        { "packs past 64 bits", packs(m_water, m_carton, huge), QStringLiteral("Quantité invalide pour « Eau ».") },
        { "total past 64 bits", { .productId = m_water, .quantity = huge, .unitPrice = 1000000 },
          QStringLiteral("Quantité invalide pour « Eau ».") },
        { "99999999999 cartons of twelve", packs(m_water, m_carton, 99999999999), QStringLiteral("Quantité invalide pour « Eau ».") },
        { "a barcode typed as units", units(m_water, 6151099999751LL * 1000), QStringLiteral("Quantité invalide pour « Eau ».") },
        { "a negative number of cartons", packs(m_water, m_carton, -5), QStringLiteral("Quantité invalide pour « Eau ».") },
        { "a negative typed price", { .productId = m_water, .quantity = 1000, .unitPrice = -5 }, QStringLiteral("Prix invalide pour « Eau ».") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bad line comes after a good one, so one faulty line refuses the whole call, with a
        // message about that line.
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] {
                      m_service->price(m_reseller, { units(m_rice, 1000), c.line });
                  }),
                  c.message);
    }
}

// The payment equals the total to the unit, which is what makes the sale "paid". Water is 3 × 12 =
// 36 units at 950, or 34200; rice is 2.5 units at 899, or 2247.5 rounded to 2248.
TEST_F(OrdersTest, OrderBecomesOneSaleAtTheListsPrices)
{
    const CheckoutResult result = m_service->createOrder(
        m_session, { .customerId = m_reseller,
                     .lines = { packs(m_water, m_carton, 3), units(m_rice, 2500) },
                     .payments = { card(34200 + 2248) },
                     .notes = QStringLiteral("  livraison jeudi ") });

    // The sale's note is built from a fixed beginning, the list's name and the order's own note
    // with its outer spaces removed.
    EXPECT_EQ(result.sale.notes, QStringLiteral("Vente en gros — grille Revendeurs — livraison jeudi"));
    EXPECT_EQ(result.sale.customerId, m_reseller);
    EXPECT_EQ(result.sale.status, QStringLiteral("paid"));
    ASSERT_EQ(result.items.size(), 2u);
    // The sale item holds units, so the packaging survives only in the name snapshot: three
    // cartons become a quantity of 36000 at the price of one unit. A line sold by unit keeps the
    // plain product name.
    EXPECT_EQ(result.items[0].productNameSnapshot, QStringLiteral("Eau (3 × Carton de 12)"));
    EXPECT_EQ(result.items[0].quantity, 36000);
    EXPECT_EQ(result.items[0].unitPrice, 950);
    EXPECT_EQ(result.items[0].skuSnapshot, QStringLiteral("EAU-1"));
    EXPECT_EQ(result.items[1].productNameSnapshot, QStringLiteral("Riz"));
    EXPECT_EQ(result.items[1].quantity, 2500);
    EXPECT_EQ(result.items[1].unitPrice, 899);
    EXPECT_EQ(result.sale.totalAmount, 34200 + 2248);
    // The audit total is the rounded sum of both lines, 34200 + 2248 = 36448, and the number is
    // the one given to the sale.
    EXPECT_EQ(auditValues(QStringLiteral("wholesale_order")),
              QStringLiteral("{\"number\":\"%1\",\"lines\":2,\"total\":36448,\"price_list\":\"Revendeurs\"}")
                  .arg(result.sale.invoiceNumber));
}

// With no payment at all the sale is still recorded, as "validated" and not "paid". A note made of
// spaces counts as no note, so no separator is left trailing after the fixed text.
TEST_F(OrdersTest, OrderWithoutListOrNotesIsAPlainWholesaleSale)
{
    const CheckoutResult result = m_service->createOrder(
        m_session, { .customerId = m_walkIn, .lines = { units(m_water, 2000) }, .payments = {}, .notes = QStringLiteral("   ") });
    EXPECT_EQ(result.sale.notes, QStringLiteral("Vente en gros"));
    EXPECT_EQ(result.items[0].unitPrice, 800);
    EXPECT_EQ(result.sale.status, QStringLiteral("validated"));
    // A missing list is written as a JSON null, not as an empty name. The total is two units at
    // the public price of 800.
    EXPECT_EQ(auditValues(QStringLiteral("wholesale_order")),
              QStringLiteral("{\"number\":\"%1\",\"lines\":1,\"total\":1600,\"price_list\":null}")
                  .arg(result.sale.invoiceNumber));
}

// The draft carries no price for the line, so createOrder() works it out again from the tiers as
// they are then. The price shown earlier, 950, has no hold on the sale once the tier has become
// 700.
TEST_F(OrdersTest, TheTierInForceAtValidationIsTheOneRecorded)
{
    const PricedWholesaleLine shown = m_service->price(m_reseller, { units(m_water, 1000) }).front();
    EXPECT_EQ(shown.price.price, 950);
    m_service->setTiers(m_session, m_list, { { .productId = m_water, .minQuantity = 0, .price = 700 } });

    const CheckoutResult result =
        m_service->createOrder(m_session, { .customerId = m_reseller, .lines = { units(m_water, 1000) }, .payments = { card(700) } });
    EXPECT_EQ(result.items[0].unitPrice, 700);
}

// A refusal at any of these stages must leave no trace, be it in the lines, the customer, the
// credit, the payment or the rights.
TEST_F(OrdersTest, RefusedOrdersLeaveTheDatabaseAsItWas)
{
    const QString otherShop = seedEstablishment();
    const QString foreignCustomer = addCustomer(QStringLiteral("Ailleurs"), std::nullopt, otherShop);
    const QString foreignProduct = addProduct(QStringLiteral("Huile"), 2000, std::nullopt, {}, {},
                                              QStringLiteral("physical"), otherShop);
    // A limit of 500 is below the price of a single unit of water, so one unpaid unit is enough to
    // pass it.
    const QString capped = addCustomer(QStringLiteral("Petit crédit"));
    CustomersCompanion limit;
    limit.creditLimit = 500;
    m_database->customers().update(limit, QStringLiteral("id = ?"), { capped });

    // Taken after the other shop, its customer and product and the credit limit are in place, so
    // that later differences can come only from the refused orders.
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        AppSession session;
        WholesaleOrderDraft draft;
        QString message;
    };
    // The last two cases show that an order needs both rights, the wholesale one and the selling
    // one. They pay the exact amount by card, so that neither the credit limit nor the cash
    // session can be the reason for the refusal.
    const std::vector<Case> cases {
        { "empty order", m_session, { .customerId = m_reseller }, QStringLiteral("La commande est vide.") },
        { "bad line", m_session, { .customerId = m_reseller, .lines = { units(m_water, 0) } },
          QStringLiteral("Quantité invalide pour « Eau ».") },
        { "customer of another shop", m_session, { .customerId = foreignCustomer, .lines = { units(m_water, 1000) } },
          QStringLiteral("Client introuvable.") },
        { "product of another shop", m_session, { .customerId = m_reseller, .lines = { units(foreignProduct, 1000) } },
          QStringLiteral("Article inconnu.") },
        { "credit limit", m_session, { .customerId = capped, .lines = { units(m_water, 1000) } },
          QStringLiteral("Plafond de crédit dépassé pour Petit crédit.") },
        { "cash without an open session", m_session,
          { .customerId = m_reseller, .lines = { units(m_water, 1000) }, .payments = { cash(950) } },
          QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.") },
        { "no wholesale right", without(QStringLiteral("wholesale.create")),
          { .customerId = m_reseller, .lines = { units(m_water, 1000) }, .payments = { card(950) } },
          QStringLiteral("Action non autorisée (wholesale.create).") },
        { "no selling right", without(QStringLiteral("sales.create")),
          { .customerId = m_reseller, .lines = { units(m_water, 1000) }, .payments = { card(950) } },
          QStringLiteral("Action non autorisée (sales.create).") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->createOrder(c.session, c.draft); }), c.message);
        // Compared after each case, so that a stray write is reported under the case that made it.
        EXPECT_EQ(snapshot(), before);
    }
}

// The result pairs the product with an optional packaging, which is how a caller learns whether
// the code stood for a carton or for the article itself.
TEST_F(OrdersTest, BarcodesFindPackagingsThenProducts)
{
    const QString otherShop = seedEstablishment();
    const QString foreign = addProduct(QStringLiteral("Huile"), 2000, std::nullopt, {}, {}, QStringLiteral("physical"), otherShop);
    m_service->savePackaging(m_session, { .productId = foreign, .name = QStringLiteral("Bidon"), .quantity = 5000,
                                          .barcode = QStringLiteral("BIDON") });

    // The spaces around the code are dropped before the search, as a typed or scanned code may
    // carry them.
    const auto byPack = m_service->findByBarcode(m_shop, QStringLiteral(" 3000000000028 "));
    ASSERT_TRUE(byPack);
    EXPECT_EQ(byPack->first.id, m_water);
    EXPECT_EQ(byPack->second->id, m_carton);
    const auto byBarcode = m_service->findByBarcode(m_shop, QStringLiteral("3000000000011"));
    ASSERT_TRUE(byBarcode);
    EXPECT_EQ(byBarcode->first.id, m_water);
    EXPECT_FALSE(byBarcode->second);
    // The product's SKU is accepted as well as its barcode, but with its exact case: "eau-1" finds
    // nothing below.
    EXPECT_EQ(m_service->findByBarcode(m_shop, QStringLiteral("EAU-1"))->first.id, m_water);
    // The packaging exists, but its product belongs to another shop, so the search in this one
    // must not return it.
    EXPECT_FALSE(m_service->findByBarcode(m_shop, QStringLiteral("BIDON")));
    EXPECT_FALSE(m_service->findByBarcode(m_shop, QStringLiteral("  ")));
    EXPECT_FALSE(m_service->findByBarcode(m_shop, QStringLiteral("eau-1")));
}

TEST_F(OrdersTest, FindSaleMatchesTheEndOfTheNumberLiterally)
{
    // Eleven sales, a day apart: 000001 and 000011 both end with 1, the latter is the latest.
    std::vector<CheckoutResult> sales;
    for (int day = 1; day <= 11; ++day) {
        // The clock moves on by a day before each sale, which gives "the latest" a definite
        // meaning when several numbers match.
        m_clock.fixAt(QDateTime(QDate(2026, 3, day), QTime(8, 0)));
        sales.push_back(m_service->createOrder(m_session, { .customerId = m_walkIn, .lines = { units(m_water, 1000) } }));
    }
    EXPECT_EQ(m_service->findSale(m_shop, QStringLiteral("000001"))->id, sales[0].sale.id);
    // Outer spaces are dropped, then two numbers end with 1; the sale of day 11, at index 10, wins
    // over that of day 1.
    EXPECT_EQ(m_service->findSale(m_shop, QStringLiteral(" 1 "))->id, sales[10].sale.id);
    EXPECT_EQ(m_service->findSale(m_shop, QStringLiteral("2"))->id, sales[1].sale.id);
    // Any number ends with an empty text, so this has to be turned away explicitly or it would
    // return the latest sale.
    EXPECT_FALSE(m_service->findSale(m_shop, QStringLiteral("")));
    // The percent sign and the underscore are wildcards in an SQL LIKE, and the backslash is a
    // common escape sign. Taken literally they match no number; taken as a pattern, "00000_" would
    // find 000001.
    EXPECT_FALSE(m_service->findSale(m_shop, QStringLiteral("%")));
    EXPECT_FALSE(m_service->findSale(m_shop, QStringLiteral("00000_")));
    EXPECT_FALSE(m_service->findSale(m_shop, QStringLiteral("\\1")));
    // The same ending that found a sale above finds none in a new shop: the search stays within
    // the shop it is given.
    EXPECT_FALSE(m_service->findSale(seedEstablishment(), QStringLiteral("1")));
}

} // namespace
