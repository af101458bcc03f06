// Synchronisation tables: this computer, the changes waiting to be sent, the conflicts kept
// for a user to resolve and the register of local copies. All of them stay on this computer.

#include "core/database/tables/domains.h"

TableGroup syncTables()
{
    TableGroup group { .domain = "sync" };

    // The computers known to this database; the one flagged current is this computer.
    group.tables.push_back({
        .name = "devices",
        .columns = withUuidKey({
            { .name = "establishment_id", .type = ColumnType::Text, .nullable = true },
            { .name = "device_name", .type = ColumnType::Text },
            { .name = "platform", .type = ColumnType::Text },
            // Written into every document number ("P01").
            { .name = "short_code", .type = ColumnType::Text },
            { .name = "last_sync_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
            { .name = "is_current", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false) },
        }),
    });

    // The local changes waiting to be sent to the account server, one per tracked write.
    group.tables.push_back({
        .name = "sync_queue",
        .columns = withUuidKey({
            { .name = "device_id", .type = ColumnType::Text },
            { .name = "entity_type", .type = ColumnType::Text },
            { .name = "entity_id", .type = ColumnType::Text },
            // "create", "update" or "delete".
            { .name = "operation", .type = ColumnType::Text },
            // The whole row after the change, as JSON text.
            { .name = "payload", .type = ColumnType::Text },
            // "pending", "synced", "conflict" or "failed".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("pending") },
            { .name = "retry_count", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "last_error", .type = ColumnType::Text, .nullable = true },
            { .name = "created_at", .type = ColumnType::DateTime, .defaultValue = defaultCurrentTimestamp() },
            { .name = "processed_at", .type = ColumnType::DateTime, .nullable = true },
        }),
    });

    // A pull position per computer and establishment; kept in the schema, though unused.
    group.tables.push_back({
        .name = "sync_cursors",
        .columns = withUuidKey({
            { .name = "device_id", .type = ColumnType::Text },
            { .name = "establishment_id", .type = ColumnType::Text },
            { .name = "last_server_sequence", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "updated_at", .type = ColumnType::DateTime, .defaultValue = defaultCurrentTimestamp() },
        }),
    });

    // Changes that one side could not apply over the other's version, kept until resolved.
    group.tables.push_back({
        .name = "sync_conflicts",
        .columns = withUuidKey({
            { .name = "entity_type", .type = ColumnType::Text },
            { .name = "entity_id", .type = ColumnType::Text },
            { .name = "local_payload", .type = ColumnType::Text },
            { .name = "remote_payload", .type = ColumnType::Text },
            // "open", then "resolved_remote", "resolved_local" or "resolved_merged".
            { .name = "resolution_status", .type = ColumnType::Text, .defaultValue = defaultText("open") },
            { .name = "resolved_by", .type = ColumnType::Text, .nullable = true },
            { .name = "resolved_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "created_at", .type = ColumnType::DateTime, .defaultValue = defaultCurrentTimestamp() },
        }),
    });

    // The register of database copies made or imported on this computer.
    group.tables.push_back({
        .name = "backups",
        .columns = withUuidKey({
            { .name = "establishment_id", .type = ColumnType::Text, .nullable = true },
            { .name = "device_id", .type = ColumnType::Text, .nullable = true },
            // "manual", "pre_restore", "cloud", "auto_cloud" or "import".
            { .name = "backup_type", .type = ColumnType::Text },
            { .name = "file_path", .type = ColumnType::Text },
            { .name = "file_size", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // SHA-256 of the copy, in lower-case hexadecimal.
            { .name = "checksum", .type = ColumnType::Text, .nullable = true },
            { .name = "created_at", .type = ColumnType::DateTime, .defaultValue = defaultCurrentTimestamp() },
            // Always "completed", yet given by the writer: it has no default.
            { .name = "status", .type = ColumnType::Text },
        }),
    });

    // The open conflicts of one row, read for every change that is refused (a later version of a
    // refused row, a change that needs one): a keyed look-up, not a walk over every conflict kept.
    group.statements.push_back({
        .name = "idx_sync_conflicts_entity",
        .sql = "CREATE INDEX IF NOT EXISTS idx_sync_conflicts_entity ON sync_conflicts (entity_id, resolution_status);",
    });

    // The push reads the waiting changes in the order they were queued.
    group.statements.push_back({
        .name = "idx_sync_queue_status",
        .sql = "CREATE INDEX idx_sync_queue_status ON sync_queue (status, created_at);",
    });

    return group;
}
