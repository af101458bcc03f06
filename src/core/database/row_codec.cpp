/*
 * Moves values between result rows, typed row and companion objects, JSON and readable text by
 * walking a table's column list. For each column, a switch on its kind turns a byte offset into a
 * typed reference and passes it to a visitor, and overloads on that type do the conversion. Data
 * enters through the two readRow functions, one finding columns by name and the other by position;
 * the other table functions start from an object already filled. Kinds and offsets must match the
 * real field types, because nothing here can check them at run time.
 */
#include "core/database/row_codec.h"

#include "core/database/date_time_codec.h"
#include "core/database/statement_row.h"
#include "core/database/value.h"

#include <QHashFunctions>

#include <stdexcept>
#include <utility>

namespace row_codec {

namespace {

// Shared by both reading paths, so a date-time decodes the same way from a result row and from a
// stepped statement.
QDateTime readDateTime(const QVariant& value)
{
    // Written values are always text; an integer is read as seconds since the epoch, as the
    // engine's own unixepoch() gives it.
    switch (value.typeId()) {
    // The type is already known here, so the text is read in place through constData instead of
    // being converted into a new QString.
    case QMetaType::QString:
        return DateTimeCodec::fromSql(*static_cast<const QString*>(value.constData()));
    case QMetaType::LongLong:
        return QDateTime::fromSecsSinceEpoch(*static_cast<const qint64*>(value.constData()), Qt::UTC);
    default:
        return DateTimeCodec::fromSql(value.toString());
    }
}

} // namespace

QVariant toSql(const QDateTime& v)
{
    return DateTimeCodec::toSql(v);
}

// The two forms differ in JSON type as well as in content: IsoText gives a string, Milliseconds a
// number.
nlohmann::ordered_json toJson(const QDateTime& v, DateTimeJson form)
{
    if (form == DateTimeJson::IsoText)
        return DateTimeCodec::toIsoText(v).toStdString();
    return v.toMSecsSinceEpoch();
}

nlohmann::ordered_json toJson(const QByteArray& v, DateTimeJson)
{
    return v.toBase64().toStdString();
}

QString describe(const QDateTime& v)
{
    return DateTimeCodec::toIsoText(v);
}

QString describe(const QByteArray& v)
{
    return QStringLiteral("<%1 bytes>").arg(v.size());
}

size_t hashOf(const QString& v, size_t seed)
{
    return qHash(v, seed);
}

size_t hashOf(qint64 v, size_t seed)
{
    return qHash(v, seed);
}

size_t hashOf(bool v, size_t seed)
{
    return qHash(v, seed);
}

// Hashes the instant, not the displayed time: 12:00 UTC and 13:00 at UTC+1 give the same hash, in
// line with QDateTime's equality, which also compares instants.
size_t hashOf(const QDateTime& v, size_t seed)
{
    return qHash(v.toMSecsSinceEpoch(), seed);
}

size_t hashOf(const QByteArray& v, size_t seed)
{
    return qHash(v, seed);
}

namespace {

// The caller vouches that a live T sits at this offset; a wrong type or offset is undefined
// behaviour, not an error that can be caught.
template <typename T>
const T& fieldAt(const void* object, size_t offset)
{
    return *reinterpret_cast<const T*>(static_cast<const std::byte*>(object) + offset);
}

template <typename T>
T& fieldAt(void* object, size_t offset)
{
    return *reinterpret_cast<T*>(static_cast<std::byte*>(object) + offset);
}

// Calls `visit` with the row field of `column` typed as declared (T or std::optional<T>).
template <typename Object, typename Visit>
decltype(auto) visitRowField(const ColumnField& column, Object* row, Visit&& visit)
{
    // With a decltype(auto) result, all branches must return the same type, so a visitor has to
    // give one result type whatever the field type. Object may be const, in which case the const
    // fieldAt is chosen and the visitor receives const references.
    const size_t at = column.rowOffset;
    switch (column.kind) {
    case FieldKind::Text:
        return visit(fieldAt<QString>(row, at));
    case FieldKind::OptionalText:
        return visit(fieldAt<std::optional<QString>>(row, at));
    case FieldKind::Integer:
        return visit(fieldAt<qint64>(row, at));
    case FieldKind::OptionalInteger:
        return visit(fieldAt<std::optional<qint64>>(row, at));
    case FieldKind::Boolean:
        return visit(fieldAt<bool>(row, at));
    case FieldKind::OptionalBoolean:
        return visit(fieldAt<std::optional<bool>>(row, at));
    case FieldKind::DateTime:
        return visit(fieldAt<QDateTime>(row, at));
    case FieldKind::OptionalDateTime:
        return visit(fieldAt<std::optional<QDateTime>>(row, at));
    case FieldKind::Blob:
        return visit(fieldAt<QByteArray>(row, at));
    case FieldKind::OptionalBlob:
        return visit(fieldAt<std::optional<QByteArray>>(row, at));
    }
    // Reached only if kind holds a value outside the enum, which is undefined behaviour. A new
    // FieldKind needs a case here and in visitCompanionField.
    Q_UNREACHABLE();
}

// The same for the companion's Value<T> field.
template <typename Object, typename Visit>
decltype(auto) visitCompanionField(const ColumnField& column, Object* companion, Visit&& visit)
{
    // Uses the companion's own offset: a Value<T> also records presence, so its layout differs
    // from the row's and the two offsets cannot be exchanged.
    const size_t at = column.companionOffset;
    switch (column.kind) {
    case FieldKind::Text:
        return visit(fieldAt<Value<QString>>(companion, at));
    case FieldKind::OptionalText:
        return visit(fieldAt<Value<std::optional<QString>>>(companion, at));
    case FieldKind::Integer:
        return visit(fieldAt<Value<qint64>>(companion, at));
    case FieldKind::OptionalInteger:
        return visit(fieldAt<Value<std::optional<qint64>>>(companion, at));
    case FieldKind::Boolean:
        return visit(fieldAt<Value<bool>>(companion, at));
    case FieldKind::OptionalBoolean:
        return visit(fieldAt<Value<std::optional<bool>>>(companion, at));
    case FieldKind::DateTime:
        return visit(fieldAt<Value<QDateTime>>(companion, at));
    case FieldKind::OptionalDateTime:
        return visit(fieldAt<Value<std::optional<QDateTime>>>(companion, at));
    case FieldKind::Blob:
        return visit(fieldAt<Value<QByteArray>>(companion, at));
    case FieldKind::OptionalBlob:
        return visit(fieldAt<Value<std::optional<QByteArray>>>(companion, at));
    }
    Q_UNREACHABLE();
}

// Lets the generic visitors choose null handling at compile time, so that code testing an optional
// is never instantiated for a plain field.
template <typename T>
constexpr bool isOptional = false;
template <typename T>
constexpr bool isOptional<std::optional<T>> = true;

// A stored value of a non-nullable field: text without conversion when it is text already.
void readInto(QString& field, const QVariant& value)
{
    field = value.typeId() == QMetaType::QString ? *static_cast<const QString*>(value.constData()) : value.toString();
}
void readInto(qint64& field, const QVariant& value)
{
    field = value.typeId() == QMetaType::LongLong ? *static_cast<const qint64*>(value.constData()) : value.toLongLong();
}
void readInto(bool& field, const QVariant& value)
{
    // Reading accepts any non-zero integer as true, so a stored 2 reads as true and would be
    // written back by toSql as 1.
    field = (value.typeId() == QMetaType::LongLong ? *static_cast<const qint64*>(value.constData()) : value.toLongLong()) != 0;
}
void readInto(QDateTime& field, const QVariant& value)
{
    field = readDateTime(value);
}
void readInto(QByteArray& field, const QVariant& value)
{
    field = value.toByteArray();
}
// A null clears whatever the field held before; otherwise emplace builds a fresh T and the
// overload for T fills it. The plain overloads must stay above this template: bool and qint64 have
// no associated namespace, so overloads declared later would not be found for them.
template <typename T>
void readInto(std::optional<T>& field, const QVariant& value)
{
    if (value.isNull()) {
        field.reset();
        return;
    }
    readInto(field.emplace(), value);
}

// The same from a stepped statement's value, with the engine's own conversions, which give what
// the QVariant forms above give for every stored type.
void readAt(QString& field, const StatementRow& row, int index) { field = row.sharedText(index); }
void readAt(qint64& field, const StatementRow& row, int index) { field = row.integer(index); }
void readAt(bool& field, const StatementRow& row, int index) { field = row.integer(index) != 0; }
// Goes through a QVariant, unlike its neighbours, because readDateTime must see whether text or an
// integer was stored.
void readAt(QDateTime& field, const StatementRow& row, int index) { field = readDateTime(row.value(index)); }
void readAt(QByteArray& field, const StatementRow& row, int index) { field = row.blob(index); }
template <typename T>
void readAt(std::optional<T>& field, const StatementRow& row, int index)
{
    if (row.isNull(index)) {
        field.reset();
        return;
    }
    readAt(field.emplace(), row, index);
}

// Names the column as the query does: prefix "o" and name "id" give "no column o.id in the result
// row", while an empty prefix gives just "id".
[[noreturn]] void throwMissing(const QString& prefix, const QString& name)
{
    const QString column = prefix.isEmpty() ? name : QString(prefix + u'.' + name);
    throw std::out_of_range("no column " + column.toStdString() + " in the result row");
}

// Throws runtime_error where throwMissing throws out_of_range, so a caller can tell bad data from
// a query that lacks the column.
[[noreturn]] void throwNull(const QString& prefix, const QString& name)
{
    const QString column = prefix.isEmpty() ? name : QString(prefix + u'.' + name);
    throw std::runtime_error("Null value read for the non-nullable column " + column.toStdString());
}

} // namespace

// positions[i] is the place of table column i in the result row, negative when the row has no such
// column, so the query may order its columns freely. Fields are written one after another: if a
// later column throws, the target keeps the values already read and should be dropped.
void readRow(const ColumnTable& table, const SqlRow& row, const QString& prefix, void* target)
{
    const std::vector<int>& positions
        = row.positionsOf(&table, prefix, table.count, [&](size_t i) -> const QString& { return table.columns[i].name; });
    for (size_t i = 0; i < table.count; ++i) {
        const ColumnField& column = table.columns[i];
        if (positions[i] < 0)
            throwMissing(prefix, column.name);
        const QVariant& value = row.at(positions[i]);
        // Only non-optional fields refuse null here; for optional ones the same null passes on to
        // readInto, which empties the field.
        visitRowField(column, target, [&]<typename T>(T& field) {
            if constexpr (!isOptional<T>) {
                if (value.isNull())
                    throwNull(prefix, column.name);
            }
            readInto(field, value);
        });
    }
}

// Trusts the column order and compares no names, so a query with the right number of columns in
// another order would fill the wrong fields. Only the range is checked: with first 3, five table
// columns and a row of seven, 3 + 5 exceeds 7 and the error names columns 3 to 7.
void readRow(const ColumnTable& table, const StatementRow& row, int first, void* target)
{
    if (first < 0 || first + static_cast<int>(table.count) > row.size())
        throw std::out_of_range("the result row has no columns " + std::to_string(first) + " to "
                                + std::to_string(first + static_cast<int>(table.count) - 1) + " for "
                                + table.rowClass.toStdString());
    for (size_t i = 0; i < table.count; ++i) {
        const ColumnField& column = table.columns[i];
        const int index = first + static_cast<int>(i);
        visitRowField(column, target, [&]<typename T>(T& field) {
            if constexpr (!isOptional<T>) {
                // Tested before reading, since the engine's integer and text reads turn a null
                // into 0 or empty text and the missing value would go unnoticed.
                if (row.isNull(index))
                    throwNull(QString(), column.name);
            }
            readAt(field, row, index);
        });
    }
}

// With nullToAbsent, empty optional fields are left out of the list, so the statement built from
// it does not mention them; without it they are listed with an explicit null. Non-optional fields
// are listed in both cases.
ColumnValues rowColumns(const ColumnTable& table, const void* row, bool nullToAbsent)
{
    ColumnValues values;
    values.reserve(table.count);
    for (size_t i = 0; i < table.count; ++i) {
        const ColumnField& column = table.columns[i];
        visitRowField(column, row, [&]<typename T>(const T& field) {
            if constexpr (isOptional<T>) {
                if (nullToAbsent && !field)
                    return;
            }
            values.emplace_back(column.name, toSql(field));
        });
    }
    return values;
}

nlohmann::ordered_json rowJson(const ColumnTable& table, const void* row, DateTimeJson dateTimes)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    // An ordered_json object keeps its members in a vector in insertion order, so reserving avoids
    // regrowth and the keys come out in column order.
    json.get_ref<nlohmann::ordered_json::object_t&>().reserve(table.count);
    for (size_t i = 0; i < table.count; ++i) {
        const ColumnField& column = table.columns[i];
        json[column.jsonKey] = visitRowField(column, row, [&](const auto& field) { return toJson(field, dateTimes); });
    }
    return json;
}

