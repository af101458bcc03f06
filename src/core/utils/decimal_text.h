#pragma once

#include <QStringView>

#include <optional>

// Reads a typed decimal already cleaned of spaces, with "." as its separator: an optional "-",
// one or more digits, and optionally "." followed by one to `fractionDigits` digits. Returns the
// value scaled by 10^fractionDigits (missing fraction digits count as zeros), or nothing for any
// other form and for a value that does not fit in a signed 64-bit integer (never wrapped, since a
// wrapped value would be silently recorded as another one).
std::optional<qint64> parseScaledDecimal(QStringView text, int fractionDigits);
