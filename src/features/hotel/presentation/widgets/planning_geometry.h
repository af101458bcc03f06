#pragma once

// The arithmetic of the planning grid, apart from any widget: the width of a day column, the
// place of a reservation's bar on its room's row, the day under a point and tonight's
// occupancy rate. Lengths are logical pixels measured from the left edge of the first day cell
// (the room labels' column lies before it); days are calendar days.

#include <QDate>

#include <optional>

namespace Planning {

inline constexpr int dayCount = 14;           // days shown, from the first day
inline constexpr int labelWidth = 150;        // the room labels' column
inline constexpr int headerHeight = 44;
inline constexpr int rowHeight = 46;
inline constexpr int barInset = 7;            // from the top and the bottom of a row
inline constexpr double minimumDayWidth = 44;
inline constexpr double maximumDayWidth = 200;
inline constexpr double minimumBarWidth = 8;

// The width of one day column for a grid `availableWidth` wide: what the labels leave, shared
// by the 14 days, held between 44 and 200.
double dayWidth(int availableWidth);

struct BarGeometry {
    double left = 0;
    double width = 0;

    bool operator==(const BarGeometry&) const = default;
};

// The bar of a stay from `arrival` to `departure` (the day after its last night) on a window of
// 14 days from `firstDay`, columns `width` wide. It runs from the middle of the arrival's column
// to the middle of the departure's, inset by 2 at each end; a stay begun before the window
// starts at the cells' left edge (2), one ending after it runs past the last column (the row
// clips it). Never narrower than 8. The caller shows only stays that reach into the window
// (departure after the first day, arrival before its end).
BarGeometry barGeometry(const QDate& firstDay, const QDate& arrival, const QDate& departure, double width);

// The index of the day column under `x`, nothing outside the 14 columns.
std::optional<int> dayAt(double x, double width);

// 100 × inForce ÷ rooms, to the nearest whole number with halves away from zero; 0 without rooms.
int occupancyRate(int inForce, int rooms);

} // namespace Planning
