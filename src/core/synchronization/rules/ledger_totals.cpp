#include "core/synchronization/rules/ledger_totals.h"

#include "core/constants/payment_references.h"
#include "core/database/app_database.h"
#include "core/database/database_error.h"
#include "core/i18n/translation.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"

#include <QSet>

#include <optional>

namespace {

// SQLite's extended result codes of a refused value: a CHECK, a trigger's RAISE.
constexpr int checkFailed = 275;
constexpr int triggerFailed = 1811;

std::vector<LedgerTotal> declarations()
{
    std::vector<LedgerTotal> totals;

    // Only while the session is open: a closed session keeps the figures of its close, what its
    // till counted, on every computer (closed_sessions.h). Its difference is written by the close
    // and kept with it.
    totals.push_back({
        .table = QStringLiteral("cash_sessions"),
        .columns = { QStringLiteral("expected_balance"), QStringLiteral("difference") },
        .ledgers = { { QStringLiteral("cash_transactions"), QStringLiteral("cash_session_id") } },
        .recount = { QStringLiteral(
            "UPDATE cash_sessions SET expected_balance = t.expected "
            "FROM (SELECT s.opening_balance + (SELECT COALESCE(SUM(CASE WHEN x.transaction_type = 'in' THEN x.amount "
            "ELSE -x.amount END), 0) FROM cash_transactions x WHERE x.cash_session_id = s.id) AS expected "
            "FROM cash_sessions s WHERE s.id = ?1) AS t "
            "WHERE cash_sessions.id = ?1 AND cash_sessions.status <> 'closed' "
            "AND cash_sessions.expected_balance IS NOT t.expected") },
    });

    // Only a sale still open follows its balance; a cancelled one keeps what its cancellation wrote.
    // A cancellation that moved goods or money (its restock, a refund « REMB <number> ») stands:
    // a sale open on another computer meanwhile (money taken on it there), whichever version a
    // person keeps of its conflict, is cancelled again by its recount on every computer, so that
    // no restock stands beside a sale that stands. What was paid on it apart and not refunded is
    // money to give back (`beyond`), told on each computer that counts it.
    totals.push_back({
        .table = QStringLiteral("sales"),
        .columns = { QStringLiteral("paid_amount"), QStringLiteral("balance_due"), QStringLiteral("status") },
        .ledgers = { { QStringLiteral("sale_payments"), QStringLiteral("sale_id") },
                     { QStringLiteral("sale_returns"), QStringLiteral("sale_id") },
                     { .table = QStringLiteral("stock_movements"), .link = QStringLiteral("reference_id"),
                       .whenColumn = QStringLiteral("reference_type"), .whenValue = QStringLiteral("sale") } },
        .recountedBetween = { { QStringLiteral("status"),
                                { QStringLiteral("validated"), QStringLiteral("partially_paid"), QStringLiteral("paid") } } },
        .recount = {
            QStringLiteral(
                "UPDATE sales SET paid_amount = t.paid, balance_due = t.due, status = t.state "
                "FROM (SELECT paid, due, CASE WHEN undone THEN 'cancelled' WHEN NOT open THEN status WHEN due <= 0 THEN 'paid' "
                "WHEN paid > 0 THEN 'partially_paid' ELSE 'validated' END AS state FROM ("
                "SELECT paid, status, open, undone, CASE WHEN undone THEN 0 WHEN open THEN MAX(total_amount - paid - credited, 0) "
                "ELSE balance_due END AS due "
                "FROM (SELECT s.status, s.total_amount, s.balance_due, "
                "s.status IN ('validated', 'partially_paid', 'paid') AS open, "
                "s.status IN ('validated', 'partially_paid', 'paid') AND (EXISTS (SELECT 1 FROM stock_movements m "
                "WHERE m.reference_type = 'sale' AND m.reference_id = s.id AND m.movement_type = 'sale_cancel') "
                "OR EXISTS (SELECT 1 FROM sale_payments l JOIN payments r ON r.id = l.payment_id WHERE l.sale_id = s.id "
                "AND l.amount < 0 AND r.direction = 'out' AND r.transaction_reference = '")
                + QLatin1String(PaymentReferences::saleRefundPrefix)
                + QStringLiteral("' || s.invoice_number)) AS undone, "
                "(SELECT COALESCE(SUM(p.amount), 0) FROM sale_payments p WHERE p.sale_id = s.id AND p.amount > 0) AS paid, "
                "(SELECT COALESCE(SUM(r.credited_amount), 0) FROM sale_returns r WHERE r.sale_id = s.id AND r.deleted_at IS NULL) AS credited "
                "FROM sales s WHERE s.id = ?1))) AS t "
                "WHERE sales.id = ?1 AND (sales.paid_amount IS NOT t.paid OR sales.balance_due IS NOT t.due "
                "OR sales.status IS NOT t.state)"),
            // The invoice follows its sale, paid or not, and cancelled with it.
            QStringLiteral("UPDATE invoices SET status = CASE WHEN (SELECT status FROM sales WHERE id = ?1) = 'paid' "
                           "THEN 'paid' ELSE 'issued' END "
                           "WHERE sale_id = ?1 AND status IN ('issued', 'paid') "
                           "AND (SELECT status FROM sales WHERE id = ?1) IN ('validated', 'partially_paid', 'paid') "
                           "AND status IS NOT CASE WHEN (SELECT status FROM sales WHERE id = ?1) = 'paid' THEN 'paid' "
                           "ELSE 'issued' END"),
            QStringLiteral("UPDATE invoices SET status = 'cancelled' WHERE sale_id = ?1 AND status IN ('issued', 'paid') "
                           "AND (SELECT status FROM sales WHERE id = ?1) = 'cancelled'"),
        },
        // Open: paid above the total. Cancelled: what the links still hold, money in less refunds.
        .beyond = QStringLiteral(
            "SELECT CASE WHEN s.status = 'cancelled' THEN (SELECT COALESCE(SUM(l.amount), 0) FROM sale_payments l "
            "WHERE l.sale_id = s.id) ELSE s.paid_amount + (SELECT COALESCE(SUM(r.credited_amount), 0) FROM sale_returns r "
            "WHERE r.sale_id = s.id AND r.deleted_at IS NULL) - s.total_amount END AS beyond, s.invoice_number AS number, "
            "s.currency_code AS currency, s.status AS status "
            "FROM sales s WHERE s.id = ?1 AND s.deleted_at IS NULL "
            "AND s.status IN ('validated', 'partially_paid', 'paid', 'cancelled')"),
        .entity = QStringLiteral("sale"),
        .notice = [](const SqlRow& row) {
            const QString amount =
                Currency::of(row.value(QStringLiteral("currency")).toString()).format(row.value(QStringLiteral("beyond")).toLongLong());
            const TranslationArguments words { { QStringLiteral("a"), row.value(QStringLiteral("number")).toString() },
                                     { QStringLiteral("b"), amount } };
            if (row.value(QStringLiteral("status")).toString() == u"cancelled")
                return tr(QStringLiteral("Vente « {a} » annulée sur un poste pendant qu'un autre y encaissait un paiement : "
                                         "l'annulation reste (les marchandises sont revenues en stock, les paiements "
                                         "d'avant remboursés). {b} reçus sur cette vente annulée sont à rendre au client."),
                          words);
            return tr(QStringLiteral("Vente « {a} » payée en trop : les paiements reçus sur plusieurs postes dépassent ce qui "
                                     "était dû. {b} sont à rendre au client."),
                      words);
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
            "WHERE invoices.id = ?1 AND t.open AND invoices.status IN ('issued', 'paid') AND invoices.status IS NOT t.state"),
                     // A cancelled sale's invoice is cancelled with it, whichever version was kept.
                     QStringLiteral("UPDATE invoices SET status = 'cancelled' WHERE id = ?1 AND status IN ('issued', 'paid') "
                                    "AND (SELECT s.status FROM sales s WHERE s.id = invoices.sale_id) = 'cancelled'") },
    });

