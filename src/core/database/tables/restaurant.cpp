// Tables of the restaurant domain: dining tables, orders, kitchen tickets, recipes, bookings.

#include "core/database/tables/domains.h"

TableGroup restaurantTables()
{
    TableGroup group { .domain = "restaurant" };

    // The floor plan: one row per dining table of an establishment's restaurant.
    group.tables.push_back({
        .name = "restaurant_tables",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // The table's number or name; two tables may share one.
            { .name = "table_number", .type = ColumnType::Text, .minLength = 1, .maxLength = 20 },
            { .name = "capacity", .type = ColumnType::Integer, .defaultValue = defaultInteger(4) },
            // The dining area that groups the table on the floor plan (main room, terrace…).
            { .name = "zone", .type = ColumnType::Text, .nullable = true },
            // "active" (in service) or "inactive"; tables leave service here, never by deleted_at.
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("active") },
            { .name = "sort_order", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
        }),
        .createdIn = 4,
        .entityName = "restaurant_table",
    });

    // Orders taken at a dining table or to take away, from opening to bill or cancellation.
    group.tables.push_back({
        .name = "restaurant_orders",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Null for an order to take away; changes when the order moves to another table.
            { .name = "table_id", .type = ColumnType::Text, .nullable = true, .references = "restaurant_tables" },
            // The sale of the order's latest bill; a later partial bill replaces it.
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            // "CMD-<year>-<computer>-<counter>"; the counter names takeaway orders in the kitchen.
            { .name = "order_number", .type = ColumnType::Text },
            // "open", "billed" or "cancelled".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("open") },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            { .name = "covers", .type = ColumnType::Integer, .defaultValue = defaultInteger(1) },
            // Deliberately without a default: every writer gives the moment of opening.
            { .name = "opened_at", .type = ColumnType::DateTime },
            // Written together with the status "billed" or "cancelled".
            { .name = "closed_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            // The order of the same table this one was merged into when both were opened on two
            // computers apart (it is then cancelled); a plain id without a reference.
            { .name = "merged_into", .type = ColumnType::Text, .nullable = true, .addedIn = 16 },
        }),
        .createdIn = 4,
        .entityName = "restaurant_order",
    });

    // One row each time the pending lines of an order are sent to the kitchen.
    group.tables.push_back({
        .name = "restaurant_kitchen_tickets",
        .columns = withSyncColumns({
            { .name = "order_id", .type = ColumnType::Text, .references = "restaurant_orders" },
            // 1, 2, 3… within the order, counted by the writer; not unique by any rule.
            { .name = "ticket_number", .type = ColumnType::Integer },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            { .name = "sent_at", .type = ColumnType::DateTime },
        }),
        .createdIn = 4,
        .entityName = "restaurant_kitchen_ticket",
    });

    // The dishes and drinks of an order, with the product as it stood when the line was taken,
    // its way through the kitchen and how it ended: billed, charged to a room or cancelled.
    group.tables.push_back({
        .name = "restaurant_order_items",
        .columns = withSyncColumns({
            { .name = "order_id", .type = ColumnType::Text, .references = "restaurant_orders" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "product_name_snapshot", .type = ColumnType::Text },
            // In thousandths: 1000 is one portion.
            { .name = "quantity", .type = ColumnType::Integer },
            // Price of one portion, tax included, when the line was taken.
            { .name = "unit_price", .type = ColumnType::Integer },
            { .name = "tax_rate_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // "pending", "sent", "ready", "served" or "cancelled".
            { .name = "preparation_status", .type = ColumnType::Text, .defaultValue = defaultText("pending") },
            { .name = "kitchen_note", .type = ColumnType::Text, .nullable = true },
            // Null while the line is pending.
            { .name = "ticket_id", .type = ColumnType::Text, .nullable = true, .references = "restaurant_kitchen_tickets" },
            { .name = "ready_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            { .name = "sale_item_id", .type = ColumnType::Text, .nullable = true, .references = "sale_items" },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            // The hotel charge that carries the line to a guest's room; a plain id, deliberately
            // without a reference.
            { .name = "hotel_charge_id", .type = ColumnType::Text, .nullable = true, .addedIn = 8 },
        }),
        .createdIn = 4,
        .entityName = "restaurant_order_item",
    });

    // The recipe sheet of a dish: at most one row per dish product in the whole life of the file.
    group.tables.push_back({
        .name = "restaurant_recipes",
        .columns = withSyncColumns({
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "instructions", .type = ColumnType::Text, .nullable = true },
            // In minutes.
            { .name = "preparation_time", .type = ColumnType::Integer, .nullable = true },
        }),
        // A table-level key, so that a withdrawn recipe is brought back rather than duplicated.
        .uniqueKeys = { { "product_id" } },
        .createdIn = 4,
        .entityName = "restaurant_recipe",
    });

    // The ingredients one portion of a dish consumes; replaced as a whole at every save.
    group.tables.push_back({
        .name = "restaurant_recipe_items",
        .columns = withSyncColumns({
            { .name = "recipe_id", .type = ColumnType::Text, .references = "restaurant_recipes" },
            { .name = "ingredient_product_id", .type = ColumnType::Text, .references = "products" },
            // In thousandths of the ingredient's unit; only the writer refuses zero or less.
            { .name = "quantity", .type = ColumnType::Integer },
        }),
        .createdIn = 4,
        .entityName = "restaurant_recipe_item",
    });

    // Table bookings: who comes, how many, when and for how long, and where the booking stands.
    group.tables.push_back({
        .name = "restaurant_reservations",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Null while the table is to be assigned on arrival.
            { .name = "table_id", .type = ColumnType::Text, .nullable = true, .references = "restaurant_tables" },
            { .name = "customer_name", .type = ColumnType::Text },
            { .name = "phone", .type = ColumnType::Text, .nullable = true },
            { .name = "covers", .type = ColumnType::Integer, .defaultValue = defaultInteger(2) },
            // The start of the booking; compared as an instant, through julianday().
            { .name = "reserved_at", .type = ColumnType::DateTime },
            { .name = "duration_minutes", .type = ColumnType::Integer, .defaultValue = defaultInteger(120) },
            // "booked", "seated", "cancelled" or "no_show".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("booked") },
            // The order opened when the guests were seated.
            { .name = "order_id", .type = ColumnType::Text, .nullable = true, .references = "restaurant_orders" },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
        }),
        .createdIn = 8,
        .entityName = "restaurant_reservation",
    });

    // --- Orders and their lines -----------------------------------------------------------

    // An establishment's orders in one status, such as its open orders.
    group.statements.push_back({
        .name = "idx_rest_orders_est_status",
        .sql = "CREATE INDEX idx_rest_orders_est_status ON restaurant_orders (establishment_id, status);",
    });
    // The open order of one dining table, for the floor plan and every opening or move.
    group.statements.push_back({
        .name = "idx_rest_orders_table",
        .sql = "CREATE INDEX idx_rest_orders_table ON restaurant_orders (table_id, status);",
    });
    group.statements.push_back({
        .name = "idx_rest_items_order",
        .sql = "CREATE INDEX idx_rest_items_order ON restaurant_order_items (order_id);",
    });
    // The sent and ready lines of the kitchen display.
    group.statements.push_back({
        .name = "idx_rest_items_status",
        .sql = "CREATE INDEX idx_rest_items_status ON restaurant_order_items (preparation_status);",
    });
    group.statements.push_back({
        .name = "idx_rest_recipe_items",
        .sql = "CREATE INDEX idx_rest_recipe_items ON restaurant_recipe_items (recipe_id);",
    });
    // A dining table has at most one open order; takeaway orders are not limited.
    group.statements.push_back({
        .name = "uq_rest_open_order_table",
        .sql = "CREATE UNIQUE INDEX uq_rest_open_order_table ON restaurant_orders (table_id) "
               "WHERE status = 'open' AND table_id IS NOT NULL;",
    });
    group.statements.push_back({
        .name = "trg_rest_orders_no_delete",
        .sql = "CREATE TRIGGER trg_rest_orders_no_delete BEFORE DELETE ON restaurant_orders "
               "BEGIN SELECT RAISE(ABORT, 'Une commande ne peut pas être supprimée.'); END;",
    });
    group.statements.push_back({
        .name = "trg_rest_items_no_delete",
        .sql = "CREATE TRIGGER trg_rest_items_no_delete BEFORE DELETE ON restaurant_order_items "
               "BEGIN SELECT RAISE(ABORT, 'Une ligne de commande ne peut pas être supprimée.'); END;",
    });
    // Checked on insert only: a later change of quantity or price is the frozen rule's concern.
    group.statements.push_back({
        .name = "trg_rest_items_qty",
        .sql = "CREATE TRIGGER trg_rest_items_qty BEFORE INSERT ON restaurant_order_items "
               "WHEN NEW.quantity <= 0 OR NEW.unit_price < 0 "
               "BEGIN SELECT RAISE(ABORT, 'Quantité ou prix invalide.'); END;",
    });
    // What went to the kitchen, or was billed, keeps its product, quantity, price and tax; save
    // an unbilled line sent on two kitchen tickets by two computers apart, which takes the dish
    // as sent on the ticket that stands together with that ticket. Ensured, so that a file
    // already at its version receives this definition when it is next opened.
    group.statements.push_back({
        .name = "trg_rest_items_frozen",
        .sql = "CREATE TRIGGER IF NOT EXISTS trg_rest_items_frozen BEFORE UPDATE OF product_id, quantity, unit_price, "
               "tax_rate_bp ON restaurant_order_items "
               "WHEN (OLD.preparation_status <> 'pending' OR OLD.sale_id IS NOT NULL) AND NOT (OLD.sale_id IS NULL "
               "AND OLD.ticket_id IS NOT NULL AND NEW.ticket_id IS NOT NULL AND NEW.ticket_id <> OLD.ticket_id) "
               "BEGIN SELECT RAISE(ABORT, 'Ligne déjà envoyée en cuisine : annulez-la plutôt que de la modifier.'); END;",
    });
    // A billed line keeps its sale (a null counts as another sale) and cannot be cancelled, unless
    // that sale was taken back (deleted: the same lines were billed first on another computer).
    // Ensured, so that a file already at its version receives this definition when it is next opened.
    group.statements.push_back({
        .name = "trg_rest_items_billed",
        .sql = "CREATE TRIGGER IF NOT EXISTS trg_rest_items_billed BEFORE UPDATE OF sale_id, preparation_status "
               "ON restaurant_order_items "
               "WHEN OLD.sale_id IS NOT NULL AND (SELECT deleted_at FROM sales WHERE id = OLD.sale_id) IS NULL "
               "AND (NEW.sale_id IS NOT OLD.sale_id OR NEW.preparation_status = 'cancelled') "
               "BEGIN SELECT RAISE(ABORT, 'Ligne déjà encaissée.'); END;",
    });
    // A line charged to a room keeps that charge, is neither billed nor cancelled, and a billed
    // line is never charged to a room.
    group.statements.push_back({
        .name = "trg_rest_items_room",
        .sql = "CREATE TRIGGER trg_rest_items_room BEFORE UPDATE OF hotel_charge_id, sale_id, preparation_status "
               "ON restaurant_order_items "
               "WHEN (OLD.hotel_charge_id IS NOT NULL AND (NEW.hotel_charge_id IS NOT OLD.hotel_charge_id "
               "OR NEW.sale_id IS NOT NULL OR NEW.preparation_status = 'cancelled')) "
               "OR (NEW.hotel_charge_id IS NOT NULL AND OLD.hotel_charge_id IS NULL AND OLD.sale_id IS NOT NULL) "
               "BEGIN SELECT RAISE(ABORT, 'Cette ligne est imputée sur une chambre.'); END;",
    });
    // The sale lines of older files say which order line they bill: the one whose link names them.
    group.statements.push_back({
        .name = "idx_sale_items_order_line_fill",
        .sql = "UPDATE sale_items SET restaurant_order_item_id = l.id FROM restaurant_order_items l "
               "WHERE l.sale_item_id = sale_items.id AND sale_items.restaurant_order_item_id IS NULL;",
    });
    // The orders an older build merged into another of their table (known then by their cancel
    // reason alone, written in French or in English) name the order they joined.
    group.statements.push_back({
        .name = "idx_rest_orders_merged_into_fill",
        .sql = "UPDATE restaurant_orders SET merged_into = (SELECT c.id FROM restaurant_orders c "
               "WHERE c.table_id = restaurant_orders.table_id AND c.id < restaurant_orders.id "
               "AND restaurant_orders.cancel_reason IN ('Réunie à la commande ' || c.order_number || ' de la même table.', "
               "'Merged into order ' || c.order_number || ' of the same table.') ORDER BY c.id LIMIT 1) "
               "WHERE status = 'cancelled' AND merged_into IS NULL AND table_id IS NOT NULL "
               "AND (cancel_reason LIKE 'Réunie à la commande %' OR cancel_reason LIKE 'Merged into order %');",
    });

    // --- Table bookings ----------------------------------------------------------------------

    // The bookings of an establishment over a span of time (a day, the next ones).
    group.statements.push_back({
        .name = "idx_rest_resa_est_time",
        .sql = "CREATE INDEX idx_rest_resa_est_time ON restaurant_reservations (establishment_id, reserved_at);",
    });
    // The booked rows of one dining table, which the overlap rules read.
    group.statements.push_back({
        .name = "idx_rest_resa_table",
        .sql = "CREATE INDEX idx_rest_resa_table ON restaurant_reservations (table_id, status);",
    });
    group.statements.push_back({
        .name = "trg_rest_resa_no_delete",
        .sql = "CREATE TRIGGER trg_rest_resa_no_delete BEFORE DELETE ON restaurant_reservations "
               "BEGIN SELECT RAISE(ABORT, 'Une réservation ne peut pas être supprimée : annulez-la.'); END;",
    });
    // Seated, cancelled and no-show bookings are closed; writing the same status again passes.
    group.statements.push_back({
        .name = "trg_rest_resa_final",
        .sql = "CREATE TRIGGER trg_rest_resa_final BEFORE UPDATE OF status ON restaurant_reservations "
               "WHEN OLD.status IN ('seated', 'cancelled', 'no_show') AND NEW.status <> OLD.status "
               "BEGIN SELECT RAISE(ABORT, 'Cette réservation est clôturée.'); END;",
    });
    // Checked on insert only.
    group.statements.push_back({
        .name = "trg_rest_resa_values",
        .sql = "CREATE TRIGGER trg_rest_resa_values BEFORE INSERT ON restaurant_reservations "
               "WHEN NEW.covers < 1 OR NEW.duration_minutes < 15 "
               "BEGIN SELECT RAISE(ABORT, 'Réservation invalide.'); END;",
    });
    // Two booked slots of one table conflict when each starts before the other ends. The
    // distance between the starts is taken in whole minutes, from julianday() of the stored
    // texts, so starts written at different UTC offsets compare as instants.
    group.statements.push_back({
        .name = "trg_rest_resa_overlap",
        .sql = "CREATE TRIGGER trg_rest_resa_overlap BEFORE INSERT ON restaurant_reservations "
               "WHEN NEW.status = 'booked' AND NEW.table_id IS NOT NULL AND EXISTS ("
               "SELECT 1 FROM restaurant_reservations r "
               "WHERE r.table_id = NEW.table_id AND r.id <> NEW.id AND r.deleted_at IS NULL AND r.status = 'booked' "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) < r.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'table_overlap: table déjà réservée sur ce créneau.'); END;",
    });
    group.statements.push_back({
        .name = "trg_rest_resa_overlap_upd",
        .sql = "CREATE TRIGGER trg_rest_resa_overlap_upd "
               "BEFORE UPDATE OF table_id, reserved_at, duration_minutes, status ON restaurant_reservations "
               "WHEN NEW.status = 'booked' AND NEW.table_id IS NOT NULL AND EXISTS ("
               "SELECT 1 FROM restaurant_reservations r "
               "WHERE r.table_id = NEW.table_id AND r.id <> NEW.id AND r.deleted_at IS NULL AND r.status = 'booked' "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) < r.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'table_overlap: table déjà réservée sur ce créneau.'); END;",
    });

    // From step 15 a seated party keeps its slot (billed or not): a booking of the table may not
    // overlap it any more than a booked one. Seating itself is never refused here: a party without
    // a table may sit wherever the room has space.
    group.statements.push_back({
        .name = "trg_drop_rest_resa_overlap",
        .sql = "DROP TRIGGER IF EXISTS trg_rest_resa_overlap;",
    });
    group.statements.push_back({
        .name = "trg_drop_rest_resa_overlap_upd",
        .sql = "DROP TRIGGER IF EXISTS trg_rest_resa_overlap_upd;",
    });
    group.statements.push_back({
        .name = "trg_rest_resa_slot",
        .sql = "CREATE TRIGGER trg_rest_resa_slot BEFORE INSERT ON restaurant_reservations "
               "WHEN NEW.status = 'booked' AND NEW.table_id IS NOT NULL AND EXISTS ("
               "SELECT 1 FROM restaurant_reservations r "
               "WHERE r.table_id = NEW.table_id AND r.id <> NEW.id AND r.deleted_at IS NULL "
               "AND r.status IN ('booked', 'seated') "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) < r.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'table_overlap: table déjà réservée sur ce créneau.'); END;",
    });
    group.statements.push_back({
        .name = "trg_rest_resa_slot_upd",
        .sql = "CREATE TRIGGER trg_rest_resa_slot_upd "
               "BEFORE UPDATE OF table_id, reserved_at, duration_minutes, status ON restaurant_reservations "
               "WHEN NEW.status = 'booked' AND NEW.table_id IS NOT NULL AND EXISTS ("
               "SELECT 1 FROM restaurant_reservations r "
               "WHERE r.table_id = NEW.table_id AND r.id <> NEW.id AND r.deleted_at IS NULL "
               "AND r.status IN ('booked', 'seated') "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) < r.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'table_overlap: table déjà réservée sur ce créneau.'); END;",
    });

    // From step 16 the slot rule checks the writes of this computer only. A booking made on
    // another computer while the two were apart is written by the synchronisation even when it
    // meets one held here: both are kept and the person is told to move one (the booking-clash
    // rule of the synchronisation). The applier writes every pulled row with sync_status
    // "synced" in the statement itself, and every write of this computer sets "pending"
    // (tracked writes, the rules' own writes, « Comparer »), so the row being written says
    // whose write it is, with no state outside the statement. Marking a row sent touches only
    // sync_status, which these rules do not watch. The rules keep their names.
    group.statements.push_back({
        .name = "trg_drop_rest_resa_slot",
        .sql = "DROP TRIGGER IF EXISTS trg_rest_resa_slot;",
    });
    group.statements.push_back({
        .name = "trg_drop_rest_resa_slot_upd",
        .sql = "DROP TRIGGER IF EXISTS trg_rest_resa_slot_upd;",
    });
    group.statements.push_back({
        .name = "trg_rest_resa_slot_here",
        .sql = "CREATE TRIGGER trg_rest_resa_slot BEFORE INSERT ON restaurant_reservations "
               "WHEN NEW.sync_status IS NOT 'synced' AND NEW.status = 'booked' AND NEW.table_id IS NOT NULL AND EXISTS ("
               "SELECT 1 FROM restaurant_reservations r "
               "WHERE r.table_id = NEW.table_id AND r.id <> NEW.id AND r.deleted_at IS NULL "
               "AND r.status IN ('booked', 'seated') "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) < r.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'table_overlap: table déjà réservée sur ce créneau.'); END;",
    });
    group.statements.push_back({
        .name = "trg_rest_resa_slot_here_upd",
        .sql = "CREATE TRIGGER trg_rest_resa_slot_upd "
               "BEFORE UPDATE OF table_id, reserved_at, duration_minutes, status ON restaurant_reservations "
               "WHEN NEW.sync_status IS NOT 'synced' AND NEW.status = 'booked' AND NEW.table_id IS NOT NULL AND EXISTS ("
               "SELECT 1 FROM restaurant_reservations r "
               "WHERE r.table_id = NEW.table_id AND r.id <> NEW.id AND r.deleted_at IS NULL "
               "AND r.status IN ('booked', 'seated') "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) < r.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'table_overlap: table déjà réservée sur ce créneau.'); END;",
    });

    // From step 17 only booked rows take part in the slot rule: a seated party no longer blocks a
    // booking of its table (the bookings screen asks about it while the party's order is open),
    // and seating is never refused by it.
    group.statements.push_back({
        .name = "trg_drop_rest_resa_slot_here",
        .sql = "DROP TRIGGER IF EXISTS trg_rest_resa_slot;",
    });
    group.statements.push_back({
        .name = "trg_drop_rest_resa_slot_here_upd",
        .sql = "DROP TRIGGER IF EXISTS trg_rest_resa_slot_upd;",
    });
    group.statements.push_back({
        .name = "trg_rest_resa_booked_here",
        .sql = "CREATE TRIGGER trg_rest_resa_slot BEFORE INSERT ON restaurant_reservations "
               "WHEN NEW.sync_status IS NOT 'synced' AND NEW.status = 'booked' AND NEW.table_id IS NOT NULL AND EXISTS ("
               "SELECT 1 FROM restaurant_reservations r "
               "WHERE r.table_id = NEW.table_id AND r.id <> NEW.id AND r.deleted_at IS NULL AND r.status = 'booked' "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) < r.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'table_overlap: table déjà réservée sur ce créneau.'); END;",
    });
    group.statements.push_back({
        .name = "trg_rest_resa_booked_here_upd",
        .sql = "CREATE TRIGGER trg_rest_resa_slot_upd "
               "BEFORE UPDATE OF table_id, reserved_at, duration_minutes, status ON restaurant_reservations "
               "WHEN NEW.sync_status IS NOT 'synced' AND NEW.status = 'booked' AND NEW.table_id IS NOT NULL AND EXISTS ("
               "SELECT 1 FROM restaurant_reservations r "
               "WHERE r.table_id = NEW.table_id AND r.id <> NEW.id AND r.deleted_at IS NULL AND r.status = 'booked' "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.reserved_at) - julianday(r.reserved_at)) * 1440) < r.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'table_overlap: table déjà réservée sur ce créneau.'); END;",
    });

    // Whether a document number is already held, looked up by the numbering before it draws one:
    // a keyed look-up, not a walk over the documents.
    group.statements.push_back({
        .name = "idx_restaurant_orders_order_number",
        .sql = "CREATE INDEX IF NOT EXISTS idx_restaurant_orders_order_number ON restaurant_orders (establishment_id, order_number);",
    });
    return group;
}
