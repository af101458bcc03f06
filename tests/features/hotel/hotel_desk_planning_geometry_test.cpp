// The planning grid's arithmetic: column widths, bars, the day under a point, tonight's rate.

#include "features/hotel/presentation/widgets/planning_geometry.h"

#include <gtest/gtest.h>

namespace {

// Pins the planning grid's arithmetic with plain numbers and no widget: column width, bar
// position, the column under a point and the occupancy percentage. Each test runs one function
// over a table of limits and ordinary values.
TEST(PlanningGeometry, DayColumnsShareWhatTheLabelsLeaveWithinTheirBounds)
{
    // The widths fit 150 pixels of labels and 14 columns: (990 - 150) / 14 = 60. At 500 the share
    // would be 25, raised to 44; at 4000 it would be 275, held at 200.
    const struct {
        int available;
        double width;
    } cases[] = { { 500, 44 }, { 766, 44 }, { 990, 60 }, { 1200, 75 }, { 2950, 200 }, { 4000, 200 } };
    for (const auto& item : cases)
        EXPECT_DOUBLE_EQ(Planning::dayWidth(item.available), item.width) << item.available;
}

TEST(PlanningGeometry, BarsRunFromMiddleToMiddleAndAreClippedByTheWindow)
{
    const QDate first(2025, 6, 10);
    const double w = 60;
    // Each bar is a left edge and a width, with 2 pixels trimmed at both ends. Arrival on day 2
    // gives 2.5 * 60 + 2 = 152, departure on day 5 gives 5.5 * 60 - 2 = 328, so the width is 176.
    // Late departures stop at 14.5 * 60 - 2 = 868.
    const struct {
        const char* what;
        QDate arrival;
        QDate departure;
        Planning::BarGeometry bar;
    } cases[] = {
        { "inside the window", first.addDays(2), first.addDays(5), { 152, 176 } },
        { "one night", first.addDays(3), first.addDays(4), { 212, 56 } },
        { "arriving on the first day", first, first.addDays(1), { 32, 56 } },
        { "from before the window", first.addDays(-3), first.addDays(2), { 2, 146 } },
        { "leaving the day after the first", first.addDays(-1), first.addDays(1), { 2, 86 } },
        { "past its end", first.addDays(12), first.addDays(20), { 752, 116 } },
        { "arriving on the last day", first.addDays(13), first.addDays(15), { 812, 56 } },
        { "across the whole window", first.addDays(-1), first.addDays(30), { 2, 866 } },
        { "no night, held at 8 pixels", first.addDays(5), first.addDays(5), { 332, 8 } },
    };
    for (const auto& item : cases)
        EXPECT_EQ(Planning::barGeometry(first, item.arrival, item.departure, w), item.bar) << item.what;
}

TEST(PlanningGeometry, ThePointFindsItsDayColumnOnlyInsideTheGrid)
{
    // Columns include their left edge and exclude their right one: 60 belongs to day 1, and 840 =
    // 14 * 60 is already outside.
    const struct {
        double x;
        std::optional<int> day;
    } cases[] = { { -1, std::nullopt }, { 0, 0 }, { 59.9, 0 }, { 60, 1 }, { 839.9, 13 }, { 840, std::nullopt } };
    for (const auto& item : cases)
        EXPECT_EQ(Planning::dayAt(item.x, 60), item.day) << item.x;
}

TEST(PlanningGeometry, TonightsRateRoundsHalvesAwayFromZero)
{
    // 1 of 8 is 12.5 and gives 13; 1 of 200 is 0.5 and gives 1. With no rooms the rate is 0 rather
    // than a division by zero.
    const struct {
        int inForce;
        int rooms;
        int rate;
    } cases[] = { { 1, 8, 13 }, { 0, 8, 0 }, { 8, 8, 100 }, { 1, 3, 33 }, { 2, 3, 67 }, { 1, 200, 1 }, { 3, 0, 0 } };
    for (const auto& item : cases)
        EXPECT_EQ(Planning::occupancyRate(item.inForce, item.rooms), item.rate) << item.inForce << "/" << item.rooms;
}

} // namespace
