#include "core/database/date_time_conditions.h"

#include "core/utils/calendar_day.h"

SqlCondition dateTimeAtOrAfter(const QString& column, const QDateTime& from)
{
    return { QStringLiteral("(%1 >= ? AND julianday(%1) >= julianday(?))").arg(column),
             { CalendarDay::of(from.date().addDays(-2)), from } };
}

SqlCondition dateTimeBefore(const QString& column, const QDateTime& to)
{
    return { QStringLiteral("(%1 < ? AND julianday(%1) < julianday(?))").arg(column),
             { CalendarDay::of(to.date().addDays(3)), to } };
}

SqlCondition dateTimeWithin(const QString& column, const QDateTime& from, const QDateTime& to)
{
    const SqlCondition after = dateTimeAtOrAfter(column, from);
    const SqlCondition before = dateTimeBefore(column, to);
    return { after.sql + QStringLiteral(" AND ") + before.sql, after.params + before.params };
}
