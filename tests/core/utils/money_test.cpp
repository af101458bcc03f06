/*
 * Checks how amounts, held as 64-bit integers in a currency's minor unit, are looked up, written,
 * read and divided. Currency::of supplies the symbol and the number of decimals, and these decide
 * how format and parse place the decimal mark: 150000 is 150 000 in XAF but 1 500,00 in a currency
 * with two decimals. Most tests walk a table of rows, with a trace naming the row that failed.
 * Formatting and division are tried up to the 64-bit limits, whereas parsing stops at the much
 * lower bound of an amount.
 */
#include "core/utils/money.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Expected French texts are written with "_" for the narrow no-break space between digit groups
// and "~" for the no-break space before the symbol, so that the tables stay readable.
std::string frenchText(const char* pattern)
{
    // The pattern is decoded before the replacements, so that symbols such as € are whole
    // characters by then. A pattern cannot expect a literal underscore or tilde, as both are
    // always replaced.
    QString text = QString::fromUtf8(pattern);
    text.replace(QLatin1Char('_'), QChar(0x202F));
    text.replace(QLatin1Char('~'), QChar(0x00A0));
    return text.toStdString();
}

} // namespace

TEST(Currency, KnowsSixCurrenciesInOrder)
{
    const QList<Currency> expected = {
        {QStringLiteral("XAF"), QStringLiteral("FCFA"), 0},
        {QStringLiteral("XOF"), QStringLiteral("FCFA"), 0},
        {QStringLiteral("EUR"), QStringLiteral("€"), 2},
        {QStringLiteral("USD"), QStringLiteral("$"), 2},
        {QStringLiteral("NGN"), QStringLiteral("₦"), 2},
        {QStringLiteral("GHS"), QStringLiteral("GH₵"), 2},
    };
    // Comparing whole lists also catches a currency that is added, missing or moved, so a change
    // to the known currencies has to be repeated here in the same order.
    EXPECT_EQ(Currency::known(), expected);
}

TEST(Currency, OfFindsAKnownCodeExactlyAndOtherwiseUsesTheCodeWithTwoDecimals)
{
    EXPECT_EQ(Currency::of(QStringLiteral("XOF")),
              (Currency{QStringLiteral("XOF"), QStringLiteral("FCFA"), 0}));
    EXPECT_EQ(Currency::of(QStringLiteral("GHS")),
              (Currency{QStringLiteral("GHS"), QStringLiteral("GH₵"), 2}));
    // An unknown code is not an error: it serves as its own symbol and gets two decimals.
    EXPECT_EQ(Currency::of(QStringLiteral("CHF")),
              (Currency{QStringLiteral("CHF"), QStringLiteral("CHF"), 2}));
    // The comparison is case-sensitive: a lower-case code is an unknown currency.
    EXPECT_EQ(Currency::of(QStringLiteral("xaf")),
              (Currency{QStringLiteral("xaf"), QStringLiteral("xaf"), 2}));
}

TEST(CurrencyFormat, WritesFrenchTexts)
{
    struct Case {
        qint64 amount;
        const char* code;
        const char* expected;
    };
    // Amounts below one major unit are padded with zeros, and the sign survives a whole part of
    // zero: -5 cents give -0,05. The kMin rows matter because its magnitude is one more than kMax,
    // so negating it in a qint64 would overflow.
    const Case cases[] = {
        {150000, "XAF", "150_000~FCFA"},
        {0, "XOF", "0~FCFA"},
        {123456, "EUR", "1_234,56~€"},
        {-5, "EUR", "-0,05~€"},
        {100, "GHS", "1,00~GH₵"},
        {250, "CHF", "2,50~CHF"},
        {150000, "xaf", "1_500,00~xaf"},
        {999, "XAF", "999~FCFA"},
        {1000, "XAF", "1_000~FCFA"},
        {-1234567, "XAF", "-1_234_567~FCFA"},
        {100000000, "EUR", "1_000_000,00~€"},
        {7, "NGN", "0,07~₦"},
        {-123456, "USD", "-1_234,56~$"},
        // Beyond 2^53 a detour through a double would change the last digits.
        {kMax, "XAF", "9_223_372_036_854_775_807~FCFA"},
        {kMin, "XAF", "-9_223_372_036_854_775_808~FCFA"},
        {kMax, "EUR", "92_233_720_368_547_758,07~€"},
        {kMin, "EUR", "-92_233_720_368_547_758,08~€"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + c.code);
        EXPECT_EQ(Currency::of(QString::fromUtf8(c.code)).format(c.amount).toStdString(),
                  frenchText(c.expected));
    }
}

