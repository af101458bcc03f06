/*
 * Pure arithmetic without any widget state: each result depends on the arguments and the header's
 * constants alone.
 */
#include "features/hotel/presentation/widgets/planning_geometry.h"

#include <algorithm>
#include <cmath>

namespace Planning {

double dayWidth(int availableWidth)
{
    return std::clamp(double(availableWidth - labelWidth) / dayCount, minimumDayWidth, maximumDayWidth);
}

BarGeometry barGeometry(const QDate& firstDay, const QDate& arrival, const QDate& departure, double width)
{
    const QDate end = firstDay.addDays(dayCount);
    const bool beganBefore = arrival < firstDay;
    const QDate visibleStart = beganBefore ? firstDay : arrival;
    const double nights = double(visibleStart.daysTo(std::min(departure, end)));
    const double offset = double(firstDay.daysTo(visibleStart));
    BarGeometry bar;
    bar.left = beganBefore ? 2 : offset * width + width / 2 + 2;
    // With columns 60 wide, a stay from day 2 to day 4 gets left 152 and width 116; it ends at
    // 268, two short of the middle of column 4.
    bar.width = std::max(beganBefore ? nights * width + width / 2 - 4 : nights * width - 4, minimumBarWidth);
    return bar;
}

std::optional<int> dayAt(double x, double width)
{
    if (x < 0 || width <= 0)
        return std::nullopt;
    // A point on a border belongs to the column on its right: 60 / 60 gives 1.
    const int index = int(std::floor(x / width));
    if (index >= dayCount)
        return std::nullopt;
    return index;
}

int occupancyRate(int inForce, int rooms)
{
    if (rooms <= 0)
        return 0;
    return int(std::lround(100.0 * inForce / rooms));
}

} // namespace Planning
