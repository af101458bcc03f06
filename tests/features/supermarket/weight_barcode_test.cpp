// Variable-weight labels: the layouts with 4, 5 and 6 PLU digits, weight and price labels, the
// check digit, and the settings' JSON form read back from every stored shape.

#include "features/supermarket/domain/weight_barcode.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

namespace {

// The twelve digits followed by their check digit.
QString ean(const QString& twelve)
{
    // The digit comes from checkDigit itself, so a parse case built this way gets past the
    // checksum and tests the layout. CheckDigitsOfKnownCodes holds that method to fixed digits, so
    // an error in it shows up there first.
    return twelve + QString::number(WeightBarcode::checkDigit(twelve));
}

// Starts from default settings and changes the layout alone, so the prefix list and the enabled
// flag keep their defaults in each case built here.
WeightBarcodeSettings with(int itemDigits, WeightValueKind kind = WeightValueKind::weight, int decimals = 3)
{
    WeightBarcodeSettings settings;
    settings.itemDigits = itemDigits;
    settings.valueKind = kind;
    settings.weightDecimals = decimals;
    return settings;
}

} // namespace

TEST(WeightBarcodeTest, CheckDigitsOfKnownCodes)
{
    // Counting from the left, odd places weigh 1 and even places 3. For 210004201250 the odd
    // places add up to 10 and the even ones to 7, so 10 + 3 * 7 = 31, and 9 more reach the next
    // multiple of ten.
    EXPECT_EQ(WeightBarcode::checkDigit(QStringLiteral("210004201250")), 9);
    EXPECT_EQ(WeightBarcode::checkDigit(QStringLiteral("200012301500")), 2);
    EXPECT_EQ(WeightBarcode::checkDigit(QStringLiteral("400638133393")), 1);
    EXPECT_TRUE(WeightBarcode::isValidEan13(QStringLiteral("2100042012509")));
    EXPECT_FALSE(WeightBarcode::isValidEan13(QStringLiteral("2100042012508")));
    // Twelve digits without their check digit are not a valid code, even though a check digit
    // could be computed for them.
    EXPECT_FALSE(WeightBarcode::isValidEan13(QStringLiteral("210004201250")));
}

