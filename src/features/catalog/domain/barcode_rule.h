#pragma once

// What a product's barcode may hold. A number of 8, 12, 13 or 14 digits is a code of the EAN and
// UPC family (EAN-8, UPC-A, EAN-13, GTIN-14) and must end with its check digit (mod 10, weights 3
// and 1 from the right), so that a mistyped code is not kept for a scanner never to find. A number
// longer than 14 digits is no barcode of any kind (two scans run together): refused. Any other code
// (a shop's own short number, a Code 128 label with letters) is taken as typed. A blank code is no
// barcode.

#include <QString>

#include <optional>

// The sentence that refuses `code` (trimmed), or nothing when it may be kept.
std::optional<QString> barcodeRefusal(const QString& code);

// barcodeRefusal as a ValidationException.
void requireValidBarcode(const QString& code);

// The check digit that ends a code of the EAN and UPC family whose other digits are `digits`.
int eanCheckDigit(const QString& digits);
