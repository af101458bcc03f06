#pragma once

// How date-times are stored: always as text.
//
//   written from a local time  "2024-03-05T10:15:00.000 +01:00" (microseconds are never kept:
//                              QDateTime holds milliseconds)
//   written from a UTC time    "2024-03-05T09:15:00.000Z"
//   column defaults            "2024-03-05 09:15:00" (SQLite's CURRENT_TIMESTAMP, UTC)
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
