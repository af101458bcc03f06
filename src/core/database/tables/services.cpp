// Tables of the services domain: salon, laundry, service quotes and contracts.

#include "core/database/tables/domains.h"

TableGroup servicesTables()
{
    TableGroup group { .domain = "services" };

    // The people of a salon who perform services, each with a commission rate and an agenda colour.
    group.tables.push_back({
        .name = "beauty_staff",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "full_name", .type = ColumnType::Text },
            { .name = "phone", .type = ColumnType::Text, .nullable = true },
            // The member's own user account, when there is one.
            { .name = "user_id", .type = ColumnType::Text, .nullable = true, .references = "users" },
            // Applies to a booked service that has no rate of its own.
            { .name = "commission_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // 32-bit ARGB held as the unsigned number: 0xFF8E24AA, an opaque purple.
            { .name = "color", .type = ColumnType::Integer, .defaultValue = defaultInteger(4287505578) },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 10,
        .rowClass = "BeautyStaffMember",
        .entityName = "beauty_staff",
    });

    // The services a salon offers; name, price and tax rate come from the catalogue product.
    group.tables.push_back({
        .name = "beauty_services",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "duration_minutes", .type = ColumnType::Integer },
            // Null: the rate of the member who performs the service applies (0 means no commission).
            { .name = "commission_bp", .type = ColumnType::Integer, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 10,
        .rowClass = "SalonService",
        .entityName = "beauty_service",
    });

    // One booking of a client with one staff member, from `start_at` for `duration_minutes`.
    group.tables.push_back({
        .name = "beauty_appointments",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Document number "RDV-…"; not unique.
            { .name = "reference", .type = ColumnType::Text },
            // Null for a client known by name only.
            { .name = "customer_id", .type = ColumnType::Text, .nullable = true, .references = "customers" },
            { .name = "customer_name", .type = ColumnType::Text },
            { .name = "phone", .type = ColumnType::Text, .nullable = true },
            { .name = "staff_id", .type = ColumnType::Text, .references = "beauty_staff" },
            { .name = "start_at", .type = ColumnType::DateTime },
            { .name = "duration_minutes", .type = ColumnType::Integer },
            // "booked" and "in_service" are open; "done", "cancelled" and "no_show" are final.
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("booked") },
            // The sale that settled the appointment, set with the status "done".
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 10,
        .entityName = "beauty_appointment",
    });

    // One service booked within an appointment, with its price and the commission of its performer.
    group.tables.push_back({
        .name = "beauty_appointment_items",
        .columns = withSyncColumns({
            { .name = "appointment_id", .type = ColumnType::Text, .references = "beauty_appointments" },
            { .name = "service_id", .type = ColumnType::Text, .references = "beauty_services" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "staff_id", .type = ColumnType::Text, .references = "beauty_staff" },
            { .name = "description", .type = ColumnType::Text },
            { .name = "unit_price", .type = ColumnType::Integer },
            { .name = "duration_minutes", .type = ColumnType::Integer },
            // Fixed at booking; the base and the amount are worked out at checkout.
            { .name = "commission_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "commission_base", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "commission_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // Set at checkout: from then on the line is paid and its price and commission frozen.
            { .name = "sale_item_id", .type = ColumnType::Text, .nullable = true, .references = "sale_items" },
        }),
        .createdIn = 10,
        .entityName = "beauty_appointment_item",
    });

    // One deposit of articles at the laundry counter, sold at once and later collected or delivered.
    group.tables.push_back({
        .name = "laundry_orders",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Document number "PR-…"; not unique.
            { .name = "reference", .type = ColumnType::Text },
            { .name = "customer_id", .type = ColumnType::Text, .references = "customers" },
            { .name = "received_at", .type = ColumnType::DateTime },
            // Calendar day "YYYY-MM-DD".
            { .name = "promised_day", .type = ColumnType::Text },
            // "received", "in_progress", "ready", then "delivered" or "cancelled" (both final).
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("received") },
            // "pickup" or "delivery".
            { .name = "delivery_mode", .type = ColumnType::Text, .defaultValue = defaultText("pickup") },
            { .name = "delivery_address", .type = ColumnType::Text, .nullable = true },
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            { .name = "total_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            { .name = "ready_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "delivered_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "delivered_to", .type = ColumnType::Text, .nullable = true },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 10,
        .entityName = "laundry_order",
    });

    // One piece left in a deposit, found again by the tag code printed on its label.
    group.tables.push_back({
        .name = "laundry_items",
        .columns = withSyncColumns({
            { .name = "order_id", .type = ColumnType::Text, .references = "laundry_orders" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "description", .type = ColumnType::Text },
            // The deposit's reference, a dash and the piece's number on at least two digits.
            { .name = "tag_code", .type = ColumnType::Text },
            { .name = "color", .type = ColumnType::Text, .nullable = true },
            { .name = "remarks", .type = ColumnType::Text, .nullable = true },
            { .name = "unit_price", .type = ColumnType::Integer },
            { .name = "tax_rate_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // "received", "washing", "ironing", "ready" or "delivered".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("received") },
            { .name = "sort_order", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
        }),
        .createdIn = 10,
        .entityName = "laundry_item",
    });

    // A quote given to a customer before the work, turned into a sale once invoiced.
    group.tables.push_back({
        .name = "service_quotes",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Document number "DVS-…"; not unique.
            { .name = "quote_number", .type = ColumnType::Text },
            { .name = "customer_id", .type = ColumnType::Text, .references = "customers" },
            { .name = "title", .type = ColumnType::Text },
            { .name = "issue_date", .type = ColumnType::DateTime },
            // The last calendar day on which the quote holds.
            { .name = "valid_until", .type = ColumnType::Text },
            // "draft", "sent", "accepted", "refused", then "invoiced" or "cancelled" (both final).
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("draft") },
            { .name = "global_discount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "total_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 10,
        .entityName = "service_quote",
    });

    // One quoted line; a rewrite of the quote retires the old lines and inserts new ones.
    group.tables.push_back({
        .name = "service_quote_items",
        .columns = withSyncColumns({
            { .name = "quote_id", .type = ColumnType::Text, .references = "service_quotes" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "description", .type = ColumnType::Text },
            { .name = "quantity", .type = ColumnType::Integer },
            { .name = "unit_price", .type = ColumnType::Integer },
            // Taken off the whole line, not off each unit.
            { .name = "discount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "tax_rate_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "sort_order", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
        }),
        .createdIn = 10,
        .entityName = "service_quote_item",
    });

    // A customer's periodic contract (subscription, maintenance, guarding), invoiced once per period.
    group.tables.push_back({
        .name = "service_contracts",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Document number "CTR-…".
            { .name = "reference", .type = ColumnType::Text },
            { .name = "customer_id", .type = ColumnType::Text, .references = "customers" },
            { .name = "title", .type = ColumnType::Text },
            // "monthly", "quarterly" or "yearly".
            { .name = "period", .type = ColumnType::Text },
            // Calendar days: the first due day, the first due day not yet invoiced, the last day.
            { .name = "start_day", .type = ColumnType::Text },
            { .name = "next_invoice_day", .type = ColumnType::Text },
            { .name = "end_day", .type = ColumnType::Text, .nullable = true },
            // "active", "suspended" or "ended".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("active") },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 10,
        .entityName = "service_contract",
    });

    // One service billed at every due day of its contract.
    group.tables.push_back({
        .name = "service_contract_items",
        .columns = withSyncColumns({
            { .name = "contract_id", .type = ColumnType::Text, .references = "service_contracts" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            { .name = "description", .type = ColumnType::Text },
            { .name = "quantity", .type = ColumnType::Integer },
            { .name = "unit_price", .type = ColumnType::Integer },
            { .name = "tax_rate_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
        }),
        .createdIn = 10,
        .entityName = "service_contract_item",
    });

    // One invoiced period of a contract and the sale that invoiced it; a period is invoiced once.
    group.tables.push_back({
        .name = "service_contract_invoices",
        .columns = withSyncColumns({
            { .name = "contract_id", .type = ColumnType::Text, .references = "service_contracts" },
            { .name = "sale_id", .type = ColumnType::Text, .references = "sales" },
            // The due day invoiced and the day before the following due day.
            { .name = "period_start", .type = ColumnType::Text },
            { .name = "period_end", .type = ColumnType::Text },
        }),
        .uniqueKeys = { { "contract_id", "period_start" } },
        .createdIn = 10,
        .entityName = "service_contract_invoice",
    });

    // The day agenda and the commission report select by establishment and start time.
    group.statements.push_back({
        .name = "idx_beauty_appt_est_time",
        .sql = "CREATE INDEX idx_beauty_appt_est_time ON beauty_appointments (establishment_id, start_at);",
    });
    // Serves the search for a member's open appointments.
    group.statements.push_back({
        .name = "idx_beauty_appt_staff",
        .sql = "CREATE INDEX idx_beauty_appt_staff ON beauty_appointments (staff_id, status);",
    });
    group.statements.push_back({
        .name = "idx_beauty_items_appt",
        .sql = "CREATE INDEX idx_beauty_items_appt ON beauty_appointment_items (appointment_id);",
    });
    // One live service per catalogue product and establishment.
    group.statements.push_back({
        .name = "idx_beauty_services_product",
        .sql = "CREATE UNIQUE INDEX idx_beauty_services_product ON beauty_services (establishment_id, product_id) "
               "WHERE deleted_at IS NULL;",
    });
    // An open appointment may not overlap another open, live appointment of the same member:
    // the offset in whole minutes between the two starts must not fall strictly between minus the
    // new duration and the other's duration. Appointments that only touch do not overlap.
    group.statements.push_back({
        .name = "trg_beauty_overlap",
        .sql = "CREATE TRIGGER trg_beauty_overlap BEFORE INSERT ON beauty_appointments "
               "WHEN NEW.status IN ('booked', 'in_service') AND EXISTS (SELECT 1 FROM beauty_appointments a "
               "WHERE a.staff_id = NEW.staff_id AND a.id <> NEW.id AND a.deleted_at IS NULL "
               "AND a.status IN ('booked', 'in_service') "
               "AND round((julianday(NEW.start_at) - julianday(a.start_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.start_at) - julianday(a.start_at)) * 1440) < a.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'staff_overlap: cet employé a déjà un rendez-vous sur ce créneau.'); END;",
    });
    // The same test when an appointment is moved, resized, given to another member or reopened.
    group.statements.push_back({
        .name = "trg_beauty_overlap_upd",
        .sql = "CREATE TRIGGER trg_beauty_overlap_upd BEFORE UPDATE OF staff_id, start_at, duration_minutes, status "
               "ON beauty_appointments "
               "WHEN NEW.status IN ('booked', 'in_service') AND EXISTS (SELECT 1 FROM beauty_appointments a "
               "WHERE a.staff_id = NEW.staff_id AND a.id <> NEW.id AND a.deleted_at IS NULL "
               "AND a.status IN ('booked', 'in_service') "
               "AND round((julianday(NEW.start_at) - julianday(a.start_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.start_at) - julianday(a.start_at)) * 1440) < a.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'staff_overlap: cet employé a déjà un rendez-vous sur ce créneau.'); END;",
    });
    // From step 16 the overlap rule checks the writes of this computer only: an appointment made
    // on another computer while the two were apart is written by the synchronisation beside the
    // one held here, and the person is told to move one (restaurant.cpp says how the row being
    // written tells a pulled write from this computer's). The rules keep their names.
    group.statements.push_back({
        .name = "trg_drop_beauty_overlap",
        .sql = "DROP TRIGGER IF EXISTS trg_beauty_overlap;",
    });
    group.statements.push_back({
        .name = "trg_drop_beauty_overlap_upd",
        .sql = "DROP TRIGGER IF EXISTS trg_beauty_overlap_upd;",
    });
    group.statements.push_back({
        .name = "trg_beauty_overlap_here",
        .sql = "CREATE TRIGGER trg_beauty_overlap BEFORE INSERT ON beauty_appointments "
               "WHEN NEW.sync_status IS NOT 'synced' AND NEW.status IN ('booked', 'in_service') AND EXISTS ("
               "SELECT 1 FROM beauty_appointments a "
               "WHERE a.staff_id = NEW.staff_id AND a.id <> NEW.id AND a.deleted_at IS NULL "
               "AND a.status IN ('booked', 'in_service') "
               "AND round((julianday(NEW.start_at) - julianday(a.start_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.start_at) - julianday(a.start_at)) * 1440) < a.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'staff_overlap: cet employé a déjà un rendez-vous sur ce créneau.'); END;",
    });
    group.statements.push_back({
        .name = "trg_beauty_overlap_here_upd",
        .sql = "CREATE TRIGGER trg_beauty_overlap_upd BEFORE UPDATE OF staff_id, start_at, duration_minutes, status "
               "ON beauty_appointments "
               "WHEN NEW.sync_status IS NOT 'synced' AND NEW.status IN ('booked', 'in_service') AND EXISTS ("
               "SELECT 1 FROM beauty_appointments a "
               "WHERE a.staff_id = NEW.staff_id AND a.id <> NEW.id AND a.deleted_at IS NULL "
               "AND a.status IN ('booked', 'in_service') "
               "AND round((julianday(NEW.start_at) - julianday(a.start_at)) * 1440) > -NEW.duration_minutes "
               "AND round((julianday(NEW.start_at) - julianday(a.start_at)) * 1440) < a.duration_minutes) "
               "BEGIN SELECT RAISE(ABORT, 'staff_overlap: cet employé a déjà un rendez-vous sur ce créneau.'); END;",
    });
    // Checked at booking only; the salon module keeps later durations at 5 minutes or more.
    group.statements.push_back({
        .name = "trg_beauty_appt_values",
        .sql = "CREATE TRIGGER trg_beauty_appt_values BEFORE INSERT ON beauty_appointments "
               "WHEN NEW.duration_minutes < 5 "
               "BEGIN SELECT RAISE(ABORT, 'Rendez-vous invalide.'); END;",
    });
    group.statements.push_back({
        .name = "trg_beauty_appt_no_delete",
        .sql = "CREATE TRIGGER trg_beauty_appt_no_delete BEFORE DELETE ON beauty_appointments "
               "BEGIN SELECT RAISE(ABORT, 'Un rendez-vous ne peut pas être supprimé : annulez-le.'); END;",
    });
    group.statements.push_back({
        .name = "trg_beauty_appt_final",
        .sql = "CREATE TRIGGER trg_beauty_appt_final BEFORE UPDATE OF status ON beauty_appointments "
               "WHEN OLD.status IN ('done', 'cancelled', 'no_show') AND NEW.status <> OLD.status "
               "BEGIN SELECT RAISE(ABORT, 'Ce rendez-vous est clôturé.'); END;",
    });
    // A paid line keeps its price, performer and commission, even against a write of the same value.
    group.statements.push_back({
        .name = "trg_beauty_items_frozen",
        .sql = "CREATE TRIGGER trg_beauty_items_frozen BEFORE UPDATE OF unit_price, commission_amount, "
               "commission_base, staff_id ON beauty_appointment_items "
               "WHEN OLD.sale_item_id IS NOT NULL "
               "BEGIN SELECT RAISE(ABORT, 'Une prestation encaissée est figée.'); END;",
    });
    // Checked at insert only.
    group.statements.push_back({
        .name = "trg_beauty_services_values",
        .sql = "CREATE TRIGGER trg_beauty_services_values BEFORE INSERT ON beauty_services "
               "WHEN NEW.duration_minutes < 5 "
               "OR (NEW.commission_bp IS NOT NULL AND (NEW.commission_bp < 0 OR NEW.commission_bp > 10000)) "
               "BEGIN SELECT RAISE(ABORT, 'Prestation invalide.'); END;",
    });

    // The counter lists an establishment's deposits by status and promised day.
    group.statements.push_back({
        .name = "idx_laundry_orders_est",
        .sql = "CREATE INDEX idx_laundry_orders_est ON laundry_orders (establishment_id, status, promised_day);",
    });
    group.statements.push_back({
        .name = "idx_laundry_items_order",
        .sql = "CREATE INDEX idx_laundry_items_order ON laundry_items (order_id);",
    });
    // A tag code is used once in the whole table, soft-deleted rows included.
    group.statements.push_back({
        .name = "idx_laundry_items_tag",
        .sql = "CREATE UNIQUE INDEX idx_laundry_items_tag ON laundry_items (tag_code);",
    });
    // The counter's search by reference, customer or tag: a trigram index over the references and
    // one over the tags, beside the customers' (partner tables); the deposits of the customers
    // found are read by customer.
    addTrigramIndex(group, "laundry_orders_search", "laundry_orders", { "reference" });
    addTrigramIndex(group, "laundry_items_search", "laundry_items", { "tag_code" });
    // The search's walk in list order, which stops once the page is full.
    group.statements.push_back({
        .name = "idx_laundry_orders_est_day",
        .sql = "CREATE INDEX IF NOT EXISTS idx_laundry_orders_est_day ON laundry_orders "
               "(establishment_id, promised_day, received_at);",
    });
    group.statements.push_back({
        .name = "idx_laundry_orders_customer",
        .sql = "CREATE INDEX IF NOT EXISTS idx_laundry_orders_customer ON laundry_orders (customer_id);",
    });
    group.statements.push_back({
        .name = "trg_laundry_orders_no_delete",
        .sql = "CREATE TRIGGER trg_laundry_orders_no_delete BEFORE DELETE ON laundry_orders "
               "BEGIN SELECT RAISE(ABORT, 'Un dépôt ne peut pas être supprimé : annulez-le.'); END;",
    });
    group.statements.push_back({
        .name = "trg_laundry_orders_final",
        .sql = "CREATE TRIGGER trg_laundry_orders_final BEFORE UPDATE OF status ON laundry_orders "
               "WHEN OLD.status IN ('delivered', 'cancelled') AND NEW.status <> OLD.status "
               "BEGIN SELECT RAISE(ABORT, 'Ce dépôt est clôturé.'); END;",
    });
    group.statements.push_back({
        .name = "trg_laundry_items_no_delete",
        .sql = "CREATE TRIGGER trg_laundry_items_no_delete BEFORE DELETE ON laundry_items "
               "BEGIN SELECT RAISE(ABORT, 'Un article déposé ne peut pas être supprimé.'); END;",
    });

    // The quotes list of an establishment, by status and newest first.
    group.statements.push_back({
        .name = "idx_service_quotes_est",
        .sql = "CREATE INDEX idx_service_quotes_est ON service_quotes (establishment_id, status, issue_date);",
    });
    group.statements.push_back({
        .name = "idx_service_quote_items_quote",
        .sql = "CREATE INDEX idx_service_quote_items_quote ON service_quote_items (quote_id);",
    });
    group.statements.push_back({
        .name = "trg_service_quotes_no_delete",
        .sql = "CREATE TRIGGER trg_service_quotes_no_delete BEFORE DELETE ON service_quotes "
               "BEGIN SELECT RAISE(ABORT, 'Un devis ne peut pas être supprimé : annulez-le.'); END;",
    });
    group.statements.push_back({
        .name = "trg_service_quotes_final",
        .sql = "CREATE TRIGGER trg_service_quotes_final BEFORE UPDATE OF status ON service_quotes "
               "WHEN OLD.status IN ('invoiced', 'cancelled') AND NEW.status <> OLD.status "
               "BEGIN SELECT RAISE(ABORT, 'Ce devis est clôturé.'); END;",
    });
    // No new line for a quote the customer accepted or that is closed; existing lines are not guarded.
    group.statements.push_back({
        .name = "trg_service_quote_items_frozen",
        .sql = "CREATE TRIGGER trg_service_quote_items_frozen BEFORE INSERT ON service_quote_items "
               "WHEN (SELECT status FROM service_quotes WHERE id = NEW.quote_id) IN ('accepted', 'invoiced', 'cancelled') "
               "BEGIN SELECT RAISE(ABORT, 'Un devis accepté ou facturé ne se modifie plus.'); END;",
    });

    // The search for the active contracts of an establishment that fall due.
    group.statements.push_back({
        .name = "idx_service_contracts_due",
        .sql = "CREATE INDEX idx_service_contracts_due ON service_contracts (establishment_id, status, next_invoice_day);",
    });
    group.statements.push_back({
        .name = "trg_service_contract_invoices_no_delete",
        .sql = "CREATE TRIGGER trg_service_contract_invoices_no_delete BEFORE DELETE ON service_contract_invoices "
               "BEGIN SELECT RAISE(ABORT, 'Une facture de contrat ne peut pas être supprimée.'); END;",
    });

    // Whether a document number is already held, looked up by the numbering before it draws one:
    // a keyed look-up, not a walk over the documents.
    group.statements.push_back({
        .name = "idx_beauty_appointments_reference",
        .sql = "CREATE INDEX IF NOT EXISTS idx_beauty_appointments_reference ON beauty_appointments (establishment_id, reference);",
    });
    group.statements.push_back({
        .name = "idx_laundry_orders_reference",
        .sql = "CREATE INDEX IF NOT EXISTS idx_laundry_orders_reference ON laundry_orders (establishment_id, reference);",
    });
    group.statements.push_back({
        .name = "idx_service_quotes_quote_number",
        .sql = "CREATE INDEX IF NOT EXISTS idx_service_quotes_quote_number ON service_quotes (establishment_id, quote_number);",
    });
    group.statements.push_back({
        .name = "idx_service_contracts_reference",
        .sql = "CREATE INDEX IF NOT EXISTS idx_service_contracts_reference ON service_contracts (establishment_id, reference);",
    });
    return group;
}
