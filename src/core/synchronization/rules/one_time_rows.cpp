#include "core/synchronization/rules/one_time_rows.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_json.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/synchronization/conflict_diff.h"
#include "core/synchronization/json_integer.h"
#include "core/synchronization/rules/apply_refusal.h"
#include "core/synchronization/row_writer.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/ids.h"

#include <QStringList>

#include <algorithm>

namespace {

QString idIn(const nlohmann::ordered_json& payload) { return payloadText(payload, "id"); }

} // namespace

bool isCircumstance(const TableColumn& column, Removal removal)
{
    const QString& name = column.name;
    if (name == QLatin1String("deleted_at"))
        return removal == Removal::circumstance;
    return column.type == ColumnType::DateTime || name.endsWith(QLatin1String("_by")) || name.endsWith(QLatin1String("_number"))
        || name == QLatin1String("user_id") || name == QLatin1String("cash_session_id") || name == QLatin1String("notes")
        || name == QLatin1String("transaction_reference");
}

OneTimeRows::OneTimeRows(AppDatabase& database, const ConflictDiff& diff)
    : m_database(database)
    , m_diff(diff)
{
}

bool OneTimeRows::settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                              const nlohmann::ordered_json& server) const
{
    const QString entityId = idIn(pushed);
    if (madeTwice(tables, entityType, entityId, pushed, server))
        return true;
    // Changed here since the version pushed, maybe as it was changed on the other computer (one
    // cancellation made on both): the row as it is here is then that same row.
    const std::optional<nlohmann::ordered_json> here = changedSincePushed(tables, entityType, entityId, pushed);
    return here && madeTwice(tables, entityType, entityId, *here, server);
}

bool OneTimeRows::takesRefusedCopy(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed) const
{
    const QString entityId = idIn(pushed);
    return isDerivedId(entityId) && tables.tableFor(entityType) && !changedSincePushed(tables, entityType, entityId, pushed);
}

std::optional<nlohmann::ordered_json> OneTimeRows::changedSincePushed(SyncedTables& tables, const QString& entityType,
                                                                      const QString& entityId,
                                                                      const nlohmann::ordered_json& pushed) const
{
    const Table* table = isDerivedId(entityId) ? tables.tableFor(entityType) : nullptr;
    const auto pushedVersion = pushed.find("version");
    if (!table || pushedVersion == pushed.end())
        return std::nullopt;
    const SqlRows stored = m_database.customSelect(
        QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(table->actualTableName()), { entityId });
    if (stored.empty())
        return std::nullopt;
    const qint64 here = stored.front().value(QStringLiteral("version")).toLongLong();
    if (here <= jsonInteger(*pushedVersion).value_or(here))
        return std::nullopt;
    return rowPayload(*table, stored.front());
}

bool OneTimeRows::madeTwice(SyncedTables& tables, const QString& entityType, const QString& entityId,
                            const nlohmann::ordered_json& pushed, const nlohmann::ordered_json& server) const
{
    if (!isDerivedId(entityId))
        return false;
    const Table* table = tables.tableFor(entityType);
    if (!table)
        return false;
    const SyncConflict conflict = ConflictDiff::unrecorded(entityType, entityId, QString::fromStdString(pushed.dump()),
                                                               QString::fromStdString(server.dump()));
    try {
        for (const FieldDiff& difference : m_diff.diff(conflict)) {
            const TableColumn* column = table->columnBySqlName(difference.column);
            if (!column || !isCircumstance(*column, Removal::event))
                return false;
        }
    } catch (const std::exception&) {
        return false;  // a version that cannot be read is shown as it is
    }
    return true;
}

bool OneTimeRows::endsBatchBefore(const QString& entityType, const QString& entityId)
{
    if (!isDerivedId(entityId))
        return false;
    const QString entity = entityType + u'/' + entityId;
    if (m_inBatch.contains(entity))
        return true;
    m_inBatch.insert(entity);
    return false;
}

bool OneTimeRows::takeAccountCopy(SyncedTables& tables, RowWriter& rows, const RemoteChange& copy, const nlohmann::ordered_json& pushed)
{
    const QString& entityId = copy.entityId;
    const Table* table = tables.tableFor(copy.entityType);
    if (!table)
        return false;
    const QString name = table->actualTableName();
    ColumnValues values = tables.sqlValues(*table, copy.payload);
    // This computer changed the row after the version it pushed (a cancellation). When the row
    // here is the copy but for circumstances (cancelled there too), the changes still waiting say
    // nothing the copy does not: the copy is taken whole in their place. Else that change stands
    // on the copy: the columns it changed keep their value here, the others take the copy's, and
    // the row goes out again at a version above both in place of the changes still waiting,
    // which carry this computer's own circumstances.
    qint64 version = copy.version;
    bool changedHere = false;
    bool waitingDropped = false;
    if (const auto here = changedSincePushed(tables, copy.entityType, entityId, pushed)) {
        waitingDropped = true;
        if (!madeTwice(tables, copy.entityType, entityId, *here, copy.payload)) {
            const SqlRows stored =
                m_database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(name), { entityId });
            const ColumnValues before = tables.sqlValues(*table, pushed);
            for (auto& [column, value] : values) {
                const auto base = std::find_if(before.begin(), before.end(), [&](const auto& entry) { return entry.first == column; });
                const QVariant now = stored.front().value(column);
                if (base == before.end() || !SyncedTables::sameValue(*table->columnBySqlName(column), now, base->second))
                    value = now;
            }
            version = std::max(stored.front().value(QStringLiteral("version")).toLongLong(), copy.version) + 1;
            changedHere = true;
        }
    }
    setIn(values, QStringLiteral("sync_status"), changedHere ? QStringLiteral("pending") : QStringLiteral("synced"));
    setIn(values, QStringLiteral("version"), version);
    // Whole, in place of this computer's row: the rows a one-time change writes are mostly ledger
    // rows whose date may never be updated; the totals the row counts in, before and after, are
    // recounted by the rules that see it written.
    if (!rows.writeCopy(*this, copy, std::move(values)))
        return false;
    SyncQueueWriter queue(m_database);
    if (waitingDropped)
        queue.supersedeWaiting(copy.entityType, entityId);
    if (changedHere)
        queue.enqueueStoredHere(name, copy.entityType, entityId, SyncOperation::update);
    return true;
}
