#pragma once

// The status colours of the restaurant's screens (fully opaque RGB).

#include <QColor>

namespace RestaurantColors {
inline const QColor free { 0x3C, 0xB8, 0x0F };      // free, ready, seated
inline const QColor booked { 0x0A, 0x7C, 0xFF };    // booked, lines to send
inline const QColor occupied { 0xFF, 0x8A, 0x00 };  // occupied, in the kitchen
inline const QColor overdue { 0xF2, 0x23, 0x1F };   // overdue, cancelled
} // namespace RestaurantColors
