/*
 * Prepares once, at construction, the six statements that a paid and invoiced sale takes, so that
 * a benchmark only binds and steps them. A sale draws its number first, then writes the sale, its
 * items, the payment, the link between the two and the invoice, each after the rows whose ids it
 * stores. The five row inserts end in RETURNING *, which gives the full stored row that
 * RawStatements::tracked() turns into a queue entry.
 */
#pragma once

// The raw statements of a customer's sale paid in full with its invoice, as the sale engine writes
// them: shared by the raw sides of the benchmarks that end in such a sale (a workshop delivery, a
// hotel check-out).

#include "bench/support/raw_writer.h"

struct RawInvoicedSaleWriter : RawWriter {
    sqlite3_stmt* number = nullptr;
    sqlite3_stmt* sale = nullptr;
    sqlite3_stmt* item = nullptr;
    sqlite3_stmt* payment = nullptr;
    sqlite3_stmt* link = nullptr;
    sqlite3_stmt* invoice = nullptr;

    explicit RawInvoicedSaleWriter(const QString& path)
        : RawWriter(path)
    {
        // Takes the next number in one statement: the first sale of a scope inserts 1, and the
        // next one meets the conflict and gets 2.
        number = prepare("INSERT INTO document_sequences (establishment_id, document_type, scope, last_number) "
                         "VALUES (?, 'sale', ?, 1) ON CONFLICT (establishment_id, document_type, scope) "
                         "DO UPDATE SET last_number = last_number + 1 RETURNING last_number");
        // The balance is a literal 0, so the total and the paid amount, bound separately, must be
        // equal.
        sale = prepare("INSERT INTO sales (id, created_at, updated_at, establishment_id, user_id, customer_id, "
                       "invoice_number, sale_date, currency_code, subtotal, discount_amount, tax_amount, total_amount, "
                       "paid_amount, balance_due, status, notes) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'XAF', ?, 0, ?, ?, ?, 0, 'paid', ?) RETURNING *");
        item = prepare("INSERT INTO sale_items (id, created_at, updated_at, sale_id, product_id, product_name_snapshot, "
                       "quantity, unit_price, discount_amount, tax_rate_bp, tax_amount, line_total) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?) RETURNING *");
        payment = prepare("INSERT INTO payments (id, created_at, updated_at, establishment_id, payment_method_id, amount, "
                          "currency_code, payment_date, direction) VALUES (?, ?, ?, ?, ?, ?, 'XAF', ?, 'in') RETURNING *");
        link = prepare("INSERT INTO sale_payments (id, created_at, updated_at, sale_id, payment_id, amount) "
                       "VALUES (?, ?, ?, ?, ?, ?) RETURNING *");
        invoice = prepare("INSERT INTO invoices (id, created_at, updated_at, sale_id, invoice_number, issue_date, status) "
                          "VALUES (?, ?, ?, ?, ?, ?, 'paid') RETURNING *");
    }
};
