// Tables of the partner domain: customers and suppliers.

#include "core/database/tables/domains.h"

TableGroup partnerTables()
{
    TableGroup group { .domain = "partner" };

    // The people and businesses an establishment sells to on their name, with their credit limit
    // and, for wholesale customers, the price list that prices their orders.
    group.tables.push_back({
        .name = "customers",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Kept for a writer that would number customers; nothing fills it.
            { .name = "customer_code", .type = ColumnType::Text, .nullable = true },
            { .name = "full_name", .type = ColumnType::Text, .minLength = 1, .maxLength = 200 },
            { .name = "phone", .type = ColumnType::Text, .nullable = true },
            { .name = "email", .type = ColumnType::Text, .nullable = true },
            // Delivery notes fall back on it when no address is typed for them.
            { .name = "address", .type = ColumnType::Text, .nullable = true },
            // The most the customer may owe on credit, in minor units; 0 sets no limit.
            { .name = "credit_limit", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
            // NULL for public prices.
            { .name = "price_list_id", .type = ColumnType::Text, .nullable = true, .references = "price_lists",
              .addedIn = 11 },
        }),
        .entityName = "customer",
    });

    // The firms an establishment buys from; a deactivated supplier stays listed but gets no new order.
    group.tables.push_back({
        .name = "suppliers",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // "FRN0001" and so on, given once at creation; two computers may give the same one.
            { .name = "supplier_code", .type = ColumnType::Text, .nullable = true },
            { .name = "name", .type = ColumnType::Text, .minLength = 1, .maxLength = 200 },
            { .name = "contact_name", .type = ColumnType::Text, .nullable = true },
            { .name = "phone", .type = ColumnType::Text, .nullable = true },
            { .name = "email", .type = ColumnType::Text, .nullable = true },
            { .name = "address", .type = ColumnType::Text, .nullable = true },
            { .name = "tax_number", .type = ColumnType::Text, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .entityName = "supplier",
    });

    // The customer list of an establishment, in name order.
    group.statements.push_back({
        .name = "idx_customers_est_name",
        .sql = "CREATE INDEX idx_customers_est_name ON customers (establishment_id, full_name);",
    });
    // The contains-search over customers' names and phones.
    addTrigramIndex(group, "customers_search", "customers", { "full_name", "phone" });

    return group;
}
