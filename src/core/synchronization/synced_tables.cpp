/*
 * Finds the table behind an entity name, turns a JSON payload into column values in their stored
 * form, and compares such values. sqlValues pairs payload keys with columns by normalised name and
 * passes each value through convert, which returns a stored value or throws a ValidationException.
 * pulledValues chains the lookup and the conversion, and turns a refusal into an empty result. The
 * table map, the lookups by entity name and the normalised column names are filled on first use
 * and then kept, so later calls rely on the set of tables staying the same.
 */
#include "core/synchronization/synced_tables.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/row_codec.h"
#include "core/database/table.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/synchronization/column_labels.h"
#include "core/synchronization/json_integer.h"
#include "core/synchronization/remote_change.h"
#include "core/utils/input_bounds.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// Kept on this computer only, whatever entity name leads there.
const QSet<QString>& localTables()
{
    // These are SQL table names, checked by tableFor after the plural is formed: "device" leads to
    // "devices", which is skipped, and so finds nothing.
    static const QSet<QString> tables {
        QStringLiteral("devices"),        QStringLiteral("sync_queue"),     QStringLiteral("sync_cursors"),
        QStringLiteral("sync_conflicts"), QStringLiteral("backups"),        QStringLiteral("attachments"),
        QStringLiteral("audit_logs"),     QStringLiteral("app_settings"),   QStringLiteral("document_sequences"),
        QStringLiteral("stock_balances"),
    };
    return tables;
}

// Lets keys match columns whatever their style: "taxRateBp" and "tax_rate_bp" both become
// "taxratebp".
QString normalizedKey(QStringView name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        if (c != u'_')
            key.append(c.toLower());
    }
    return key;
}

// convert counts on this never returning: its branches have no fallback value after the call.
[[noreturn]] void refuseValue(const TableColumn& column, const nlohmann::ordered_json& value)
{
    throw ValidationException(tr("Valeur invalide pour la colonne « {a} » : {b}.",
                                 { { QStringLiteral("a"), shownColumnLabel(column.name) },
                                   { QStringLiteral("b"), QString::fromStdString(value.dump()) } }));
}

// A string gives its bare characters, without JSON quotes; anything else gives its JSON text, so
// 12 becomes "12" and an object its whole source.
QString textOf(const nlohmann::ordered_json& value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string&>()) : QString::fromStdString(value.dump());
}

// ISO-8601 in the forms the stored texts use, else any form Qt reads; invalid when neither.
QDateTime parseIso(const QString& text)
{
    QDateTime moment = DateTimeCodec::fromSql(text);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    return moment;
}

// Unlike refuseValue, the message leaves out the value and names only the column.
[[noreturn]] void refuseBounds(const TableColumn& column)
{
    throw ValidationException(
        tr(QStringLiteral("Valeur hors limites : {a}."), { { QStringLiteral("a"), shownColumnLabel(column.name) } }));
}

// The bound of an integer column: quantities (thousandths) within the quantity bound, every
// other integer (amounts, counts, versions) within the amount bound.
qint64 integerBound(const TableColumn& column)
{
    // The bound follows from the column's name alone, so a new quantity column gets the quantity
    // bound only if its name contains "quantity".
    return column.name.contains(QLatin1String("quantity")) ? Bounds::maxQuantity : Bounds::maxAmount;
}

// The lowest value of an integer column: prices, costs and quantities are never below 0 (the
// services and the schema's rules refuse them); amounts, balances, points and counts may be.
qint64 integerFloor(const TableColumn& column)
{
    const QString& name = column.name;
    const bool positive = name.contains(QLatin1String("price")) || name.contains(QLatin1String("cost"))
        || name.contains(QLatin1String("quantity")) || name == QLatin1String("tax_rate_bp")
        || name == QLatin1String("min_stock");
    // Columns outside the list may go as far below zero as above it.
    return positive ? 0 : -integerBound(column);
}

// Milliseconds since 1970 that a date-time may hold: about 285,000 years either way.
constexpr qint64 maxEpochMilliseconds = 8'640'000'000'000'000LL;

