// The pricing of a cart and the settlement of its payments: rounding half away from zero,
// proration of a sale-wide discount with its remainder on the last line, taxes contained in
// the price, and every refusal in its order.

#include "features/sales/domain/sale_calculator.h"

#include "core/utils/input_bounds.h"

#include "support/refusals.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Builds one cart line with an empty component list. Quantities are in thousandths of a unit, so
// 1000 is one piece and 1500 a piece and a half; the tax rate is in hundredths of a percent, so
// 1800 is 18 %. The product id is derived from the name, which is also the text the refusals quote
// between « ».
CartLine line(const QString& name, qint64 quantity, qint64 unitPrice, qint64 discount = 0, qint64 taxRateBp = 0)
{
    return { .productId = QStringLiteral("p-") + name, .name = name, .quantity = quantity, .unitPrice = unitPrice,
             .discount = discount, .taxRateBp = taxRateBp };
}

// Only this helper sets affectsCash; card() leaves it at its default. Settlement depends on that
// flag: change can be taken back from cash inputs and from no others.
PaymentInput cash(qint64 amount) { return { .paymentMethodId = QStringLiteral("cash"), .amount = amount, .affectsCash = true }; }
PaymentInput card(qint64 amount) { return { .paymentMethodId = QStringLiteral("card"), .amount = amount }; }

TEST(SaleCalculatorTest, GrossRoundsHalfAwayFromZero)
{
    struct Case {
        qint64 quantity;
        qint64 unitPrice;
        qint64 gross;
    };
    // The gross is quantity × unitPrice / 1000. 1 × 499 gives 0.499 and falls to 0, while 1 × 500
    // gives exactly 0.5 and goes up to 1, so the two rows sit on either side of the rounding
    // limit.
    const Case cases[] = {
        { 1500, 333, 500 },  // 499.5
        { 1, 499, 0 },
        { 1, 500, 1 },
        { 1000, 1000, 1000 },
        { 2500, 0, 0 },
        // quantity × price passes 32 bits (and 2^53): 64-bit integers throughout.
        { 3'000'000'000, 7'000'000, 21'000'000'000'000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quantity << " x " << c.unitPrice);
        const SaleTotals totals = saleCalculator.compute({ line(QStringLiteral("A"), c.quantity, c.unitPrice) });
        EXPECT_EQ(totals.gross, c.gross);
        // With no discount of either kind, the total must be the gross itself; any other value
        // would mean that a second rounding crept in.
        EXPECT_EQ(totals.total, c.gross);
    }
}

TEST(SaleCalculatorTest, ProratesTheGlobalDiscountWithTheRemainderOnTheLastLine)
{
    // The expected discounts are per line and final: the line's own discount plus its share of the
    // global one.
    struct Case {
        std::vector<CartLine> lines;
        qint64 globalDiscount;
        std::vector<qint64> discounts;
        std::vector<qint64> totals;
    };
    // In the first case the base is 6000: A takes 1000 × 1000 / 6000 = 166.67, so 167, B takes
    // 333.33, so 333, and C gets what is left, 1000 − 500 = 500, without a rounding of its own. In
    // the third, A's base is 2000 − 1000 = 1000 out of 2000, so its share is 250 and its discount
    // 1000 + 250.
    const Case cases[] = {
        { { line(QStringLiteral("A"), 1000, 1000), line(QStringLiteral("B"), 1000, 2000),
            line(QStringLiteral("C"), 1000, 3000) },
          1000, { 167, 333, 500 }, { 833, 1667, 2500 } },
        // Three equal lines of 1: shares of 1/3 round to 0, the last takes all.
        { { line(QStringLiteral("A"), 1000, 1), line(QStringLiteral("B"), 1000, 1), line(QStringLiteral("C"), 1000, 1) },
          1, { 0, 0, 1 }, { 1, 1, 0 } },
        // The own discount lowers the line's base before the share is computed.
        { { line(QStringLiteral("A"), 2000, 1000, 1000), line(QStringLiteral("B"), 1000, 1000) },
          500, { 1250, 250 }, { 750, 750 } },
        // A discount equal to the sale base leaves 0.
        { { line(QStringLiteral("A"), 1000, 700), line(QStringLiteral("B"), 1000, 300) },
          1000, { 700, 300 }, { 0, 0 } },
        // A free line before the last: its share is 0, the last takes the rest.
        { { line(QStringLiteral("A"), 1000, 0), line(QStringLiteral("B"), 1000, 900) }, 90, { 0, 90 }, { 0, 810 } },
        // No global discount: only the own discounts.
        { { line(QStringLiteral("A"), 1000, 900, 900) }, 0, { 900 }, { 0 } },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        const Case& c = cases[i];
        const SaleTotals totals = saleCalculator.compute(c.lines, c.globalDiscount);
        qint64 discountSum = 0;
        for (std::size_t l = 0; l < c.lines.size(); ++l) {
            // The cart line comes back unchanged inside its result: the share of the global
            // discount goes into the result's discount, not into the line's own field.
            EXPECT_EQ(totals.lines[l].line, c.lines[l]);
            EXPECT_EQ(totals.lines[l].discount, c.discounts[l]);
            EXPECT_EQ(totals.lines[l].total, c.totals[l]);
            discountSum += totals.lines[l].discount;
        }
        // Giving the remainder to the last line is what makes this sum exact. If each share were
        // rounded on its own, three lines of 1 sharing a discount of 1 would add up to 0.
        EXPECT_EQ(totals.discount, discountSum);
        EXPECT_EQ(totals.total, totals.gross - totals.discount);
    }
}

TEST(SaleCalculatorTest, TaxIsWhatRemainsOfTheTotalOnceThePriceBeforeTaxIsRounded)
{
    struct Case {
        qint64 total;
        qint64 rateBp;
        qint64 tax;
    };
    // The price before tax is total × 10000 / (10000 + rate), rounded, and the tax is the
    // difference. 1180 at 1800 gives 1000 and a tax of 180; 1000 at 550 gives 948 and a tax of 52.
    // Rounding the tax separately could leave the two parts not adding up to the total.
    const Case cases[] = {
        { 1180, 1800, 180 }, { 1000, 1800, 153 },  // 847.457… → 847
        { 1, 1800, 0 },      { 5, 1925, 1 },       // 4.19… → 4
        { 12345, 0, 0 },     { 0, 1800, 0 },
        { 1000, 550, 52 },  // 947.86… → 948
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " at " << c.rateBp);
        // A quantity of 1000 is one unit, so the unit price is also the line's total and the row's
        // amount reaches the tax computation untouched.
        const SaleTotals totals = saleCalculator.compute({ line(QStringLiteral("A"), 1000, c.total, 0, c.rateBp) });
        EXPECT_EQ(totals.lines[0].tax, c.tax);
        EXPECT_EQ(totals.tax, c.tax);
    }
}