    // The stock movements of one document (a purchase, a work order, a production order).
    const auto movementsOf = [](const char* referenceType) {
        return LedgerTotal::Ledger { .table = QStringLiteral("stock_movements"), .link = QStringLiteral("reference_id"),
                                     .whenColumn = QStringLiteral("reference_type"),
                                     .whenValue = QString::fromLatin1(referenceType) };
    };

    // A line received or returned on two computers at once counts both: its quantities are what
    // the purchase's movements of its product brought in and sent back, within what was ordered
    // (the last part received on both computers at once is in stock twice, the line received in
    // full). Two lines of one product, or a product without stock, have no movement of their own
    // and keep what was written.
    totals.push_back({
        .table = QStringLiteral("purchase_items"),
        .columns = { QStringLiteral("quantity_received"), QStringLiteral("quantity_returned") },
        .key = QStringLiteral("purchase_id"),
        .ledgers = { movementsOf("purchase") },
        .recount = { QStringLiteral(
            "UPDATE purchase_items SET quantity_received = t.received, quantity_returned = t.returned "
            "FROM (SELECT id, MIN(received, ordered) AS received, MIN(returned, received, ordered) AS returned FROM ("
            "SELECT i.id, i.quantity_ordered AS ordered, "
            "(SELECT COALESCE(SUM(m.quantity_in), 0) FROM stock_movements m WHERE m.reference_type = 'purchase' "
            "AND m.reference_id = ?1 AND m.product_id = i.product_id AND m.movement_type = 'purchase') AS received, "
            "(SELECT COALESCE(SUM(m.quantity_out), 0) FROM stock_movements m WHERE m.reference_type = 'purchase' "
            "AND m.reference_id = ?1 AND m.product_id = i.product_id AND m.movement_type = 'return_out') AS returned "
            "FROM purchase_items i JOIN products p ON p.id = i.product_id "
            "WHERE i.purchase_id = ?1 AND p.is_stockable "
            "AND NOT EXISTS (SELECT 1 FROM purchase_items o WHERE o.purchase_id = ?1 AND o.product_id = i.product_id "
            "AND o.id <> i.id))) AS t "
            "WHERE purchase_items.id = t.id AND (purchase_items.quantity_received IS NOT t.received "
            "OR purchase_items.quantity_returned IS NOT t.returned)") },
    });

