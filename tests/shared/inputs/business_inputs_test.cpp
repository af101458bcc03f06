// Field texts of stored amounts and rates, and reading them back, in francs CFA (no decimals) and
// euros (two).

#include "core/security/app_session.h"
#include "core/utils/input_bounds.h"
#include "shared/inputs/business_inputs.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Runs tables of cases through moneyInput, parseMoney, percentInput and parsePercentBp, then feeds
// the texts written by the two formatters back to the two parsers to check that a stored value
// survives its field. Amounts are whole counts of the currency's smallest unit and rates are basis
// points. The session built here supplies just a currency code; the money functions take it by
// pointer, and null is a case of its own. Money is written with a point and rates with a comma,
// yet both parsers take either mark.
AppSession sessionIn(const QString& currencyCode)
{
    AppSession session;
    session.organization.currencyCode = currencyCode;
    return session;
}

// Named because in a literal these two look like an ordinary space. French number formatting puts
// them between groups of digits, so pasted amounts can contain them.
const QChar noBreakSpace(0x00A0);
const QChar narrowSpace(0x202F);

TEST(BusinessInputsTest, MoneyFieldTexts)
{
    // The cases hold pointers to these two sessions, so both must outlive the table.
    const AppSession francs = sessionIn(QStringLiteral("XAF"));
    const AppSession euros = sessionIn(QStringLiteral("EUR"));
    struct Case {
        const AppSession* session;
        qint64 minor;
        QString expected;
    };
    // Cents are padded to two digits, so 5 gives 0.05. The -5 case guards the sign: -5 / 100 is 0
    // in integer division, so the whole part alone would lose the minus. The smallest qint64 has
    // no positive counterpart, so a plain negation would overflow on it.
    const std::vector<Case> cases = {
        { &francs, 150000, QStringLiteral("150000") },
        { &francs, 0, QStringLiteral("0") },
        { &francs, -750, QStringLiteral("-750") },
        { nullptr, 1500, QStringLiteral("1500") }, // nobody signed in: francs CFA
        { &euros, 1234, QStringLiteral("12.34") },
        { &euros, 5, QStringLiteral("0.05") },
        { &euros, 0, QStringLiteral("0.00") },
        { &euros, 100, QStringLiteral("1.00") },
        { &euros, -1234, QStringLiteral("-12.34") },
        { &euros, -5, QStringLiteral("-0.05") },
        { &euros, std::numeric_limits<qint64>::min(), QStringLiteral("-92233720368547758.08") },
    };
    // All cases fail on the same source line, so the amount is added to tell them apart.
    for (const Case& c : cases)
        EXPECT_EQ(moneyInput(c.session, c.minor), c.expected) << c.minor;
}

