#pragma once

// What a scale sent, read as one weight.
//
// Frames end at CR, LF or ETX; the last frame that holds a number gives the weight. In a frame,
// the last number followed by a unit (kg, g, lb, oz, any case) wins, else its last number, read
// as kilograms; a comma is a decimal point. A frame saying motion (US, MOTION, an M standing
// alone, or "?") is unstable. The weight is worked out from the digits as an exact decimal and
// rounded to the gram, halves away from zero.

#include <QString>

#include <optional>

struct ScaleReading {
    qint64 weight = 0;  // thousandths of a kilogram, negative below zero
    bool stable = false;

    bool operator==(const ScaleReading&) const = default;
};

std::optional<ScaleReading> parseScaleFrame(const QString& text);
