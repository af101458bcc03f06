// Organisation tables: the company, its establishments, what each establishment does and which
// modules it runs, the local settings and the document counters.

#include "core/database/tables/domains.h"

TableGroup organizationTables()
{
    TableGroup group { .domain = "organization" };

    // The company that owns this installation; the first-run set-up writes the one row.
    group.tables.push_back({
        .name = "organizations",
        .columns = withSyncColumns({
            { .name = "name", .type = ColumnType::Text, .minLength = 1, .maxLength = 200 },
            { .name = "legal_name", .type = ColumnType::Text, .nullable = true },
            { .name = "email", .type = ColumnType::Text, .nullable = true },
            { .name = "phone", .type = ColumnType::Text, .nullable = true },
            { .name = "country", .type = ColumnType::Text, .nullable = true },
            // Every amount of the organisation is in this currency.
            { .name = "currency_code", .type = ColumnType::Text, .minLength = 3, .maxLength = 3 },
            { .name = "tax_id", .type = ColumnType::Text, .nullable = true },
            // Left null: the logo itself is kept in the "organization_logo" setting.
            { .name = "logo_path", .type = ColumnType::Text, .nullable = true },
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("active") },
        }),
        .entityName = "organization",
    });

    // The shops of an organisation, each known by a short code unique within it ("EST01").
    group.tables.push_back({
        .name = "establishments",
        .columns = withSyncColumns({
            { .name = "organization_id", .type = ColumnType::Text, .references = "organizations" },
            { .name = "name", .type = ColumnType::Text, .minLength = 1, .maxLength = 200 },
            { .name = "code", .type = ColumnType::Text },
            { .name = "address", .type = ColumnType::Text, .nullable = true },
            { .name = "city", .type = ColumnType::Text, .nullable = true },
            { .name = "phone", .type = ColumnType::Text, .nullable = true },
            { .name = "email", .type = ColumnType::Text, .nullable = true },
            { .name = "timezone", .type = ColumnType::Text, .defaultValue = defaultText("Africa/Douala") },
            { .name = "language", .type = ColumnType::Text, .defaultValue = defaultText("fr") },
            // Only an active establishment can be opened by a user.
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .uniqueKeys = { { "organization_id", "code" } },
        .entityName = "establishment",
    });

    // Reference list of the kinds of business an establishment may exercise, the same on every computer.
    group.tables.push_back({
        .name = "activity_types",
        .columns = withUuidKey({
            { .name = "code", .type = ColumnType::Text, .unique = true },
            { .name = "name", .type = ColumnType::Text },
            { .name = "description", .type = ColumnType::Text, .nullable = true },
            // A plain id, deliberately without a reference; the seeding never sets it.
            { .name = "parent_id", .type = ColumnType::Text, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
    });

    // The activities each establishment exercises, one of them flagged as the main one.
    group.tables.push_back({
        .name = "establishment_activities",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "activity_type_id", .type = ColumnType::Text, .references = "activity_types" },
            { .name = "is_primary", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false) },
        }),
        .uniqueKeys = { { "establishment_id", "activity_type_id" } },
        .entityName = "establishment_activity",
    });

    // Reference list of the module catalogue, the same on every computer.
    group.tables.push_back({
        .name = "modules",
        .columns = withUuidKey({
            { .name = "code", .type = ColumnType::Text, .unique = true },
            { .name = "name", .type = ColumnType::Text },
            // The module definition's version text ("1.0.0"), not a change counter.
            { .name = "version", .type = ColumnType::Text },
            { .name = "description", .type = ColumnType::Text, .nullable = true },
            // "core", "business" or "advanced"; not checked by the database.
            { .name = "module_type", .type = ColumnType::Text },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .rowClass = "ModuleRecord",
    });

    // Whether each module is switched on in an establishment (mandatory modules are on without a row).
    group.tables.push_back({
        .name = "establishment_modules",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "module_id", .type = ColumnType::Text, .references = "modules" },
            { .name = "is_enabled", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
            // Per-establishment module settings as JSON text; always the empty object for now.
            { .name = "configuration", .type = ColumnType::Text, .defaultValue = defaultText("{}") },
            // Renewed each time the module is switched on.
            { .name = "activated_at", .type = ColumnType::DateTime, .nullable = true },
        }),
        .uniqueKeys = { { "establishment_id", "module_id" } },
        .entityName = "establishment_module",
    });

    // This computer's settings: one text value per key, for the installation or for one establishment.
    group.tables.push_back({
        .name = "app_settings",
        .columns = {
            { .name = "key", .type = ColumnType::Text },
            // A plain id without a reference, since the empty text stands for the installation.
            { .name = "establishment_id", .type = ColumnType::Text, .defaultValue = defaultText("") },
            { .name = "value", .type = ColumnType::Text },
            { .name = "updated_at", .type = ColumnType::DateTime, .defaultValue = defaultCurrentTimestamp() },
        },
        .primaryKey = { "key", "establishment_id" },
    });

    // This computer's own document counters, per establishment, document type and year-and-computer scope.
    group.tables.push_back({
        .name = "document_sequences",
        .columns = {
            { .name = "establishment_id", .type = ColumnType::Text },
            { .name = "document_type", .type = ColumnType::Text },
            { .name = "scope", .type = ColumnType::Text },
            { .name = "last_number", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
        },
        .primaryKey = { "establishment_id", "document_type", "scope" },
    });

    return group;
}
