// Tables of the inventory domain: warehouses, stock balances and movements, transfers, adjustments.

#include "core/database/tables/domains.h"

TableGroup inventoryTables()
{
    TableGroup group { .domain = "inventory" };

    // The stock locations of an establishment; the one flagged default is where stock operations
    // take and put goods.
    group.tables.push_back({
        .name = "warehouses",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "name", .type = ColumnType::Text },
            // Not unique, not even within one establishment.
            { .name = "code", .type = ColumnType::Text },
            { .name = "address", .type = ColumnType::Text, .nullable = true },
            { .name = "is_default", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false) },
            // Only active warehouses are chosen for stock operations.
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .entityName = "warehouse",
    });

    // This computer's cache of the quantity on hand per warehouse, product and variant, kept by
    // one upsert from the movements it writes or pulls; it never travels.
    group.tables.push_back({
        .name = "stock_balances",
        .columns = withUuidKey({
            { .name = "warehouse_id", .type = ColumnType::Text, .references = "warehouses" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // The empty text when the stock is not held by variant, so that the key never holds null.
            { .name = "variant_id", .type = ColumnType::Text, .defaultValue = defaultText("") },
            // Thousandths; may be negative.
            { .name = "quantity", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // Never set: stays 0.
            { .name = "reserved_quantity", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // When a movement was last applied to the row on this computer.
            { .name = "updated_at", .type = ColumnType::DateTime, .defaultValue = defaultCurrentTimestamp() },
        }),
        .uniqueKeys = { { "warehouse_id", "product_id", "variant_id" } },
    });

    // The append-only stock ledger: each row is one entry into or one exit from a warehouse, with
    // its reason and the document behind it. Quantities are in thousandths, the unit cost is per
    // whole unit in minor units.
    group.tables.push_back({
        .name = "stock_movements",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "warehouse_id", .type = ColumnType::Text, .references = "warehouses" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // A plain id, without a reference.
            { .name = "variant_id", .type = ColumnType::Text, .nullable = true },
            // "sale", "purchase", "adjustment" …; not checked by the database.
            { .name = "movement_type", .type = ColumnType::Text },
            // The kind of document ("sale", "manual" …) and its id, absent for manual entries.
            { .name = "reference_type", .type = ColumnType::Text },
            { .name = "reference_id", .type = ColumnType::Text, .nullable = true },
            // Exactly one of the two is above 0 (checked by trigger).
            { .name = "quantity_in", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "quantity_out", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "unit_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "movement_date", .type = ColumnType::DateTime },
            // The signed-in user; a plain id, without a reference.
            { .name = "user_id", .type = ColumnType::Text },
            // Free text, or the id of the document line the movement belongs to.
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
        }),
        .entityName = "stock_movement",
    });

    // A shipment of goods from one warehouse to another, "in_transit" until received.
    group.tables.push_back({
        .name = "stock_transfers",
        .columns = withSyncColumns({
            { .name = "source_warehouse_id", .type = ColumnType::Text, .references = "warehouses" },
            { .name = "destination_warehouse_id", .type = ColumnType::Text, .references = "warehouses" },
            // "in_transit" or "received"; not checked by the database.
            { .name = "status", .type = ColumnType::Text },
            { .name = "transfer_date", .type = ColumnType::DateTime },
            // The sender; a plain id, without a reference.
            { .name = "user_id", .type = ColumnType::Text },
        }),
        .entityName = "stock_transfer",
    });

    // The quantity of one product (as the sending shop knows it) in one transfer, in thousandths.
    group.tables.push_back({
        .name = "stock_transfer_items",
        .columns = withSyncColumns({
            { .name = "transfer_id", .type = ColumnType::Text, .references = "stock_transfers" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "quantity", .type = ColumnType::Integer },
        }),
        .entityName = "stock_transfer_item",
    });

    // A physical count that differed from the balance; its product and difference are in the one
    // "adjustment" movement that points back to it.
    group.tables.push_back({
        .name = "stock_adjustments",
        .columns = withSyncColumns({
            { .name = "warehouse_id", .type = ColumnType::Text, .references = "warehouses" },
            // The counter; a plain id, without a reference.
            { .name = "user_id", .type = ColumnType::Text },
            // Stored as typed.
            { .name = "reason", .type = ColumnType::Text },
            // Always "validated".
            { .name = "status", .type = ColumnType::Text },
            { .name = "adjustment_date", .type = ColumnType::DateTime },
        }),
        .entityName = "stock_adjustment",
    });

    // Figures by product and period, and the movements of one document.
    group.statements.push_back({
        .name = "idx_stock_mov_product",
        .sql = "CREATE INDEX idx_stock_mov_product ON stock_movements (product_id, movement_date);",
    });
    // The period figures by movement type (cost of goods, losses, receipts) read from this index
    // alone.
    group.statements.push_back({
        .name = "idx_stock_mov_est_date",
        .sql = "CREATE INDEX IF NOT EXISTS idx_stock_mov_est_date ON stock_movements (establishment_id, movement_date, "
               "movement_type, quantity_in, quantity_out, unit_cost);",
    });
    // The period's losses and receipts from suppliers, from this index alone: only the movements of
    // those types, a small share of all (a sale's exit is not among them).
    group.statements.push_back({
        .name = "idx_stock_mov_est_flows",
        .sql = "CREATE INDEX IF NOT EXISTS idx_stock_mov_est_flows ON stock_movements (establishment_id, movement_date, "
               "movement_type, quantity_in, quantity_out, unit_cost) WHERE movement_type IN ('loss', 'purchase', "
               "'return_out');",
    });
    // A product's movements of a period with their quantities and type, from this index alone: the
    // stock report reads every product's year through it without touching the movements' rows.
    group.statements.push_back({
        .name = "idx_stock_mov_product_period",
        .sql = "CREATE INDEX IF NOT EXISTS idx_stock_mov_product_period ON stock_movements (product_id, movement_date, "
               "quantity_in, quantity_out, movement_type);",
    });
    // A product's stock summed over its warehouses and variants, from this index alone.
    group.statements.push_back({
        .name = "idx_stock_balances_product",
        .sql = "CREATE INDEX IF NOT EXISTS idx_stock_balances_product ON stock_balances (product_id, quantity);",
    });
    group.statements.push_back({
        .name = "idx_stock_mov_ref",
        .sql = "CREATE INDEX idx_stock_mov_ref ON stock_movements (reference_type, reference_id);",
    });

    // A wrong movement is corrected by a compensating one, never removed or edited.
    group.statements.push_back({
        .name = "trg_stock_mov_no_delete",
        .sql = "CREATE TRIGGER trg_stock_mov_no_delete BEFORE DELETE ON stock_movements "
               "BEGIN SELECT RAISE(ABORT, 'Un mouvement de stock ne peut pas être supprimé.'); END;",
    });
    // What moved, where, how much and when; the references, cost, notes and bookkeeping stay writable.
    group.statements.push_back({
        .name = "trg_stock_mov_immutable",
        .sql = "CREATE TRIGGER trg_stock_mov_immutable BEFORE UPDATE OF warehouse_id, product_id, variant_id, "
               "quantity_in, quantity_out, movement_type, movement_date ON stock_movements "
               "BEGIN SELECT RAISE(ABORT, 'Un mouvement de stock est immuable.'); END;",
    });
    group.statements.push_back({
        .name = "trg_stock_mov_check",
        .sql = "CREATE TRIGGER trg_stock_mov_check BEFORE INSERT ON stock_movements "
               "WHEN NEW.quantity_in < 0 OR NEW.quantity_out < 0 "
               "OR (NEW.quantity_in = 0 AND NEW.quantity_out = 0) "
               "OR (NEW.quantity_in > 0 AND NEW.quantity_out > 0) "
               "BEGIN SELECT RAISE(ABORT, 'Mouvement de stock invalide.'); END;",
    });

    return group;
}