// A payload value in the stored form of its column (the table of conversions in the header),
// within its bound.
QVariant convert(const TableColumn& column, const nlohmann::ordered_json& value)
{
    // A JSON null becomes an empty value for every column type; whether the column accepts null is
    // not checked here.
    if (value.is_null())
        return {};
    switch (column.type) {
    case ColumnType::DateTime: {
        QDateTime moment;
        if (value.is_number()) {
            const std::optional<qint64> milliseconds = jsonInteger(value);
            if (!milliseconds || *milliseconds > maxEpochMilliseconds || *milliseconds < -maxEpochMilliseconds)
                refuseBounds(column);
            // The range is checked before this conversion. The number is an instant in UTC;
            // toLocalTime changes how it is expressed, not the instant.
            moment = QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC).toLocalTime();
        } else if (value.is_string()) {
            moment = parseIso(textOf(value));
        }
        // Also catches booleans, arrays and objects, which leave the moment unset.
        if (!moment.isValid())
            refuseValue(column, value);
        return row_codec::toSql(moment);
    }
    case ColumnType::Boolean:
        if (value.is_boolean())
            return row_codec::toSql(value.get<bool>());
        if (value.is_number())
            return row_codec::toSql(value.get<double>() != 0);
        // A Boolean column refuses nothing: only the exact text "true" counts as true, and other
        // texts, arrays or objects give false.
        return row_codec::toSql(value.is_string() && value.get_ref<const std::string&>() == "true");
    case ColumnType::Integer: {
        std::optional<qint64> number;
        if (value.is_number()) {
            // Compared as a double first: 1e300 is out of bounds, not a wrapped integer.
            if (value.is_number_float() && !(std::fabs(value.get<double>()) <= double(integerBound(column))))
                refuseBounds(column);
            number = jsonInteger(value);
            if (!number)
                refuseBounds(column);
        } else if (value.is_string()) {
            bool ok = false;
            // Surrounding spaces are tolerated: " 42 " reads as 42.
            const QString text = textOf(value).trimmed();
            number = text.toLongLong(&ok);
            if (!ok) {
                // Digits past 64 bits are out of bounds; anything else is no integer.
                static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
                // "99999999999999999999" does not fit 64 bits but is all digits, so it is reported
                // as out of bounds; "12.5" is reported as an invalid value.
                if (digits.match(text).hasMatch())
                    refuseBounds(column);
                refuseValue(column, value);
            }
        } else {
            refuseValue(column, value);
        }
        // Numbers and texts both end here, with a number surely set since the other paths have
        // thrown. For example, -5 is refused in a quantity column, whose floor is 0, but passes in
        // a balance column.
        if (*number > integerBound(column) || *number < integerFloor(column))
            refuseBounds(column);
        return *number;
    }
    case ColumnType::Blob: {
        if (value.is_string()) {
            // Malformed base64 refuses the whole value instead of storing the part decoded before
            // the error.
            const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(value.get_ref<const std::string&>()),
                                                               QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                refuseValue(column, value);
            return *decoded;
        }
        if (value.is_array()) {
            QByteArray bytes;
            bytes.reserve(static_cast<qsizetype>(value.size()));
            for (const auto& element : value) {
                // Bytes may also come as a list of integers: [72, 105] gives two bytes. An element
                // such as 7.0 is refused, since it is a floating-point number in JSON.
                const std::optional<qint64> byte = element.is_number_integer() ? jsonInteger(element) : std::nullopt;
                if (!byte || *byte < 0 || *byte > 255)
                    refuseValue(column, value);
                bytes.append(static_cast<char>(*byte));
            }
            return bytes;
        }
        refuseValue(column, value);
    }
    case ColumnType::Text:
        break;
    }
    QString text = textOf(value);
    // The length counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two. Text that is too long is refused, not cut.
    if (const std::optional<int> limit = column.declaration->maxLength; limit && text.size() > *limit)
        refuseBounds(column);
    return text;
}

bool isNumber(const QVariant& value)
{
    // Bool is included so that true equals a stored 1 in sameValue.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Bool:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant& value) { return isNumber(value) && value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float; }

bool isNull(const QVariant& value) { return !value.isValid() || value.isNull(); }

} // namespace

SyncedTables::SyncedTables(AppDatabase& database)
    : m_database(database)
{
}

Table* SyncedTables::tableFor(const QString& entityName)
{
    if (const auto known = m_byEntityName.constFind(entityName); known != m_byEntityName.constEnd())
        return known.value();
    if (!m_tablesBuilt)
        buildTables();
    // The order decides when several names exist: "category" tries "categorys", "categoryes",
    // "categories", then "category" itself, and the first one that qualifies wins.
    QStringList candidates { entityName + u's', entityName + QStringLiteral("es") };
    if (entityName.endsWith(u'y'))
        candidates.append(entityName.chopped(1) + QStringLiteral("ies"));
    candidates.append(entityName);
    Table* found = nullptr;
    for (const QString& name : candidates) {
        // An unknown name gives null here. The three columns required below are those the push
        // relies on when _markRowSynced updates a row by id and version.
        Table* table = m_tables.value(name);
        if (table && !localTables().contains(name) && table->columnBySqlName(QStringLiteral("version"))
            && table->columnBySqlName(QStringLiteral("sync_status")) && table->columnBySqlName(QStringLiteral("id"))) {
            found = table;
            break;
        }
    }
    // A miss is remembered too, as null, so a name that found no table is not searched again.
    m_byEntityName.insert(entityName, found);
    return found;
}

