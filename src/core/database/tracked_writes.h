#pragma once

// The path by which services write synchronised rows.
//
// Each write stores the row and queues the change for the account server in the caller's
// transaction (no transaction of its own), so that a failed operation leaves neither the row
// nor its queued change:
//   insert  the returning insert, then the queue row ("create") with the row as stored;
//   insertAll  rows the caller has built whole: their bookkeeping set here (version 1, sync
//           status "pending", not deleted, created and updated now), the rows inserted in as
//           few statements as the table allows, then one queue row each with the row as given.
//           Nothing is read back and no column default applies: a field left at its C++
//           default is stored so. Outside a transaction it runs in one of its own;
//   update  one statement: version + 1, updated_at now, sync_status "pending" and the
//           companion's present values, with the row read back; then the queue row. A refused
//           statement changes nothing, so the version never moves alone. Outside a transaction
//           the two run in one of their own.
// Callers leave id-independent bookkeeping (created_at, updated_at, version, sync_status)
// to these operations and put only business columns in the companion.

#include "core/database/app_database.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/utils/clock.h"

#include <mutex>
#include <stdexcept>
#include <vector>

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

    // Inserts the rows and queues each, in their order; returns them with their bookkeeping as
    // stored.
    template <typename TableT>
    std::vector<typename TableT::Row> insertAll(const TableT& table, std::vector<typename TableT::Row> rows,
                                                const QString& deviceId, const QString& entityType)
    {
        DatabaseConnection& connection = m_database.connection();
        const std::lock_guard guard(connection.lock());
        if (!connection.inTransaction())
            return connection.transaction([&] { return insertAll(table, std::move(rows), deviceId, entityType); });

        const QDateTime now = m_clock.now();
        std::vector<typename TableT::Companion> companions;
        companions.reserve(rows.size());
        for (typename TableT::Row& row : rows) {
            row.createdAt = now;
            row.updatedAt = now;
            row.deletedAt = std::nullopt;
            row.version = 1;
            row.syncStatus = QStringLiteral("pending");
            companions.push_back(row.toCompanion());
        }
        table.insertAll(companions);
        for (const typename TableT::Row& row : rows)
            m_queue.enqueueRow(deviceId, entityType, row, row.id, SyncOperation::create);
        return rows;
    }

    // Changes the row `id` and queues it; returns the row as stored after the change.
    // Throws std::runtime_error "<table> <id> introuvable" when no row has that id.
    template <typename TableT>
    typename TableT::Row update(const TableT& table, const QString& id, const typename TableT::Companion& changes,
                                const QString& deviceId, const QString& entityType,
                                SyncOperation operation = SyncOperation::update)
    {
        DatabaseConnection& connection = m_database.connection();
        // Held so that no other thread's transaction can begin or end between the check and
        // the writes.
        const std::lock_guard guard(connection.lock());
        if (!connection.inTransaction())
            return connection.transaction([&] { return update(table, id, changes, deviceId, entityType, operation); });

        const ColumnValues values = changes.toColumns(false);
        table.requireIntegrity(values, false, [&] { return changes.toString(); });
        SqlParams params { m_clock.now() };
        params.append(table_io::valuesOf(values));
        params.append(id);
        const SqlRows rows = connection.select(table.trackedUpdateSql(values), params);
        if (rows.empty())
            throw std::runtime_error(QStringLiteral("%1 %2 introuvable").arg(table.actualTableName(), id).toStdString());
        const typename TableT::Row row = TableT::Row::fromRow(rows.front(), {});
        m_queue.enqueueRow(deviceId, entityType, row, id, operation);
        return row;
    }

private:
    AppDatabase& m_database;
    SystemClock m_clock;
    SyncQueueWriter m_queue;
};
