#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// The one reading of a typed percentage, for every rate field (promotions, price lists,
// discounts, taxes, commissions): basis points (10000 = 100 %). Blank gives 0. The text without
// its spaces (of every kind), commas read as points, must be a plain decimal number (optional
// sign, digits, optional point and digits; no exponent) from 0 to 100; anything else gives nothing. The
// digits are read exactly, never through a binary double, and rounded half up to the basis
// point: "1,005" gives 101, "0,285" 29, "12,5" 1250, "100" 10000, "0,004" 0, "100,001" nothing.
std::optional<qint64> parsePercentBp(const QString& text);