TEST(WeightBarcodeTest, ReadsEachLayout)
{
    struct Case {
        const char* what;
        QString code;
        WeightBarcodeSettings settings;
        std::optional<WeightBarcode> label;
    };
    WeightBarcodeSettings off;
    off.enabled = false;
    WeightBarcodeSettings twoPrefixes;
    // Leaves out 22, which the default list accepts in the 4-digit case below, so the refusal
    // there comes from the list and not from the code.
    twoPrefixes.prefixes = { QStringLiteral("20"), QStringLiteral("21") };
    // A label is a two-digit prefix, the PLU, the value and the check digit. The PLU and the value
    // share ten digits, so 2100042012509 splits into 21, 00042, 01250 and 9, and with 4 PLU digits
    // 220042001250 splits into 22, 0042 and 001250. The PLU stays text to keep its leading zeros.
    // A label fills either the weight in thousandths or the price, and leaves the other empty.
    const std::vector<Case> cases {
        { "5 digits, grams", QStringLiteral("2100042012509"), {}, WeightBarcode { QStringLiteral("00042"), 1250, std::nullopt } },
        { "surrounding spaces", QStringLiteral(" 2100042012509 "), {}, WeightBarcode { QStringLiteral("00042"), 1250, std::nullopt } },
        { "5 digits, tens of grams", QStringLiteral("2100042012509"), with(5, WeightValueKind::weight, 2),
          WeightBarcode { QStringLiteral("00042"), 12500, std::nullopt } },
        { "5 digits, tenths of grams rounded", ean(QStringLiteral("210004212345")), with(5, WeightValueKind::weight, 4),
          WeightBarcode { QStringLiteral("00042"), 1235, std::nullopt } },
        { "price label", QStringLiteral("2000123015002"), with(5, WeightValueKind::price),
          WeightBarcode { QStringLiteral("00123"), std::nullopt, 1500 } },
        { "4 digits leave six value digits", ean(QStringLiteral("220042001250")), with(4),
          WeightBarcode { QStringLiteral("0042"), 1250, std::nullopt } },
        { "6 digits leave four", ean(QStringLiteral("230000421250")), with(6),
          WeightBarcode { QStringLiteral("000042"), 1250, std::nullopt } },
        { "value 0", QStringLiteral("2100042000001"), {}, std::nullopt },
        { "wrong check digit", QStringLiteral("2100042012508"), {}, std::nullopt },
        { "prefix not listed", ean(QStringLiteral("300004201250")), {}, std::nullopt },
        { "prefix out of a short list", ean(QStringLiteral("220004201250")), twoPrefixes, std::nullopt },
        { "disabled", QStringLiteral("2100042012509"), off, std::nullopt },
        { "12 digits", QStringLiteral("210004201250"), {}, std::nullopt },
        { "a letter", QStringLiteral("21000420125A9"), {}, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeightBarcode::parse(c.code, c.settings), c.label) << c.what;
}

TEST(WeightBarcodeTest, ConvertsValuesToThousandths)
{
    // Fewer than three decimals multiply and more divide, rounding half up: 125 with 2 decimals is
    // 125 * 10 = 1250, while 12345 with 4 is 1234.5 and becomes 1235.
    EXPECT_EQ(WeightBarcode::_toThousandths(1250, 3), 1250);
    EXPECT_EQ(WeightBarcode::_toThousandths(125, 2), 1250);
    EXPECT_EQ(WeightBarcode::_toThousandths(12, 1), 1200);
    EXPECT_EQ(WeightBarcode::_toThousandths(12345, 4), 1235);
    EXPECT_EQ(WeightBarcode::_toThousandths(12344, 4), 1234);
    // The exponent is held within bounds: a negative one gives 1, and 9 gives no more than ten to
    // the fourth.
    EXPECT_EQ(WeightBarcode::_pow10(-2), 1);
    EXPECT_EQ(WeightBarcode::_pow10(9), 10000);
}

TEST(WeightBarcodeTest, JsonFormRoundTripsAndEachBadKeyReadsAsItsDefault)
{
    WeightBarcodeSettings custom = with(4, WeightValueKind::price, 2);
    custom.enabled = false;
    custom.prefixes = { QStringLiteral("20"), QStringLiteral("21") };
    // Comparing the dumped text pins the key names, their order and the word stored for the value
    // kind, which a comparison of parsed objects could miss.
    EXPECT_EQ(custom.toJson().dump(),
              R"({"enabled":false,"prefixes":["20","21"],"itemDigits":4,"valueKind":"price","weightDecimals":2})");
    EXPECT_EQ(WeightBarcodeSettings::fromJson(custom.toJson()), custom);

    const WeightBarcodeSettings defaults;
    struct Case {
        const char* stored;
        WeightBarcodeSettings read;
    };
    // Expected result of the last case: a good itemDigits survives next to a null valueKind, so
    // one bad key does not reset the others.
    WeightBarcodeSettings fourDigits = defaults;
    fourDigits.itemDigits = 4;
    // A document that is not an object reads as the defaults, as does a key of the wrong type. The
    // item digits must lie within 4 to 6, so 3 and 7 fall back. The prefix list is taken whole or
    // not at all: a single number among the strings drops the "20" as well.
    const std::vector<Case> cases {
        { "{}", defaults },
        { "[1, 2]", defaults },
        { "\"text\"", defaults },
        { R"({"valueKind":"volume"})", defaults },
        { R"({"valueKind":7,"enabled":"yes","prefixes":"20","itemDigits":"5","weightDecimals":2.5})", defaults },
        { R"({"prefixes":["20",21]})", defaults },
        { R"({"itemDigits":3})", defaults },
        { R"({"itemDigits":7})", defaults },
        { R"({"itemDigits":4,"valueKind":null})", fourDigits },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WeightBarcodeSettings::fromJson(json::parse(c.stored)), c.read) << c.stored;
}
