// Security tables: who may sign in, with which role in which establishment, what each role
// grants, and the audit trail of what was done on this computer.

#include "core/database/tables/domains.h"

TableGroup securityTables()
{
    TableGroup group { .domain = "security" };

    // The people of an organisation who sign in, with the bcrypt hash of their password.
    group.tables.push_back({
        .name = "users",
        .columns = withSyncColumns({
            { .name = "organization_id", .type = ColumnType::Text, .references = "organizations" },
            { .name = "full_name", .type = ColumnType::Text, .minLength = 1, .maxLength = 200 },
            // Stored trimmed and in lower case by its writers; the table adds no rule of its own.
            { .name = "username", .type = ColumnType::Text },
            { .name = "email", .type = ColumnType::Text, .nullable = true },
            { .name = "phone", .type = ColumnType::Text, .nullable = true },
            { .name = "password_hash", .type = ColumnType::Text },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
            { .name = "last_login_at", .type = ColumnType::DateTime, .nullable = true },
        }),
        .uniqueKeys = { { "organization_id", "username" } },
        .entityName = "user",
    });

    // The named roles of an organisation; the role coded "admin" holds every right.
    group.tables.push_back({
        .name = "roles",
        .columns = withSyncColumns({
            { .name = "organization_id", .type = ColumnType::Text, .references = "organizations" },
            { .name = "code", .type = ColumnType::Text },
            { .name = "name", .type = ColumnType::Text },
            { .name = "description", .type = ColumnType::Text, .nullable = true },
            { .name = "is_system", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false) },
        }),
        .uniqueKeys = { { "organization_id", "code" } },
        .entityName = "role",
    });

    // Reference catalogue of rights, one per module and action, the same on every computer.
    group.tables.push_back({
        .name = "permissions",
        .columns = withUuidKey({
            { .name = "module_code", .type = ColumnType::Text },
            { .name = "action", .type = ColumnType::Text },
            { .name = "description", .type = ColumnType::Text, .nullable = true },
        }),
        .uniqueKeys = { { "module_code", "action" } },
    });

    // The rights each role grants, one row per right; a soft-deleted row grants nothing.
    group.tables.push_back({
        .name = "role_permissions",
        .columns = withSyncColumns({
            { .name = "role_id", .type = ColumnType::Text, .references = "roles" },
            { .name = "permission_id", .type = ColumnType::Text, .references = "permissions" },
        }),
        .uniqueKeys = { { "role_id", "permission_id" } },
        .entityName = "role_permission",
    });

    // The establishments each user may work in, with the user's role in each.
    group.tables.push_back({
        .name = "user_establishments",
        .columns = withSyncColumns({
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "role_id", .type = ColumnType::Text, .references = "roles" },
            // The establishment that sign-in opens when this computer's own is not among the user's.
            { .name = "is_default", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false) },
        }),
        .uniqueKeys = { { "user_id", "establishment_id" } },
        .entityName = "user_establishment",
    });

    // The local, insert-only audit trail: who did what to which record, from which computer.
    group.tables.push_back({
        .name = "audit_logs",
        .columns = withUuidKey({
            // No id here carries a reference, so an audit row never blocks the rows it names.
            { .name = "organization_id", .type = ColumnType::Text },
            { .name = "establishment_id", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .nullable = true },
            { .name = "action", .type = ColumnType::Text },
            { .name = "entity_type", .type = ColumnType::Text },
            { .name = "entity_id", .type = ColumnType::Text, .nullable = true },
            // JSON text of the values before and after the event.
            { .name = "old_values", .type = ColumnType::Text, .nullable = true },
            { .name = "new_values", .type = ColumnType::Text, .nullable = true },
            { .name = "device_id", .type = ColumnType::Text, .nullable = true },
            { .name = "created_at", .type = ColumnType::DateTime, .defaultValue = defaultCurrentTimestamp() },
            // Never changes: audit rows are not synchronised.
            { .name = "sync_status", .type = ColumnType::Text, .defaultValue = defaultText("pending") },
        }),
    });

    // The audit journal lists the events of one record.
    group.statements.push_back({
        .name = "idx_audit_entity",
        .sql = "CREATE INDEX idx_audit_entity ON audit_logs (entity_type, entity_id);",
    });
    group.statements.push_back({
        .name = "trg_audit_no_delete",
        .sql = "CREATE TRIGGER trg_audit_no_delete BEFORE DELETE ON audit_logs "
               "BEGIN SELECT RAISE(ABORT, 'Le journal d''audit est en insertion seule.'); END;",
    });
    // Only the context columns (organisation, establishment, device, sync status) stay writable.
    group.statements.push_back({
        .name = "trg_audit_immutable",
        .sql = "CREATE TRIGGER trg_audit_immutable BEFORE UPDATE OF action, entity_type, entity_id, "
               "old_values, new_values, user_id, created_at ON audit_logs "
               "BEGIN SELECT RAISE(ABORT, 'Le journal d''audit est immuable.'); END;",
    });

    return group;
}
