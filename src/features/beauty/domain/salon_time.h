#pragma once

// How the salon's screens read and write times of day and durations.

#include <QDateTime>
#include <QString>
#include <QTime>

#include <optional>

// "9h", "14:30", "7H05": one or two digits of hours, ":", "h" or "H", then optionally two digits
// of minutes. Hours above 23 or minutes above 59 give nothing, as do "9", "930" and "9:5".
std::optional<QTime> parseTime(const QString& text);

// A time of day on the 24-hour clock, "HH:mm" (the same in both interface languages).
QString hm(const QTime& time);
inline QString hm(const QDateTime& at) { return hm(at.time()); }

// "45 min" below an hour; "1 h", "1 h30", "2 h05" from 60 minutes on.
QString duration(qint64 minutes);

// The local date-time of a typed day (any form CalendarDay::fromInput reads) at a typed time
// (parseTime), seconds zero; nothing when either is unreadable.
std::optional<QDateTime> combine(const QString& day, const QString& time);

// The local midnight of the first day of `at`'s month, `months` months later (may be negative).
QDateTime monthStart(const QDateTime& at, int months = 0);
