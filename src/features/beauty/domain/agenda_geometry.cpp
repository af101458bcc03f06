#include "features/beauty/domain/agenda_geometry.h"

#include <algorithm>
#include <cmath>

namespace AgendaGeometry {

namespace {

int minutesSinceFirstHour(const QTime& time) { return time.hour() * 60 + time.minute() - firstHour * 60; }

} // namespace

double hourY(int hour) { return (hour - firstHour) * 60 * pixelsPerMinute; }

double blockTop(const QTime& start) { return std::max(0, minutesSinceFirstHour(start)) * pixelsPerMinute; }

double blockHeight(qint64 durationMinutes)
{
    return std::clamp(static_cast<double>(durationMinutes) * pixelsPerMinute - 2, minimumBlockHeight,
                      maximumBlockHeight);
}

QDateTime slotStart(const QDate& day, double y)
{
    const int slot = static_cast<int>(std::floor(std::max(0.0, y) / pixelsPerMinute / slotMinutes));
    return QDateTime(day, QTime(firstHour, 0)).addSecs(static_cast<qint64>(slot) * slotMinutes * 60);
}

std::optional<double> nowLine(const QDate& day, const QDateTime& now)
{
    if (now.date() != day || now.time().hour() < firstHour || now.time().hour() > lastHourLine)
        return std::nullopt;
    return minutesSinceFirstHour(now.time()) * pixelsPerMinute;
}

} // namespace AgendaGeometry