    // After its lines (declared above, so recounted first). A cancellation stands only while
    // nothing came in and nothing was paid, as the purchase service refuses it otherwise: goods
    // received or money paid on another computer before the two met are facts of the ledger, so
    // a purchase cancelled on one computer and received or paid on another is received, or
    // ordered and paid, on every computer, whichever side a person keeps of the cancellation's
    // conflict; the recount that so overrules a cancellation tells the person once.
    totals.push_back({
        .table = QStringLiteral("purchases"),
        .columns = { QStringLiteral("paid_amount"), QStringLiteral("received_amount"), QStringLiteral("returned_amount"),
                     QStringLiteral("status") },
        .ledgers = { { QStringLiteral("purchase_payments"), QStringLiteral("purchase_id") },
                     { QStringLiteral("purchase_items"), QStringLiteral("purchase_id") },
                     movementsOf("purchase") },
        .recountedBetween = { { QStringLiteral("status"),
                                { QStringLiteral("ordered"), QStringLiteral("partially_received"), QStringLiteral("received") } } },
        .recount = {
            QStringLiteral(
                "UPDATE purchases SET paid_amount = t.paid "
                "FROM (SELECT COALESCE(SUM(amount), 0) AS paid FROM purchase_payments WHERE purchase_id = ?1) AS t "
                "WHERE purchases.id = ?1 AND purchases.paid_amount IS NOT t.paid"),
            // Each line valued on its cumulative quantity, rounded half up to the unit.
            QStringLiteral(
                "UPDATE purchases SET received_amount = t.received, returned_amount = t.returned, status = t.state "
                "FROM (SELECT received, returned, CASE "
                "WHEN p.status NOT IN ('ordered', 'partially_received', 'received', 'cancelled') THEN p.status "
                "WHEN pending = 0 THEN 'received' WHEN any_received THEN 'partially_received' "
                "WHEN p.status = 'cancelled' AND p.paid_amount >= 1 THEN 'ordered' ELSE p.status END AS state "
                "FROM purchases p, (SELECT SUM((quantity_received * unit_cost + 500) / 1000) AS received, "
                "SUM((quantity_returned * unit_cost + 500) / 1000) AS returned, "
                "SUM(quantity_received <> quantity_ordered) AS pending, MAX(quantity_received > 0) AS any_received "
                "FROM purchase_items WHERE purchase_id = ?1 HAVING COUNT(*) > 0) WHERE p.id = ?1) AS t "
                "WHERE purchases.id = ?1 AND (purchases.received_amount IS NOT t.received "
                "OR purchases.returned_amount IS NOT t.returned OR purchases.status IS NOT t.state)"),
        },
        .entity = QStringLiteral("purchase"),
        .overruled = LedgerTotal::Overruled {
            .column = QStringLiteral("status"),
            .value = QStringLiteral("cancelled"),
            .notice = [](const SqlRow& row) {
                return tr(QStringLiteral("Achat « {a} » annulé sur un poste pendant qu'un autre le réceptionnait ou le payait : "
                                         "les marchandises reçues et l'argent versé restent, l'annulation n'est donc pas "
                                         "retenue. Pour défaire cet achat, faites un retour fournisseur ou demandez un "
                                         "remboursement au fournisseur. « Vu » retire ce message."),
                          { { QStringLiteral("a"), row.value(QStringLiteral("purchase_number")).toString() } });
            },
        },
    });

