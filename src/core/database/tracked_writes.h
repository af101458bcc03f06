#pragma once

// The path by which services write synchronised rows.
//
// Each write stores the row and queues the change for the account server in the caller's
// transaction (no transaction of its own), so that a failed operation leaves neither the row
// nor its queued change:
//   insert  the returning insert, then the queue row ("create") with the row as stored;
//   update  inside a savepoint: version + 1, updated_at now, sync_status "pending"; then the
//           companion's present values with the row read back; then the queue row. A refused
//           second statement rolls the savepoint back, so the version never moves alone.
// Callers leave id-independent bookkeeping (created_at, updated_at, version, sync_status)
// to these operations and put only business columns in the companion.

#include "core/database/app_database.h"
#include "core/synchronization/sync_queue_writer.h"
#include "core/utils/clock.h"

#include <stdexcept>

class TrackedWrites
{
public:
    explicit TrackedWrites(AppDatabase& database, SystemClock clock = {})
        : m_database(database)
        , m_clock(clock)
        , m_queue(database, clock)
    {
    }

    // Inserts the row and queues it; returns the row as stored, defaults included.
    template <typename TableT>
    typename TableT::Row insert(const TableT& table, const typename TableT::Companion& values, const QString& deviceId,
                                const QString& entityType)
    {
        const typename TableT::Row row = table.insertReturning(values);
        m_queue.enqueueRow(deviceId, entityType, row, row.id, SyncOperation::create);
        return row;
    }

    // Changes the row `id` and queues it; returns the row as stored after the change.
    // Throws std::runtime_error "<table> <id> introuvable" when no row has that id.
    template <typename TableT>
    typename TableT::Row update(const TableT& table, const QString& id, const typename TableT::Companion& changes,
                                const QString& deviceId, const QString& entityType,
                                SyncOperation operation = SyncOperation::update)
    {
        return m_database.transaction([&] {
            m_database.customStatement(QStringLiteral("UPDATE \"") + table.actualTableName()
                                           + QStringLiteral("\" SET version = version + 1, updated_at = ?, "
                                                            "sync_status = 'pending' WHERE id = ?"),
                                       { m_clock.now(), id });
            const auto rows = table.updateReturning(changes, QStringLiteral("id = ?"), { id });
            if (rows.empty())
                throw std::runtime_error(QStringLiteral("%1 %2 introuvable").arg(table.actualTableName(), id).toStdString());
            m_queue.enqueueRow(deviceId, entityType, rows.front(), id, operation);
            return rows.front();
        });
    }

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    SyncQueueWriter m_queue;
};
