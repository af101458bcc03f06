#include "core/synchronization/sync_applier.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_codec.h"
#include "core/database/table.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/synchronization/conflict_resolver.h"
#include "core/synchronization/json_integer.h"
#include "core/synchronization/row_json.h"
#include "core/synchronization/rules/apply_refusal.h"
#include "core/synchronization/rules/pulled_rules.h"
#include "core/synchronization/stock_balances.h"
#include "core/utils/json_fields.h"
#include "core/utils/ids.h"
#include "core/utils/input_bounds.h"

#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// Kept on this computer only, whatever entity name leads there.
const QSet<QString>& localTables()
{
    static const QSet<QString> tables {
        QStringLiteral("devices"),        QStringLiteral("sync_queue"),     QStringLiteral("sync_cursors"),
        QStringLiteral("sync_conflicts"), QStringLiteral("backups"),        QStringLiteral("attachments"),
        QStringLiteral("audit_logs"),     QStringLiteral("app_settings"),   QStringLiteral("document_sequences"),
        QStringLiteral("stock_balances"),
    };
    return tables;
}

const QString stockMovements = QStringLiteral("stock_movements");

// A line of the report's errors: the change, then why it was not written.
QString errorLine(const RemoteChange& change, const QString& reason)
{
    return change.entityType + u' ' + change.entityId + QStringLiteral(" : ") + reason;
}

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

[[noreturn]] void refuseValue(const TableColumn& column, const nlohmann::ordered_json& value)
{
    throw ValidationException(tr("Valeur invalide pour la colonne « {a} » : {b}.",
                                 { { QStringLiteral("a"), ConflictResolver::label(column.name) },
                                   { QStringLiteral("b"), QString::fromStdString(value.dump()) } }));
}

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

[[noreturn]] void refuseBounds(const TableColumn& column)
{
    throw ValidationException(
        tr(QStringLiteral("Valeur hors limites : {a}."), { { QStringLiteral("a"), ConflictResolver::label(column.name) } }));
}

// The bound of an integer column: quantities (thousandths) within the quantity bound, every
// other integer (amounts, counts, versions) within the amount bound.
qint64 integerBound(const TableColumn& column)
{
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
    return positive ? 0 : -integerBound(column);
}

// Milliseconds since 1970 that a date-time may hold: about 285,000 years either way.
constexpr qint64 maxEpochMilliseconds = 8'640'000'000'000'000LL;