    // A part issued for a line is taken out under the line's id (given back with the reason after
    // it); the line holds what is out, within its quantity.
    totals.push_back({
        .table = QStringLiteral("work_order_items"),
        .columns = { QStringLiteral("issued_quantity") },
        .key = QStringLiteral("work_order_id"),
        .ledgers = { movementsOf("work_order") },
        .recount = { QStringLiteral(
            "UPDATE work_order_items SET issued_quantity = t.issued "
            "FROM (SELECT i.id, MAX(MIN((SELECT COALESCE(SUM(m.quantity_out - m.quantity_in), 0) FROM stock_movements m "
            "WHERE m.reference_type = 'work_order' AND m.reference_id = ?1 AND m.product_id = i.product_id "
            "AND (m.notes = i.id OR m.notes LIKE i.id || ' — %')), i.quantity), 0) AS issued "
            "FROM work_order_items i WHERE i.work_order_id = ?1 AND i.is_stockable) AS t "
            "WHERE work_order_items.id = t.id AND work_order_items.issued_quantity IS NOT t.issued") },
    });

    // A material on one line of its order consumed what the order's movements took out of it,
    // less what a completion taken back put back in.
    totals.push_back({
        .table = QStringLiteral("production_order_items"),
        .columns = { QStringLiteral("consumed_quantity") },
        .key = QStringLiteral("order_id"),
        .ledgers = { movementsOf("production_order") },
        .recount = { QStringLiteral(
            "UPDATE production_order_items SET consumed_quantity = t.consumed "
            "FROM (SELECT i.id, (SELECT COALESCE(SUM(CASE WHEN m.movement_type = 'production_out' THEN m.quantity_out "
            "ELSE -m.quantity_in END), 0) FROM stock_movements m "
            "WHERE m.reference_type = 'production_order' AND m.reference_id = ?1 AND m.product_id = i.component_id "
            "AND m.movement_type IN ('production_out', 'adjustment')) AS consumed "
            "FROM production_order_items i WHERE i.order_id = ?1 AND i.deleted_at IS NULL "
            "AND NOT EXISTS (SELECT 1 FROM production_order_items o WHERE o.order_id = ?1 AND o.deleted_at IS NULL "
            "AND o.component_id = i.component_id AND o.id <> i.id) "
            "AND EXISTS (SELECT 1 FROM stock_movements m WHERE m.reference_type = 'production_order' "
            "AND m.reference_id = ?1)) AS t "
            "WHERE production_order_items.id = t.id AND production_order_items.consumed_quantity IS NOT t.consumed") },
    });

