#pragma once

// What a product's barcode may hold. A code is kept as typed, whatever its kind: a code of the
// EAN and UPC family (8, 12, 13 or 14 digits), a shop's own number, a Code 128 label with letters.
// Only what cannot be a code is refused when it is typed or changed: a number longer than 14
// digits (two scans run together); a code a product already holds is kept on its changes. A
// number of the family's lengths whose last digit is not its check digit (mod 10, weights 3 and 1
// from the right) is most often a mistyped code, but may be a shop's own: the screens ask about
// it, the catalogue keeps it. A blank code is no barcode.

#include <QString>

#include <optional>

// The sentence that refuses `code` (trimmed), or nothing when it may be kept.
std::optional<QString> barcodeRefusal(const QString& code);

// barcodeRefusal as a ValidationException.
void requireValidBarcode(const QString& code);

// The check digit `code` (trimmed) should end with, when it is a number of the family's lengths
// that ends with another digit; nothing for any other code.
std::optional<int> expectedEanCheckDigit(const QString& code);

// The check digit that ends a code of the EAN and UPC family whose other digits are `digits`.
int eanCheckDigit(const QString& digits);
