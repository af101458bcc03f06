#include "core/database/date_time_conditions.h"

#include "core/utils/calendar_day.h"

// Offsets stay within 14 hours, so a stored text whose leading day is two days or more before the
// bound's day (or three or more after it) is on the same side of the bound as its day: only the
// texts of the few days in between need the exact test. The coarse day test keeps an index in
// use; the second day test spares julianday() for every row far from the bound.

SqlCondition dateTimeAtOrAfter(const QString& column, const QDateTime& from)
{
    return { QStringLiteral("(%1 >= ? AND (%1 >= ? OR julianday(%1) >= julianday(?)))").arg(column),
             { CalendarDay::of(from.date().addDays(-2)), CalendarDay::of(from.date().addDays(3)), from } };
}

SqlCondition dateTimeBefore(const QString& column, const QDateTime& to)
{
    return { QStringLiteral("(%1 < ? AND (%1 < ? OR julianday(%1) < julianday(?)))").arg(column),
             { CalendarDay::of(to.date().addDays(3)), CalendarDay::of(to.date().addDays(-2)), to } };
}

SqlCondition dateTimeWithin(const QString& column, const QDateTime& from, const QDateTime& to)
{
    const SqlCondition after = dateTimeAtOrAfter(column, from);
    const SqlCondition before = dateTimeBefore(column, to);
    return { after.sql + QStringLiteral(" AND ") + before.sql, after.params + before.params };
}
