/*
 * Settles returns of one sale line that together exceed what was sold, by ending those with the
 * larger ids. prepare() decides before the page's rows are written and fills the sets that the row
 * hooks read: beforeWrite() marks rows still to come, afterWrite() notes restocks that arrive
 * late, and finishPage() undoes the stock of the returns noted. A return made on this computer
 * goes through takeBack() instead, which queues its changes. Since prepare() clears what the
 * previous page left, it must run first for each page.
 */
#include "core/synchronization/rules/return_take_back.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"

#include <algorithm>
#include <optional>

namespace {

// The entity type whose presence in a page makes prepare() do its work.
const QString returnLine = QStringLiteral("sale_return_item");

} // namespace

ReturnTakeBack::ReturnTakeBack(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

// The lines of returns and sales are not named here because prepare() reads them straight from the
// page's changes.
bool ReturnTakeBack::concerns(const Table& table) const
{
    const QString& name = table.actualTableName();
    return name == u"sale_returns" || name == u"payments" || name == u"sale_payments" || name == u"stock_movements"
        || name == u"loyalty_transactions";
}

void ReturnTakeBack::preparePage(PulledPage& page)
{
    for (const QString& sale : prepare(page))
        page.totals.note(QStringLiteral("sales"), sale, ColumnValues());
    // Complete only once prepare() has returned; it holds the returns taken back here as well as
    // those stored as ended.
    page.settledDocuments.unite(m_ended);
}

// The row is written whatever was decided: a yielding return is kept as a deleted row, not
// skipped.
RowStep ReturnTakeBack::beforeWrite(PulledPage&, PulledRow& row)
{
    // adjust() finds rows by id in m_endedRows. Loyalty rows are not entered there, so they need
    // the lookup by sale and note text that follows.
    adjust(row.table, row.change.entityId, row.values);
    if (row.table.actualTableName() == u"loyalty_transactions")
        endPointsOfEnded(row.values);
    return RowStep::write;
}

// For a return numbered R-12 the row's notes must read exactly "Retour R-12", within the same
// sale. The number is looked up in sale_returns, so this finds nothing until the return is stored
// here with its deleted_at.
void ReturnTakeBack::endPointsOfEnded(ColumnValues& values)
{
    // The points a return took from the customer: its "reverse" row of the loyalty ledger, named
    // after the return (as takeBack finds it).
    const QString notes = textIn(values, QStringLiteral("notes"));
    // These tests on the row alone come first, so the query runs only for a live "reverse" row;
    // one that already carries a deleted_at keeps it.
    if (textIn(values, QStringLiteral("type")) != u"reverse" || !notes.startsWith(QLatin1String("Retour "))
        || !valueIn(values, QStringLiteral("deleted_at")).isNull())
        return;
    const SqlRows ended = m_database.customSelect(
        QStringLiteral("SELECT return_date FROM sale_returns WHERE sale_id = ? AND 'Retour ' || return_number = ? "
                       "AND deleted_at IS NOT NULL LIMIT 1"),
        { textIn(values, QStringLiteral("sale_id")), notes });
    if (ended.empty())
        return;
    // A column that came as null is filled in place, since appending would name deleted_at twice
    // in the row.
    for (auto& [column, value] : values) {
        if (column == u"deleted_at") {
            value = ended.front().at(0);
            return;
        }
    }
    values.emplace_back(QStringLiteral("deleted_at"), ended.front().at(0));
}

// Only movements that bring goods in count: the movement that undoes a restock goes out, and must
// not be undone in its turn.
void ReturnTakeBack::afterWrite(PulledPage&, PulledRow& row)
{
    // A restock of a return that no longer stands, pulled after the page that ended it (its
    // lines came before its stock): undone at the end of this page, as in the page that ended it.
    if (row.stored || row.table.actualTableName() != u"stock_movements"
        || textIn(row.values, QStringLiteral("reference_type")) != u"sale_return"
        || valueIn(row.values, QStringLiteral("quantity_in")).toLongLong() <= 0)
        return;
    const QString returnId = textIn(row.values, QStringLiteral("reference_id"));
    // A return in m_ended was dealt with by prepare(); the second test keeps a return with several
    // late restock rows from being listed twice.
    if (m_ended.contains(returnId) || m_storedEnded.contains(returnId))
        return;
    if (!m_database
             .customSelect(QStringLiteral("SELECT 1 FROM sale_returns WHERE id = ? AND deleted_at IS NOT NULL"), { returnId })
             .empty())
        m_storedEnded.append(returnId);
}

// The first pass collects returns, links and sold quantities, so that the second can judge a line
// wherever its companions stand in the page. Example: 3 sold, return B here with 2, return A
// pulled with 2. left is 3 - 2 = 1, too little, so B, the larger id, ends, left becomes 3 and A
// stands. Had C been pulled instead, the loop would stop at B and C itself would end.
QStringList ReturnTakeBack::prepare(PulledPage& page)
{
    SyncedTables& tables = page.tables;
    const std::vector<RemoteChange>& changes = page.changes;
    // Cleared before the early exit below, so that a page without return lines does not act on the
    // previous page's decisions.
    m_ended.clear();
    m_storedEnded.clear();
    m_endedRows.clear();
    m_pageSold.clear();
    m_pageLinks.clear();
    const bool any = std::any_of(changes.begin(), changes.end(),
                                 [](const RemoteChange& change) { return change.entityType == returnLine; });
    if (!any)
        return {};

    const auto valuesOf = [&](const RemoteChange& change) { return tables.pulledValues(change); };
    // The page's returns and refund links, read once.
    struct Pulled {
        QString number;
        ReturnRows rows;
    };
    // Keyed by return id. For a return that is not in it, endPulled has storeEnded() read the
    // database.
    QHash<QString, Pulled> pulled;
    for (const RemoteChange& change : changes) {
        if (change.entityType == u"sale_return") {
            const ColumnValues values = valuesOf(change);
            pulled.insert(change.entityId, { textIn(values, QStringLiteral("return_number")),
                                             { valueIn(values, QStringLiteral("return_date")),
                                               textIn(values, QStringLiteral("refund_payment_id")),
                                               textIn(values, QStringLiteral("sale_id")) } });
        } else if (change.entityType == u"sale_payment") {
            // Grouped by payment because a return names only its refund payment; storeEnded() goes
            // from there to the links.
            m_pageLinks[textIn(valuesOf(change), QStringLiteral("payment_id"))].append(change.entityId);
        } else if (change.entityType == u"sale_item") {
            m_pageSold.insert(change.entityId, valueIn(valuesOf(change), QStringLiteral("quantity")).toLongLong());
        }
    }

    QStringList sales;
    // A pulled return that yields is stored as it ends, with its refund and the refund's links,
    // whether they come in this page or came in an earlier one (or run) before its lines.
    const auto endPulled = [&](const QString& returnId) {
        // m_ended takes the return out of the later counts, m_storedEnded has finishPage() undo
        // its restock. Both are set even when storeEnded() finds no such return.
        m_ended.insert(returnId);
        m_storedEnded.append(returnId);
        const auto found = pulled.constFind(returnId);
        const std::optional<QString> sale =
            storeEnded(returnId, found == pulled.constEnd() ? std::nullopt : std::optional<ReturnRows>(found->rows));
        if (sale)
            sales.append(*sale);
    };
    // Entries stay when their return yields later, so whoever reads this must filter by m_ended.
    QHash<QString, std::vector<Competitor>> pageStanding;  // sale line → the page's returns that stand
    for (const RemoteChange& change : changes) {
        if (change.entityType != returnLine)
            continue;
        if (!m_database.customSelect(QStringLiteral("SELECT 1 FROM sale_return_items WHERE id = ?"), { change.entityId }).empty())
            continue;  // a known line is an update, which never changes its quantity
        const ColumnValues values = valuesOf(change);
        const QString item = textIn(values, QStringLiteral("sale_item_id"));
        const QString returnId = textIn(values, QStringLiteral("return_id"));
        const qint64 quantity = valueIn(values, QStringLiteral("quantity")).toLongLong();
        // A return that yielded on one line ends whole, so its other lines are passed over and
        // never join pageStanding.
        if (item.isEmpty() || returnId.isEmpty() || m_ended.contains(returnId))
            continue;
        const std::optional<qint64> sold = soldOf(item);
        if (!sold)
            continue;  // a sale line neither here nor in the page sets no limit
        // The line itself is in neither count yet: it is not stored here, as checked above, and it
        // joins pageStanding only at the end of its turn.
        qint64 left = *sold - returnedOf(item, pageStanding);
        if (quantity > left) {
            // The returns with a larger id yield, the largest first, until this one fits.
            std::vector<Competitor> others = localReturnsOf(item);
            for (const Competitor& standing : pageStanding.value(item)) {
                if (!m_ended.contains(standing.returnId))
                    others.push_back(standing);
            }
            // With the ids descending, the loop can stop at the first one that is not larger than
            // this return's: nothing after it may yield to this return.
            std::sort(others.begin(), others.end(),
                      [](const Competitor& a, const Competitor& b) { return a.returnId > b.returnId; });
            const QString standingNumber = pulled.value(returnId).number;
            for (const Competitor& other : others) {
                if (quantity <= left || other.returnId <= returnId)
                    break;
                // A row found here is this computer's own return or one pulled earlier; without
                // one, the return is known from the page only.
                const SqlRows here = m_database.customSelect(
                    QStringLiteral("SELECT sale_id FROM sale_returns WHERE id = ?"), { other.returnId });
                if (here.empty()) {
                    endPulled(other.returnId);
                } else {
                    m_ended.insert(other.returnId);
                    // takeBack() reverses the restock itself, so its return is not listed in
                    // m_storedEnded; a return made elsewhere is listed, for finishPage() to do it.
                    if (madeHere(m_database, other.returnId))
                        takeBack(page, other.returnId, standingNumber);
                    else {
                        storeEnded(other.returnId);
                        m_storedEnded.append(other.returnId);
                    }
                    sales.append(here.front().at(0).toString());
                }
                // Only the units of this sale line are freed here, though the whole return ended;
                // its other lines drop out of the counts through m_ended.
                left += other.quantity;
            }
            // No larger id is left to give way, so the pulled return ends and is not counted as
            // standing.
            if (quantity > left) {
                endPulled(returnId);
                continue;
            }
        }
        pageStanding[item].push_back({ returnId, quantity });
    }
    return sales;
}

// The lookup is by row id alone, because m_endedRows mixes returns, payments and links. A
// deleted_at that the row already carries stands; a null or missing one gets the noted date.
void ReturnTakeBack::adjust(const Table&, const QString& id, ColumnValues& values) const
{
    const auto found = m_endedRows.constFind(id);
    if (found == m_endedRows.constEnd())
        return;
    for (auto& [column, value] : values) {
        if (column == u"deleted_at") {
            if (value.isNull())
                value = found.value();
            return;
        }
    }
    values.emplace_back(QStringLiteral("deleted_at"), found.value());
}

// The stored quantity goes before the page's. None is not the same as 0: with 0 nothing can be
// returned, with none the line is left unjudged.
std::optional<qint64> ReturnTakeBack::soldOf(const QString& saleItemId)
{
    const SqlRows sold = m_database.customSelect(QStringLiteral("SELECT quantity FROM sale_items WHERE id = ?"), { saleItemId });
    if (!sold.empty())
        return sold.front().at(0).toLongLong();
    const auto inPage = m_pageSold.constFind(saleItemId);
    return inPage == m_pageSold.constEnd() ? std::nullopt : std::optional<qint64>(inPage.value());
}

// A return of 1 here and one of 2 standing in the page give 3; once the second has yielded, the
// next call gives 1.
qint64 ReturnTakeBack::returnedOf(const QString& saleItemId, const QHash<QString, std::vector<Competitor>>& pageStanding)
{
    qint64 returned = 0;
    for (const Competitor& here : localReturnsOf(saleItemId))
        returned += here.quantity;
    for (const Competitor& standing : pageStanding.value(saleItemId)) {
        if (!m_ended.contains(standing.returnId))
            returned += standing.quantity;
    }
    return returned;
}

// Quantities are summed per return, so one holding the sale line twice, with 1 and 2, is a single
// competitor of 3. The test on m_ended also drops returns decided in this page.
std::vector<ReturnTakeBack::Competitor> ReturnTakeBack::localReturnsOf(const QString& saleItemId)
{
    std::vector<Competitor> returns;
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT i.return_id, SUM(i.quantity) FROM sale_return_items i JOIN sale_returns r ON r.id = i.return_id "
                       "WHERE i.sale_item_id = ? AND r.deleted_at IS NULL GROUP BY i.return_id"),
        { saleItemId });
    for (const SqlRow& row : rows) {
        const QString id = row.at(0).toString();
        if (!m_ended.contains(id))
            returns.push_back({ id, row.at(1).toLongLong() });
    }
    return returns;
}

