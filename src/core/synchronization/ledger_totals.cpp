/*
 * Declares which columns of a row follow from other rows and recomputes them in SQL. The
 * declarations are built once and shared: isRecountedDifference asks them whether a difference
 * will be overwritten anyway, usesOf finds the totals that a table takes part in, and
 * LedgerTotalsToRecount gathers row ids with noteRow until recount runs the statements. Rows are
 * gathered under the address of their declaration, so the shared list must never change once
 * built.
 */
#include "core/synchronization/ledger_totals.h"

#include "core/database/app_database.h"
#include "core/database/database_error.h"

#include <QSet>

namespace {

// SQLite's extended result codes of a refused value: a CHECK, a trigger's RAISE.
constexpr int checkFailed = 275;
// Both are SQLITE_CONSTRAINT (19) with a subcode in the next byte: 275 = 19 + 1 × 256 and 1811 =
// 19 + 7 × 256.
constexpr int triggerFailed = 1811;

// Each statement takes the row's id as ?1 and writes only when a value changes. IS NOT also
// compares NULL, where <> would skip the row. For a sale of 100 with payments of 60 and a return
// credited 10, the balance is 30 and the status "partially_paid"; another 30 makes it 0 and
// "paid". Payments that aren't positive and deleted returns don't count. A cancelled sale still
// gets its paid amount recounted, but keeps its balance and status.
std::vector<LedgerTotal> declarations()
{
    // For a cash session opened with 100, 50 in and 20 out give an expected balance of 130;
    // counted at 125, its difference is −5. While nothing has been counted the difference stays as
    // it is.
    std::vector<LedgerTotal> totals;

    totals.push_back({
        .table = QStringLiteral("cash_sessions"),
        .columns = { QStringLiteral("expected_balance"), QStringLiteral("difference") },
        .ledgers = { { QStringLiteral("cash_transactions"), QStringLiteral("cash_session_id") } },
        .recount = { QStringLiteral(
            "UPDATE cash_sessions SET expected_balance = t.expected, "
            "difference = CASE WHEN cash_sessions.counted_balance IS NULL THEN cash_sessions.difference "
            "ELSE cash_sessions.counted_balance - t.expected END "
            "FROM (SELECT s.opening_balance + (SELECT COALESCE(SUM(CASE WHEN x.transaction_type = 'in' THEN x.amount "
            "ELSE -x.amount END), 0) FROM cash_transactions x WHERE x.cash_session_id = s.id) AS expected "
            "FROM cash_sessions s WHERE s.id = ?1) AS t "
            "WHERE cash_sessions.id = ?1 AND (cash_sessions.expected_balance IS NOT t.expected "
            "OR (cash_sessions.counted_balance IS NOT NULL "
            "AND cash_sessions.difference IS NOT cash_sessions.counted_balance - t.expected))") },
    });

    // Only a sale still open follows its balance; a cancelled one keeps what its cancellation wrote.
    totals.push_back({
        .table = QStringLiteral("sales"),
        .columns = { QStringLiteral("paid_amount"), QStringLiteral("balance_due"), QStringLiteral("status") },
        .ledgers = { { QStringLiteral("sale_payments"), QStringLiteral("sale_id") },
                     { QStringLiteral("sale_returns"), QStringLiteral("sale_id") } },
        .recountedBetween = { { QStringLiteral("status"),
                                { QStringLiteral("validated"), QStringLiteral("partially_paid"), QStringLiteral("paid") } } },
        .recount = {
            QStringLiteral(
                "UPDATE sales SET paid_amount = t.paid, balance_due = t.due, status = t.state "
                "FROM (SELECT paid, due, CASE WHEN NOT open THEN status WHEN due <= 0 THEN 'paid' "
                "WHEN paid > 0 THEN 'partially_paid' ELSE 'validated' END AS state FROM ("
                "SELECT paid, status, open, CASE WHEN open THEN total_amount - paid - credited ELSE balance_due END AS due "
                "FROM (SELECT s.status, s.total_amount, s.balance_due, "
                "s.status IN ('validated', 'partially_paid', 'paid') AS open, "
                "(SELECT COALESCE(SUM(p.amount), 0) FROM sale_payments p WHERE p.sale_id = s.id AND p.amount > 0) AS paid, "
                "(SELECT COALESCE(SUM(r.credited_amount), 0) FROM sale_returns r WHERE r.sale_id = s.id AND r.deleted_at IS NULL) AS credited "
                "FROM sales s WHERE s.id = ?1))) AS t "
                "WHERE sales.id = ?1 AND (sales.paid_amount IS NOT t.paid OR sales.balance_due IS NOT t.due "
                "OR sales.status IS NOT t.state)"),
            // The invoice follows its sale, paid or not.
            QStringLiteral("UPDATE invoices SET status = CASE WHEN (SELECT status FROM sales WHERE id = ?1) = 'paid' "
                           "THEN 'paid' ELSE 'issued' END "
                           "WHERE sale_id = ?1 AND status IN ('issued', 'paid') "
                           "AND (SELECT status FROM sales WHERE id = ?1) IN ('validated', 'partially_paid', 'paid') "
                           "AND status IS NOT CASE WHEN (SELECT status FROM sales WHERE id = ?1) = 'paid' THEN 'paid' "
                           "ELSE 'issued' END"),
        },
    });

    // An invoice of a sale still open is paid exactly when its sale is.
    totals.push_back({
        .table = QStringLiteral("invoices"),
        .columns = { QStringLiteral("status") },
        .recountedBetween = { { QStringLiteral("status"), { QStringLiteral("issued"), QStringLiteral("paid") } } },
        .recount = { QStringLiteral(
            "UPDATE invoices SET status = t.state FROM (SELECT CASE WHEN s.status = 'paid' THEN 'paid' ELSE 'issued' END "
            "AS state, s.status IN ('validated', 'partially_paid', 'paid') AS open FROM invoices i JOIN sales s "
            "ON s.id = i.sale_id WHERE i.id = ?1) AS t "
            "WHERE invoices.id = ?1 AND t.open AND invoices.status IN ('issued', 'paid') AND invoices.status IS NOT t.state") },
    });

    // A purchase whose payments are all gone goes back to 0, through COALESCE, and not to NULL.
    totals.push_back({
        .table = QStringLiteral("purchases"),
        .columns = { QStringLiteral("paid_amount") },
        .ledgers = { { QStringLiteral("purchase_payments"), QStringLiteral("purchase_id") } },
        .recount = { QStringLiteral(
            "UPDATE purchases SET paid_amount = t.paid "
            "FROM (SELECT COALESCE(SUM(amount), 0) AS paid FROM purchase_payments WHERE purchase_id = ?1) AS t "
            "WHERE purchases.id = ?1 AND purchases.paid_amount IS NOT t.paid") },
    });

    // A lot holds what its ledger holds; what receipts and assignments brought in is all it
    // ever received (a returned box comes back into the lot without being received again).
    totals.push_back({
        .table = QStringLiteral("pharmacy_batches"),
        .columns = { QStringLiteral("quantity"), QStringLiteral("initial_quantity") },
        .ledgers = { { QStringLiteral("pharmacy_batch_movements"), QStringLiteral("batch_id") } },
        .recount = { QStringLiteral(
            "UPDATE pharmacy_batches SET quantity = t.held, initial_quantity = t.received "
            "FROM (SELECT held, MAX(received, held, 1) AS received FROM ("
            "SELECT MAX(COALESCE(SUM(quantity_in - quantity_out), 0), 0) AS held, "
            "COALESCE(SUM(CASE WHEN movement_type IN ('receive', 'assign') THEN quantity_in ELSE 0 END), 0) AS received "
            "FROM pharmacy_batch_movements WHERE batch_id = ?1)) AS t "
            "WHERE pharmacy_batches.id = ?1 AND EXISTS (SELECT 1 FROM pharmacy_batch_movements WHERE batch_id = ?1) "
            "AND (pharmacy_batches.quantity IS NOT t.held OR pharmacy_batches.initial_quantity IS NOT t.received)") },
    });

    // The order of the list is the order of the recount: invoices read the status of their sale,
    // so sales must stay before them. For the lot above, 10 received, 4 out and 2 returned give a
    // quantity of 8 and an initial quantity of 10. The initial quantity never drops below 1, and a
    // lot without movements is left untouched.
    return totals;
}

} // namespace