// Gives text such as Item(id: a1, note: null) for a row class named Item. It is meant for reading,
// not parsing: commas and brackets inside values are not escaped.
QString rowText(const ColumnTable& table, const void* row)
{
    QStringList parts;
    parts.reserve(static_cast<qsizetype>(table.count));
    for (size_t i = 0; i < table.count; ++i) {
        const ColumnField& column = table.columns[i];
        parts.append(column.fieldName + QStringLiteral(": ")
                     + visitRowField(column, row, [](const auto& field) { return describe(field); }));
    }
    return table.rowClass + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

// Each field's hash becomes the seed of the next after a multiplication by 31, so column order
// counts. An empty optional returns its seed unchanged: starting from 1, an empty first field
// gives 31 and the second field is hashed with seed 961. Overflow simply wraps, as size_t is
// unsigned.
size_t rowHash(const ColumnTable& table, const void* row, size_t seed)
{
    for (size_t i = 0; i < table.count; ++i)
        seed = visitRowField(table.columns[i], row, [&](const auto& field) { return hashOf(field, seed * 31u); });
    return seed;
}

void rowToCompanion(const ColumnTable& table, const void* row, void* companion)
{
    for (size_t i = 0; i < table.count; ++i) {
        const ColumnField& column = table.columns[i];
        // The row field's type T also names the companion field's type, so one switch serves both
        // objects. The companion's rowid is left as it was, since the column list does not contain
        // it.
        visitRowField(column, row, [&]<typename T>(const T& field) { fieldAt<Value<T>>(companion, column.companionOffset) = field; });
    }
}

ColumnValues companionColumns(const ColumnTable& table, const void* companion, bool nullToAbsent)
{
    ColumnValues values;
    for (size_t i = 0; i < table.count; ++i) {
        const ColumnField& column = table.columns[i];
        // A companion field has three states: absent is skipped, present with a value is listed,
        // and present with null is listed as null unless nullToAbsent drops it.
        visitCompanionField(column, companion, [&]<typename T>(const Value<T>& field) {
            if (!field.present())
                return;
            if constexpr (isOptional<T>) {
                if (nullToAbsent && !field.value())
                    return;
            }
            values.emplace_back(column.name, toSql(field.value()));
        });
    }
    // rowid is not among the table's columns, so it is added separately, after them, and only when
    // the companion sets it.
    if (const auto& rowid = fieldAt<Value<qint64>>(companion, table.companionRowidOffset); rowid.present())
        values.emplace_back(QStringLiteral("rowid"), rowid.value());
    return values;
}

QString companionText(const ColumnTable& table, const void* companion)
{
    // Keeps the states apart in the text: a field set to null shows as Value(null), one never set
    // as Value.absent().
    const auto valueText = [](const auto& field) {
        return field.present() ? QString(QStringLiteral("Value(") + describe(field.value()) + u')') : QStringLiteral("Value.absent()");
    };
    QStringList parts;
    // One place more than the columns, for the rowid appended after the loop.
    parts.reserve(static_cast<qsizetype>(table.count + 1));
    for (size_t i = 0; i < table.count; ++i) {
        const ColumnField& column = table.columns[i];
        parts.append(column.fieldName + QStringLiteral(": ") + visitCompanionField(column, companion, valueText));
    }
    parts.append(QStringLiteral("rowid: ") + valueText(fieldAt<Value<qint64>>(companion, table.companionRowidOffset)));
    return table.companionClass + u'(' + parts.join(QStringLiteral(", ")) + u')';
}

} // namespace row_codec
