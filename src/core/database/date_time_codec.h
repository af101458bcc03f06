#pragma once

// How date-times are stored: always as text.
//
//   written                    "2024-03-05T10:15:00.000 +01:00": the local time with its offset,
//                              whatever the value's own form (a UTC time is written as the
//                              local time of the same instant), so that one instant has one
//                              text whoever wrote the row, here or on the computer it was pulled
//                              from (microseconds are never kept: QDateTime holds milliseconds)
//   the table layer's inserts  give the columns that default to the current time that form too
//                              (table_io::stampCurrentTimes)
//   read as stored             "2024-03-05T09:15:00.000Z" and "2024-03-05 09:15:00" (SQLite's
//                              CURRENT_TIMESTAMP, UTC), written by earlier versions or by a
//                              statement's own default: rows already stored keep their text
//
// Reading: a text ending with an offset (optional space, sign, hh, optional ":", mm) is read at
// that offset and converted to local time; any other text is read as UTC and stays UTC.
// Every form parses with SQLite's julianday(), so queries that compare or order date-times
// go through julianday() and never compare the raw texts.

#include <QDateTime>
#include <QString>

#include <optional>

namespace DateTimeCodec {

// Throws std::invalid_argument for an offset that is not a whole number of minutes.
QString toSql(const QDateTime& value);
// An unreadable text gives an invalid QDateTime.
QDateTime fromSql(const QString& text);
// ISO-8601 text for JSON forms: local time with its offset ("…T10:15:00.000+01:00") or UTC ("…Z").
QString toIsoText(const QDateTime& value);

} // namespace DateTimeCodec
