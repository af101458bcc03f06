#include "core/database/date_time_conditions.h"

#include "core/utils/calendar_day.h"

namespace {

// One hour more than the widest offset a stored text may carry.
constexpr qint64 offsetMargin = 15 * 3600;

// The day text of the UTC day `shift` seconds away from `instant`, `days` days later.
QString utcDay(const QDateTime& instant, qint64 shift, int days = 0)
{
    return CalendarDay::of(instant.toUTC().addSecs(shift).date().addDays(days));
}

} // namespace

// A stored text's leading day places its wall clock, and its instant is within 14 hours of that
// wall clock. So, around a bound, texts whose leading day is before the UTC day of the bound minus
// the margin are before it, and texts whose day is after the UTC day of the bound plus the margin
// are at or after it, whatever their form or offset. The first day test narrows an index on the
// column; the second settles the texts far from the bound; julianday() decides the few between.

SqlCondition dateTimeAtOrAfter(const QString& column, const QDateTime& from)
{
    return { QStringLiteral("(%1 >= ? AND (%1 >= ? OR julianday(%1) >= julianday(?)))").arg(column),
             { utcDay(from, -offsetMargin), utcDay(from, offsetMargin, 1), from } };
}

SqlCondition dateTimeBefore(const QString& column, const QDateTime& to)
{
    return { QStringLiteral("(%1 < ? AND (%1 < ? OR julianday(%1) < julianday(?)))").arg(column),
             { utcDay(to, offsetMargin, 1), utcDay(to, -offsetMargin), to } };
}

SqlCondition dateTimeWithin(const QString& column, const QDateTime& from, const QDateTime& to)
{
    const SqlCondition after = dateTimeAtOrAfter(column, from);
    const SqlCondition before = dateTimeBefore(column, to);
    return { after.sql + QStringLiteral(" AND ") + before.sql, after.params + before.params };
}
