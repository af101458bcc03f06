/*
 * Judges a barcode in two separate ways: barcodeRefusal turns away all-digit codes longer than 14,
 * while expectedEanCheckDigit reports a wrong last digit without refusing anything. Both trim the
 * code first and leave one with letters alone.
 */
#include "features/catalog/domain/barcode_rule.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"

#include <algorithm>

namespace {

// The longest code of the family.
constexpr qsizetype familyMaximum = 14;

bool allDigits(const QString& code)
{
    // ASCII digits only, since eanCheckDigit subtracts '0' from each; an empty text passes, so
    // callers test the length as well.
    return std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

int eanCheckDigit(const QString& digits)
{
    int sum = 0;
    // The digit next to the check digit weighs 3, the one before it 1, and so on.
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const int digit = digits.at(digits.size() - 1 - i).unicode() - u'0';
        sum += (i % 2 == 0) ? 3 * digit : digit;
    }
    // For "1234567" the sum is 21 + 6 + 15 + 4 + 9 + 2 + 3 = 60; the outer modulo turns 10 into 0.
    return (10 - sum % 10) % 10;
}

std::optional<QString> barcodeRefusal(const QString& code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.size() > familyMaximum && allDigits(trimmed))
        return tr(QStringLiteral("Code-barres : un code EAN a 8, 12, 13 ou 14 chiffres, celui-ci en a {a}."),
                  { { QStringLiteral("a"), QString::number(trimmed.size()) } });
    return std::nullopt;
}

void requireValidBarcode(const QString& code)
{
    if (const std::optional<QString> refusal = barcodeRefusal(code))
        throw ValidationException(*refusal);
}

std::optional<int> expectedEanCheckDigit(const QString& code)
{
    const QString trimmed = code.trimmed();
    const qsizetype length = trimmed.size();
    if ((length != 8 && length != 12 && length != 13 && length != familyMaximum) || !allDigits(trimmed))
        return std::nullopt;
    const int expected = eanCheckDigit(trimmed.left(length - 1));
    if (trimmed.back().unicode() - u'0' == expected)
        return std::nullopt;
    return expected;
}
