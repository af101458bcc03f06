// The salon's time helpers and the agenda's geometry, as pure functions.

#include "features/beauty/domain/agenda_geometry.h"
#include "features/beauty/domain/salon_time.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the salon's parsing and formatting of times and the agenda's conversions between times
// and pixels, with tables of inputs and expected results. The functions take all they need as
// arguments, the current time included, so no database, window or clock is set up. The agenda runs
// from 7:00 to 21:00 at 1.4 pixels a minute, which makes 84 an hour and 21 a quarter of an hour;
// the figures in the geometry tests follow from that scale.
TEST(SalonTime, ParseTime)
{
    const std::vector<std::pair<const char*, std::optional<QTime>>> cases {
        { "9h", QTime(9, 0) },       { "14:30", QTime(14, 30) }, { "7H05", QTime(7, 5) },
        { " 23:59 ", QTime(23, 59) }, { "0h00", QTime(0, 0) },    { "9", std::nullopt },
        { "930", std::nullopt },     { "9:5", std::nullopt },    { "24:00", std::nullopt },
        { "12:60", std::nullopt },   { "", std::nullopt },       { "123:00", std::nullopt },
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseTime(QString::fromUtf8(text)), expected);
    }
}

TEST(SalonTime, Duration)
{
    // The minutes are padded to two digits after an hour, 125 being 2 × 60 + 5 and so "2 h05", and
    // dropped when there are none, as in "1 h".
    const std::vector<std::pair<qint64, const char*>> cases {
        { 5, "5 min" }, { 45, "45 min" }, { 59, "59 min" }, { 60, "1 h" },
        { 90, "1 h30" }, { 125, "2 h05" }, { 135, "2 h15" }, { 600, "10 h" },
    };
    for (const auto& [minutes, expected] : cases)
        EXPECT_EQ(duration(minutes), QString::fromUtf8(expected)) << minutes;
}

TEST(SalonTime, Combine)
{
    struct Case {
        const char* day;
        const char* time;
        std::optional<QDateTime> expected;
    };
    // The day comes first in the dotted and slashed forms, so "1.2.2025" is 1 February. A day that
    // does not exist, such as 31 April, gives nothing and is not carried into May.
    const std::vector<Case> cases {
        { "14/05/2024", "9h", QDateTime(QDate(2024, 5, 14), QTime(9, 0)) },
        { "2024-05-14", "14:30", QDateTime(QDate(2024, 5, 14), QTime(14, 30)) },
        { "1.2.2025", "7H05", QDateTime(QDate(2025, 2, 1), QTime(7, 5)) },
        { "14/05/2024", "25:00", std::nullopt },
        { "", "9h", std::nullopt },
        { "31/04/2024", "9h", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.day) + " " + c.time);
        EXPECT_EQ(combine(QString::fromUtf8(c.day), QString::fromUtf8(c.time)), c.expected);
    }
}

