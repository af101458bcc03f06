#pragma once

// Conditions on a stored date-time column. Stored texts may carry different offsets (see
// date_time_codec.h), so the exact test goes through julianday(); before it, tests on the text's
// leading day (every stored form starts with "YYYY-MM-DD", and offsets stay within 14 hours) let
// an index on the column narrow the rows and settle those a day or more from the bound. Values are bound, never written into the
// statement; the column name is the caller's own text.

#include "core/database/sql_value.h"

#include <QDateTime>
#include <QString>

struct SqlCondition {
    QString sql;
    SqlParams params;
};

// `column` at or after `from`.
SqlCondition dateTimeAtOrAfter(const QString& column, const QDateTime& from);
// `column` strictly before `to`.
SqlCondition dateTimeBefore(const QString& column, const QDateTime& to);
// `column` in [from, to).
SqlCondition dateTimeWithin(const QString& column, const QDateTime& from, const QDateTime& to);
