// Tables of the pharmacy domain: medicine records, lots, prescriptions, dispensing.

#include "core/database/tables/domains.h"

TableGroup pharmacyTables()
{
    TableGroup group { .domain = "pharmacy" };

    // The pharmaceutical record of a catalogue product, at most one per product.
    group.tables.push_back({
        .name = "pharmacy_products",
        .columns = withSyncColumns({
            // Unique even against a soft-deleted record.
            { .name = "product_id", .type = ColumnType::Text, .references = "products", .unique = true },
            // International non-proprietary name of the active substance, trimmed, blank as NULL.
            { .name = "dci", .type = ColumnType::Text, .nullable = true },
            { .name = "dosage", .type = ColumnType::Text, .nullable = true },
            // One of the forms the medicine form offers ("Comprimé", "Sirop" …); not checked here.
            { .name = "galenic_form", .type = ColumnType::Text, .nullable = true },
            { .name = "requires_prescription", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false) },
            // A record written without it is lot-tracked.
            { .name = "is_batch_tracked", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
            // Its movements go to the narcotics register; records older than the column read 0.
            { .name = "is_narcotic", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false), .addedIn = 8 },
        }),
        .createdIn = 6,
        .entityName = "pharmacy_product",
    });

    // The lots of a product held by an establishment, with their expiry and what is left of them.
    group.tables.push_back({
        .name = "pharmacy_batches",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // The product, the lot number and the expiry day never change.
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // The maker's lot number, trimmed and in upper case.
            { .name = "batch_number", .type = ColumnType::Text },
            // Calendar days "YYYY-MM-DD", so comparing them as texts compares the days.
            { .name = "manufacturing_date", .type = ColumnType::Text, .nullable = true },
            { .name = "expiry_date", .type = ColumnType::Text },
            // Thousandths: everything ever credited to the lot, and what is left of it.
            { .name = "initial_quantity", .type = ColumnType::Integer, .total = true },
            { .name = "quantity", .type = ColumnType::Integer, .total = true },
            { .name = "unit_cost", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "supplier_id", .type = ColumnType::Text, .nullable = true, .references = "suppliers" },
            // The purchase with which the lot was first received, if any.
            { .name = "purchase_id", .type = ColumnType::Text, .nullable = true, .references = "purchases" },
            // "active", or "blocked" while the lot may be neither sold nor dispensed.
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("active") },
            { .name = "block_reason", .type = ColumnType::Text, .nullable = true },
            // The lot this one was merged into when one number of one product was received on two
            // computers apart: it then holds nothing, and its ledger rows name the other lot.
            { .name = "merged_into", .type = ColumnType::Text, .nullable = true, .addedIn = 14 },
        }),
        .createdIn = 6,
        .entityName = "pharmacy_batch",
    });

    // The ledger of every quantity that entered or left a lot, each row one entry or one exit.
    group.tables.push_back({
        .name = "pharmacy_batch_movements",
        .columns = withSyncColumns({
            { .name = "batch_id", .type = ColumnType::Text, .references = "pharmacy_batches" },
            // The stock movement this one follows; NULL for an assignment of stock already held.
            { .name = "stock_movement_id", .type = ColumnType::Text, .nullable = true, .references = "stock_movements" },
            // "receive", "assign", or the type of the stock movement followed ("sale", "loss" …).
            { .name = "movement_type", .type = ColumnType::Text },
            { .name = "quantity_in", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "quantity_out", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // "pharmacy_batch" for a receipt or assignment, else the followed movement's reference.
            { .name = "reference_type", .type = ColumnType::Text },
            { .name = "reference_id", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            { .name = "movement_date", .type = ColumnType::DateTime },
            // For a sale, the id of the sale line, by which the lots of a dispensed line are found.
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
        }),
        .createdIn = 6,
        .entityName = "pharmacy_batch_movement",
    });

    // The prescriptions presented at the counter, one per dispensing sale; the scan is an attachment.
    group.tables.push_back({
        .name = "pharmacy_prescriptions",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // "ORD-…" from the document numbering; deliberately not unique.
            { .name = "prescription_number", .type = ColumnType::Text },
            { .name = "customer_id", .type = ColumnType::Text, .nullable = true, .references = "customers" },
            { .name = "patient_name", .type = ColumnType::Text },
            // The doctor and the hospital as one free text.
            { .name = "prescriber", .type = ColumnType::Text },
            // Calendar day "YYYY-MM-DD".
            { .name = "prescription_date", .type = ColumnType::Text },
            // Carried and synchronised, though nothing writes it yet.
            { .name = "document_path", .type = ColumnType::Text, .nullable = true },
            // Identity document and address of the patient, required by the pharmacy for a narcotic.
            { .name = "patient_id_number", .type = ColumnType::Text, .nullable = true, .addedIn = 8 },
            { .name = "patient_address", .type = ColumnType::Text, .nullable = true, .addedIn = 8 },
            { .name = "sale_id", .type = ColumnType::Text, .nullable = true, .references = "sales" },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
        }),
        .createdIn = 6,
        .entityName = "pharmacy_prescription",
    });

    // The permanent record of each medicine line handed out under a prescription.
    group.tables.push_back({
        .name = "pharmacy_dispensing_items",
        .columns = withSyncColumns({
            { .name = "prescription_id", .type = ColumnType::Text, .references = "pharmacy_prescriptions" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // Thousandths, as on the cart line; the table puts no bound on it.
            { .name = "quantity", .type = ColumnType::Integer },
            // The line of the dispensing's sale at the same position.
            { .name = "sale_item_id", .type = ColumnType::Text, .nullable = true, .references = "sale_items" },
        }),
        .createdIn = 6,
        .entityName = "pharmacy_dispensing_item",
    });

    // The lots of a product by status, earliest expiry first.
    group.statements.push_back({
        .name = "idx_pharma_batches_product",
        .sql = "CREATE INDEX idx_pharma_batches_product ON pharmacy_batches (product_id, status, expiry_date);",
    });
    // An establishment's lots by expiry: the lot list and the expiry counts.
    group.statements.push_back({
        .name = "idx_pharma_batches_est_expiry",
        .sql = "CREATE INDEX idx_pharma_batches_est_expiry ON pharmacy_batches (establishment_id, expiry_date);",
    });
    // An establishment's lots holding stock by expiry: the expiry figures count from it alone.
    group.statements.push_back({
        .name = "idx_pharma_batches_stock_expiry",
        .sql = "CREATE INDEX IF NOT EXISTS idx_pharma_batches_stock_expiry ON pharmacy_batches (establishment_id, expiry_date) "
               "WHERE deleted_at IS NULL AND quantity > 0;",
    });
    // An establishment's live lots by status then expiry: the blocked figure and the blocked list.
    group.statements.push_back({
        .name = "idx_pharma_batches_status",
        .sql = "CREATE INDEX IF NOT EXISTS idx_pharma_batches_status ON pharmacy_batches (establishment_id, status, expiry_date, "
               "quantity) WHERE deleted_at IS NULL;",
    });
    // What a product's live lots hold, summed from this index alone (stock outside lots).
    group.statements.push_back({
        .name = "idx_pharma_batches_product_stock",
        .sql = "CREATE INDEX IF NOT EXISTS idx_pharma_batches_product_stock ON pharmacy_batches (product_id, quantity) "
               "WHERE deleted_at IS NULL;",
    });
    // The history of one lot.
    group.statements.push_back({
        .name = "idx_pharma_batch_mov_batch",
        .sql = "CREATE INDEX idx_pharma_batch_mov_batch ON pharmacy_batch_movements (batch_id);",
    });
    // The lot movements of one business record, to give lots back their quantities.
    group.statements.push_back({
        .name = "idx_pharma_batch_mov_ref",
        .sql = "CREATE INDEX idx_pharma_batch_mov_ref ON pharmacy_batch_movements (reference_type, reference_id);",
    });
    group.statements.push_back({
        .name = "idx_pharma_presc_est_date",
        .sql = "CREATE INDEX idx_pharma_presc_est_date ON pharmacy_prescriptions (establishment_id, prescription_date);",
    });
    group.statements.push_back({
        .name = "idx_pharma_disp_presc",
        .sql = "CREATE INDEX idx_pharma_disp_presc ON pharmacy_dispensing_items (prescription_id);",
    });
    // Over every row, soft-deleted lots included; it also finds a lot by its number at receipt.
    group.statements.push_back({
        .name = "uq_pharma_batch_number",
        .sql = "CREATE UNIQUE INDEX uq_pharma_batch_number ON pharmacy_batches "
               "(establishment_id, product_id, batch_number);",
    });
    // One number per product among the lots not merged into another (which keep their number);
    // it also finds a lot by its number at receipt.
    group.statements.push_back({
        .name = "idx_drop_uq_pharma_batch_number",
        .sql = "DROP INDEX IF EXISTS uq_pharma_batch_number;",
    });
    group.statements.push_back({
        .name = "uq_pharma_batch_live_number",
        .sql = "CREATE UNIQUE INDEX uq_pharma_batch_live_number ON pharmacy_batches "
               "(establishment_id, product_id, batch_number) WHERE merged_into IS NULL;",
    });
    // A lot movement never changes, save for following its lot into the lot it was merged into.
    group.statements.push_back({
        .name = "trg_drop_pharma_batch_mov_immutable",
        .sql = "DROP TRIGGER IF EXISTS trg_pharma_batch_mov_immutable;",
    });
    group.statements.push_back({
        .name = "trg_pharma_batch_mov_fixed",
        .sql = "CREATE TRIGGER trg_pharma_batch_mov_fixed BEFORE UPDATE OF batch_id, quantity_in, quantity_out, "
               "movement_type, reference_id ON pharmacy_batch_movements "
               "WHEN NOT (NEW.batch_id IS NOT OLD.batch_id "
               "AND NEW.batch_id IS (SELECT merged_into FROM pharmacy_batches WHERE id = OLD.batch_id) "
               "AND NEW.quantity_in IS OLD.quantity_in AND NEW.quantity_out IS OLD.quantity_out "
               "AND NEW.movement_type IS OLD.movement_type AND NEW.reference_id IS OLD.reference_id) "
               "BEGIN SELECT RAISE(ABORT, 'Un mouvement de lot est immuable.'); END;",
    });
    // The days are "YYYY-MM-DD" texts, so the text comparison compares the days.
    group.statements.push_back({
        .name = "trg_pharma_batches_qty",
        .sql = "CREATE TRIGGER trg_pharma_batches_qty BEFORE INSERT ON pharmacy_batches "
               "WHEN NEW.quantity < 0 OR NEW.initial_quantity <= 0 OR NEW.quantity > NEW.initial_quantity "
               "OR (NEW.manufacturing_date IS NOT NULL AND NEW.manufacturing_date > NEW.expiry_date) "
               "BEGIN SELECT RAISE(ABORT, 'Quantité ou dates de lot invalides.'); END;",
    });
    group.statements.push_back({
        .name = "trg_pharma_batches_qty_upd",
        .sql = "CREATE TRIGGER trg_pharma_batches_qty_upd BEFORE UPDATE OF quantity, initial_quantity "
               "ON pharmacy_batches "
               "WHEN NEW.quantity < 0 OR NEW.quantity > NEW.initial_quantity "
               "BEGIN SELECT RAISE(ABORT, 'Quantité de lot invalide.'); END;",
    });
    group.statements.push_back({
        .name = "trg_pharma_batches_identity",
        .sql = "CREATE TRIGGER trg_pharma_batches_identity BEFORE UPDATE OF product_id, batch_number, expiry_date "
               "ON pharmacy_batches "
               "BEGIN SELECT RAISE(ABORT, 'Le numéro, le produit et la péremption d''un lot ne se modifient pas.'); END;",
    });
    group.statements.push_back({
        .name = "trg_pharma_batches_no_delete",
        .sql = "CREATE TRIGGER trg_pharma_batches_no_delete BEFORE DELETE ON pharmacy_batches "
               "BEGIN SELECT RAISE(ABORT, 'Un lot ne peut pas être supprimé.'); END;",
    });
    group.statements.push_back({
        .name = "trg_pharma_batch_mov_no_delete",
        .sql = "CREATE TRIGGER trg_pharma_batch_mov_no_delete BEFORE DELETE ON pharmacy_batch_movements "
               "BEGIN SELECT RAISE(ABORT, 'Un mouvement de lot ne peut pas être supprimé.'); END;",
    });
    // Notes, the followed stock movement, the reference type, the user and the date stay writable.
    group.statements.push_back({
        .name = "trg_pharma_batch_mov_immutable",
        .sql = "CREATE TRIGGER trg_pharma_batch_mov_immutable BEFORE UPDATE OF batch_id, quantity_in, quantity_out, "
               "movement_type, reference_id ON pharmacy_batch_movements "
               "BEGIN SELECT RAISE(ABORT, 'Un mouvement de lot est immuable.'); END;",
    });
    group.statements.push_back({
        .name = "trg_pharma_batch_mov_qty",
        .sql = "CREATE TRIGGER trg_pharma_batch_mov_qty BEFORE INSERT ON pharmacy_batch_movements "
               "WHEN (NEW.quantity_in > 0) = (NEW.quantity_out > 0) OR NEW.quantity_in < 0 OR NEW.quantity_out < 0 "
               "BEGIN SELECT RAISE(ABORT, 'Un mouvement de lot est soit une entrée, soit une sortie.'); END;",
    });
    group.statements.push_back({
        .name = "trg_pharma_presc_no_delete",
        .sql = "CREATE TRIGGER trg_pharma_presc_no_delete BEFORE DELETE ON pharmacy_prescriptions "
               "BEGIN SELECT RAISE(ABORT, 'Une ordonnance ne peut pas être supprimée.'); END;",
    });
    group.statements.push_back({
        .name = "trg_pharma_disp_no_delete",
        .sql = "CREATE TRIGGER trg_pharma_disp_no_delete BEFORE DELETE ON pharmacy_dispensing_items "
               "BEGIN SELECT RAISE(ABORT, 'Une délivrance ne peut pas être supprimée.'); END;",
    });
    // Only the deletion mark and the bookkeeping columns of a dispensed line stay writable.
    group.statements.push_back({
        .name = "trg_pharma_disp_immutable",
        .sql = "CREATE TRIGGER trg_pharma_disp_immutable BEFORE UPDATE OF prescription_id, product_id, quantity, "
               "sale_item_id ON pharmacy_dispensing_items "
               "BEGIN SELECT RAISE(ABORT, 'Une délivrance est immuable.'); END;",
    });

    // Whether a document number is already held, looked up by the numbering before it draws one:
    // a keyed look-up, not a walk over the documents.
    group.statements.push_back({
        .name = "idx_pharmacy_prescriptions_prescription_number",
        .sql = "CREATE INDEX IF NOT EXISTS idx_pharmacy_prescriptions_prescription_number ON pharmacy_prescriptions (establishment_id, prescription_number);",
    });
    return group;
}
