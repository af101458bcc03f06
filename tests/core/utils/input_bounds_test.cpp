// The bounds of typed figures and the checked arithmetic over them.

#include "support/refusals.h"

#include "core/utils/input_bounds.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();

// Each text goes through both parsers, because one typed figure can be a valid amount and an
// impossible quantity: 6151100000017 passes as francs but lies past the billion units a quantity
// may reach.
TEST(InputBoundsTest, typed_quantities_and_amounts_past_their_bounds_are_refused_where_they_enter)
{
    struct Case {
        QString text;
        std::optional<qint64> quantity;
        // Whole francs, since XAF has no decimals, while the quantity counts thousandths. An empty
        // optional means the parser refuses the text.
        std::optional<qint64> francs;
    };
    // The third row is refused twice for different reasons: it is one thousandth past the quantity
    // bound, and XAF takes no decimals at all.
    const Case cases[] = {
        { QStringLiteral("1000000000"), Bounds::maxQuantity, 1'000'000'000 },
        { QStringLiteral("-1000000000"), -Bounds::maxQuantity, -1'000'000'000 },
        { QStringLiteral("1000000000,001"), std::nullopt, std::nullopt },
        // A barcode scanned into the field.
        { QStringLiteral("6151100000017"), std::nullopt, 6'151'100'000'017 },
        { QStringLiteral("1000000000000000"), std::nullopt, Bounds::maxAmount },
        { QStringLiteral("1000000000000001"), std::nullopt, std::nullopt },
        { QStringLiteral("9223372036854775807"), std::nullopt, std::nullopt },
    };
    const Currency francs = Currency::of(QStringLiteral("XAF"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Qty::parse(c.text), c.quantity);
        EXPECT_EQ(francs.parse(c.text), c.francs);
    }
}

TEST(InputBoundsTest, sums_and_products_are_exact_or_refused_never_wrapped)
{
    EXPECT_EQ(addAmounts(int64Max - 1, 1), int64Max);
    EXPECT_EQ(subtractAmounts(int64Min + 1, 1), int64Min);
    // The largest square that fits in 64 bits; 3,037,000,500 squared would already overflow.
    EXPECT_EQ(multiplyAmounts(3'037'000'499LL, 3'037'000'499LL), 9'223'372'030'926'249'001LL);
    // Sums are held to the 64-bit range and not to the bound of a typed figure, so twice the
    // largest quantity is accepted.
    EXPECT_EQ(addQuantities(Bounds::maxQuantity, Bounds::maxQuantity), 2 * Bounds::maxQuantity);

    const QString amount = QStringLiteral("Montant invalide.");
    const QString quantity = QStringLiteral("Quantité invalide.");
    EXPECT_EQ(businessRefusalOf([] { addAmounts(int64Max, 1); }), amount);
    EXPECT_EQ(businessRefusalOf([] { subtractAmounts(int64Min, 1); }), amount);
    EXPECT_EQ(businessRefusalOf([] { multiplyAmounts(int64Max, 2); }), amount);
    EXPECT_EQ(businessRefusalOf([] { addQuantities(int64Max, 1); }), quantity);
    EXPECT_EQ(businessRefusalOf([] { subtractQuantities(int64Min, 1); }), quantity);

    // A line's value is formed in 128 bits, halves away from zero.
    EXPECT_EQ(lineValue(1500, 3), 5);
    // 1500 thousandths at 3 make 4500 / 1000 = 4.5, which rounds to 5, and the negative line
    // mirrors it.
    EXPECT_EQ(lineValue(-1500, 3), -5);
    EXPECT_EQ(lineValue(Bounds::maxQuantity, 9'000'000), 9'000'000'000'000'000LL);
    // The product, 10^19, is past 64 bits although the value after the division by 1000 fits, so a
    // 64-bit intermediate would break this row.
    EXPECT_EQ(lineValue(10'000'000'000LL, 1'000'000'000LL), 10'000'000'000'000'000LL);
    EXPECT_EQ(businessRefusalOf([] { lineValue(1'000'000, int64Max); }), amount);
    // Both factors are within their own bounds, yet 10^12 * 10^15 / 1000 = 10^24 does not fit.
    EXPECT_EQ(businessRefusalOf([] { lineValue(Bounds::maxQuantity, Bounds::maxAmount); }), amount);
}

TEST(InputBoundsTest, a_figure_the_engine_moved_to_floating_point_is_refused)
{
    EXPECT_EQ(exactFigure(QVariant(qint64(42))), 42);
    // A null value reads as zero and is not refused.
    EXPECT_EQ(exactFigure(QVariant()), 0);
    EXPECT_EQ(businessRefusalOf([] { exactFigure(QVariant(1e24)); }),
              QStringLiteral("Un total dépasse la limite des montants : le calcul est refusé."));
}

TEST(InputBoundsTest, texts_past_their_bound_are_refused)
{
    // A text of exactly the maximum length passes; an empty message stands for no refusal.
    EXPECT_EQ(businessRefusalOf([] { Bounds::requireText(QStringLiteral("Description"), QString(Bounds::maxText, u'x')); }),
              QString());
    EXPECT_EQ(businessRefusalOf([] { Bounds::requireText(QStringLiteral("Description"), std::nullopt); }), QString());
    EXPECT_EQ(businessRefusalOf([] { Bounds::requireText(QStringLiteral("Description"), QString(Bounds::maxText + 1, u'x')); }),
              QStringLiteral("Description : texte trop long (10000 caractères au plus)."));
    // The third argument replaces the default limit, and the message quotes the limit that
    // applied.
    EXPECT_EQ(businessRefusalOf([] { Bounds::requireText(QStringLiteral("Nom"), QString(121, u'x'), 120); }),
              QStringLiteral("Nom : texte trop long (120 caractères au plus)."));
}

} // namespace