void SyncedTables::buildTables()
{
    for (Table* table : m_database.allTables())
        m_tables.insert(table->actualTableName(), table);
    m_tablesBuilt = true;
}

// Returns values in column order. Keys that match no column are dropped, and a column without a
// key is left out, which differs from a key holding null: that one yields an empty value. The
// first refused value throws, so no partial list comes back.
ColumnValues SyncedTables::sqlValues(const Table& table, const nlohmann::ordered_json& payload) const
{
    ColumnValues result;
    if (!payload.is_object())
        return result;
    // Normalised key → value; of two keys that normalise alike, the later wins.
    QHash<QString, const nlohmann::ordered_json*> byKey;
    byKey.reserve(static_cast<qsizetype>(payload.size()));
    for (auto it = payload.begin(); it != payload.end(); ++it)
        byKey.insert(normalizedKey(QString::fromStdString(it.key())), &it.value());
    const std::vector<TableColumn>& columns = table.columns();
    const std::vector<QString>& names = normalizedColumns(table);
    result.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        // names and columns share their indexes, because normalizedColumns keeps the table's
        // column order.
        const auto found = byKey.constFind(names[i]);
        if (found != byKey.constEnd())
            result.emplace_back(columns[i].name, convert(columns[i], *found.value()));
    }
    return result;
}

const std::vector<QString>& SyncedTables::normalizedColumns(const Table& table) const
{
    auto it = m_normalizedColumns.find(&table);
    if (it == m_normalizedColumns.end()) {
        std::vector<QString> names;
        for (const TableColumn& column : table.columns())
            names.push_back(normalizedKey(column.name));
        it = m_normalizedColumns.insert(&table, std::move(names));
    }
    // The reference points into the cache, so it is for immediate use, as in sqlValues.
    return it.value();
}

// An unknown table, a single refused value and a payload matching no column all give the same
// empty list, so the caller cannot tell them apart.
ColumnValues SyncedTables::pulledValues(const RemoteChange& change)
{
    if (const Table* table = tableFor(change.entityType)) {
        try {
            return sqlValues(*table, change.payload);
        } catch (const std::exception&) {
        }
    }
    return {};
}

QVariant SyncedTables::variableFor(const QVariant& value)
{
    if (isNull(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return static_cast<qint64>(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return value;
    case QMetaType::QDateTime:
        return row_codec::toSql(value.toDateTime());
    case QMetaType::QVariantList: {
        // A list is taken as bytes, one per element, matching the array form convert accepts for
        // blobs.
        QByteArray bytes;
        for (const QVariant& element : value.toList())
            bytes.append(static_cast<char>(element.toInt()));
        return bytes;
    }
    default:
        return value.toString();
    }
}

bool SyncedTables::sameValue(const TableColumn& column, const QVariant& stored, const QVariant& value)
{
    // Null equals only null, never 0 or an empty text.
    if (isNull(stored) || isNull(value))
        return isNull(stored) && isNull(value);
    if (column.type == ColumnType::DateTime && stored.typeId() == QMetaType::QString && value.typeId() == QMetaType::QString) {
        // The same instant written at another offset (or in UTC) is the same value.
        const QDateTime a = DateTimeCodec::fromSql(stored.toString());
        // So 12:00 at +02:00 equals 10:00 UTC. If either text cannot be read as a date-time, the
        // comparison falls through to the plain one at the end.
        const QDateTime b = DateTimeCodec::fromSql(value.toString());
        if (a.isValid() && b.isValid())
            return a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
    }
    if (isNumber(stored) && isNumber(value)) {
        // Integers are compared as integers because a double is exact only up to 2^53:
        // 9007199254740993 and 9007199254740992 would look equal. A mixed pair such as 5 and 5.0
        // goes through double and matches.
        if (isIntegral(stored) && isIntegral(value))
            return stored.toLongLong() == value.toLongLong();
        return stored.toDouble() == value.toDouble();
    }
    if (stored.typeId() == QMetaType::QByteArray && value.typeId() == QMetaType::QByteArray)
        return stored.toByteArray() == value.toByteArray();
    // The text "5" and the number 5 therefore differ: values must be converted to the stored form
    // before they are compared.
    if (stored.typeId() != value.typeId())
        return false;
    return stored == value;
}
