/*
 * Records row changes as sync_queue entries, with enqueue as the common end of the paths that add
 * one. The stored variants first read the row back to build its payload. No transaction is opened
 * here, so the caller's own must cover both the row and its entry. supersedeWaiting must run
 * before the replacing change is queued, or it could mark that one as well.
 */
#include "core/database/sync_queue_writer.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_json.h"
#include "core/database/table.h"
#include "core/utils/ids.h"

QString syncOperationName(SyncOperation operation)
{
    switch (operation) {
    case SyncOperation::create:
        return QStringLiteral("create");
    case SyncOperation::update:
        return QStringLiteral("update");
    case SyncOperation::remove:
        return QStringLiteral("delete");
    }
    return QStringLiteral("update");
}

QString currentDeviceId(AppDatabase& database)
{
    return database.connection().selectValue(QStringLiteral("SELECT id FROM devices WHERE is_current = 1 LIMIT 1")).toString();
}

SyncQueueWriter::SyncQueueWriter(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

void SyncQueueWriter::enqueue(const QString& deviceId, const QString& entityId, const QString& entityName,
                              SyncOperation operation, const nlohmann::ordered_json& payload)
{
    SyncQueueCompanion row;
    row.id = freshId();  // two computers' changes are two operations, whatever the row
    row.deviceId = deviceId;
    row.entityType = entityName;
    row.entityId = entityId;
    row.operation = syncOperationName(operation);
    // dump() throws on text that is not valid UTF-8, which happens before the insert, so no entry
    // is left behind.
    row.payload = QString::fromStdString(payload.dump());
    row.createdAt = m_clock.now();
    m_database.syncQueue().insert(row);
}

void SyncQueueWriter::enqueueStored(const QString& deviceId, const QString& table, const QString& entityName,
                                    const QString& id, SyncOperation operation)
{
    // The declaration supplies the columns for the payload, and only a declared name goes on into
    // the SQL text, where an identifier cannot be bound as a parameter.
    const Table* declared = nullptr;
    for (const Table* candidate : m_database.allTables()) {
        if (candidate->actualTableName() == table)
            declared = candidate;
    }
    if (!declared)
        return;
    const SqlRows rows = m_database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(table), { id });
    // The payload comes from the stored row, so a removal queued this way needs the row to be
    // still there.
    if (!rows.empty())
        enqueue(deviceId, id, entityName, operation, rowPayload(*declared, rows.front()));
}

void SyncQueueWriter::enqueueStoredHere(const QString& table, const QString& entityName, const QString& id,
                                        SyncOperation operation)
{
    enqueueStored(currentDeviceId(m_database), table, entityName, id, operation);
}

void SyncQueueWriter::supersedeWaiting(const QString& entityName, const QString& id)
{
    // Entries are kept and only their state changes: of one pending, one failed and one synced
    // entry for the row, the first two become synced and lose their error text.
    m_database.customStatement(QStringLiteral("UPDATE sync_queue SET status = 'synced', last_error = NULL WHERE entity_type = ? "
                                              "AND entity_id = ? AND status IN ('pending', 'failed', 'processing')"),
                               { entityName, id });
}