// The static vector is never modified, so pointers to its elements stay valid for as long as the
// program runs; usesOf and noteRow's callers rely on that.
const std::vector<LedgerTotal>& ledgerTotals()
{
    static const std::vector<LedgerTotal> totals = declarations();
    return totals;
}

// Tells whether two differing values will be settled by the recount. For the status of a sale,
// "paid" against "partially_paid" is true, but "paid" against "cancelled" is false, since a
// recount doesn't decide a cancellation.
bool isRecountedDifference(const QString& table, const QString& column, const QString& first, const QString& second)
{
    for (const LedgerTotal& total : ledgerTotals()) {
        if (total.table != table || !total.columns.contains(column))
            continue;
        // A column without a list of values is recounted whatever it holds. The first match can
        // answer because each table is declared once.
        const auto between = total.recountedBetween.constFind(column);
        return between == total.recountedBetween.constEnd() || (between->contains(first) && between->contains(second));
    }
    return false;
}

// Indexes a table in both roles: "sales" finds its own total with an empty link, "sale_payments"
// finds the total of sales with the link "sale_id", the column that names the row to recount.
const std::vector<ledger_totals_detail::Use>& ledger_totals_detail::usesOf(const QString& table)
{
    static const QHash<QString, std::vector<Use>> uses = [] {
        QHash<QString, std::vector<Use>> byTable;
        for (const LedgerTotal& total : ledgerTotals()) {
            byTable[total.table].push_back({ &total, {} });
            for (const LedgerTotal::Ledger& ledger : total.ledgers)
                byTable[ledger.table].push_back({ &total, ledger.link });
        }
        return byTable;
    }();
    // A static empty list, because the function returns a reference and must have something
    // lasting to refer to.
    static const std::vector<Use> none;
    const auto found = uses.constFind(table);
    return found == uses.constEnd() ? none : found.value();
}

