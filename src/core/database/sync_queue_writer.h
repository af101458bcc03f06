#pragma once

// Writes the queue of changes waiting for the account server: one `sync_queue` row per local
// write of a synchronised row, in the caller's transaction, so that the row and its queued
// change are committed or rolled back together.

#include "core/database/row_codec.h"
#include "core/utils/clock.h"

#include <QString>

#include <nlohmann/json.hpp>

class AppDatabase;

// Stored by name: "create", "update", "delete".
enum class SyncOperation { create, update, remove };

QString syncOperationName(SyncOperation operation);

// The id of this computer: its `devices` row marked current; empty before it has one. The one
// read of which computer this is, for the changes it queues as its own.
QString currentDeviceId(AppDatabase& database);

class SyncQueueWriter
{
public:
    explicit SyncQueueWriter(AppDatabase& database, SystemClock clock = {});

    // Queues one change: a new id, the operation's name, the payload as JSON text (key order
    // kept), created now; status, retries and errors at their defaults.
    void enqueue(const QString& deviceId, const QString& entityId, const QString& entityName, SyncOperation operation,
                 const nlohmann::ordered_json& payload);

    // Queues the row `id` of `table` as it is stored now, read back with its table's declared
    // columns; nothing for a table or a row not found.
    void enqueueStored(const QString& deviceId, const QString& table, const QString& entityName, const QString& id,
                       SyncOperation operation);

    // The same, as this computer's own change (a merge or take-back rule's write).
    void enqueueStoredHere(const QString& table, const QString& entityName, const QString& id, SyncOperation operation);

    // The changes of the row `id` (entity `entityName`) still waiting to be sent, marked sent
    // without sending them: what they carried is superseded, the row going out again as one
    // change queued after them (or standing as the account holds it).
    void supersedeWaiting(const QString& entityName, const QString& id);

    // Queues a row object with its date-times as ISO-8601 text.
    template <typename Row>
    void enqueueRow(const QString& deviceId, const QString& entityName, const Row& row, const QString& entityId,
                    SyncOperation operation)
    {
        enqueue(deviceId, entityId, entityName, operation, row.toJson(DateTimeJson::IsoText));
    }

private:
    AppDatabase& m_database;
    SystemClock m_clock;
};
