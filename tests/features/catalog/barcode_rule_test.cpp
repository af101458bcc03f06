// What a product's barcode may hold: any code as typed, but no number longer than the EAN
// family; and the check digit a number of the family's lengths should end with.

#include "features/catalog/domain/barcode_rule.h"

#include <QString>

#include <optional>

namespace {

TEST(BarcodeRuleTest, OnlyANumberLongerThanTheFamilyIsRefusedAndAWrongCheckDigitIsNamed)
{
    const QString tooLong = QStringLiteral("Code-barres : un code EAN a 8, 12, 13 ou 14 chiffres, celui-ci en a %1.");
    struct Case {
        QString code;
        std::optional<QString> refusal;
        std::optional<int> expectedDigit;  // the check digit the code should end with, when it does not
    };
    const Case cases[] = {
        // The family with its check digit, blanks around it, and codes of no known kind.
        { QStringLiteral("96385074"), std::nullopt, std::nullopt },          // EAN-8
        { QStringLiteral("036000291452"), std::nullopt, std::nullopt },      // UPC-A
        { QStringLiteral(" 6151100000019 "), std::nullopt, std::nullopt },   // EAN-13
        { QStringLiteral("10614141000415"), std::nullopt, std::nullopt },    // GTIN-14
        { QStringLiteral("2000123015002"), std::nullopt, std::nullopt },     // a shop's weighed label
        { QStringLiteral("1001"), std::nullopt, std::nullopt },              // a short code of the shop
        { QStringLiteral("3400930"), std::nullopt, std::nullopt },
        { QStringLiteral("690123456"), std::nullopt, std::nullopt },
        { QStringLiteral("RIZ-25KG-0001234567890"), std::nullopt, std::nullopt },
        { QStringLiteral("ABCDEFGH"), std::nullopt, std::nullopt },
        { QString(), std::nullopt, std::nullopt },
        // A wrong last digit in every length of the family: kept, and the right one named.
        { QStringLiteral("10000001"), std::nullopt, 7 },
        { QStringLiteral("96385075"), std::nullopt, 4 },
        { QStringLiteral("036000291450"), std::nullopt, 2 },
        { QStringLiteral(" 6151100000017 "), std::nullopt, 9 },
        { QStringLiteral("10614141000410"), std::nullopt, 5 },
        // Numbers past 14 digits: two scans run together.
        { QStringLiteral("61511000000196151100000019"), tooLong.arg(26), std::nullopt },
        { QStringLiteral("999999999999999"), tooLong.arg(15), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(barcodeRefusal(c.code), c.refusal);
        EXPECT_EQ(expectedEanCheckDigit(c.code), c.expectedDigit);
    }
}

} // namespace
