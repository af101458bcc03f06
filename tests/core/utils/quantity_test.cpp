/*
 * Checks quantities held as 64-bit counts of thousandths: how they are written, how typed text is
 * read, and whether they suit the unit they are counted in. Writing covers the whole 64-bit range,
 * while reading refuses anything past a billion units, so the round trip holds only within that
 * bound. The unit checks run a yes-or-no answer and a throwing variant over the same rows, so that
 * the two cannot drift apart.
 */
#include "core/utils/quantity.h"

#include "core/errors/failures.h"
#include "core/utils/counting_unit.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

} // namespace

TEST(QtyFormat, WritesThousandthsWithoutGroupingAndWithoutTrailingZeros)
{
    struct Case {
        qint64 thousandths;
        const char* expected;
    };
    // Only trailing zeros go: 1050 keeps its inner zero as 1,05. For -250 the whole part is zero,
    // so the sign has to be written separately from it.
    const Case cases[] = {
        {2000, "2"},
        {1500, "1,5"},
        {1250, "1,25"},
        {5, "0,005"},
        {1234567, "1234,567"},
        {-250, "-0,25"},
        {0, "0"},
        {1000000, "1000"},
        {-1, "-0,001"},
        {-1000, "-1"},
        {1050, "1,05"},
        {kMax, "9223372036854775,807"},
        {kMin, "-9223372036854775,808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thousandths);
        EXPECT_EQ(Qty::format(c.thousandths).toStdString(), c.expected);
    }
}

TEST(QtyParse, ReadsTypedQuantities)
{
    struct Case {
        const char* text;
        std::optional<qint64> expected;
    };
    // A fourth decimal is refused, not rounded, so "0,0005" gives nothing. Fewer decimals are
    // filled up to three: "1,5" is 1500. Unlike amounts, quantities do not accept tabs or no-break
    // spaces between digits.
    const Case cases[] = {
        {"2", 2000},
        {"1,5", 1500},
        {"0.25", 250},
        {"-0,5", -500},
        {"1 000,5", 1000500},
        {"0,0005", std::nullopt},
        {"-0", 0},
        {"-0,005", -5},
        {"-2,5", -2500},
        {"0,250", 250},
        {"  2,5  ", 2500},
        {"1.", std::nullopt},
        {",5", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"+1", std::nullopt},
        {"1,2,3", std::nullopt},
        {"1,5 kg", std::nullopt},
        // Only the ordinary space is a digit-group separator here.
        {"1\u00A0000", std::nullopt},
        {"1\u202F000", std::nullopt},
        {"1\t000", std::nullopt},
        // The bound of a quantity, a billion units; the 64-bit limits lie far past it.
        {"1000000000", 1'000'000'000'000},
        {"1000000000,001", std::nullopt},
        {"-1000000000", -1'000'000'000'000},
        {"-1000000000,001", std::nullopt},
        {"6151100000017", std::nullopt},
        {"9223372036854775,807", std::nullopt},
        {"9223372036854775,808", std::nullopt},
        {"-9223372036854775,808", std::nullopt},
        {"-9223372036854775,809", std::nullopt},
        {"9223372036854776", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"000000000000000000000000,5", 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        EXPECT_EQ(Qty::parse(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(QtyParse, ReadsBackEveryFormattedQuantity)
{
    // The values stay within 10^12 thousandths either way, because a larger quantity can be
    // written but not read back.
    const qint64 quantities[] = {0, 1, -1, 5, 10, 100, 999, 1000, 1001, -1500, 123456789,
                                 1'000'000'000'000, -1'000'000'000'000, 999'999'999'999};
    for (const qint64 quantity : quantities)
        EXPECT_EQ(Qty::parse(Qty::format(quantity)), quantity) << quantity;
}

// With a precision of p decimals, a quantity must be a multiple of 10^(3 - p) thousandths: 1000
// for the piece, 100 for the litre, 1 for the kilogram. So 2500 suits the litre and 2250 does not.
TEST(CountingUnit, AQuantityIsNoFinerThanItsUnitCounts)
{
    const CountingUnit piece { .name = QStringLiteral("Pièce"), .precision = 0 };
    const CountingUnit litre { .name = QStringLiteral("Litre"), .precision = 1 };
    const CountingUnit kilogram { .name = QStringLiteral("Kilogramme"), .precision = 3 };
    struct Case {
        qint64 thousandths;
        std::optional<CountingUnit> unit;
        const char* refusal;  // empty when the quantity fits
    };
    // The sign plays no part in the check, so -3000 is three whole pieces. In the last rows a
    // precision of -2 acts as 0 and one of 6 as 3, which is why a single thousandth passes for the
    // latter.
    const Case cases[] = {
        { 2000, piece, "" },
        { -3000, piece, "" },
        { 1500, piece, "L'unité « Pièce » se compte en nombres entiers : 1,5 n'est pas une quantité possible." },
        { 1, piece, "L'unité « Pièce » se compte en nombres entiers : 0,001 n'est pas une quantité possible." },
        { 2500, litre, "" },
        { 2250, litre, "L'unité « Litre » se compte avec au plus 1 décimale(s) : 2,25 n'est pas une quantité possible." },
        { 1, kilogram, "" },
        { 1234567, kilogram, "" },
        // Without a unit only the three decimals of every quantity bind.
        { 1, std::nullopt, "" },
        // A stored precision out of range counts as the nearest one.
        { 1500, CountingUnit { .name = QStringLiteral("Boîte"), .precision = -2 },
          "L'unité « Boîte » se compte en nombres entiers : 1,5 n'est pas une quantité possible." },
        { 1, CountingUnit { .name = QStringLiteral("Gramme"), .precision = 6 }, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thousandths);
        const QString expected = QString::fromUtf8(c.refusal);
        // An empty message in the row doubles as the expected yes, which ties this answer to the
        // exception checked below.
        EXPECT_EQ(fitsUnit(c.thousandths, c.unit), expected.isEmpty());
        // Stays empty when nothing is thrown, so one comparison covers both outcomes. An exception
        // of an unrelated type is not caught here and fails the test.
        QString refusal;
        try {
            requireFitsUnit(c.thousandths, c.unit);
        } catch (const ValidationException& refused) {
            refusal = refused.message();
        }
        EXPECT_EQ(refusal, expected);
    }
}
