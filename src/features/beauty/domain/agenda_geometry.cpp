/*
 * Converts between times of day and vertical pixels on the agenda's day grid, and shares a
 * column's width among overlapping appointments. Positions count from firstHour at
 * pixelsPerMinute, so drawing and click handling agree only while they use the same constants. The
 * functions keep no state between calls.
 */
#include "features/beauty/domain/agenda_geometry.h"

#include <algorithm>
#include <cmath>

namespace AgendaGeometry {

namespace {

// Negative before firstHour: 06:30 gives -30, which blockTop raises to 0.
int minutesSinceFirstHour(const QTime& time) { return time.hour() * 60 + time.minute() - firstHour * 60; }

} // namespace

double hourY(int hour) { return (hour - firstHour) * 60 * pixelsPerMinute; }

double blockTop(const QTime& start) { return std::max(0, minutesSinceFirstHour(start)) * pixelsPerMinute; }

double blockHeight(qint64 durationMinutes)
{
    // A 60-minute block gets 84 - 2 = 82 pixels; a 10-minute one would get 12 and is raised to 18.
    return std::clamp(static_cast<double>(durationMinutes) * pixelsPerMinute - 2, minimumBlockHeight,
                      maximumBlockHeight);
}

QDateTime slotStart(const QDate& day, double y)
{
    // Rounds down to the slot clicked: y = 50 is about 35.7 minutes, slot 2, hence 07:30. A
    // negative y counts as 0.
    const int slot = static_cast<int>(std::floor(std::max(0.0, y) / pixelsPerMinute / slotMinutes));
    return QDateTime(day, QTime(firstHour, 0)).addSecs(static_cast<qint64>(slot) * slotMinutes * 60);
}

std::vector<Lane> lanes(const std::vector<std::pair<qint64, qint64>>& spans)
{
    std::vector<Lane> result(spans.size());
    std::vector<std::size_t> order(spans.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return spans[a] < spans[b]; });
    std::vector<std::size_t> group;  // the spans of the group being laid out
    std::vector<qint64> laneEnds;    // where each lane of the group is free again
    qint64 groupEnd = 0;
    // A group's lane count is known only once the group is complete, so it is written to all
    // members here.
    const auto close = [&] {
        for (const std::size_t member : group)
            result[member].count = static_cast<int>(laneEnds.size());
        group.clear();
        laneEnds.clear();
    };
    for (const std::size_t i : order) {
        const auto& [start, end] = spans[i];
        if (!group.empty() && start >= groupEnd)
            close();
        std::size_t lane = 0;
        // Takes the first lane already free at start. With [0,60), [30,90) and [60,120), the third
        // reuses lane 0, yet all three get count 2 because the second links them.
        while (lane < laneEnds.size() && laneEnds[lane] > start)
            ++lane;
        if (lane == laneEnds.size())
            laneEnds.push_back(end);
        else
            laneEnds[lane] = end;
        result[i].index = static_cast<int>(lane);
        groupEnd = group.empty() ? end : std::max(groupEnd, end);
        group.push_back(i);
    }
    // The last group has no later span to close it.
    close();
    return result;
}

std::optional<double> nowLine(const QDate& day, const QDateTime& now)
{
    if (now.date() != day || now.time().hour() < firstHour || now.time().hour() > lastHourLine)
        return std::nullopt;
    return minutesSinceFirstHour(now.time()) * pixelsPerMinute;
}

} // namespace AgendaGeometry
