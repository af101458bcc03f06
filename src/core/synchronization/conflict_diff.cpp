/*
 * Compares the two versions of a conflicting row column by column and lists the fields a person
 * has to choose between. The payload texts are decoded to JSON, stripped or unwrapped by local and
 * remote, converted to stored values by the synchronised tables, then compared as display texts.
 * Two callbacks given at construction remove differences that the rules settle themselves. No
 * result is kept between calls.
 */
#include "core/synchronization/conflict_diff.h"

#include "core/database/date_time_codec.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/table.h"
#include "core/errors/failures.h"
#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/synchronization/column_labels.h"
#include "core/synchronization/synced_tables.h"

#include <QLocale>
#include <QSet>

#include <utility>

namespace {

const QString removedAt = QStringLiteral("deleted_at");

} // namespace

bool ConflictDiff::neverCompared(const QString& column)
{
    static const QSet<QString> columns { QStringLiteral("id"),         QStringLiteral("version"),
                                         QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                         QStringLiteral("sync_status") };
    return columns.contains(column);
}

// Parsing runs with exceptions off, so malformed text gives a discarded value, which is not an
// object. Damaged text, an array and a bare number therefore all read as a version with no fields.
nlohmann::ordered_json ConflictDiff::decodedObject(const QString& text)
{
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    return json.is_object() ? json : nlohmann::ordered_json::object();
}

// The tables are held by reference and must outlive this object. Both callbacks are called without
// a check, so neither may be empty.
ConflictDiff::ConflictDiff(SyncedTables& tables, SettlesDifference settles, ReachesState reaches)
    : m_tables(tables)
    , m_settles(std::move(settles))
    , m_reaches(std::move(reaches))
{
}

std::vector<FieldDiff> ConflictDiff::diff(const SyncConflict& conflict) const
{
    const Table& rows = table(conflict);
    return diff(rows, m_tables.sqlValues(rows, local(conflict)), m_tables.sqlValues(rows, remote(conflict)));
}

std::vector<FieldDiff> ConflictDiff::diff(const Table& table, const ColumnValues& local, const ColumnValues& remote) const
{
    // A state one version alone reached (a session closed on one computer) is no choice.
    const std::optional<ReachedState> reached = m_reaches(table.actualTableName(), local, remote);
    std::vector<FieldDiff> diffs;
    for (const TableColumn& column : table.columns()) {
        // Covered columns are skipped before any comparison, so a state reached by one version
        // adds no entry even where the two texts differ.
        if (neverCompared(column.name) || (reached && reached->covers(column.name)))
            continue;
        const QVariant* localValue = valueOf(local, column.name);
        const QVariant* remoteValue = valueOf(remote, column.name);
        if (!localValue && !remoteValue)
            continue;
        // A column absent on one side becomes an invalid value and displays as "—", the same as
        // null. Absent against null is thus no difference here, while absent against a real value
        // is one.
        const QString localText = display(column, localValue ? *localValue : QVariant());
        const QString remoteText = display(column, remoteValue ? *remoteValue : QVariant());
        // A removal is a choice: a row removed on one side and live on the other differs, two
        // removals at other moments do not.
        if (column.name == removedAt) {
            // Absent, invalid and null all count as live. With null here and a moment there the
            // flags are false and true, so an entry is added; with two different moments both are
            // true and none is.
            const auto removed = [](const QVariant* value) { return value && value->isValid() && !value->isNull(); };
            if (removed(localValue) != removed(remoteValue))
                diffs.push_back({ column.name, shownColumnLabel(column.name), localText, remoteText });
            continue;
        }
        // Two counts of one ledger: the recount settles them on every computer.
        if (localText != remoteText && !m_settles(table.actualTableName(), column.name, localText, remoteText))
            diffs.push_back({ column.name, shownColumnLabel(column.name), localText, remoteText });
    }
    return diffs;
}

bool ConflictDiff::nothingToSettle(const SyncConflict& conflict) const
{
    const Table& rows = table(conflict);
    const ColumnValues here = m_tables.sqlValues(rows, local(conflict));
    const ColumnValues there = m_tables.sqlValues(rows, remote(conflict));
    return diff(rows, here, there).empty();
}

Table& ConflictDiff::table(const SyncConflict& conflict) const
{
    // The lookup gives null for an unknown type; refusing here lets the callers use the reference
    // without a check of their own.
    Table* table = m_tables.tableFor(conflict.entityType);
    if (!table)
        throw BusinessException(tr("Type de fiche inconnu : résolution manuelle impossible."));
    return *table;
}

nlohmann::ordered_json ConflictDiff::local(const SyncConflict& conflict)
{
    // The erasures work on a decoded copy, so the conflict keeps its recorded text. Erasing a key
    // that is not there does nothing.
    nlohmann::ordered_json local = decodedObject(conflict.localPayload);
    local.erase("_error");
    local.erase("_holder_id");
    local.erase("_depends_on");
    return local;
}

nlohmann::ordered_json ConflictDiff::remote(const SyncConflict& conflict)
{
    nlohmann::ordered_json remote = decodedObject(conflict.remotePayload);
    // A row may itself have a version column, so "version" alone does not mark a wrapper.
    // {"version":3,"payload":{"name":"A"}} gives {"name":"A"}, while {"version":3,"name":"A"} is
    // returned whole.
    if (remote.contains("version")) {
        if (const auto inner = remote.find("payload"); inner != remote.end() && inner->is_object())
            return *inner;
    }
    return remote;
}

SyncConflict ConflictDiff::unrecorded(const QString& entityType, const QString& entityId, const QString& local,
                                      const QString& remote)
{
    // Only the fields that table, local and remote read are filled; the others keep their
    // defaults, so the result serves for comparing and not as a stored record.
    SyncConflict conflict;
    conflict.entityType = entityType;
    conflict.entityId = entityId;
    conflict.localPayload = local;
    conflict.remotePayload = remote;
    return conflict;
}

QString ConflictDiff::display(const TableColumn& column, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QStringLiteral("—");
    // Only 1 or a true boolean reads as "Oui"; any other number, such as 0 or 2, reads as "Non".
    if (column.type == ColumnType::Boolean)
        return value.toLongLong() == 1 || (value.typeId() == QMetaType::Bool && value.toBool()) ? QStringLiteral("Oui")
                                                                                                 : QStringLiteral("Non");
    if (column.type == ColumnType::DateTime) {
        QDateTime moment;
        // Integers are taken as seconds since the epoch, anything else as the stored text form.
        // Seconds 90 and 100 fall in the same minute, so they display alike and diff sees no
        // difference.
        if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
            moment = QDateTime::fromSecsSinceEpoch(value.toLongLong(), Qt::UTC);
        else
            moment = DateTimeCodec::fromSql(value.toString());
        // A moment that cannot be read falls through to the last line and shows its raw text, so a
        // damaged date stays visible instead of looking like null.
        if (moment.isValid())
            return QLocale(I18n::localeName()).toString(moment.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
    }
    if (column.type == ColumnType::Blob)
        return QStringLiteral("(fichier)");
    return value.toString();
}
