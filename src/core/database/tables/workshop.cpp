// Tables of the workshop domain: assets, work orders, lines, tasks, deposits.

#include "core/database/tables/domains.h"

TableGroup workshopTables()
{
    TableGroup group { .domain = "workshop" };

    // The customers' vehicles and equipment that come in for repair; retired, never deleted.
    group.tables.push_back({
        .name = "workshop_assets",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // The owner.
            { .name = "customer_id", .type = ColumnType::Text, .references = "customers" },
            // "vehicle" or "equipment"; the workshop service keeps to these.
            { .name = "kind", .type = ColumnType::Text, .defaultValue = defaultText("vehicle") },
            // Make and model, or the equipment's designation.
            { .name = "label", .type = ColumnType::Text },
            // Registration plate or equipment reference, in upper case; not unique.
            { .name = "identifier", .type = ColumnType::Text, .nullable = true },
            // VIN or serial number, in upper case; not unique.
            { .name = "serial_number", .type = ColumnType::Text, .nullable = true },
            { .name = "year", .type = ColumnType::Integer, .nullable = true },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 7,
        .entityName = "workshop_asset",
    });

    // One job from the reception of the asset to its delivery through a sale, or its cancellation.
    group.tables.push_back({
        .name = "work_orders",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // "OT-…" from the document numbering, unique within the establishment.
            { .name = "reference", .type = ColumnType::Text },
            { .name = "customer_id", .type = ColumnType::Text, .references = "customers" },
            // NULL for an order without a vehicle or equipment.
            { .name = "asset_id", .type = ColumnType::Text, .nullable = true, .references = "workshop_assets" },
            // The customer's request.
            { .name = "description", .type = ColumnType::Text },
            { .name = "diagnosis", .type = ColumnType::Text, .nullable = true },
            // "open", "quoted", "in_progress", "completed", then "delivered" or "cancelled".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("open") },
            // Odometer reading at reception, in kilometres.
            { .name = "mileage", .type = ColumnType::Integer, .nullable = true },
            // Given by the writer: the order is created when the asset is received.
            { .name = "received_at", .type = ColumnType::DateTime },
            // A date-time despite its name.
            { .name = "start_date", .type = ColumnType::DateTime, .nullable = true },
            // The calendar day promised to the customer.
            { .name = "expected_end_date", .type = ColumnType::Text, .nullable = true },
            // Cleared again when the order is reopened.
            { .name = "completed_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "delivered_at", .type = ColumnType::DateTime, .nullable = true },
            // "DEV-…", drawn at the first quote and kept when the quote is issued again.
            { .name = "quote_number", .type = ColumnType::Text, .nullable = true },
            { .name = "quoted_at", .type = ColumnType::DateTime, .nullable = true },
            // Calendar day: the day of issue plus 15 days.
            { .name = "quote_valid_until", .type = ColumnType::Text, .nullable = true },
            // The start of the work on a quoted order; NULL for work started without a quote.
            { .name = "approved_at", .type = ColumnType::DateTime, .nullable = true },
            // The active lines' total, and from delivery on the total of the sale.
            { .name = "total_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            // The sale into which the order was delivered.
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            // The user who received the order.
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            // Remarks at reception: objects left inside, the asset's condition.
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            { .name = "cancelled_at", .type = ColumnType::DateTime, .nullable = true },
        }),
        .createdIn = 7,
        .entityName = "work_order",
    });

    // The parts and labour lines that the customer will be invoiced for.
    group.tables.push_back({
        .name = "work_order_items",
        .columns = withSyncColumns({
            { .name = "work_order_id", .type = ColumnType::Text, .references = "work_orders" },
            // A part, or a service for labour.
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // The product's name when the line was added.
            { .name = "description", .type = ColumnType::Text },
            // Thousandths of the product's unit; for labour, thousandths of an hour.
            { .name = "quantity", .type = ColumnType::Integer },
            { .name = "unit_price", .type = ColumnType::Integer },
            // On the whole line, in minor units.
            { .name = "discount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "tax_rate_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // The product's purchase price when the line was added.
            { .name = "unit_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // The product's stock flag when the line was added: a part that leaves stock.
            { .name = "is_stockable", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false) },
            // Thousandths already taken out of stock; while above 0 the product and quantity hold.
            { .name = "issued_quantity", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            // "active" or "cancelled", which is final.
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("active") },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            // The sale line that invoiced this one; once set, the line is frozen.
            { .name = "sale_item_id", .type = ColumnType::Text, .nullable = true, .references = "sale_items" },
        }),
        .createdIn = 7,
        .entityName = "work_order_item",
    });

    // The technicians' tasks on a work order, with the time spent on each.
    group.tables.push_back({
        .name = "work_order_tasks",
        .columns = withSyncColumns({
            { .name = "work_order_id", .type = ColumnType::Text, .references = "work_orders" },
            { .name = "description", .type = ColumnType::Text },
            // The technician.
            { .name = "assigned_user_id", .type = ColumnType::Text, .nullable = true, .references = "users" },
            // "todo", "in_progress", "done" or "cancelled"; the database leaves it free.
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("todo") },
            // When work on the task last started.
            { .name = "started_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "completed_at", .type = ColumnType::DateTime, .nullable = true },
            // Position in the work order, from 0 in the order the tasks were added.
            { .name = "sort_order", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // Minutes; tasks older than the column read 0.
            { .name = "time_spent_minutes", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .addedIn = 8 },
        }),
        .createdIn = 7,
        .entityName = "work_order_task",
    });

    // The deposits a customer paid on a work order before delivery.
    group.tables.push_back({
        .name = "work_order_deposits",
        .columns = withSyncColumns({
            { .name = "work_order_id", .type = ColumnType::Text, .references = "work_orders" },
            // The incoming payment that took the deposit; with the amount, fixed from the insert on.
            { .name = "payment_id", .type = ColumnType::Text, .references = "payments" },
            // Minor units.
            { .name = "amount", .type = ColumnType::Integer },
            // "held", then once "applied" or "refunded".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("held") },
            // The sale the deposit was credited to.
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            // The outgoing payment that paid back the deposit, or the part of it above the sale.
            { .name = "refund_payment_id", .type = ColumnType::Text, .nullable = true, .references = "payments" },
            // The user who took the deposit.
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 8,
        .entityName = "work_order_deposit",
    });

    group.statements.push_back({
        .name = "idx_workshop_assets_customer",
        .sql = "CREATE INDEX idx_workshop_assets_customer ON workshop_assets (customer_id);",
    });
    group.statements.push_back({
        .name = "idx_work_orders_est_status",
        .sql = "CREATE INDEX idx_work_orders_est_status ON work_orders (establishment_id, status);",
    });
    group.statements.push_back({
        .name = "idx_work_orders_asset",
        .sql = "CREATE INDEX idx_work_orders_asset ON work_orders (asset_id);",
    });
    group.statements.push_back({
        .name = "idx_work_orders_customer",
        .sql = "CREATE INDEX idx_work_orders_customer ON work_orders (customer_id);",
    });
    group.statements.push_back({
        .name = "idx_work_order_items_order",
        .sql = "CREATE INDEX idx_work_order_items_order ON work_order_items (work_order_id);",
    });
    group.statements.push_back({
        .name = "idx_work_order_tasks_order",
        .sql = "CREATE INDEX idx_work_order_tasks_order ON work_order_tasks (work_order_id);",
    });
    // A technician's tasks by status.
    group.statements.push_back({
        .name = "idx_work_order_tasks_user",
        .sql = "CREATE INDEX idx_work_order_tasks_user ON work_order_tasks (assigned_user_id, status);",
    });
    // Over every row, soft-deleted orders included.
    group.statements.push_back({
        .name = "uq_work_orders_reference",
        .sql = "CREATE UNIQUE INDEX uq_work_orders_reference ON work_orders (establishment_id, reference);",
    });
    group.statements.push_back({
        .name = "trg_workshop_assets_no_delete",
        .sql = "CREATE TRIGGER trg_workshop_assets_no_delete BEFORE DELETE ON workshop_assets "
               "BEGIN SELECT RAISE(ABORT, 'Un véhicule ou équipement ne peut pas être supprimé : désactivez-le.'); END;",
    });
    group.statements.push_back({
        .name = "trg_work_orders_no_delete",
        .sql = "CREATE TRIGGER trg_work_orders_no_delete BEFORE DELETE ON work_orders "
               "BEGIN SELECT RAISE(ABORT, 'Un ordre de travail ne peut pas être supprimé.'); END;",
    });
    // "cancelled" is final; "delivered" too, until the order's sale is cancelled or refunded.
    // Judged by the sale the row held before the update.
    group.statements.push_back({
        .name = "trg_work_orders_final",
        .sql = "CREATE TRIGGER trg_work_orders_final BEFORE UPDATE OF status ON work_orders "
               "WHEN NEW.status <> OLD.status AND (OLD.status = 'cancelled' OR (OLD.status = 'delivered' "
               "AND NOT EXISTS (SELECT 1 FROM sales WHERE id = OLD.sale_id AND status IN ('cancelled', 'refunded')))) "
               "BEGIN SELECT RAISE(ABORT, 'Cet ordre de travail est clôturé.'); END;",
    });
    group.statements.push_back({
        .name = "trg_work_order_items_no_delete",
        .sql = "CREATE TRIGGER trg_work_order_items_no_delete BEFORE DELETE ON work_order_items "
               "BEGIN SELECT RAISE(ABORT, 'Une ligne d''ordre de travail ne peut pas être supprimée : annulez-la.'); END;",
    });
    group.statements.push_back({
        .name = "trg_work_order_items_qty",
        .sql = "CREATE TRIGGER trg_work_order_items_qty BEFORE INSERT ON work_order_items "
               "WHEN NEW.quantity <= 0 OR NEW.unit_price < 0 OR NEW.issued_quantity < 0 "
               "OR NEW.issued_quantity > NEW.quantity "
               "BEGIN SELECT RAISE(ABORT, 'Quantité ou prix invalide.'); END;",
    });
    // An unknown work order yields NULL here and is left to the reference.
    group.statements.push_back({
        .name = "trg_work_order_items_closed",
        .sql = "CREATE TRIGGER trg_work_order_items_closed BEFORE INSERT ON work_order_items "
               "WHEN (SELECT status FROM work_orders WHERE id = NEW.work_order_id) IN ('delivered', 'cancelled') "
               "BEGIN SELECT RAISE(ABORT, 'Cet ordre de travail est clôturé.'); END;",
    });
    group.statements.push_back({
        .name = "trg_work_order_items_qty_upd",
        .sql = "CREATE TRIGGER trg_work_order_items_qty_upd BEFORE UPDATE OF quantity, unit_price, issued_quantity "
               "ON work_order_items "
               "WHEN NEW.quantity <= 0 OR NEW.unit_price < 0 OR NEW.issued_quantity < 0 "
               "OR NEW.issued_quantity > NEW.quantity "
               "BEGIN SELECT RAISE(ABORT, 'Quantité ou prix invalide.'); END;",
    });
    // Reads the stored issued quantity, so zeroing it in the same statement does not help.
    group.statements.push_back({
        .name = "trg_work_order_items_issued",
        .sql = "CREATE TRIGGER trg_work_order_items_issued BEFORE UPDATE OF product_id, quantity ON work_order_items "
               "WHEN OLD.issued_quantity > 0 AND (NEW.product_id <> OLD.product_id OR NEW.quantity <> OLD.quantity) "
               "BEGIN SELECT RAISE(ABORT, 'Cette pièce est sortie du stock : annulez la ligne pour la modifier.'); END;",
    });
    // The update that first sets sale_item_id is not held: the old row has none.
    group.statements.push_back({
        .name = "trg_work_order_items_invoiced",
        .sql = "CREATE TRIGGER trg_work_order_items_invoiced BEFORE UPDATE OF product_id, quantity, unit_price, "
               "discount, tax_rate_bp, status ON work_order_items "
               "WHEN OLD.sale_item_id IS NOT NULL AND (NEW.product_id <> OLD.product_id "
               "OR NEW.quantity <> OLD.quantity OR NEW.unit_price <> OLD.unit_price OR NEW.discount <> OLD.discount "
               "OR NEW.tax_rate_bp <> OLD.tax_rate_bp OR NEW.status <> OLD.status) "
               "BEGIN SELECT RAISE(ABORT, 'Cette ligne est facturée.'); END;",
    });
    group.statements.push_back({
        .name = "trg_work_order_items_cancel_final",
        .sql = "CREATE TRIGGER trg_work_order_items_cancel_final BEFORE UPDATE OF status ON work_order_items "
               "WHEN OLD.status = 'cancelled' AND NEW.status <> 'cancelled' "
               "BEGIN SELECT RAISE(ABORT, 'Une ligne annulée ne peut pas être rétablie.'); END;",
    });
    group.statements.push_back({
        .name = "trg_work_order_tasks_no_delete",
        .sql = "CREATE TRIGGER trg_work_order_tasks_no_delete BEFORE DELETE ON work_order_tasks "
               "BEGIN SELECT RAISE(ABORT, 'Une tâche ne peut pas être supprimée : annulez-la.'); END;",
    });
    group.statements.push_back({
        .name = "idx_work_order_deposits_order",
        .sql = "CREATE INDEX idx_work_order_deposits_order ON work_order_deposits (work_order_id);",
    });
    group.statements.push_back({
        .name = "trg_work_order_deposits_no_delete",
        .sql = "CREATE TRIGGER trg_work_order_deposits_no_delete BEFORE DELETE ON work_order_deposits "
               "BEGIN SELECT RAISE(ABORT, 'Un acompte ne peut pas être supprimé.'); END;",
    });
    // An update of the amount is held by the final rule below.
    group.statements.push_back({
        .name = "trg_work_order_deposits_amount",
        .sql = "CREATE TRIGGER trg_work_order_deposits_amount BEFORE INSERT ON work_order_deposits "
               "WHEN NEW.amount <= 0 "
               "BEGIN SELECT RAISE(ABORT, 'Montant d''acompte invalide.'); END;",
    });
    // The status leaves "held" once; the amount and the payment never change, even while held.
    group.statements.push_back({
        .name = "trg_work_order_deposits_final",
        .sql = "CREATE TRIGGER trg_work_order_deposits_final BEFORE UPDATE OF status, amount, payment_id "
               "ON work_order_deposits "
               "WHEN OLD.status <> 'held' OR NEW.amount <> OLD.amount OR NEW.payment_id <> OLD.payment_id "
               "BEGIN SELECT RAISE(ABORT, 'Cet acompte est déjà imputé ou remboursé.'); END;",
    });
    // Only updates are held: a task may be inserted with any time.
    group.statements.push_back({
        .name = "trg_work_order_tasks_time",
        .sql = "CREATE TRIGGER trg_work_order_tasks_time BEFORE UPDATE OF time_spent_minutes ON work_order_tasks "
               "WHEN NEW.time_spent_minutes < 0 "
               "BEGIN SELECT RAISE(ABORT, 'Temps passé invalide.'); END;",
    });

    // Whether a document number is already held, looked up by the numbering before it draws one:
    // a keyed look-up, not a walk over the documents.
    group.statements.push_back({
        .name = "idx_work_orders_reference",
        .sql = "CREATE INDEX IF NOT EXISTS idx_work_orders_reference ON work_orders (establishment_id, reference);",
    });
    group.statements.push_back({
        .name = "idx_work_orders_quote_number",
        .sql = "CREATE INDEX IF NOT EXISTS idx_work_orders_quote_number ON work_orders (establishment_id, quote_number);",
    });
    return group;
}