    // What the order's movements brought in of its product, less what a completion taken back
    // took out again.
    totals.push_back({
        .table = QStringLiteral("production_orders"),
        .columns = { QStringLiteral("produced_quantity") },
        .ledgers = { movementsOf("production_order") },
        .recount = { QStringLiteral(
            "UPDATE production_orders SET produced_quantity = t.produced "
            "FROM (SELECT SUM(CASE WHEN m.movement_type = 'production_in' THEN m.quantity_in ELSE -m.quantity_out END) "
            "AS produced FROM stock_movements m JOIN production_orders o ON o.id = ?1 "
            "WHERE m.reference_type = 'production_order' AND m.reference_id = ?1 AND m.product_id = o.product_id "
            "AND m.movement_type IN ('production_in', 'adjustment') HAVING SUM(m.movement_type = 'production_in') > 0) AS t "
            "WHERE production_orders.id = ?1 AND production_orders.produced_quantity IS NOT t.produced") },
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

    return totals;
}

} // namespace

const std::vector<LedgerTotal>& ledgerTotals()
{
    static const std::vector<LedgerTotal> totals = declarations();
    return totals;
}

bool isRecountedDifference(const QString& table, const QString& column, const QString& first, const QString& second)
{
    for (const LedgerTotal& total : ledgerTotals()) {
        if (total.table != table || !total.columns.contains(column))
            continue;
        const auto between = total.recountedBetween.constFind(column);
        return between == total.recountedBetween.constEnd() || (between->contains(first) && between->contains(second));
    }
    return false;
}

const std::vector<ledger_totals_detail::Use>& ledger_totals_detail::usesOf(const QString& table)
{
    static const QHash<QString, std::vector<Use>> uses = [] {
        QHash<QString, std::vector<Use>> byTable;
        for (const LedgerTotal& total : ledgerTotals()) {
            byTable[total.table].push_back({ &total, nullptr });
            for (const LedgerTotal::Ledger& ledger : total.ledgers)
                byTable[ledger.table].push_back({ &total, &ledger });
        }
        return byTable;
    }();
    static const std::vector<Use> none;
    const auto found = uses.constFind(table);
    return found == uses.constEnd() ? none : found.value();
}

void LedgerTotalsToRecount::noteRow(const LedgerTotal* total, const QString& rowId)
{
    if (!rowId.isEmpty())
        m_rows[total].insert(rowId);
}

void LedgerTotalsToRecount::noteHeld(const LedgerTotal* total, const QString& rowId, const QVariant& value)
{
    QHash<QString, QString>& held = m_held[total];
    if (!rowId.isEmpty() && !held.contains(rowId))
        held.insert(rowId, value.toString());
}

void LedgerTotalsToRecount::recount(AppDatabase& database)
{
    // In declaration order, so that every computer writes them alike.
    for (const LedgerTotal& total : ledgerTotals()) {
        const auto found = m_rows.constFind(&total);
        if (found == m_rows.constEnd())
            continue;
        QStringList ids(found.value().cbegin(), found.value().cend());
        ids.sort();
        // What lies beyond the total's bound, as stored now: 0 without a rule or a row.
        const auto beyond = [&](const QString& id) -> std::optional<SqlRow> {
            if (total.beyond.isEmpty())
                return std::nullopt;
            const SqlRows rows = database.customSelect(total.beyond, { id });
            return rows.empty() ? std::nullopt : std::optional<SqlRow>(rows.front());
        };
        const auto amountOf = [](const std::optional<SqlRow>& row) {
            return row ? row->value(QStringLiteral("beyond")).toLongLong() : 0;
        };
        // The value of the column a recount may overrule, as stored now: none without a rule or a row.
        const auto overrulable = [&](const QString& id) -> std::optional<QVariant> {
            if (!total.overruled)
                return std::nullopt;
            const SqlRows rows = database.customSelect(
                QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE id = ?").arg(total.overruled->column, total.table), { id });
            return rows.empty() ? std::nullopt : std::optional<QVariant>(rows.front().at(0));
        };
        const QHash<QString, QString> held = m_held.value(&total);
        for (const QString& id : ids) {
            const std::optional<QVariant> written = overrulable(id);
            try {
                database.transaction([&] {
                    for (const QString& statement : total.recount)
                        database.customStatement(statement, { id });
                });
            } catch (const DatabaseError& error) {
                if (error.extendedCode() != checkFailed && error.extendedCode() != triggerFailed)
                    throw;
            }
            // Told once for each figure the ledger reaches beyond the bound, whatever brought it
            // there: a payment counted now, or a return whose credit was counted before (a stored
            // total does not say what the ledger held beyond it when it was last counted).
            const std::optional<SqlRow> after = beyond(id);
            const qint64 amount = amountOf(after);
            if (amount > 0 && total.notice)
                writeTakeBackNotice(database, QDateTime::currentDateTime(), total.table, total.entity, id, total.notice(*after),
                                    stableId(QStringLiteral("beyond"), total.table + u'/' + id + u'/' + QString::number(amount)));
            // Held before the page or the choice wrote the row, or once they wrote it.
            const bool wasHeld = written
                && (written->toString() == total.overruled->value
                    || held.value(id, written->toString()) == total.overruled->value);
            if (wasHeld && overrulable(id)->toString() != total.overruled->value) {
                const SqlRows row =
                    database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(total.table), { id });
                // Once on this computer, whichever page or choice brought the overruled value again.
                writeTakeBackNotice(database, QDateTime::currentDateTime(), total.table, total.entity, id,
                                    total.overruled->notice(row.front()),
                                    stableId(QStringLiteral("overruled/") + total.table + u'/' + total.overruled->value, id));
            }
        }
    }
    m_rows.clear();
    m_held.clear();
}
