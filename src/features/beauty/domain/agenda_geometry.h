#pragma once

// Where the day grid of the agenda puts things: a vertical scale of 1.4 pixels per minute from
// 07:00 (top of the day area) to 21:00 (its bottom, 1176 pixels down). Pure functions, no widget.

#include <QDateTime>

#include <optional>
#include <utility>
#include <vector>

namespace AgendaGeometry {

inline constexpr int firstHour = 7;
inline constexpr int lastHourLine = 20;  // hour lines and labels 07:00 to 20:00
inline constexpr double pixelsPerMinute = 1.4;
inline constexpr double dayHeight = 14 * 60 * pixelsPerMinute;  // 1176
inline constexpr int gutterWidth = 56;
inline constexpr int slotMinutes = 15;
inline constexpr double minimumBlockHeight = 18;
inline constexpr double maximumBlockHeight = 2000;
inline constexpr int linesFromMinutes = 30;  // a block lists its lines from this duration on

// The height of an hour line or label.
double hourY(int hour);
// The top of a block starting at `start`: minutes since 07:00 (0 before) times the scale.
double blockTop(const QTime& start);
// (duration × 1.4 − 2) kept within 18 and 2000.
double blockHeight(qint64 durationMinutes);
// The start booked by a click `y` pixels below the top of the day area of `day`: 07:00 plus the
// 15-minute slot the click falls in.
QDateTime slotStart(const QDate& day, double y);
// Side by side in one staff column: the lane of each span [start, end) among those it overlaps
// and how many lanes its group of overlapping spans takes, in the order given. Spans that meet
// nobody take the whole column ({0, 1}). Two open appointments of one member overlap only when
// booked on two computers apart, until one is moved.
struct Lane {
    int index = 0;
    int count = 1;

    bool operator==(const Lane&) const = default;
};
std::vector<Lane> lanes(const std::vector<std::pair<qint64, qint64>>& spans);

// The height of the current-time marker when `now` falls on `day` between 07:00 and 20:59.
std::optional<double> nowLine(const QDate& day, const QDateTime& now);

} // namespace AgendaGeometry