TEST(BusinessInputsTest, MoneyParsing)
{
    const AppSession francs = sessionIn(QStringLiteral("XAF"));
    const AppSession euros = sessionIn(QStringLiteral("EUR"));
    struct Case {
        const AppSession* session;
        QString text;
        // nullopt is a refusal, which keeps an empty field distinct from a typed 0.
        std::optional<qint64> expected;
    };
    // Decimals beyond what the currency has are refused, not rounded: 1500,5 in francs, 12,345 in
    // euros. Missing ones are filled in, so 12,3 is 1230 cents. The twenty nines exceed what 64
    // bits can hold and must give a refusal, not a wrapped number.
    const std::vector<Case> cases = {
        { &francs, QStringLiteral("1 500"), 1500 },
        { &francs, QStringLiteral("  150000 "), 150000 },
        { &francs, QStringLiteral("1") + noBreakSpace + QStringLiteral("500") + narrowSpace + QStringLiteral("000"), 1500000 },
        { &francs, QStringLiteral("-250"), -250 },
        { &francs, QStringLiteral("0"), 0 },
        { &francs, QStringLiteral("1500,5"), std::nullopt },
        { &francs, QStringLiteral("1500.5"), std::nullopt },
        { &francs, QStringLiteral(""), std::nullopt },
        { &francs, QStringLiteral("   "), std::nullopt },
        { &francs, QStringLiteral("12a"), std::nullopt },
        { &francs, QStringLiteral("--5"), std::nullopt },
        { nullptr, QStringLiteral("2 000"), 2000 },
        { nullptr, QStringLiteral("2,5"), std::nullopt },
        { &euros, QStringLiteral("12,3"), 1230 },
        { &euros, QStringLiteral("12.34"), 1234 },
        { &euros, QStringLiteral("1 234,56"), 123456 },
        { &euros, QStringLiteral("12"), 1200 },
        { &euros, QStringLiteral("0,05"), 5 },
        { &euros, QStringLiteral("-0,5"), -50 },
        { &euros, QStringLiteral("12,345"), std::nullopt },
        { &euros, QStringLiteral("12,3,4"), std::nullopt },
        { &euros, QStringLiteral("€12"), std::nullopt },
        { &euros, QStringLiteral(""), std::nullopt },
        { &euros, QStringLiteral("99999999999999999999"), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMoney(c.session, c.text), c.expected) << c.text.toStdString();
}

TEST(BusinessInputsTest, MoneyFieldTextReadsBackInEveryCurrency)
{
    // Looping over the known currencies brings a newly listed one under this check with no change
    // here.
    for (const Currency& currency : Currency::known()) {
        const AppSession session = sessionIn(currency.code);
        // The casts give the braced list a single element type, without which the loop does not
        // compile.
        for (const qint64 minor : { qint64(0), qint64(5), qint64(1234), qint64(-99), qint64(150000), Bounds::maxAmount,
                                    -Bounds::maxAmount })
            EXPECT_EQ(parseMoney(&session, moneyInput(&session, minor)), minor) << currency.code.toStdString() << " " << minor;
        // Past the bound of an amount the field's text is refused, the 64-bit extremes included.
        for (const qint64 minor : { Bounds::maxAmount + 1, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min() })
            EXPECT_EQ(parseMoney(&session, moneyInput(&session, minor)), std::nullopt)
                << currency.code.toStdString() << " " << minor;
    }
}

TEST(BusinessInputsTest, PercentFieldTexts)
{
    struct Case {
        // Basis points, hundredths of a percent: 1925 is 19,25 %.
        qint64 bp;
        QString expected;
    };
    // Decimals are dropped only when both are zero: 1800 gives 18, but 1950 gives 19,50 and not
    // 19,5. The negative case concerns the writing alone, since the parser refuses rates below
    // zero.
    const std::vector<Case> cases = {
        { 1800, QStringLiteral("18") },
        { 0, QStringLiteral("0") },
        { 10000, QStringLiteral("100") },
        { 1925, QStringLiteral("19,25") },
        { 1950, QStringLiteral("19,50") },
        { 2050, QStringLiteral("20,50") },
        { 5, QStringLiteral("0,05") },
        { 99, QStringLiteral("0,99") },
        { -250, QStringLiteral("-2,50") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(percentInput(c.bp), c.expected) << c.bp;
}

TEST(BusinessInputsTest, PercentParsing)
{
    struct Case {
        QString text;
        // Unlike an amount, a rate left blank is not refused: it reads as 0.
        std::optional<qint64> expected;
    };
    // The upper limit applies to the value as typed, before rounding: 99,995 rounds up to 10000
    // and passes, while 100,001 would round down to 10000 and is still refused. Halves go up, so
    // 0,285, which is 28.5 bp, gives 29. Exponents, inf and nan are refused although a general
    // floating-point reader would take them.
    const std::vector<Case> cases = {
        { QStringLiteral(""), 0 },
        { QStringLiteral("   "), 0 },
        { QStringLiteral("0"), 0 },
        { QStringLiteral("19,25"), 1925 },
        { QStringLiteral(" 19.25 "), 1925 },
        { QStringLiteral("12,5"), 1250 },
        { QStringLiteral("18"), 1800 },
        { QStringLiteral("20,50"), 2050 },
        { QStringLiteral("0,05"), 5 },
        { QStringLiteral("0,005"), 1 },  // 0.5 bp rounds away from zero
        { QStringLiteral("0,004"), 0 },
        // Read in decimal, never through a binary double: 1.005 × 100 is 100.4999… there.
        { QStringLiteral("1,005"), 101 },
        { QStringLiteral("0,285"), 29 },
        { QStringLiteral("4,355"), 436 },
        { QStringLiteral("99,995"), 10000 },
        { QStringLiteral("100,001"), std::nullopt },
        { QStringLiteral("1 000"), std::nullopt },
        { QStringLiteral("1 2,5"), 1250 },  // spaces of every kind are ignored
        { QStringLiteral(",5"), 50 },
        { QStringLiteral("."), std::nullopt },
        { QStringLiteral("-0"), 0 },
        { QStringLiteral("100"), 10000 }, // upper limit accepted
        { QStringLiteral("100,00"), 10000 },
        { QStringLiteral("100,01"), std::nullopt }, // just above
        { QStringLiteral("-0,01"), std::nullopt },  // just below zero
        { QStringLiteral("-5"), std::nullopt },
        { QStringLiteral("abc"), std::nullopt },
        { QStringLiteral("12%"), std::nullopt },
        { QStringLiteral("1,2,3"), std::nullopt },
        { QStringLiteral("1e1"), std::nullopt },
        { QStringLiteral("inf"), std::nullopt },
        { QStringLiteral("nan"), std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsePercentBp(c.text), c.expected) << c.text.toStdString();
}

TEST(BusinessInputsTest, PercentFieldTextReadsBack)
{
    // Values stay within 0 to 10000, the range the parser accepts; 1 and 5 depend on the zero
    // written after the comma.
    for (const qint64 bp : { 0, 1, 5, 99, 100, 1800, 1925, 1950, 2050, 9999, 10000 })
        EXPECT_EQ(parsePercentBp(percentInput(bp)), bp) << bp;
}

} // namespace
