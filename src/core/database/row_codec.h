#pragma once

// Conversions between stored values and the typed fields of rows and companions, shared by the
// generated classes.

#include "core/database/sql_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>

class StatementRow;

// How toJson writes date-times: milliseconds since the epoch, or ISO-8601 text (the form that
// queued changes carry).
enum class DateTimeJson { Milliseconds, IsoText };

namespace row_codec {

// Stored values (bound as parameters).
inline QVariant toSql(const QString& v) { return v; }
inline QVariant toSql(qint64 v) { return v; }
inline QVariant toSql(bool v) { return static_cast<qint64>(v ? 1 : 0); }
QVariant toSql(const QDateTime& v);  // date-time text
inline QVariant toSql(const QByteArray& v) { return v; }
template <typename T>
QVariant toSql(const std::optional<T>& v)
{
    return v ? toSql(*v) : QVariant();
}

// JSON forms.
inline nlohmann::ordered_json toJson(const QString& v, DateTimeJson) { return v.toStdString(); }
inline nlohmann::ordered_json toJson(qint64 v, DateTimeJson) { return v; }
inline nlohmann::ordered_json toJson(bool v, DateTimeJson) { return v; }
nlohmann::ordered_json toJson(const QDateTime& v, DateTimeJson form);
nlohmann::ordered_json toJson(const QByteArray& v, DateTimeJson);  // Base64 text
template <typename T>
nlohmann::ordered_json toJson(const std::optional<T>& v, DateTimeJson form)
{
    return v ? toJson(*v, form) : nlohmann::ordered_json(nullptr);
}

// Text forms for toString.
inline QString describe(const QString& v) { return v; }
inline QString describe(qint64 v) { return QString::number(v); }
inline QString describe(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString describe(const QDateTime& v);
QString describe(const QByteArray& v);
template <typename T>
QString describe(const std::optional<T>& v)
{
    return v ? describe(*v) : QStringLiteral("null");
}

// Hash of one field, combined in column order by the row classes.
size_t hashOf(const QString& v, size_t seed);
size_t hashOf(qint64 v, size_t seed);
size_t hashOf(bool v, size_t seed);
size_t hashOf(const QDateTime& v, size_t seed);
size_t hashOf(const QByteArray& v, size_t seed);
template <typename T>
size_t hashOf(const std::optional<T>& v, size_t seed)
{
    return v ? hashOf(*v, seed ^ 0x9e3779b9u) : seed;
}

// The column table of a generated table: the generated row and companion classes describe
// their fields once, as data, and these functions do every per-column conversion by walking
// it. Fields are found by byte offset (the row and companion classes are standard-layout, which
// the generated code asserts), so one copy of each loop serves all tables.
enum class FieldKind : unsigned char {
    Text,
    OptionalText,
    Integer,
    OptionalInteger,
    Boolean,
    OptionalBoolean,
    DateTime,
    OptionalDateTime,
    Blob,
    OptionalBlob,
};

struct ColumnField {
    QString name;       // SQL name
    QString fieldName;  // lowerCamelCase: the JSON key and the label of toString
    const char* jsonKey;  // fieldName in UTF-8
    FieldKind kind;
    size_t rowOffset;        // of the T field in the row
    size_t companionOffset;  // of the Value<T> field in the companion
};

struct ColumnTable {
    const ColumnField* columns;
    size_t count;
    QString rowClass;
    QString companionClass;
    size_t companionRowidOffset;  // of the companion's Value<qint64> rowid
};

// Row: decoded by position (the positions are found by name once per result shape).
void readRow(const ColumnTable& table, const SqlRow& row, const QString& prefix, void* target);
// Row: decoded in place from a stepped statement whose columns from `first` on are the table's
// columns in their declared order (Table::prefixedColumns, or the table's own "SELECT *").
void readRow(const ColumnTable& table, const StatementRow& row, int first, void* target);
ColumnValues rowColumns(const ColumnTable& table, const void* row, bool nullToAbsent);
nlohmann::ordered_json rowJson(const ColumnTable& table, const void* row, DateTimeJson dateTimes);
QString rowText(const ColumnTable& table, const void* row);
size_t rowHash(const ColumnTable& table, const void* row, size_t seed);
void rowToCompanion(const ColumnTable& table, const void* row, void* companion);
// Companion.
ColumnValues companionColumns(const ColumnTable& table, const void* companion, bool nullToAbsent);
QString companionText(const ColumnTable& table, const void* companion);

} // namespace row_codec