TEST(SaleCalculatorTest, SumsEveryLineAndKeepsComponentsAndCartOrder)
{
    // Two units at 2500 make a gross of 5000, and the juice adds 1500 less its own 100, so the
    // sale base is 6400. The global 400 gives the dish 400 × 5000 / 6400 = 312.5, rounded to 313,
    // and the juice the remaining 87.
    CartLine dish = line(QStringLiteral("Ndolé"), 2000, 2500, 0, 1800);
    // The components carry costs, not prices. They must travel through the calculation as they are
    // and add nothing to the gross.
    dish.components = { { .productId = QStringLiteral("viande"), .quantity = 250, .unitCost = 900 },
                        { .productId = QStringLiteral("sel"), .quantity = 1, .unitCost = 3 } };
    const std::vector<CartLine> lines = { dish, line(QStringLiteral("Jus"), 3000, 500, 100) };
    const SaleTotals totals = saleCalculator.compute(lines, 400);
    // Stops the test here if a line is missing, because the checks below index both entries.
    ASSERT_EQ(totals.lines.size(), 2U);
    EXPECT_EQ(totals.lines[0].line.components, dish.components);
    EXPECT_EQ(totals.lines[1].line.name, QStringLiteral("Jus"));
    EXPECT_EQ(totals.gross, 6500);
    // The own discount of 100 and the global 400 end up in one figure: 313 for the dish plus 187
    // for the juice.
    EXPECT_EQ(totals.discount, 500);
    EXPECT_EQ(totals.total, 6000);
    // 5000 − 313 = 4687 contains 4687 − 3972 = 715; the juice has no tax.
    EXPECT_EQ(totals.lines[0].discount, 313);
    EXPECT_EQ(totals.tax, 715);
}

