// Tables of the finance domain: payment methods, payments, cash registers and sessions, expenses.

#include "core/database/tables/domains.h"

TableGroup financeTables()
{
    TableGroup group { .domain = "finance" };

    // The ways of paying that an establishment accepts, each recognised by the logic through its code.
    group.tables.push_back({
        .name = "payment_methods",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "name", .type = ColumnType::Text },
            // "cash", "mobile_money", "card", "transfer" or "cheque".
            { .name = "code", .type = ColumnType::Text },
            // Money paid this way passes through the till and is mirrored by a cash movement.
            { .name = "affects_cash", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(false) },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        // Soft-deleted rows keep their code taken.
        .uniqueKeys = { { "establishment_id", "code" } },
        .entityName = "payment_method",
    });

    // Every amount of money received or paid out by an establishment with one method, whatever
    // the event behind it; undone only by a second payment the other way.
    group.tables.push_back({
        .name = "payments",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "payment_method_id", .type = ColumnType::Text, .references = "payment_methods" },
            // Written positive; `direction` gives the sense.
            { .name = "amount", .type = ColumnType::Integer },
            { .name = "currency_code", .type = ColumnType::Text, .minLength = 3, .maxLength = 3 },
            { .name = "transaction_reference", .type = ColumnType::Text, .nullable = true },
            { .name = "payment_date", .type = ColumnType::DateTime },
            // "in" for money received, "out" for money paid out.
            { .name = "direction", .type = ColumnType::Text },
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("validated") },
            // "customer", "supplier" or "expense" with the counterpart's id (no reference);
            // both empty when there is no counterpart.
            { .name = "party_type", .type = ColumnType::Text, .nullable = true },
            { .name = "party_id", .type = ColumnType::Text, .nullable = true },
        }),
        .entityName = "payment",
    });

    // The tills of an establishment; sessions and movements belong to its establishment.
    group.tables.push_back({
        .name = "cash_registers",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "name", .type = ColumnType::Text },
            // "CAISSE01" for the first establishment; unique neither here nor per establishment.
            { .name = "code", .type = ColumnType::Text },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .entityName = "cash_register",
    });

    // The periods during which one user holds a till, from the float to the count; the expected
    // balance follows every movement of the session.
    group.tables.push_back({
        .name = "cash_sessions",
        .columns = withSyncColumns({
            { .name = "cash_register_id", .type = ColumnType::Text, .references = "cash_registers" },
            // The user who opened the session, as a plain id without a reference.
            { .name = "user_id", .type = ColumnType::Text },
            { .name = "opened_at", .type = ColumnType::DateTime },
            { .name = "closed_at", .type = ColumnType::DateTime, .nullable = true },
            { .name = "opening_balance", .type = ColumnType::Integer },
            // May fall below zero: refunds do not look at it.
            { .name = "expected_balance", .type = ColumnType::Integer, .total = true },
            // Both empty while the session is open; difference = counted - expected.
            { .name = "counted_balance", .type = ColumnType::Integer, .nullable = true },
            { .name = "difference", .type = ColumnType::Integer, .nullable = true, .total = true },
            // "open" or "closed"; no default.
            { .name = "status", .type = ColumnType::Text },
            // The computer (`devices`) that opened the session: the drawer it counts is that
            // computer's. Empty for a session an earlier build opened on another computer.
            { .name = "device_id", .type = ColumnType::Text, .nullable = true, .addedIn = 15 },
            // That computer's name when it opened the session, for the other computers, which
            // know no computer but themselves. Empty for a session opened by an earlier build.
            { .name = "device_name", .type = ColumnType::Text, .nullable = true, .addedIn = 16 },
        }),
        .entityName = "cash_session",
    });

    // The movements of cash into or out of the drawer during a session, with what caused each.
    group.tables.push_back({
        .name = "cash_transactions",
        .columns = withSyncColumns({
            { .name = "cash_session_id", .type = ColumnType::Text, .references = "cash_sessions" },
            // "in"; any other value counts as going out.
            { .name = "transaction_type", .type = ColumnType::Text },
            // "sale", "sale_refund", "expense", "purchase", "manual" and the like.
            { .name = "reference_type", .type = ColumnType::Text },
            // A plain id without a reference; empty only for manual movements.
            { .name = "reference_id", .type = ColumnType::Text, .nullable = true },
            // Always above zero; the sense is the transaction type's.
            { .name = "amount", .type = ColumnType::Integer },
            { .name = "description", .type = ColumnType::Text, .nullable = true },
            { .name = "transaction_date", .type = ColumnType::DateTime },
        }),
        .entityName = "cash_transaction",
    });

    // The headings under which an establishment files its expenses, switched off and on, never deleted.
    group.tables.push_back({
        .name = "expense_categories",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "name", .type = ColumnType::Text },
            { .name = "description", .type = ColumnType::Text, .nullable = true },
            // Whether the category is offered for a new expense.
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true), .addedIn = 3 },
        }),
        .entityName = "expense_category",
    });

    // The running costs paid by an establishment; final once recorded, undone by cancelling.
    group.tables.push_back({
        .name = "expenses",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "category_id", .type = ColumnType::Text, .nullable = true, .references = "expense_categories" },
            // The user who recorded it, as a plain id without a reference.
            { .name = "user_id", .type = ColumnType::Text },
            { .name = "amount", .type = ColumnType::Integer },
            { .name = "description", .type = ColumnType::Text },
            { .name = "expense_date", .type = ColumnType::DateTime },
            { .name = "payment_method_id", .type = ColumnType::Text, .nullable = true, .references = "payment_methods" },
            // "validated" or "cancelled".
            { .name = "status", .type = ColumnType::Text, .defaultValue = defaultText("validated") },
            // "DEP-…" from the document numbering; not unique.
            { .name = "expense_number", .type = ColumnType::Text, .nullable = true, .addedIn = 3 },
            { .name = "payee", .type = ColumnType::Text, .nullable = true, .addedIn = 3 },
            // The receipt's number, also the transaction reference of the payment.
            { .name = "reference", .type = ColumnType::Text, .nullable = true, .addedIn = 3 },
            // The outgoing payment recorded with the expense; still named after a cancellation.
            { .name = "payment_id", .type = ColumnType::Text, .nullable = true, .references = "payments", .addedIn = 3 },
            { .name = "cancel_reason", .type = ColumnType::Text, .nullable = true, .addedIn = 3 },
            { .name = "cancelled_at", .type = ColumnType::DateTime, .nullable = true, .addedIn = 3 },
        }),
        .entityName = "expense",
    });

    // The payments of one establishment over a period.
    group.statements.push_back({
        .name = "idx_payments_est_date",
        .sql = "CREATE INDEX idx_payments_est_date ON payments (establishment_id, payment_date);",
    });
    // A period's payments summed per method and direction, from this index alone.
    group.statements.push_back({
        .name = "idx_payments_est_date_method",
        .sql = "CREATE INDEX IF NOT EXISTS idx_payments_est_date_method ON payments (establishment_id, payment_date, "
               "status, payment_method_id, direction, party_type, amount, deleted_at);",
    });
    group.statements.push_back({
        .name = "trg_payments_no_delete",
        .sql = "CREATE TRIGGER trg_payments_no_delete BEFORE DELETE ON payments "
               "BEGIN SELECT RAISE(ABORT, 'Un paiement ne peut pas être supprimé.'); END;",
    });
    // Status, reference, party and synchronisation columns stay writable.
    group.statements.push_back({
        .name = "trg_payments_immutable",
        .sql = "CREATE TRIGGER trg_payments_immutable BEFORE UPDATE OF amount, payment_method_id, direction, "
               "currency_code, payment_date ON payments "
               "BEGIN SELECT RAISE(ABORT, 'Un paiement validé est immuable.'); END;",
    });

    // The expenses of one establishment over a period.
    group.statements.push_back({
        .name = "idx_expenses_est_date",
        .sql = "CREATE INDEX idx_expenses_est_date ON expenses (establishment_id, expense_date);",
    });
    group.statements.push_back({
        .name = "trg_expenses_no_delete",
        .sql = "CREATE TRIGGER trg_expenses_no_delete BEFORE DELETE ON expenses "
               "BEGIN SELECT RAISE(ABORT, 'Une dépense ne peut pas être supprimée.'); END;",
    });
    group.statements.push_back({
        .name = "trg_expenses_amount",
        .sql = "CREATE TRIGGER trg_expenses_amount BEFORE INSERT ON expenses WHEN NEW.amount <= 0 "
               "BEGIN SELECT RAISE(ABORT, 'Le montant d''une dépense doit être positif.'); END;",
    });
    // Writing the same amount, date or establishment again passes; a payment method or payment
    // may not even go from or to empty; a cancelled expense stays cancelled.
    group.statements.push_back({
        .name = "trg_expenses_immutable",
        .sql = "CREATE TRIGGER trg_expenses_immutable BEFORE UPDATE OF amount, expense_date, establishment_id, "
               "payment_method_id, payment_id, status ON expenses "
               "WHEN NEW.amount <> OLD.amount "
               "OR julianday(NEW.expense_date) <> julianday(OLD.expense_date) "
               "OR NEW.establishment_id <> OLD.establishment_id "
               "OR NEW.payment_method_id IS NOT OLD.payment_method_id "
               "OR NEW.payment_id IS NOT OLD.payment_id "
               "OR (OLD.status = 'cancelled' AND NEW.status <> 'cancelled') "
               "BEGIN SELECT RAISE(ABORT, 'Une dépense enregistrée est immuable ; annulez-la puis ressaisissez-la.'); END;",
    });

    // The sessions an earlier build opened here (this computer's queue holds their creation) are
    // this computer's; one pass over the queue.
    group.statements.push_back({
        .name = "idx_cash_sessions_device_fill",
        .sql = "UPDATE cash_sessions SET device_id = q.device_id FROM (SELECT entity_id, MIN(device_id) AS device_id "
               "FROM sync_queue WHERE entity_type = 'cash_session' AND operation = 'create' GROUP BY entity_id) AS q "
               "WHERE q.entity_id = cash_sessions.id AND cash_sessions.device_id IS NULL;",
    });

    // Whether a document number is already held, looked up by the numbering before it draws one:
    // a keyed look-up, not a walk over the documents.
    group.statements.push_back({
        .name = "idx_expenses_expense_number",
        .sql = "CREATE INDEX IF NOT EXISTS idx_expenses_expense_number ON expenses (establishment_id, expense_number);",
    });
    // The payments that stand (standing_sales in sales.cpp): those of a document taken back are
    // marked deleted with it.
    group.statements.push_back({
        .name = "standing_payments",
        .sql = "CREATE VIEW IF NOT EXISTS standing_payments AS SELECT rowid AS rowid, * FROM payments WHERE deleted_at IS NULL;",
    });
    return group;
}