// A payload value in the stored form of its column (the table of conversions in the header),
// within its bound.
QVariant convert(const TableColumn& column, const nlohmann::ordered_json& value)
{
    if (value.is_null())
        return {};
    switch (column.type) {
    case ColumnType::DateTime: {
        QDateTime moment;
        if (value.is_number()) {
            const std::optional<qint64> milliseconds = jsonInteger(value);
            if (!milliseconds || *milliseconds > maxEpochMilliseconds || *milliseconds < -maxEpochMilliseconds)
                refuseBounds(column);
            moment = QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::UTC).toLocalTime();
        } else if (value.is_string()) {
            moment = parseIso(textOf(value));
        }
        if (!moment.isValid())
            refuseValue(column, value);
        return row_codec::toSql(moment);
    }
    case ColumnType::Boolean:
        if (value.is_boolean())
            return row_codec::toSql(value.get<bool>());
        if (value.is_number())
            return row_codec::toSql(value.get<double>() != 0);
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
            const QString text = textOf(value).trimmed();
            number = text.toLongLong(&ok);
            if (!ok) {
                // Digits past 64 bits are out of bounds; anything else is no integer.
                static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
                if (digits.match(text).hasMatch())
                    refuseBounds(column);
                refuseValue(column, value);
            }
        } else {
            refuseValue(column, value);
        }
        if (*number > integerBound(column) || *number < integerFloor(column))
            refuseBounds(column);
        return *number;
    }
    case ColumnType::Blob: {
        if (value.is_string()) {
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
    if (const std::optional<int> limit = column.declaration->maxLength; limit && text.size() > *limit)
        refuseBounds(column);
    return text;
}

bool isNumber(const QVariant& value)
{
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

const QVariant* valueOf(const ColumnValues& values, const QString& name)
{
    for (const auto& [column, value] : values) {
        if (column == name)
            return &value;
    }
    return nullptr;
}

// Sets `name` to `value`, in its column's place when the values do not hold it yet.
void assign(ColumnValues& values, const Table& table, const QString& name, const QVariant& value)
{
    for (auto& [column, current] : values) {
        if (column == name) {
            current = value;
            return;
        }
    }
    const std::vector<TableColumn>& columns = table.columns();
    auto position = values.begin();
    for (const TableColumn& column : columns) {
        if (column.name == name)
            break;
        if (position != values.end() && position->first == column.name)
            ++position;
    }
    values.insert(position, { name, value });
}

// Errors after which SQLite may have rolled the whole transaction back (or the file is not
// usable): the page cannot go on as if only one change had failed.
bool endsThePage(const DatabaseError& error)
{
    switch (error.extendedCode() & 0xff) {
    case 5:   // SQLITE_BUSY
    case 6:   // SQLITE_LOCKED
    case 7:   // SQLITE_NOMEM
    case 9:   // SQLITE_INTERRUPT
    case 10:  // SQLITE_IOERR
    case 11:  // SQLITE_CORRUPT
    case 13:  // SQLITE_FULL
    case 26:  // SQLITE_NOTADB
        return true;
    default:
        return false;
    }
}

} // namespace

SyncApplier::SyncApplier(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_rules(database, clock)
{
}

ApplyReport SyncApplier::apply(const std::vector<RemoteChange>& changes, bool force,
                               const std::vector<nlohmann::ordered_json>& unreadable,
                               std::vector<RemoteChange>* awaitingLinks)
{
    ApplyReport report;
    if (changes.empty() && unreadable.empty())
        return report;
    m_awaitingLinks = awaitingLinks;
    struct Forget {
        std::vector<RemoteChange>*& awaiting;
        ~Forget() { awaiting = nullptr; }
    } forget { m_awaitingLinks };
    m_database.transaction([&] {
        PulledPage page { .applier = *this, .changes = changes, .force = force };
        for (const nlohmann::ordered_json& element : unreadable) {
            RemoteChange change { jsonText(element, "entity_type").value_or(QString()),
                                  jsonText(element, "entity_id").value_or(QString()), 0, element };
            const QString message = tr(QStringLiteral("Modification illisible."));
            report.errors.append(errorLine(change, message));
            _recordConflict(nullptr, change, ApplyRefusal { message, {}, {} });
        }
        m_rules.preparePage(page);
        // A document that breaks a rule here is refused whole before any of its rows is written.
        std::vector<bool> refused(changes.size(), false);
        for (const RefusedDocument& document : page.refused) {
            const RemoteChange& lead = changes[document.lead];
            refused[document.lead] = true;
            if (_recordConflict(tableFor(lead.entityType), lead, ApplyRefusal { document.reason, {}, {} }))
                report.errors.append(errorLine(lead, document.reason));
            const SqlRows conflict = m_database.customSelect(
                QStringLiteral("SELECT id FROM sync_conflicts WHERE entity_type = ? AND entity_id = ? AND resolution_status = "
                               "'open' ORDER BY rowid DESC LIMIT 1"),
                { lead.entityType, lead.entityId });
            const QString leadConflict = conflict.empty() ? QString() : conflict.front().at(0).toString();
            for (const size_t member : document.members) {
                refused[member] = true;
                _recordConflict(tableFor(changes[member].entityType), changes[member],
                                ApplyRefusal { document.reason, {}, leadConflict });
            }
        }
        std::vector<const RemoteChange*> waiting;
        for (size_t i = 0; i < changes.size(); ++i) {
            if (!refused[i])
                _applyChange(page, changes[i], /*lastTry=*/false, report, waiting);
        }
        // Changes whose linked row was still to come: again while some of them get written.
        while (!waiting.empty()) {
            std::vector<const RemoteChange*> still;
            for (const RemoteChange* change : waiting)
                _applyChange(page, *change, /*lastTry=*/false, report, still);
            if (still.size() == waiting.size()) {
                std::vector<const RemoteChange*> none;
                for (const RemoteChange* change : still)
                    _applyChange(page, *change, /*lastTry=*/true, report, none);
                break;
            }
            waiting = std::move(still);
        }
        m_rules.finishPage(page);
    });
    // The connection announces every table the page wrote once the commit is done.
    return report;
}

void SyncApplier::_applyChange(PulledPage& page, const RemoteChange& change, bool lastTry, ApplyReport& report,
                               std::vector<const RemoteChange*>& waiting)
{
    Table* table = tableFor(change.entityType);
    if (!table) {
        ++report.skipped;
        return;
    }
    try {
        // Its own savepoint: a refused change leaves nothing of itself behind.
        PulledRow row { .table = *table, .change = change };
        const Outcome outcome = m_database.transaction([&] { return _applyOne(page, row); });
        if (row.kept) {
            // Written, and a conflict beside it until the person settles the breach.
            ApplyRefusal refusal { row.kept->message(), row.kept->holderId(), {} };
            refusal.rowKept = true;
            if (_recordConflict(table, change, refusal))
                report.errors.append(errorLine(change, refusal.message));
        }
        switch (outcome) {
        case Outcome::inserted:
            ++report.inserted;
            break;
        case Outcome::updated:
            ++report.updated;
            break;
        case Outcome::skipped:
            ++report.skipped;
            break;
        }
    } catch (const std::exception& failure) {
        if (const auto* database = dynamic_cast<const DatabaseError*>(&failure); database && endsThePage(*database))
            throw;
        if (!lastTry && isMissingLink(failure)) {
            waiting.push_back(&change);
            return;
        }
        if (m_awaitingLinks && isMissingLink(failure)) {
            m_awaitingLinks->push_back(change);
            ++report.skipped;
            return;
        }
        ColumnValues values;
        try {
            values = sqlValues(*table, change.payload);
        } catch (const std::exception&) {
            // The conversion itself failed: the refusal's own text says why.
        }
        const ApplyRefusal refusal = refusalOf(m_database, *table, values, change.entityId, failure);
        if (_recordConflict(table, change, refusal))
            report.errors.append(errorLine(change, refusal.message));
        else
            ++report.skipped;
    }
}

SyncApplier::Outcome SyncApplier::_applyOne(PulledPage& page, PulledRow& row)
{
    Table& table = row.table;
    const RemoteChange& change = row.change;
    row.values = sqlValues(table, change.payload);
    ColumnValues& values = row.values;
    assign(values, table, QStringLiteral("id"), change.entityId);
    assign(values, table, QStringLiteral("sync_status"), QStringLiteral("synced"));

    const SqlRows local = m_database.customSelect(
        QStringLiteral("SELECT * FROM \"%1\" WHERE \"id\" = ?").arg(table.actualTableName()), { change.entityId });
    row.stored = local.empty() ? nullptr : &local.front();
    switch (m_rules.beforeWrite(page, row)) {
    case RowStep::skip:
        return Outcome::skipped;
    case RowStep::done:
        return Outcome::updated;
    case RowStep::write:
        break;
    }

    if (!row.stored) {
        SqlParams params;
        params.reserve(static_cast<qsizetype>(values.size()));
        for (const auto& [name, value] : values)
            params.append(variableFor(value));
        // The movement and its balance together, or neither: both in the change's savepoint.
        m_database.customStatement(table.insertSql(values, false), params);
        if (table.actualTableName() == stockMovements)
            _applyStock(values);
        m_rules.afterWrite(page, row);
        return Outcome::inserted;
    }

    ColumnValues changed;
    for (const auto& [name, value] : values) {
        if (name == u"id")
            continue;
        const TableColumn* column = table.columnBySqlName(name);
        if (!sameValue(*column, row.stored->value(name), value))
            changed.emplace_back(name, value);
    }
    if (changed.empty())
        return Outcome::skipped;
    SqlParams params;
    params.reserve(static_cast<qsizetype>(changed.size()) + 1);
    for (const auto& [name, value] : changed)
        params.append(variableFor(value));
    params.append(change.entityId);
    m_database.customStatement(table.updateSql(changed, QStringLiteral("\"id\" = ?")), params);
    row.changed = &changed;
    m_rules.afterWrite(page, row);
    return Outcome::updated;
}

ColumnValues SyncApplier::pulledValues(const RemoteChange& change)
{
    if (const Table* table = tableFor(change.entityType)) {
        try {
            return sqlValues(*table, change.payload);
        } catch (const std::exception&) {
        }
    }
    return {};
}

bool SyncApplier::sameValue(const TableColumn& column, const QVariant& stored, const QVariant& value)
{
    if (isNull(stored) || isNull(value))
        return isNull(stored) && isNull(value);
    if (column.type == ColumnType::DateTime && stored.typeId() == QMetaType::QString && value.typeId() == QMetaType::QString) {
        // The same instant written at another offset (or in UTC) is the same value.
        const QDateTime a = DateTimeCodec::fromSql(stored.toString());
        const QDateTime b = DateTimeCodec::fromSql(value.toString());
        if (a.isValid() && b.isValid())
            return a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch();
    }
    if (isNumber(stored) && isNumber(value)) {
        if (isIntegral(stored) && isIntegral(value))
            return stored.toLongLong() == value.toLongLong();
        return stored.toDouble() == value.toDouble();
    }
    if (stored.typeId() == QMetaType::QByteArray && value.typeId() == QMetaType::QByteArray)
        return stored.toByteArray() == value.toByteArray();
    if (stored.typeId() != value.typeId())
        return false;
    return stored == value;
}

void SyncApplier::_applyStock(const ColumnValues& values)
{
    const auto integer = [&](const char* name) {
        const QVariant* value = valueOf(values, QString::fromLatin1(name));
        return value && !isNull(*value) ? value->toLongLong() : 0;
    };
    const auto text = [&](const char* name) {
        const QVariant* value = valueOf(values, QString::fromLatin1(name));
        return value && !isNull(*value) ? value->toString() : QString();
    };
    addToStockBalance(m_database, text("warehouse_id"), text("product_id"), text("variant_id"),
                      integer("quantity_in") - integer("quantity_out"), m_clock.now());
}

bool SyncApplier::_recordConflict(Table* table, const RemoteChange& change, const ApplyRefusal& refusal)
{
    nlohmann::ordered_json local = nlohmann::ordered_json::object();
    if (table) {
        // A unique key: this computer's version is the row that holds it.
        const QString localId = refusal.holderId.isEmpty() ? change.entityId : refusal.holderId;
        const SqlRows rows = m_database.customSelect(
            QStringLiteral("SELECT * FROM \"%1\" WHERE \"id\" = ?").arg(table->actualTableName()), { localId });
        if (!rows.empty())
            local = storedRowJson(rows.front());
    }
    local["_error"] = refusal.message.toStdString();
    if (!refusal.holderId.isEmpty())
        local["_holder_id"] = refusal.holderId.toStdString();
    if (!refusal.dependsOn.isEmpty())
        local["_depends_on"] = refusal.dependsOn.toStdString();
    if (refusal.rowKept)
        local[keptRowKey] = true;
    const QString localText = QString::fromStdString(local.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    const QString remoteText =
        QString::fromStdString(change.payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // A later refusal of a row whose conflict is open: one conflict, holding the latest.
    return ConflictResolver::record(m_database, *this, change.entityType, change.entityId, localText, remoteText, m_clock.now())
        .told;
}

void SyncApplier::buildTables()
{
    for (Table* table : m_database.allTables())
        m_tables.insert(table->actualTableName(), table);
    m_tablesBuilt = true;
}

Table* SyncApplier::tableFor(const QString& entityName)
{
    if (const auto known = m_byEntityName.constFind(entityName); known != m_byEntityName.constEnd())
        return known.value();
    if (!m_tablesBuilt)
        buildTables();
    QStringList candidates { entityName + u's', entityName + QStringLiteral("es") };
    if (entityName.endsWith(u'y'))
        candidates.append(entityName.chopped(1) + QStringLiteral("ies"));
    candidates.append(entityName);
    Table* found = nullptr;
    for (const QString& name : candidates) {
        Table* table = m_tables.value(name);
        if (table && !localTables().contains(name) && table->columnBySqlName(QStringLiteral("version"))
            && table->columnBySqlName(QStringLiteral("sync_status")) && table->columnBySqlName(QStringLiteral("id"))) {
            found = table;
            break;
        }
    }
    m_byEntityName.insert(entityName, found);
    return found;
}

const std::vector<QString>& SyncApplier::normalizedColumns(const Table& table) const
{
    auto it = m_normalizedColumns.find(&table);
    if (it == m_normalizedColumns.end()) {
        std::vector<QString> names;
        for (const TableColumn& column : table.columns())
            names.push_back(normalizedKey(column.name));
        it = m_normalizedColumns.insert(&table, std::move(names));
    }
    return it.value();
}

ColumnValues SyncApplier::sqlValues(const Table& table, const nlohmann::ordered_json& payload) const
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
        const auto found = byKey.constFind(names[i]);
        if (found != byKey.constEnd())
            result.emplace_back(columns[i].name, convert(columns[i], *found.value()));
    }
    return result;
}

QVariant SyncApplier::variableFor(const QVariant& value)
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
        QByteArray bytes;
        for (const QVariant& element : value.toList())
            bytes.append(static_cast<char>(element.toInt()));
        return bytes;
    }
    default:
        return value.toString();
    }
}