TEST(SaleCalculatorTest, PointsSpentAreOneMoreGlobalDiscount)
{
    // 100 points worth 500 on a sale of 5000 with nothing else: the engine adds the value.
    const SaleTotals totals = saleCalculator.compute({ line(QStringLiteral("A"), 1000, 5000) }, 0 + 500);
    // The only line is also the last one, so it takes the whole 500.
    EXPECT_EQ(totals.discount, 500);
    EXPECT_EQ(totals.total, 4500);
}

TEST(SaleCalculatorTest, AnEmptyCartIsZeroEvenWithANegativeDiscount)
{
    // The empty cart is answered before the discount is checked. The same negative discount on a
    // cart with a line is refused, as the first row of the next test shows.
    EXPECT_EQ(saleCalculator.compute({}, -5), SaleTotals {});
}

TEST(SaleCalculatorTest, RefusesInOrderWithTheFirstFailingLineNamed)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    struct Case {
        std::vector<CartLine> lines;
        qint64 globalDiscount;
        QString message;
    };
    // Most rows break one rule, and some break two to fix which answer comes first: a global
    // discount of -1 wins over a quantity of 0, and B is named although C is invalid too. In the
    // row with two large lines, B alone is worth 10^17, which fits in 64 bits; it is the sum with
    // A that passes them, and the message names the line where that happens.
    const Case cases[] = {
        { { line(QStringLiteral("A"), 0, 100) }, -1, QStringLiteral("La remise ne peut pas être négative.") },
        { { line(QStringLiteral("A"), 1000, 100), line(QStringLiteral("B"), 0, 100), line(QStringLiteral("C"), -1, 1) },
          0, QStringLiteral("Quantité invalide pour « B ».") },
        { { line(QStringLiteral("A"), 1000, -1) }, 0, QStringLiteral("Prix ou remise invalide pour « A ».") },
        { { line(QStringLiteral("A"), 1000, 100, -1) }, 0, QStringLiteral("Prix ou remise invalide pour « A ».") },
        { { line(QStringLiteral("A"), 1000, 100, 0, -1) }, 0, QStringLiteral("Taux de taxe invalide pour « A ».") },
        // Past the bounds of a quantity or an amount, whatever the rest.
        { { line(QStringLiteral("A"), max, max) }, 0, QStringLiteral("Quantité invalide pour « A ».") },
        { { line(QStringLiteral("A"), 1000, max), line(QStringLiteral("B"), 1000, 1) }, 0,
          QStringLiteral("Prix ou remise invalide pour « A ».") },
        // Within them, a line or a sale whose value passes 64 bits.
        { { line(QStringLiteral("A"), Bounds::maxQuantity, Bounds::maxAmount) }, 0,
          QStringLiteral("Montant trop élevé pour « A ».") },
        { { line(QStringLiteral("A"), Bounds::maxQuantity, 9'200'000'000), line(QStringLiteral("B"), 1'000'000, 100'000'000'000'000) },
          0, QStringLiteral("Montant trop élevé pour « B ».") },
        { { line(QStringLiteral("A"), 1000, 100, 101) }, 0, QStringLiteral("La remise dépasse le montant de « A ».") },
        // A line's failure comes before the sale-wide check.
        { { line(QStringLiteral("A"), 1000, 100, 101) }, 1000, QStringLiteral("La remise dépasse le montant de « A ».") },
        { { line(QStringLiteral("A"), 1000, 100, 50), line(QStringLiteral("B"), 1000, 100) }, 151,
          QStringLiteral("La remise dépasse le montant de la vente.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The result of compute is dropped: what is compared is the text of the
        // ValidationException it must throw.
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { saleCalculator.compute(c.lines, c.globalDiscount); }),
                  c.message);
    }
    // Both sides of the limits: own discount = gross, global = base.
    EXPECT_EQ(saleCalculator.compute({ line(QStringLiteral("A"), 1000, 100, 100) }).total, 0);
    // The own 50 leaves a base of 50, which a global 50 brings to exactly 0. One more is refused,
    // as with 151 against a base of 150 above.
    EXPECT_EQ(saleCalculator.compute({ line(QStringLiteral("A"), 1000, 100, 50) }, 50).total, 0);
}

TEST(SaleCalculatorTest, CopyWithReplacesOnlyTheGivenValues)
{
    CartLine original = line(QStringLiteral("A"), 1000, 100, 10, 1800);
    original.components = { { .productId = QStringLiteral("x"), .quantity = 5, .unitCost = 1 } };
    CartLine expected = original;
    expected.quantity = 3000;
    // Only the quantity differs: the discount of 10, the tax rate and the components must come
    // along from the original.
    EXPECT_EQ(original.copyWith(3000), expected);
    expected.discount = 0;
    // A discount of 0 is a given value, not an absent one, so it must replace the 10. Treating
    // zero as "keep" would make it impossible to remove a discount.
    EXPECT_EQ(original.copyWith(3000, 0), expected);
    EXPECT_EQ(original.copyWith(), original);
}

TEST(PaymentSettlementTest, TakesTheChangeFromTheCashInputsLastFirst)
{
    // The expected settlement lists the amounts kept, in the order of the inputs, then the paid
    // sum, the balance due and the change.
    struct Case {
        qint64 due;
        std::vector<PaymentInput> inputs;
        bool hasCustomer;
        PaymentSettlement expected;
    };
    // In the third row 1600 is handed over for 1000, so 600 goes back: the last cash input gives
    // its 300 and falls to 0, the card is skipped, and the first cash input gives the other 300,
    // from 800 to 500. An emptied input stays in the list as 0, so positions still match the
    // inputs.
    const Case cases[] = {
        { 10000, { card(4000), cash(10000) }, false, { { 4000, 6000 }, 10000, 0, 4000 } },
        { 6000, { cash(3000), cash(5000) }, false, { { 3000, 3000 }, 6000, 0, 2000 } },
        // The change empties the last cash input and goes on to the one before.
        { 1000, { cash(800), card(500), cash(300) }, false, { { 500, 500, 0 }, 1000, 0, 600 } },
        { 10000, { cash(4000) }, true, { { 4000 }, 4000, 6000, 0 } },
        { 5000, { card(5000) }, false, { { 5000 }, 5000, 0, 0 } },
        { 0, {}, false, {} },
        { 0, {}, true, {} },
        { 3000, {}, true, { {}, 0, 3000, 0 } },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        const Case& c = cases[i];
        EXPECT_EQ(PaymentSettlement::settle(c.due, c.inputs, c.hasCustomer), c.expected);
    }
}

TEST(PaymentSettlementTest, RefusesInOrder)
{
    struct Case {
        qint64 due;
        std::vector<PaymentInput> inputs;
        bool hasCustomer;
        QString message;
    };
    // The first row has both a zero amount and a card payment above the total, and the zero is
    // reported. In the fourth, 3000 + 2001 passes 5000 by 1, and this comes before the customer
    // check. A due amount of 1 with no payment is already a credit sale, so it needs a customer.
    const Case cases[] = {
        { 5000, { card(6000), cash(0) }, false, QStringLiteral("Les montants de paiement doivent être positifs.") },
        { 5000, { cash(-1) }, true, QStringLiteral("Les montants de paiement doivent être positifs.") },
        { 5000, { card(6000) }, true, QStringLiteral("Les paiements hors espèces dépassent le montant de la vente.") },
        { 5000, { card(3000), card(2001), cash(100) }, false,
          QStringLiteral("Les paiements hors espèces dépassent le montant de la vente.") },
        { 10000, { cash(4000) }, false,
          QStringLiteral("Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.") },
        { 1, {}, false, QStringLiteral("Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { PaymentSettlement::settle(c.due, c.inputs, c.hasCustomer); }),
                  c.message);
    }
}

} // namespace