// The locale argument changes the separators and the place of the symbol, but not the decimals,
// which still come from the currency. A minus sign goes before the symbol, as in -$0.05.
TEST(CurrencyFormat, WritesAmericanTextsWithTheSymbolFirst)
{
    struct Case {
        qint64 amount;
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {123456, "USD", "$1,234.56"},
        {-5, "USD", "-$0.05"},
        {150000, "XAF", "FCFA150,000"},
        {0, "XOF", "FCFA0"},
        {123456, "EUR", "€1,234.56"},
        {100, "GHS", "GH₵1.00"},
        {999, "XAF", "FCFA999"},
        {kMax, "USD", "$92,233,720,368,547,758.07"},
        {kMin, "XAF", "-FCFA9,223,372,036,854,775,808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + c.code);
        EXPECT_EQ(Currency::of(QString::fromUtf8(c.code))
                      .format(c.amount, QStringLiteral("en_US"))
                      .toStdString(),
                  c.expected);
    }
}

TEST(CurrencyParse, ReadsTypedAmounts)
{
    struct Case {
        const char* text;
        const char* code;
        // Minor units, so "12" in EUR is 1200; empty when the text is refused.
        std::optional<qint64> expected;
    };
    // Comma and point are both decimal marks and neither groups digits: "1,234" in EUR is refused
    // for its third decimal, not read as 1234. Missing decimals are filled in, so "1 234,5" gives
    // 123450. In a currency without decimals even ",0" is refused.
    const Case cases[] = {
        {"1 500", "XAF", 1500},
        {"1500,0", "XAF", std::nullopt},
        {"1 234,5", "EUR", 123450},
        {"-0,05", "EUR", -5},
        {"12.", "EUR", std::nullopt},
        {"1,234", "EUR", std::nullopt},
        {"1.234,56", "EUR", std::nullopt},
        // White space of any kind, anywhere.
        {"1 5 0 0", "XAF", 1500},
        {"  1\u00A0234,56\u202F", "EUR", 123456},
        {"1\u202F500\t000", "XAF", 1500000},
        {"- 12", "XAF", -12},
        {"-0", "XAF", 0},
        {"-0,50", "EUR", -50},
        {"0.5", "EUR", 50},
        {"12", "EUR", 1200},
        {"007", "XAF", 7},
        // Refused shapes.
        {"", "EUR", std::nullopt},
        {" \u00A0 ", "EUR", std::nullopt},
        {"-", "EUR", std::nullopt},
        {",5", "EUR", std::nullopt},
        {"+5", "EUR", std::nullopt},
        {"--5", "EUR", std::nullopt},
        {"5-", "EUR", std::nullopt},
        {"1 234,56 €", "EUR", std::nullopt},
        {"$12", "USD", std::nullopt},
        {"12abc", "EUR", std::nullopt},
        {"1e3", "EUR", std::nullopt},
        {"١٢", "XAF", std::nullopt},
        {"1,2,3", "EUR", std::nullopt},
    };
    for (const Case& c : cases) {
        // The text is quoted in the trace because several rows differ only in white space.
        SCOPED_TRACE(std::string("\"") + c.text + "\" " + c.code);
        EXPECT_EQ(Currency::of(QString::fromUtf8(c.code)).parse(QString::fromUtf8(c.text)),
                  c.expected);
    }
}

TEST(CurrencyParse, RefusesAmountsPastTheBoundOfAnAmount)
{
    struct Case {
        const char* text;
        const char* code;
        std::optional<qint64> expected;
    };
    // The bound applies after scaling to minor units, so EUR reaches it at 10^13 euros.
    // "92233720368547759" fits in 64 bits as typed but not once multiplied by 100, and the row of
    // nines does not fit even before scaling. The last row shows that the length of the text alone
    // must not cause a refusal.
    const Case cases[] = {
        // 10^15 minor units at most, either sign; the 64-bit limits lie far past it.
        {"1000000000000000", "XAF", 1'000'000'000'000'000},
        {"1000000000000001", "XAF", std::nullopt},
        {"-1000000000000000", "XAF", -1'000'000'000'000'000},
        {"10000000000000,00", "EUR", 1'000'000'000'000'000},
        {"10000000000000,01", "EUR", std::nullopt},
        {"9223372036854775807", "XAF", std::nullopt},
        {"9223372036854775808", "XAF", std::nullopt},
        {"-9223372036854775808", "XAF", std::nullopt},
        {"-9223372036854775809", "XAF", std::nullopt},
        {"92233720368547758,07", "EUR", std::nullopt},
        {"92233720368547758,08", "EUR", std::nullopt},
        {"-92233720368547758,08", "EUR", std::nullopt},
        {"-92233720368547758,09", "EUR", std::nullopt},
        {"92233720368547759", "EUR", std::nullopt},
        {"99999999999999999999999", "XAF", std::nullopt},
        // Leading zeros are not digits of value.
        {"0000000000000000000000001", "XAF", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.code);
        EXPECT_EQ(Currency::of(QString::fromUtf8(c.code)).parse(QString::fromUtf8(c.text)),
                  c.expected);
    }
}

TEST(DivRoundHalfUp, RoundsToTheNearestWithHalvesAwayFromZero)
{
    struct Case {
        qint64 a;
        qint64 b;
        qint64 expected;
    };
    // The rows ending in a half tell this rule from its neighbours: 15000 * 1875 / 10000 = 2812.5
    // must give 2813, where rounding halves to even would give 2812, and -5 / 2 must give -3,
    // where rounding halves upward would give -2.
    const Case cases[] = {
        {5, 2, 3},
        {-5, 2, -3},
        {3, 2, 2},
        {-3, 2, -2},
        {7, 2, 4},
        {4, 3, 1},
        {5, 3, 2},
        {-4, 3, -1},
        {-5, 3, -2},
        {1, 3, 0},
        {-1, 3, 0},
        {-1, 2, -1},
        {0, 7, 0},
        {15000 * 1925, 10000, 2888},
        {15000 * 1875, 10000, 2813},
        {-15000 * 1875, 10000, -2813},
        // The extremes, where |a| + b / 2 would overflow a signed sum.
        {kMax, 1, kMax},
        {kMin, 1, kMin},
        {kMax, 2, 4611686018427387904},
        {kMin, 2, -4611686018427387904},
        {kMax - 1, 2, 4611686018427387903},
        {kMax, 3, 3074457345618258602},
        {kMin, 3, -3074457345618258603},
        {kMax, kMax, 1},
        {kMin, kMax, -1},
        {kMax, 1000, 9223372036854776},
        {kMin, 10000, -922337203685478},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " / " + std::to_string(c.b));
        EXPECT_EQ(divRoundHalfUp(c.a, c.b), c.expected);
    }
}

TEST(DivRoundHalfUp, AgreesWithExactRationalRounding)
{
    // round(a / b) with halves away from zero is sign(a) * floor((2|a| + b) / 2b).
    for (qint64 b = 1; b <= 12; ++b) {
        // Both signs and every remainder of each divisor are covered, including the exact halves
        // of even divisors.
        for (qint64 a = -60; a <= 60; ++a) {
            const qint64 magnitude = a < 0 ? -a : a;
            // Working on the magnitude makes integer division a floor. For -5 / 2 it gives (10 +
            // 2) / 4 = 3, then -3. The operands are small enough that doubling them cannot
            // overflow.
            const qint64 expected = (a < 0 ? -1 : 1) * ((2 * magnitude + b) / (2 * b));
            ASSERT_EQ(divRoundHalfUp(a, b), expected) << a << " / " << b;
        }
    }
}

// A bad divisor raises a standard exception instead of returning a value, and zero is caught
// before it can reach an integer division.
TEST(DivRoundHalfUp, RefusesADivisorThatIsNotPositive)
{
    EXPECT_THROW(divRoundHalfUp(5, 0), std::domain_error);
    EXPECT_THROW(divRoundHalfUp(5, -2), std::domain_error);
}
