// Tables of the sales domain: sales, their lines, payment links, invoices and returns.

#include "core/database/tables/domains.h"

TableGroup salesTables()
{
    TableGroup group { .domain = "sales" };

    // One checkout of an establishment: the document behind the receipt and the invoice, with
    // what was paid and what is still due. A sale leaves the business through its status only.
    group.tables.push_back({
        .name = "sales",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            // Empty for a counter sale; a sale that leaves a balance due always names one.
            { .name = "customer_id", .type = ColumnType::Text, .nullable = true, .references = "customers" },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
            // The seller's open session at checkout; empty only for a sale that took no cash.
            { .name = "cash_session_id", .type = ColumnType::Text, .nullable = true, .references = "cash_sessions" },
            // The warehouse the goods left, as a plain id without a reference.
            { .name = "warehouse_id", .type = ColumnType::Text, .nullable = true },
            { .name = "invoice_number", .type = ColumnType::Text },
            { .name = "sale_date", .type = ColumnType::DateTime },
            { .name = "currency_code", .type = ColumnType::Text, .minLength = 3, .maxLength = 3 },
            // Amounts in minor units, tax included; total = subtotal - discount.
            { .name = "subtotal", .type = ColumnType::Integer, .total = true },
            { .name = "discount_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "tax_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            { .name = "total_amount", .type = ColumnType::Integer, .total = true },
            { .name = "paid_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            { .name = "balance_due", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            // "draft", "validated", "partially_paid", "paid", "cancelled" or "refunded"; no default.
            { .name = "status", .type = ColumnType::Text },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
            // The held ticket whose cart this sale finished, as a plain id without a reference:
            // every computer that holds two sales of one ticket, finished at two tills apart,
            // can tell them. Empty for a cart not taken up from a held ticket.
            { .name = "held_ticket_id", .type = ColumnType::Text, .nullable = true, .addedIn = 17 },
        }),
        .uniqueKeys = { { "establishment_id", "invoice_number" } },
        .entityName = "sale",
    });

    // The sold lines of a sale, with the label and prices as they were at checkout.
    group.tables.push_back({
        .name = "sale_items",
        .columns = withSyncColumns({
            { .name = "sale_id", .type = ColumnType::Text, .references = "sales" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // A variant's id without a reference; the sale engine leaves it empty.
            { .name = "variant_id", .type = ColumnType::Text, .nullable = true },
            { .name = "product_name_snapshot", .type = ColumnType::Text },
            { .name = "sku_snapshot", .type = ColumnType::Text, .nullable = true },
            // Thousandths of the product's unit.
            { .name = "quantity", .type = ColumnType::Integer },
            { .name = "unit_price", .type = ColumnType::Integer },
            // The line's own discount plus its share of the sale-wide discount.
            { .name = "discount_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "tax_rate_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // The tax contained in line_total.
            { .name = "tax_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "line_total", .type = ColumnType::Integer },
            // The restaurant order line this sale line bills, as a plain id without a reference:
            // every computer that holds the sale knows what it bills, so two sales of one line
            // made apart are told apart by any of them. Empty for a line sold at the till.
            { .name = "restaurant_order_item_id", .type = ColumnType::Text, .nullable = true, .addedIn = 16 },
        }),
        .entityName = "sale_item",
    });

    // The part of each payment that counts for a sale: positive when received, negative when paid back.
    group.tables.push_back({
        .name = "sale_payments",
        .columns = withSyncColumns({
            { .name = "sale_id", .type = ColumnType::Text, .references = "sales" },
            { .name = "payment_id", .type = ColumnType::Text, .references = "payments" },
            { .name = "amount", .type = ColumnType::Integer },
        }),
        .entityName = "sale_payment",
    });

    // The invoice issued for a sale at its checkout, following whether it is paid or cancelled.
    group.tables.push_back({
        .name = "invoices",
        .columns = withSyncColumns({
            { .name = "sale_id", .type = ColumnType::Text, .references = "sales" },
            // The sale's own number again; unique neither here nor with the sale.
            { .name = "invoice_number", .type = ColumnType::Text },
            { .name = "issue_date", .type = ColumnType::DateTime },
            { .name = "due_date", .type = ColumnType::DateTime, .nullable = true },
            { .name = "document_path", .type = ColumnType::Text, .nullable = true },
            // "issued", "paid" or "cancelled"; no default.
            { .name = "status", .type = ColumnType::Text },
        }),
        .entityName = "invoice",
    });

    // A customer return of goods of one sale: a credit note, first set against the sale's
    // balance due, the rest paid back through the refund payment.
    group.tables.push_back({
        .name = "sale_returns",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "sale_id", .type = ColumnType::Text, .references = "sales" },
            // "AV-…" from the document numbering; not unique in the table.
            { .name = "return_number", .type = ColumnType::Text },
            { .name = "return_date", .type = ColumnType::DateTime },
            { .name = "total_amount", .type = ColumnType::Integer, .total = true },
            { .name = "tax_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            // credited + refunded = total.
            { .name = "credited_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            { .name = "refunded_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            // Empty when nothing was paid back.
            { .name = "refund_payment_id", .type = ColumnType::Text, .nullable = true, .references = "payments" },
            { .name = "reason", .type = ColumnType::Text },
            { .name = "user_id", .type = ColumnType::Text, .references = "users" },
        }),
        .createdIn = 9,
        .entityName = "sale_return",
    });

    // The quantity of one sale line that came back in one return, with its value and tax.
    group.tables.push_back({
        .name = "sale_return_items",
        .columns = withSyncColumns({
            { .name = "return_id", .type = ColumnType::Text, .references = "sale_returns" },
            { .name = "sale_item_id", .type = ColumnType::Text, .references = "sale_items" },
            { .name = "product_id", .type = ColumnType::Text, .references = "products" },
            // Thousandths; over all returns of the line, never above the quantity sold.
            { .name = "quantity", .type = ColumnType::Integer },
            { .name = "amount", .type = ColumnType::Integer },
            { .name = "tax_amount", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // False for damaged goods and for lines that never left stock.
            { .name = "restocked", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 9,
        .entityName = "sale_return_item",
    });

    // The sales of an establishment over a period.
    group.statements.push_back({
        .name = "idx_sales_est_date",
        .sql = "CREATE INDEX idx_sales_est_date ON sales (establishment_id, sale_date);",
    });
    // The figures of the home screen and the reports read the counted sales of a period, their
    // sums per seller and per day, and their ids for the lines and movements, from this index
    // alone, without visiting the rows.
    group.statements.push_back({
        .name = "idx_sales_est_status_date",
        .sql = "CREATE INDEX IF NOT EXISTS idx_sales_est_status_date ON sales (establishment_id, status, sale_date, "
               "total_amount, tax_amount, discount_amount, balance_due, user_id, id, deleted_at);",
    });
    // The totals of the sales history over a period, from this index alone (counted statuses, then
    // the period's range), without visiting the rows.
    group.statements.push_back({
        .name = "idx_sales_history_totals",
        .sql = "CREATE INDEX IF NOT EXISTS idx_sales_history_totals ON sales (establishment_id, status, sale_date, "
               "total_amount, paid_amount, balance_due, deleted_at);",
    });
    // The sales still owing something, for the receivables: few rows however many sales there are.
    group.statements.push_back({
        .name = "idx_sales_due",
        .sql = "CREATE INDEX IF NOT EXISTS idx_sales_due ON sales (establishment_id, status, balance_due, deleted_at) "
               "WHERE balance_due <> 0;",
    });
    // What each customer owes, summed from this index alone: one customer's few sales, not a walk
    // over every sale. Counter sales (no customer) stay out of it.
    group.statements.push_back({
        .name = "idx_sales_customer_due",
        .sql = "CREATE INDEX IF NOT EXISTS idx_sales_customer_due ON sales (customer_id, status, balance_due, deleted_at) "
               "WHERE customer_id IS NOT NULL;",
    });
    // What a payment was already credited with, read for each prepayment a checkout credits (a
    // deposit of a work order or a stay): one payment's few links, not a walk over every sale's.
    group.statements.push_back({
        .name = "idx_sale_payments_payment",
        .sql = "CREATE INDEX IF NOT EXISTS idx_sale_payments_payment ON sale_payments (payment_id);",
    });
    group.statements.push_back({
        .name = "idx_sale_items_sale",
        .sql = "CREATE INDEX idx_sale_items_sale ON sale_items (sale_id);",
    });
    // The lines of many sales with what the reports sum of them, in sale order, from this index
    // alone: a period's lines are read in one walk of it, or one seek per sale for a short period.
    group.statements.push_back({
        .name = "idx_sale_items_sale_figures",
        .sql = "CREATE INDEX IF NOT EXISTS idx_sale_items_sale_figures ON sale_items (sale_id, product_id, quantity, "
               "line_total, tax_amount, product_name_snapshot);",
    });
    group.statements.push_back({
        .name = "trg_sales_no_delete",
        .sql = "CREATE TRIGGER trg_sales_no_delete BEFORE DELETE ON sales "
               "BEGIN SELECT RAISE(ABORT, 'Une vente ne peut pas être supprimée.'); END;",
    });
    group.statements.push_back({
        .name = "trg_sale_items_no_delete",
        .sql = "CREATE TRIGGER trg_sale_items_no_delete BEFORE DELETE ON sale_items "
               "BEGIN SELECT RAISE(ABORT, 'Une ligne de vente ne peut pas être supprimée.'); END;",
    });
    // The money-bearing columns of a line change only while its sale is a draft; a line whose
    // sale cannot be found is not guarded.
    group.statements.push_back({
        .name = "trg_sale_items_frozen",
        .sql = "CREATE TRIGGER trg_sale_items_frozen BEFORE UPDATE OF product_id, quantity, unit_price, "
               "discount_amount, tax_rate_bp, tax_amount, line_total, product_name_snapshot ON sale_items "
               "WHEN (SELECT status FROM sales WHERE id = OLD.sale_id) <> 'draft' "
               "BEGIN SELECT RAISE(ABORT, 'Les lignes d''une vente validée sont immuables.'); END;",
    });

    // The returns of one sale, and the returns list of an establishment over a period.
    group.statements.push_back({
        .name = "idx_sale_returns_sale",
        .sql = "CREATE INDEX idx_sale_returns_sale ON sale_returns (sale_id);",
    });
    group.statements.push_back({
        .name = "idx_sale_returns_est_date",
        .sql = "CREATE INDEX idx_sale_returns_est_date ON sale_returns (establishment_id, return_date);",
    });
    // The quantities already returned of a sale line.
    group.statements.push_back({
        .name = "idx_sale_return_items_item",
        .sql = "CREATE INDEX idx_sale_return_items_item ON sale_return_items (sale_item_id);",
    });
    group.statements.push_back({
        .name = "trg_sale_returns_no_delete",
        .sql = "CREATE TRIGGER trg_sale_returns_no_delete BEFORE DELETE ON sale_returns "
               "BEGIN SELECT RAISE(ABORT, 'Un retour ne peut pas être supprimé.'); END;",
    });
    group.statements.push_back({
        .name = "trg_sale_returns_immutable",
        .sql = "CREATE TRIGGER trg_sale_returns_immutable BEFORE UPDATE OF sale_id, total_amount, "
               "credited_amount, refunded_amount ON sale_returns "
               "BEGIN SELECT RAISE(ABORT, 'Un retour validé est immuable.'); END;",
    });
    group.statements.push_back({
        .name = "trg_sale_return_items_no_delete",
        .sql = "CREATE TRIGGER trg_sale_return_items_no_delete BEFORE DELETE ON sale_return_items "
               "BEGIN SELECT RAISE(ABORT, 'Une ligne de retour ne peut pas être supprimée.'); END;",
    });
    group.statements.push_back({
        .name = "trg_sale_return_items_immutable",
        .sql = "CREATE TRIGGER trg_sale_return_items_immutable BEFORE UPDATE OF sale_item_id, quantity, amount "
               "ON sale_return_items "
               "BEGIN SELECT RAISE(ABORT, 'Une ligne de retour est immuable.'); END;",
    });
    // Every return line of a sale line counts, whatever its return, except those of a return taken
    // back (deleted: the same unit was returned first on another computer), whose own lines are
    // then not held to the limit either; a sale line that cannot be found sets no limit. Ensured,
    // so that a file already at its version receives this definition when it is next opened.
    group.statements.push_back({
        .name = "trg_sale_return_items_qty",
        .sql = "CREATE TRIGGER IF NOT EXISTS trg_sale_return_items_qty BEFORE INSERT ON sale_return_items "
               "WHEN NEW.quantity <= 0 "
               "OR ((SELECT deleted_at FROM sale_returns WHERE id = NEW.return_id) IS NULL "
               "AND NEW.quantity + (SELECT COALESCE(SUM(i.quantity), 0) FROM sale_return_items i "
               "JOIN sale_returns r ON r.id = i.return_id WHERE i.sale_item_id = NEW.sale_item_id AND r.deleted_at IS NULL) "
               "> (SELECT quantity FROM sale_items WHERE id = NEW.sale_item_id)) "
               "BEGIN SELECT RAISE(ABORT, 'Quantité retournée supérieure à la quantité vendue.'); END;",
    });

    // Whether a document number is already held, looked up by the numbering before it draws one:
    // a keyed look-up, not a walk over the documents.
    group.statements.push_back({
        .name = "idx_sale_returns_return_number",
        .sql = "CREATE INDEX IF NOT EXISTS idx_sale_returns_return_number ON sale_returns (establishment_id, return_number);",
    });
    // The sale lines that bill one restaurant order line: more than one of live sales is the
    // same bill made on two computers apart.
    // The sales finished from one held ticket, which the synchronisation looks up for every sale
    // pulled that names one.
    group.statements.push_back({
        .name = "idx_sales_held_ticket",
        .sql = "CREATE INDEX idx_sales_held_ticket ON sales (held_ticket_id) WHERE held_ticket_id IS NOT NULL;",
    });
    group.statements.push_back({
        .name = "idx_sale_items_order_line",
        .sql = "CREATE INDEX idx_sale_items_order_line ON sale_items (restaurant_order_item_id) "
               "WHERE restaurant_order_item_id IS NOT NULL;",
    });
    // What stands of the sales and the returns: a document taken back (the same bill made, or the
    // same unit returned, on another computer first) or merged into another is marked deleted and
    // counts nowhere. Every reading of the documents (figures, lists, totals, what a customer
    // owes) reads these views, never the tables' rows alone. `rowid` is kept for the readings
    // that order or look up by it.
    group.statements.push_back({
        .name = "standing_sales",
        .sql = "CREATE VIEW IF NOT EXISTS standing_sales AS SELECT rowid AS rowid, * FROM sales WHERE deleted_at IS NULL;",
    });
    group.statements.push_back({
        .name = "standing_sale_returns",
        .sql = "CREATE VIEW IF NOT EXISTS standing_sale_returns AS SELECT rowid AS rowid, * FROM sale_returns "
               "WHERE deleted_at IS NULL;",
    });
    return group;
}
