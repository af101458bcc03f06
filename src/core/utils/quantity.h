#pragma once

// Quantities (units, kilograms, recipe, bill-of-materials and packaging quantities) are stored as a
// signed 64-bit count of thousandths: 1000 is one unit, 1500 one and a half, 5 five thousandths.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace Qty {

// Plain digits without grouping, a comma and up to three fraction digits with trailing zeros
// dropped: 1500 is "1,5", 1234567 is "1234,567", -1 is "-0,001".
QString format(qint64 thousandths);

// Reads a typed quantity: ordinary spaces are ignored (a no-break space inside is refused), a comma
// counts as a decimal point, one to three fraction digits with a digit on both sides of the
// separator. "-0,5" is -500. Absent when refused, including when the value is past
// Bounds::maxQuantity (input_bounds.h): a barcode typed into a quantity field is refused.
std::optional<qint64> parse(const QString& text);

} // namespace Qty
