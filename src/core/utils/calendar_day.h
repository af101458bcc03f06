#pragma once

// A calendar day is stored as the text "YYYY-MM-DD" (year on four digits, month and day on two,
// zero-padded), so that day texts compare as texts in calendar order. People see "DD/MM/YYYY" and
// month periods "MM/YYYY".
//
// parse, display, monthYear, add and between expect a day text and do not validate its ranges: a
// month or day out of range rolls over as in calendar arithmetic (2024-02-30 is 1 March 2024). Given
// something that is not a day text at all (a piece that is not an integer, fewer than three pieces)
// they throw std::invalid_argument: that is a programming error, not something a user typed. Typed
// text goes through fromInput, and isValid never throws.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace CalendarDay {

// The day text of the calendar fields as they are (local or UTC, whichever the value is).
QString of(const QDate& date);
QString of(const QDateTime& dateTime);

// The local date-time at midnight of the day, rolled over when a field is out of range.
QDateTime parse(const QString& day);

// "05/03/2024" for 2024-03-05.
QString display(const QString& day);

// "03/2024" for 2024-03-05.
QString monthYear(const QString& day);

// The day text n days later (n may be negative).
QString add(const QString& day, int days);

// Whole days from a to b, negative when b is before a; daylight-saving changes play no part.
qint64 between(const QString& a, const QString& b);

// True when the text is exactly a day text naming a real calendar day: 2024-02-29 is, 2023-02-29,
// 2024-13-01 and 2024-3-5 are not.
bool isValid(const QString& text);

// Reads a typed day: "5/3/2024", "05.03.2024", "31-12-2024" (day first, each separator "/", "." or
// "-"); "2/2024" for the last day of a month; or a day text as it is. Absent when refused.
std::optional<QString> fromInput(const QString& text);

} // namespace CalendarDay