TEST(SalonTime, MonthStartCarriesIntoTheYear)
{
    const QDateTime january(QDate(2026, 1, 17), QTime(15, 0));
    EXPECT_EQ(monthStart(january), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    EXPECT_EQ(monthStart(january, -1), QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
    EXPECT_EQ(monthStart(QDateTime(QDate(2025, 12, 31), QTime(23, 30)), 1), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
}

TEST(AgendaGeometryTest, BlockTopAndHeight)
{
    using namespace AgendaGeometry;
    // 10:15 is 195 minutes after 7:00, and 195 × 1.4 = 273. A start before opening is held at 0 so
    // that the block stays inside the column.
    const std::vector<std::pair<QTime, double>> tops {
        { QTime(6, 30), 0 }, { QTime(7, 0), 0 }, { QTime(8, 0), 84 }, { QTime(10, 15), 273 }, { QTime(21, 0), 1176 },
    };
    for (const auto& [start, top] : tops)
        EXPECT_DOUBLE_EQ(blockTop(start), top) << start.toString().toStdString();
    // The height is the duration at 1.4 a minute less 2, kept between 18 and 2000: 30 minutes give
    // 42 − 2 = 40, 14 minutes give 17.6 and are raised to 18, and 5000 minutes are cut to 2000.
    const std::vector<std::pair<qint64, double>> heights {
        { 10, 18 }, { 14, 18 }, { 15, 19 }, { 30, 40 }, { 600, 838 }, { 1430, 2000 }, { 5000, 2000 },
    };
    for (const auto& [minutes, height] : heights)
        EXPECT_NEAR(blockHeight(minutes), height, 1e-9) << minutes;
    EXPECT_DOUBLE_EQ(dayHeight, 1176);
    EXPECT_DOUBLE_EQ(hourY(20), 1092);
}

TEST(AgendaGeometryTest, SlotOfAClickAndTheNowLine)
{
    using namespace AgendaGeometry;
    const QDate day(2026, 3, 10);
    // A click falls back to the start of its quarter of an hour: 100 / 21 is 4.76, so four
    // quarters after 7:00, which is 8:00. 20.9 is still in the first quarter and 21 opens the
    // second.
    const std::vector<std::pair<double, QTime>> clicks {
        { 0, QTime(7, 0) }, { 20, QTime(7, 0) }, { 20.9, QTime(7, 0) }, { 21, QTime(7, 15) },
        { 100, QTime(8, 0) }, { 1175, QTime(20, 45) },
    };
    for (const auto& [y, start] : clicks)
        EXPECT_EQ(slotStart(day, y), QDateTime(day, start)) << y;

    // The line exists from 7:00 included to 21:00 excluded, and just on the day shown. Outside
    // that there is no value, so a caller must test before reading it.
    EXPECT_EQ(nowLine(day, QDateTime(day, QTime(6, 59))), std::nullopt);
    EXPECT_DOUBLE_EQ(*nowLine(day, QDateTime(day, QTime(7, 0))), 0);
    EXPECT_DOUBLE_EQ(*nowLine(day, QDateTime(day, QTime(20, 59))), 839 * 1.4);
    EXPECT_EQ(nowLine(day, QDateTime(day, QTime(21, 0))), std::nullopt);
    EXPECT_EQ(nowLine(day, QDateTime(day.addDays(1), QTime(10, 0))), std::nullopt);
}

// Overlapping spans of one column side by side, each group of overlaps on its own count of lanes;
// spans that only touch, or meet nobody, take the whole column.
TEST(AgendaGeometryTest, LanesOfOverlappingSpans)
{
    using AgendaGeometry::Lane;
    struct Case {
        const char* label;
        std::vector<std::pair<qint64, qint64>> spans;
        // Each lane is the position of the span, from 0, then the number of lanes in its group.
        // The results follow the order of the input, not the order of the starts.
        std::vector<Lane> expected;
    };
    // In "a lane freed again", the spans starting at 0 are placed shortest first: 0–30 takes lane
    // 0 and 0–120 takes lane 1. Lane 0 is free again at 30, so 40–60 reuses it, and the group
    // stays at two lanes.
    const std::vector<Case> cases {
        { "none", {}, {} },
        { "alone", { { 0, 60 } }, { { 0, 1 } } },
        { "touching", { { 0, 60 }, { 60, 120 } }, { { 0, 1 }, { 0, 1 } } },
        { "two overlapping", { { 0, 60 }, { 30, 90 } }, { { 0, 2 }, { 1, 2 } } },
        { "given in another order", { { 30, 90 }, { 0, 60 } }, { { 1, 2 }, { 0, 2 } } },
        { "the same slot", { { 0, 60 }, { 0, 60 } }, { { 0, 2 }, { 1, 2 } } },
        { "a lane freed again", { { 0, 120 }, { 0, 30 }, { 40, 60 } }, { { 1, 2 }, { 0, 2 }, { 0, 2 } } },
        { "three at once, then one alone", { { 0, 60 }, { 10, 60 }, { 20, 60 }, { 90, 100 } },
          { { 0, 3 }, { 1, 3 }, { 2, 3 }, { 0, 1 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AgendaGeometry::lanes(c.spans), c.expected);
    }
}

} // namespace
