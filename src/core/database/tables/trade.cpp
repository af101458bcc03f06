// Tables of the trade domain: price lists, packagings, delivery notes, bills of materials, production orders.
//
// Amounts are in minor units of the organisation's currency, quantities in thousandths of the
// product's unit, rates in basis points (10000 is 100 %).

#include "core/database/tables/domains.h"

TableGroup tradeTables()
{
    TableGroup group { .domain = "trade" };

    // The wholesale price lists of an establishment; an inactive list leaves its customers at public prices.
    group.tables.push_back({
        .name = "price_lists",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Kept unique among the live lists, ignoring case, by its writer alone.
            { .name = "name", .type = ColumnType::Text },
            // Discount on the sale price of the products that have no applicable tier, 0 to 10000.
            { .name = "discount_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 11,
        .entityName = "price_list",
    });

    // The quantity tiers of a list: a product's unit price from a minimum quantity on. A tier is
    // never changed; a new set soft-deletes the old one.
    group.tables.push_back({
        .name = "price_list_items",
        .columns = withSyncColumns({
            { .name = "price_list_id", .type = ColumnType::Text, .references = "price_lists" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // 0 makes the tier apply to any quantity.
            { .name = "min_quantity", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "price", .type = ColumnType::Integer },
        }),
        .createdIn = 11,
        .entityName = "price_list_item",
    });

    // The packs a product is sold by (a carton, a pallet), each with its own barcode.
    group.tables.push_back({
        .name = "product_packagings",
        .columns = withSyncColumns({
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "name", .type = ColumnType::Text },
            // Quantity of the product in one pack.
            { .name = "quantity", .type = ColumnType::Integer },
            { .name = "barcode", .type = ColumnType::Text, .nullable = true },
            // The pack proposed first; its writer keeps one per product.
            { .name = "is_default", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false) },
        }),
        .createdIn = 11,
        .entityName = "product_packaging",
    });

    // One delivery of the goods of a sale to its customer; a sale may be delivered in several notes.
    group.tables.push_back({
        .name = "delivery_notes",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // "BL-…"
            { .name = "reference", .type = ColumnType::Text },
            { .name = "sale_id", .type = ColumnType::Text, .references = "sales" },
            { .name = "customer_id", .type = ColumnType::Text, .references = "customers" },
            // "prepared", "delivered" or "cancelled"; the last two are final.
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("prepared") },
            // A calendar day, "YYYY-MM-DD".
            { .name = "delivery_day", .type = ColumnType::Text },
            { .name = "address", .type = ColumnType::Text, .nullable = true },
            { .name = "carrier", .type = ColumnType::Text, .nullable = true },
            // The vehicle's registration.
            { .name = "vehicle", .type = ColumnType::Text, .nullable = true },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "delivered_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "received_by", .type = ColumnType::Text, .nullable = true },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 11,
        .entityName = "delivery_note",
    });

    // How much of one sale line a note delivers; written once with its note, never changed.
    group.tables.push_back({
        .name = "delivery_note_items",
        .columns = withSyncColumns({
            { .name = "note_id", .type = ColumnType::Text, .references = "delivery_notes" },
            { .name = "sale_item_id", .type = ColumnType::Text, .references = "sale_items" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // The sale line's product name as it was sold.
            { .name = "description", .type = ColumnType::Text },
            { .name = "quantity", .type = ColumnType::Integer },
        }),
        .createdIn = 11,
        .entityName = "delivery_note_item",
    });

    // One version of the bill of materials of a product: what one batch yields and costs. A new
    // version retires the old one, which stays for the orders planned from it.
    group.tables.push_back({
        .name = "production_boms",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // The finished product.
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "output_quantity", .type = ColumnType::Integer },
            { .name = "labor_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "overhead_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // The operating procedure.
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 11,
        .entityName = "production_bom",
    });

    // A material of a bill of materials with the quantity one batch consumes.
    group.tables.push_back({
        .name = "production_bom_items",
        .columns = withSyncColumns({
            { .name = "bom_id", .type = ColumnType::Text, .references = "production_boms" },
            { .name = "component_id", .type = ColumnType::Text, .references = "products" },
            { .name = "quantity", .type = ColumnType::Integer },
        }),
        .createdIn = 11,
        .entityName = "production_bom_item",
    });

    // The making of a quantity of one product into a warehouse, from planning to completion;
    // its costs are fixed when it is done.
    group.tables.push_back({
        .name = "production_orders",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // "OF-…"
            { .name = "reference", .type = ColumnType::Text },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // The bill in force at planning; later versions of the bill leave the order as it was.
            { .name = "bom_id", .type = ColumnType::Text, .nullable = true, .references = "production_boms" },
            // Gives the materials and receives the product.
            { .name = "warehouse_id", .type = ColumnType::Text, .references = "warehouses" },
            { .name = "planned_quantity", .type = ColumnType::Integer },
            { .name = "produced_quantity", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            // "planned", "in_progress", "done" or "cancelled"; the last two are final.
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("planned") },
            // A calendar day, "YYYY-MM-DD".
            { .name = "planned_day", .type = ColumnType::Text },
            { .name = "started_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "completed_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "material_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // Scaled from the bill at planning, as entered at completion.
            { .name = "labor_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "overhead_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // Cost of one unit of the product made; it becomes the product's purchase price.
            { .name = "unit_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 11,
        .entityName = "production_order",
    });

    // A material of a production order, with the quantities planned and consumed and its unit cost.
    group.tables.push_back({
        .name = "production_order_items",
        .columns = withSyncColumns({
            { .name = "order_id", .type = ColumnType::Text, .references = "production_orders" },
            { .name = "component_id", .type = ColumnType::Text, .references = "products" },
            { .name = "planned_quantity", .type = ColumnType::Integer },
            { .name = "consumed_quantity", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            // The material's purchase price per unit, taken at planning and again at completion.
            { .name = "unit_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
        }),
        .createdIn = 11,
        .entityName = "production_order_item",
    });

    // Price lists and their tiers.
    group.statements.push_back({
        .name = "idx_price_list_items_list",
        .sql = "CREATE INDEX idx_price_list_items_list ON price_list_items (price_list_id, product_id);",
    });
    // One live tier per list, product and minimum quantity; replaced tiers do not count.
    group.statements.push_back({
        .name = "idx_price_list_items_tier",
        .sql = "CREATE UNIQUE INDEX idx_price_list_items_tier ON price_list_items (price_list_id, product_id, min_quantity) "
               "WHERE deleted_at IS NULL;",
    });
    group.statements.push_back({
        .name = "trg_price_list_values",
        .sql = "CREATE TRIGGER trg_price_list_values BEFORE INSERT ON price_lists "
               "WHEN NEW.discount_bp < 0 OR NEW.discount_bp > 10000 "
               "BEGIN SELECT RAISE(ABORT, 'Remise de grille invalide.'); END;",
    });
    group.statements.push_back({
        .name = "trg_price_list_items_values",
        .sql = "CREATE TRIGGER trg_price_list_items_values BEFORE INSERT ON price_list_items "
               "WHEN NEW.price < 0 OR NEW.min_quantity < 0 "
               "BEGIN SELECT RAISE(ABORT, 'Prix de grille invalide.'); END;",
    });

    // Packagings.
    group.statements.push_back({
        .name = "idx_packagings_product",
        .sql = "CREATE INDEX idx_packagings_product ON product_packagings (product_id);",
    });
    // A barcode names at most one live packaging; packagings without one are not limited.
    group.statements.push_back({
        .name = "idx_packagings_barcode",
        .sql = "CREATE UNIQUE INDEX idx_packagings_barcode ON product_packagings (barcode) "
               "WHERE barcode IS NOT NULL AND deleted_at IS NULL;",
    });
    group.statements.push_back({
        .name = "trg_packagings_values",
        .sql = "CREATE TRIGGER trg_packagings_values BEFORE INSERT ON product_packagings "
               "WHEN NEW.quantity <= 0 "
               "BEGIN SELECT RAISE(ABORT, 'Conditionnement invalide.'); END;",
    });

    // Delivery notes: the lists per status and day, the notes of a sale, the lines of a note and
    // the delivered quantity of a sale line.
    group.statements.push_back({
        .name = "idx_delivery_notes_est",
        .sql = "CREATE INDEX idx_delivery_notes_est ON delivery_notes (establishment_id, status, delivery_day);",
    });
    group.statements.push_back({
        .name = "idx_delivery_notes_sale",
        .sql = "CREATE INDEX idx_delivery_notes_sale ON delivery_notes (sale_id);",
    });
    group.statements.push_back({
        .name = "idx_delivery_note_items_note",
        .sql = "CREATE INDEX idx_delivery_note_items_note ON delivery_note_items (note_id);",
    });
    group.statements.push_back({
        .name = "idx_delivery_note_items_sale_item",
        .sql = "CREATE INDEX idx_delivery_note_items_sale_item ON delivery_note_items (sale_item_id);",
    });
    group.statements.push_back({
        .name = "trg_delivery_notes_no_delete",
        .sql = "CREATE TRIGGER trg_delivery_notes_no_delete BEFORE DELETE ON delivery_notes "
               "BEGIN SELECT RAISE(ABORT, 'Un bon de livraison ne peut pas être supprimé : annulez-le.'); END;",
    });
    group.statements.push_back({
        .name = "trg_delivery_notes_final",
        .sql = "CREATE TRIGGER trg_delivery_notes_final BEFORE UPDATE OF status ON delivery_notes "
               "WHEN OLD.status IN ('delivered', 'cancelled') AND NEW.status <> OLD.status "
               "BEGIN SELECT RAISE(ABORT, 'Ce bon de livraison est clôturé.'); END;",
    });
    group.statements.push_back({
        .name = "trg_delivery_note_items_no_delete",
        .sql = "CREATE TRIGGER trg_delivery_note_items_no_delete BEFORE DELETE ON delivery_note_items "
               "BEGIN SELECT RAISE(ABORT, 'Une ligne de bon de livraison ne peut pas être supprimée.'); END;",
    });
    // What the notes that are not cancelled deliver of a sale line, the new line included, stays
    // within the quantity sold. The lines' and notes' deletion marks are not looked at. Without
    // the sale line the comparison is not met and the foreign key decides.
    group.statements.push_back({
        .name = "trg_delivery_note_items_qty",
        .sql = "CREATE TRIGGER trg_delivery_note_items_qty BEFORE INSERT ON delivery_note_items "
               "WHEN NEW.quantity <= 0 "
               "OR NEW.quantity + COALESCE((SELECT SUM(i.quantity) FROM delivery_note_items i "
               "JOIN delivery_notes n ON n.id = i.note_id "
               "WHERE i.sale_item_id = NEW.sale_item_id AND n.status <> 'cancelled'), 0) "
               "> (SELECT s.quantity FROM sale_items s WHERE s.id = NEW.sale_item_id) "
               "BEGIN SELECT RAISE(ABORT, 'delivery_exceeds_sale: quantité livrée supérieure à la quantité vendue.'); END;",
    });

    // Bills of materials: at most one live, active bill per product.
    group.statements.push_back({
        .name = "idx_production_boms_product",
        .sql = "CREATE UNIQUE INDEX idx_production_boms_product ON production_boms (product_id) "
               "WHERE deleted_at IS NULL AND is_active = 1;",
    });
    group.statements.push_back({
        .name = "idx_production_bom_items_bom",
        .sql = "CREATE INDEX idx_production_bom_items_bom ON production_bom_items (bom_id);",
    });
    group.statements.push_back({
        .name = "trg_production_boms_values",
        .sql = "CREATE TRIGGER trg_production_boms_values BEFORE INSERT ON production_boms "
               "WHEN NEW.output_quantity <= 0 OR NEW.labor_cost < 0 OR NEW.overhead_cost < 0 "
               "BEGIN SELECT RAISE(ABORT, 'Nomenclature invalide.'); END;",
    });
    // A bill never consumes its own product; a bill that does not exist is left to the foreign key.
    group.statements.push_back({
        .name = "trg_production_bom_items_values",
        .sql = "CREATE TRIGGER trg_production_bom_items_values BEFORE INSERT ON production_bom_items "
               "WHEN NEW.quantity <= 0 "
               "OR NEW.component_id = (SELECT b.product_id FROM production_boms b WHERE b.id = NEW.bom_id) "
               "BEGIN SELECT RAISE(ABORT, 'Composant de nomenclature invalide.'); END;",
    });

    // Production orders: the lists per status tab and day, and the lines of an order.
    group.statements.push_back({
        .name = "idx_production_orders_est",
        .sql = "CREATE INDEX idx_production_orders_est ON production_orders (establishment_id, status, planned_day);",
    });
    group.statements.push_back({
        .name = "idx_production_order_items_order",
        .sql = "CREATE INDEX idx_production_order_items_order ON production_order_items (order_id);",
    });
    group.statements.push_back({
        .name = "trg_production_orders_no_delete",
        .sql = "CREATE TRIGGER trg_production_orders_no_delete BEFORE DELETE ON production_orders "
               "BEGIN SELECT RAISE(ABORT, 'Un ordre de fabrication ne peut pas être supprimé : annulez-le.'); END;",
    });
    group.statements.push_back({
        .name = "trg_production_orders_final",
        .sql = "CREATE TRIGGER trg_production_orders_final BEFORE UPDATE OF status ON production_orders "
               "WHEN OLD.status IN ('done', 'cancelled') AND NEW.status <> OLD.status "
               "BEGIN SELECT RAISE(ABORT, 'Cet ordre de fabrication est clôturé.'); END;",
    });
    // The produced quantity is read as the same update leaves it.
    group.statements.push_back({
        .name = "trg_production_orders_done",
        .sql = "CREATE TRIGGER trg_production_orders_done BEFORE UPDATE OF status ON production_orders "
               "WHEN NEW.status = 'done' AND NEW.produced_quantity <= 0 "
               "BEGIN SELECT RAISE(ABORT, 'Quantité produite invalide.'); END;",
    });
    // The stored status decides, so the update that completes an order may still write its costs.
    // An order completed on two computers apart holds two outputs: the first (the smaller id)
    // stands, and the order's figures may then change to its quantity and unit cost, never to
    // others (the other completion is taken back). Ensured, so that a file already at its
    // version receives this definition when it is next opened.
    group.statements.push_back({
        .name = "trg_production_orders_costs_frozen",
        .sql = "CREATE TRIGGER IF NOT EXISTS trg_production_orders_costs_frozen BEFORE UPDATE OF material_cost, labor_cost, "
               "overhead_cost, unit_cost, produced_quantity ON production_orders "
               "WHEN OLD.status = 'done' AND NOT EXISTS (SELECT 1 FROM stock_movements m WHERE m.id = "
               "(SELECT MIN(f.id) FROM stock_movements f WHERE f.reference_type = 'production_order' "
               "AND f.reference_id = OLD.id AND f.movement_type = 'production_in') "
               "AND m.quantity_in = NEW.produced_quantity AND m.unit_cost = NEW.unit_cost "
               "AND (SELECT COUNT(*) FROM stock_movements s WHERE s.reference_type = 'production_order' "
               "AND s.reference_id = OLD.id AND s.movement_type = 'production_in') > 1) "
               "BEGIN SELECT RAISE(ABORT, 'Les coûts d''un ordre terminé sont figés.'); END;",
    });
    group.statements.push_back({
        .name = "trg_production_order_items_no_delete",
        .sql = "CREATE TRIGGER trg_production_order_items_no_delete BEFORE DELETE ON production_order_items "
               "BEGIN SELECT RAISE(ABORT, 'Une ligne d''ordre de fabrication ne peut pas être supprimée.'); END;",
    });

    // Whether a document number is already held, looked up by the numbering before it draws one:
    // a keyed look-up, not a walk over the documents.
    group.statements.push_back({
        .name = "idx_delivery_notes_reference",
        .sql = "CREATE INDEX IF NOT EXISTS idx_delivery_notes_reference ON delivery_notes (establishment_id, reference);",
    });
    group.statements.push_back({
        .name = "idx_production_orders_reference",
        .sql = "CREATE INDEX IF NOT EXISTS idx_production_orders_reference ON production_orders (establishment_id, reference);",
    });
    return group;
}