void ReturnTakeBack::takeBack(PulledPage& page, const QString& returnId, const QString& standingNumber)
{
    // One instant serves every row ended below, for deleted_at and updated_at alike.
    const QVariant now = row_codec::toSql(m_clock.now());
    const auto end = [&](const QString& table, const QString& entity, const QString& id) {
        // The raised version and the pending status mark a local change to send, unlike the update
        // in storeEnded(), which sets deleted_at alone. The table name is put into the text
        // because SQL cannot bind an identifier; the callers pass literals.
        m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET deleted_at = ?1, updated_at = ?1, version = version + 1, "
                                                  "sync_status = 'pending' WHERE id = ?2")
                                       .arg(table),
                                   { now, id });
        SyncQueueWriter(m_database, m_clock).enqueueStoredHere(table, entity, id, SyncOperation::update);
    };
    // The left join keeps a return that has no refund payment; its currency then comes from the
    // sale.
    const SqlRows saleReturn = m_database.customSelect(
        QStringLiteral("SELECT r.return_number, r.refund_payment_id, r.refunded_amount, COALESCE(p.currency_code, s.currency_code) "
                       "FROM sale_returns r JOIN sales s ON s.id = r.sale_id LEFT JOIN payments p ON p.id = r.refund_payment_id "
                       "WHERE r.id = ?"),
        { returnId });
    if (saleReturn.empty())
        return;
    const QString number = saleReturn.front().at(0).toString();
    const QString payment = saleReturn.front().at(1).toString();
    const qint64 refunded = saleReturn.front().at(2).toLongLong();
    const Currency currency = Currency::of(saleReturn.front().at(3).toString());

    // Ending the return first does not hide it from the loyalty query below, which joins it
    // without testing deleted_at.
    end(QStringLiteral("sale_returns"), QStringLiteral("sale_return"), returnId);
    if (!payment.isEmpty()) {
        end(QStringLiteral("payments"), QStringLiteral("payment"), payment);
        for (const SqlRow& link : m_database.customSelect(
                 QStringLiteral("SELECT id FROM sale_payments WHERE payment_id = ? AND deleted_at IS NULL ORDER BY id"), { payment }))
            end(QStringLiteral("sale_payments"), QStringLiteral("sale_payment"), link.at(0).toString());
    }
    // The points the return took from the customer come back with it: its "reverse" row of the
    // loyalty ledger, named after the return, ends too.
    for (const SqlRow& points : m_database.customSelect(
             QStringLiteral("SELECT l.id FROM loyalty_transactions l JOIN sale_returns r ON r.sale_id = l.sale_id "
                            "WHERE r.id = ? AND l.type = 'reverse' AND l.notes = 'Retour ' || r.return_number "
                            "AND l.deleted_at IS NULL ORDER BY l.id"),
             { returnId }))
        end(QStringLiteral("loyalty_transactions"), QStringLiteral("loyalty_transaction"), points.at(0).toString());
    // Each restocked unit leaves stock again, by a movement of the return.
    reverseRestock(page, returnId);

    // The notice the person sees on this computer, settled by « Vu ».
    const bool inCash = !m_database
                             .customSelect(QStringLiteral("SELECT 1 FROM cash_transactions WHERE reference_id = ? LIMIT 1"),
                                           { returnId })
                             .empty();
    const TranslationArguments arguments { { QStringLiteral("a"), number },
                                    { QStringLiteral("b"), standingNumber },
                                    { QStringLiteral("c"), currency.format(refunded) } };
    // The order of the tests matters: a return that refunded nothing must not speak of money,
    // whatever inCash says, and only a cash refund leaves the drawer short.
    QString reason;
    if (refunded <= 0)
        reason = tr(QStringLiteral("Retour « {a} » repris : le même article a déjà été retourné sur un autre poste (retour "
                                   "« {b} »). L'article ressort du stock."),
                    arguments);
    else if (inCash)
        reason = tr(QStringLiteral("Retour « {a} » repris : le même article a déjà été retourné sur un autre poste (retour "
                                   "« {b} »). Son remboursement de {c} est annulé dans la vente et l'article ressort du stock, "
                                   "mais les espèces versées restent sorties de la caisse : récupérez-les auprès du client ou "
                                   "justifiez l'écart à la clôture."),
                    arguments);
    else
        reason = tr(QStringLiteral("Retour « {a} » repris : le même article a déjà été retourné sur un autre poste (retour "
                                   "« {b} »). Son remboursement de {c} est annulé dans la vente et l'article ressort du stock ; "
                                   "si le client a été remboursé deux fois, récupérez la somme."),
                    arguments);
    writeTakeBackNotice(m_database, m_clock.now(), QStringLiteral("sale_returns"), QStringLiteral("sale_return"), returnId, reason);
}

