#pragma once

// What a scale sent, read as one weight.
//
// Frames end at CR, LF or ETX; only a frame so closed is read (text after the last end is a
// frame not yet complete), and the last closed frame that holds a number gives the weight. In a
// frame, the last number followed by a unit (kg, g, lb, oz, any case) wins, else its last
// number, read as kilograms; a comma is a decimal point and a number has a digit before it
// (".480kg" holds none). A frame saying motion (US, MOTION, an M standing alone, or "?") is
// unstable. The weight is worked out from the digits as an exact decimal and rounded to the
// gram, halves away from zero.

#include <QString>

#include <optional>

struct ScaleReading {
    qint64 weight = 0;  // thousandths of a kilogram, negative below zero
    bool stable = false;

    bool operator==(const ScaleReading&) const = default;
};

std::optional<ScaleReading> parseScaleFrame(const QString& text);
