// What a product's barcode may hold: the codes of the EAN and UPC family with their length and
// check digit, the shop's own codes as typed.

#include "features/catalog/domain/barcode_rule.h"

#include <QString>

#include <optional>

namespace {

TEST(BarcodeRuleTest, AFamilyCodeNeedsItsCheckDigitAndNoNumberIsLongerThanTheFamily)
{
    const QString tooLong = QStringLiteral("Code-barres : un code EAN a 8, 12, 13 ou 14 chiffres, celui-ci en a %1.");
    const QString wrongDigit =
        QStringLiteral("Code-barres : le dernier chiffre de ce code EAN devrait être %1 ; vérifiez le code.");
    struct Case {
        QString code;
        std::optional<QString> refusal;
    };
    const Case cases[] = {
        // Kept: the family with its check digit, blanks around it, and codes of no known kind.
        { QStringLiteral("96385074"), std::nullopt },          // EAN-8
        { QStringLiteral("036000291452"), std::nullopt },      // UPC-A
        { QStringLiteral(" 6151100000019 "), std::nullopt },   // EAN-13
        { QStringLiteral("10614141000415"), std::nullopt },    // GTIN-14
        { QStringLiteral("2000123015002"), std::nullopt },     // a shop's weighed label
        { QStringLiteral("1001"), std::nullopt },              // a short code of the shop
        { QStringLiteral("3400930"), std::nullopt },
        { QStringLiteral("690123456"), std::nullopt },
        { QStringLiteral("RIZ-25KG-0001234567890"), std::nullopt },
        { QString(), std::nullopt },
        // Refused: a wrong last digit in every length of the family, numbers past 14 digits.
        { QStringLiteral("96385075"), wrongDigit.arg(4) },
        { QStringLiteral("036000291450"), wrongDigit.arg(2) },
        { QStringLiteral("6151100000017"), wrongDigit.arg(9) },
        { QStringLiteral("10614141000410"), wrongDigit.arg(5) },
        { QStringLiteral("61511000000196151100000019"), tooLong.arg(26) },
        { QStringLiteral("999999999999999"), tooLong.arg(15) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        EXPECT_EQ(barcodeRefusal(c.code), c.refusal);
    }
}

} // namespace