// The reversing movements go out and fall outside the quantity_in condition, so they are not
// picked up by a later call.
void ReturnTakeBack::reverseRestock(PulledPage& page, const QString& returnId)
{
    reverseMovements(m_database, m_clock, page, *this,
                     { QStringLiteral("return_take_back"), QStringLiteral("sale_return"), returnId, QStringLiteral("quantity_in > 0") });
}

void ReturnTakeBack::finishPage(PulledPage& page)
{
    // Copied and cleared first, so that a return is not undone again by the next call. Sorting
    // makes the order of the written movements follow the ids, not the order in which the page
    // settled them.
    QStringList ended = m_storedEnded;
    m_storedEnded.clear();
    ended.sort();
    for (const QString& returnId : std::as_const(ended))
        reverseRestock(page, returnId);
}

// Rows stored here are updated now; those still to come are entered in m_endedRows for adjust().
// The return's own date is used, not the clock, so the result does not depend on when this runs.
// The points are matched through the number in sale_returns: while the return is only in the page
// that subquery is null, the update matches nothing, and endPointsOfEnded() has to end them.
std::optional<QString> ReturnTakeBack::storeEnded(const QString& returnId, const std::optional<ReturnRows>& inPage)
{
    ReturnRows rows;
    // The page's copy comes first, since the return may not be stored here yet.
    if (inPage) {
        rows = *inPage;
    } else {
        const SqlRows here = m_database.customSelect(
            QStringLiteral("SELECT return_date, refund_payment_id, sale_id FROM sale_returns WHERE id = ?"), { returnId });
        if (here.empty())
            return std::nullopt;
        rows = { here.front().at(0), here.front().at(1).toString(), here.front().at(2).toString() };
    }
    // The rows here already.
    const auto end = [&](const QString& table, const QString& column, const QString& id) {
        // Rows that ended earlier keep their date. Neither version nor sync_status is touched, so
        // this is no change to send.
        m_database.customStatement(
            QStringLiteral("UPDATE \"%1\" SET deleted_at = ? WHERE %2 = ? AND deleted_at IS NULL").arg(table, column),
            { rows.date, id });
    };
    end(QStringLiteral("sale_returns"), QStringLiteral("id"), returnId);
    m_endedRows.insert(returnId, rows.date);
    // Its points come back to the customer (a row still to come is ended by endPointsOfEnded).
    m_database.customStatement(
        QStringLiteral("UPDATE loyalty_transactions SET deleted_at = ?1 WHERE sale_id = ?2 AND type = 'reverse' AND notes = "
                       "'Retour ' || (SELECT return_number FROM sale_returns WHERE id = ?3) AND deleted_at IS NULL"),
        { rows.date, rows.sale, returnId });
    // An empty id means the return names no refund payment, so there is no payment or link to end.
    if (!rows.payment.isEmpty()) {
        end(QStringLiteral("payments"), QStringLiteral("id"), rows.payment);
        end(QStringLiteral("sale_payments"), QStringLiteral("payment_id"), rows.payment);
        // And those still to come in this page, as they are written.
        m_endedRows.insert(rows.payment, rows.date);
        for (const QString& link : m_pageLinks.value(rows.payment))
            m_endedRows.insert(link, rows.date);
    }
    return rows.sale;
}