// The set keeps one entry however many ledger rows name the same total. An empty id, as from a
// line without a parent, is ignored.
void LedgerTotalsToRecount::noteRow(const LedgerTotal* total, const QString& rowId)
{
    if (!rowId.isEmpty())
        m_rows[total].insert(rowId);
}

void LedgerTotalsToRecount::recount(AppDatabase& database)
{
    // In declaration order, so that every computer writes them alike.
    for (const LedgerTotal& total : ledgerTotals()) {
        const auto found = m_rows.constFind(&total);
        if (found == m_rows.constEnd())
            continue;
        // The set's own order can vary from one run to the next; sorting makes the order of
        // writing the same everywhere.
        QStringList ids(found.value().cbegin(), found.value().cend());
        ids.sort();
        for (const QString& id : ids) {
            try {
                // One transaction for each row, so that the statements of a sale and its invoice
                // belong together and a refusal concerns that row alone.
                database.transaction([&] {
                    for (const QString& statement : total.recount)
                        database.customStatement(statement, { id });
                });
            } catch (const DatabaseError& error) {
                // A value refused by a CHECK or a trigger is passed over and the next row is
                // tried. Other errors leave the function before the clear below, so the rows stay
                // noted.
                if (error.extendedCode() != checkFailed && error.extendedCode() != triggerFailed)
                    throw;
            }
        }
    }
    m_rows.clear();
}
