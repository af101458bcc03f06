// Tables of the retail domain: aisles, held tickets, promotions, loyalty.

#include "core/database/tables/domains.h"

TableGroup retailTables()
{
    TableGroup group { .domain = "retail" };

    // The aisles of an establishment's shop, into which its product categories are grouped.
    group.tables.push_back({
        .name = "aisles",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // A short mark such as "A1"; need not be unique.
            { .name = "code", .type = ColumnType::Text, .nullable = true },
            { .name = "name", .type = ColumnType::Text, .minLength = 1, .maxLength = 120 },
            // Display order, before the name.
            { .name = "position", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 9,
        .entityName = "aisle",
    });

    // Point-of-sale carts put on hold in an establishment, to be taken up again on any of its tills.
    group.tables.push_back({
        .name = "held_tickets",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            { .name = "label", .type = ColumnType::Text },
            { .name = "customer_id", .type = ColumnType::Text, .nullable = true, .references = "customers" },
            // An amount in minor units, not a rate.
            { .name = "global_discount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // The cart's lines as JSON text, stored as it comes.
            { .name = "payload", .type = ColumnType::Text },
            // The number of lines, not a sum of quantities.
            { .name = "item_count", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            { .name = "total_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            // "held", then "resumed" or "discarded".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("held") },
        }),
        .createdIn = 9,
        .entityName = "held_ticket",
    });

    // The price promotions of an establishment, on a product, a category, an aisle or the whole
    // shop, for a period and possibly some weekdays only.
    group.tables.push_back({
        .name = "promotions",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "name", .type = ColumnType::Text },
            // "percent", "price" or "multibuy"; only the kind's value columns are filled.
            { .name = "kind", .type = ColumnType::Text },
            // "product", "category", "aisle" or "all".
            { .name = "target_type", .type = ColumnType::Text },
            // The targeted row's id without a reference; empty for the whole shop.
            { .name = "target_id", .type = ColumnType::Text, .nullable = true },
            // 1 to 10000 basis points.
            { .name = "percent_bp", .type = ColumnType::Integer, .nullable = true },
            // The unit price, tax included, in minor units.
            { .name = "price", .type = ColumnType::Integer, .nullable = true },
            // Whole articles, not thousandths: buy 3, pay 2.
            { .name = "buy_quantity", .type = ColumnType::Integer, .nullable = true },
            { .name = "pay_quantity", .type = ColumnType::Integer, .nullable = true },
            // In force from starts_at (inclusive) to ends_at (exclusive; empty for no end).
            { .name = "starts_at", .type = ColumnType::DateTime },
            { .name = "ends_at", .type = ColumnType::DateTime, .nullable = true },
            // ISO weekdays, ascending, comma-separated ("1,3,5"); the empty text means every day.
            { .name = "days_of_week", .type = ColumnType::Text, .defaultValue = defaultText("") },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 9,
        .entityName = "promotion",
    });

    // The ledger of the customers' loyalty points: a balance is the sum of a customer's live rows.
    group.tables.push_back({
        .name = "loyalty_transactions",
        .columns = withSyncColumns({
            // Where the movement was recorded; it does not scope the balance.
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "customer_id", .type = ColumnType::Text, .references = "customers" },
            // The sale behind the movement, a plain id without a reference; empty on corrections.
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true },
            // "earn", "redeem", "reverse" or "adjust"; no default.
            { .name = "type", .type = ColumnType::Text },
            // Signed, never 0.
            { .name = "points", .type = ColumnType::Integer },
            // The discount that spent points gave, on "redeem" rows only.
            { .name = "amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // The user who recorded it, a plain id without a reference.
            { .name = "user_id", .type = ColumnType::Text },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
        }),
        .createdIn = 12,
        .entityName = "loyalty_transaction",
    });

    // The list of an establishment's held tickets and the count that numbers default labels.
    group.statements.push_back({
        .name = "idx_held_tickets_est",
        .sql = "CREATE INDEX idx_held_tickets_est ON held_tickets (establishment_id, status);",
    });
    // The loading of an establishment's active promotions.
    group.statements.push_back({
        .name = "idx_promotions_est",
        .sql = "CREATE INDEX idx_promotions_est ON promotions (establishment_id, is_active, starts_at);",
    });
    // Watches inserts only: an update is not held to these values.
    group.statements.push_back({
        .name = "trg_promotions_values",
        .sql = "CREATE TRIGGER trg_promotions_values BEFORE INSERT ON promotions "
               "WHEN (NEW.kind = 'percent' AND (NEW.percent_bp IS NULL OR NEW.percent_bp <= 0 "
               "OR NEW.percent_bp > 10000)) "
               "OR (NEW.kind = 'price' AND (NEW.price IS NULL OR NEW.price < 0)) "
               "OR (NEW.kind = 'multibuy' AND (NEW.buy_quantity IS NULL OR NEW.pay_quantity IS NULL "
               "OR NEW.pay_quantity < 1 OR NEW.buy_quantity <= NEW.pay_quantity)) "
               "OR (NEW.ends_at IS NOT NULL AND julianday(NEW.ends_at) < julianday(NEW.starts_at)) "
               "BEGIN SELECT RAISE(ABORT, 'Promotion invalide.'); END;",
    });
    // A customer's balance and history, and the rows of a sale being cancelled or returned.
    group.statements.push_back({
        .name = "idx_loyalty_customer",
        .sql = "CREATE INDEX idx_loyalty_customer ON loyalty_transactions (customer_id);",
    });
    group.statements.push_back({
        .name = "idx_loyalty_sale",
        .sql = "CREATE INDEX idx_loyalty_sale ON loyalty_transactions (sale_id);",
    });

    return group;
}
