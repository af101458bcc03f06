// Tables of the purchase domain: purchases, their lines and supplier payments.
//
// Amounts are in minor units of the organisation's currency, quantities in thousandths of the
// product's unit.

#include "core/database/tables/domains.h"

TableGroup purchaseTables()
{
    TableGroup group { .domain = "purchase" };

    // One purchase order of an establishment to one supplier, with its running amounts and status.
    group.tables.push_back({
        .name = "purchases",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "supplier_id", .type = ColumnType::Text, .references = "suppliers" },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            // Deliberately without a reference; NULL means the default warehouse of the moment.
            { .name = "warehouse_id", .type = ColumnType::Text, .nullable = true },
            // "ACH-…", unique within the establishment.
            { .name = "purchase_number", .type = ColumnType::Text },
            { .name = "purchase_date", .type = ColumnType::DateTime },
            { .name = "subtotal", .type = ColumnType::Integer, .total = true },
            { .name = "tax_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            { .name = "total_amount", .type = ColumnType::Integer, .total = true },
            // Payments less refunds: the sum of the order's supplier payment links.
            { .name = "paid_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            // "ordered", "partially_received", "received" or "cancelled"; every insert gives it.
            { .name = "status", .type = ColumnType::Text },
            { .name = "supplier_invoice_ref", .type = ColumnType::Text, .nullable = true },
            { .name = "notes", .type = ColumnType::Text, .nullable = true, .addedIn = 2 },
            { .name = "due_date", .type = ColumnType::DateTime, .nullable = true, .addedIn = 2 },
            // Values of the goods received and returned so far, recomputed from the lines.
            { .name = "received_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .addedIn = 2,
              .total = true },
            { .name = "returned_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .addedIn = 2,
              .total = true },
        }),
        .uniqueKeys = { { "establishment_id", "purchase_number" } },
        .entityName = "purchase",
    });

    // One ordered product of a purchase, with the quantities received and returned so far.
    group.tables.push_back({
        .name = "purchase_items",
        .columns = withSyncColumns({
            { .name = "purchase_id", .type = ColumnType::Text, .references = "purchases" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "product_name_snapshot", .type = ColumnType::Text },
            { .name = "quantity_ordered", .type = ColumnType::Integer },
            { .name = "quantity_received", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            { .name = "quantity_returned", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .addedIn = 2,
              .total = true },
            // Cost of one unit (1000 thousandths).
            { .name = "unit_cost", .type = ColumnType::Integer },
            { .name = "tax_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "line_total", .type = ColumnType::Integer },
        }),
        .entityName = "purchase_item",
    });

    // Links a payment to the supplier, or a refund from him, to the purchase it settles.
    group.tables.push_back({
        .name = "purchase_payments",
        .columns = withSyncColumns({
            { .name = "purchase_id", .type = ColumnType::Text, .references = "purchases" },
            { .name = "payment_id", .type = ColumnType::Text, .references = "payments" },
            // Positive for a payment, negative for a refund.
            { .name = "amount", .type = ColumnType::Integer },
        }),
        .createdIn = 2,
        .entityName = "purchase_payment",
    });

    // The purchase list of an establishment, newest first, and the accounting export of a period.
    group.statements.push_back({
        .name = "idx_purchases_est_date",
        .sql = "CREATE INDEX idx_purchases_est_date ON purchases (establishment_id, purchase_date);",
    });
    // The purchases of one supplier and the supplier balances.
    group.statements.push_back({
        .name = "idx_purchases_supplier",
        .sql = "CREATE INDEX idx_purchases_supplier ON purchases (supplier_id);",
    });
    group.statements.push_back({
        .name = "idx_purchase_items_purchase",
        .sql = "CREATE INDEX idx_purchase_items_purchase ON purchase_items (purchase_id);",
    });
    // A product's last purchase line (its usual supplier and last cost, for the reorder list): the
    // product's few lines, not a walk over every purchase line for each product.
    group.statements.push_back({
        .name = "idx_purchase_items_product",
        .sql = "CREATE INDEX IF NOT EXISTS idx_purchase_items_product ON purchase_items (product_id);",
    });
    group.statements.push_back({
        .name = "trg_purchases_no_delete",
        .sql = "CREATE TRIGGER trg_purchases_no_delete BEFORE DELETE ON purchases "
               "BEGIN SELECT RAISE(ABORT, 'Un achat ne peut pas être supprimé.'); END;",
    });
    group.statements.push_back({
        .name = "trg_purchase_payments_no_delete",
        .sql = "CREATE TRIGGER trg_purchase_payments_no_delete BEFORE DELETE ON purchase_payments "
               "BEGIN SELECT RAISE(ABORT, 'Un paiement fournisseur ne peut pas être supprimé.'); END;",
    });
    // 0 <= returned <= received <= ordered in the row as the update leaves it; inserts are not checked.
    group.statements.push_back({
        .name = "trg_purchase_items_qty",
        .sql = "CREATE TRIGGER trg_purchase_items_qty BEFORE UPDATE OF quantity_received, quantity_returned "
               "ON purchase_items "
               "WHEN NEW.quantity_received < 0 OR NEW.quantity_returned < 0 "
               "OR NEW.quantity_received > NEW.quantity_ordered OR NEW.quantity_returned > NEW.quantity_received "
               "BEGIN SELECT RAISE(ABORT, 'Quantités reçues ou retournées incohérentes.'); END;",
    });

    return group;
}
