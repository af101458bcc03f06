#include "core/synchronization/rules/bill_take_back.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_codec.h"
#include "core/database/row_json.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/ids.h"
#include "core/utils/money.h"

#include <algorithm>

namespace {

const QString orderLine = QStringLiteral("restaurant_order_item");

} // namespace

BillTakeBack::BillTakeBack(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

bool BillTakeBack::concerns(const Table& table) const
{
    const QString& name = table.actualTableName();
    return name == u"sales" || name == u"sale_payments" || name == u"payments" || name == u"restaurant_order_items"
        || name == u"restaurant_orders";
}

void BillTakeBack::prepare(SyncedTables& tables, const std::vector<RemoteChange>& changes)
{
    m_endedRows.clear();
    m_standingOf.clear();
    m_verdicts.clear();
    m_keptLines.clear();
    m_pulledLinks.clear();
    m_lastLineChange.clear();
    m_relinks.clear();
    m_awaited.clear();
    m_orders.clear();
    m_resent.clear();
    m_changed.clear();
    m_changedIds.clear();
    m_leftLines.clear();
    if (std::none_of(changes.begin(), changes.end(), [](const RemoteChange& change) { return change.entityType == orderLine; }))
        return;

    const auto valuesOf = [&](const RemoteChange& change) { return tables.pulledValues(change); };
    // The page's lines as billed elsewhere (each line's links in page order: an echo of this
    // computer's link may follow the other's), and the page's sales with their payment links.
    QHash<QString, QList<Link>> pulledLines;
    QStringList lineOrder;
    QHash<QString, QVariant> pulledSales;  // sale → its date
    QHash<QString, QStringList> linksOfSale;
    QHash<QString, QString> paymentOfLink;
    QHash<QString, const RemoteChange*> lastLineChange;
    QHash<QString, QString> lastSale;  // line → the bill its latest change in the page names, if any
    QSet<QString> twoBills;            // lines the page links to a bill, then to another or to none
    for (const RemoteChange& change : changes) {
        if (change.entityType == orderLine) {
            lastLineChange.insert(change.entityId, &change);
            const ColumnValues values = valuesOf(change);
            const QString sale = textIn(values, QStringLiteral("sale_id"));
            if (const auto before = lastSale.constFind(change.entityId);
                before != lastSale.constEnd() && !before->isEmpty() && before.value() != sale)
                twoBills.insert(change.entityId);
            lastSale.insert(change.entityId, sale);
            if (!sale.isEmpty()) {
                QList<Link>& links = pulledLines[change.entityId];
                if (links.isEmpty())
                    lineOrder.append(change.entityId);
                links.append({ sale, textIn(values, QStringLiteral("sale_item_id")) });
                m_pulledLinks.insert(change.entityId, links.back());
            }
        } else if (change.entityType == u"sale") {
            pulledSales.insert(change.entityId, valueIn(valuesOf(change), QStringLiteral("sale_date")));
        } else if (change.entityType == u"sale_payment") {
            const ColumnValues values = valuesOf(change);
            linksOfSale[textIn(values, QStringLiteral("sale_id"))].append(change.entityId);
            paymentOfLink.insert(change.entityId, textIn(values, QStringLiteral("payment_id")));
        }
    }
    for (const QString& line : std::as_const(twoBills))
        m_lastLineChange.insert(line, lastLineChange.value(line));
    const auto orderOf = [&](const QString& line) {
        return m_database.connection()
            .selectValue(QStringLiteral("SELECT order_id FROM restaurant_order_items WHERE id = ?"), { line })
            .toString();
    };
    const auto isHere = [&](const QString& sale) {
        return !m_database.customSelect(QStringLiteral("SELECT 1 FROM sales WHERE id = ?"), { sale }).empty();
    };

    for (const QString& lineId : std::as_const(lineOrder)) {
        const SqlRows here = m_database.customSelect(
            QStringLiteral("SELECT i.sale_id, i.sale_item_id FROM restaurant_order_items i JOIN sales s ON s.id = i.sale_id "
                           "WHERE i.id = ? AND s.deleted_at IS NULL"),
            { lineId });
        if (here.empty())
            continue;
        const Link local { here.front().at(0).toString(), here.front().at(1).toString() };
        for (const Link& link : pulledLines.value(lineId)) {
            const QString pulled = link.sale;
            if (local.sale == pulled || m_standingOf.contains(local.sale) || m_standingOf.contains(pulled))
                continue;
            if (!pulledSales.contains(pulled) && !isHere(pulled)) {
                // A bill not here yet (the account's copy of a line whose push it refused, or a
                // row of a later page): the line keeps its bill until the pull brings the other,
                // and the rule is applied then.
                m_keptLines.insert(lineId, local);
                m_awaited.insert(pulled, local.sale);
                if (local.sale < pulled && madeHere(m_database, local.sale)) {
                    // This computer's bill stands whatever the other holds: its link goes out
                    // again at once, and what this refusal offered to settle is settled.
                    m_resent.insert(lineId);
                    m_orders.insert(orderOf(lineId));
                }
                continue;
            }
            m_orders.insert(orderOf(lineId));
            if (pulled < local.sale) {
                // The line's bill here yields to the one pulled: ended before the line moves.
                yieldTo(local.sale, pulled);
                continue;
            }
            // The pulled bill yields: the lines keep their bill here, and the pulled one ends.
            m_standingOf.insert(pulled, local.sale);
            if (isHere(pulled)) {
                endSale(pulled);
                continue;
            }
            const QVariant date = pulledSales.value(pulled);
            m_endedRows.insert(pulled, date);
            for (const QString& paymentLink : linksOfSale.value(pulled)) {
                m_endedRows.insert(paymentLink, date);
                m_endedRows.insert(paymentOfLink.value(paymentLink), date);
            }
        }
    }
    // A line whose latest pulled link names a yielding bill while it is on the bill that stands
    // here keeps that link, and goes out again.
    for (const QString& lineId : std::as_const(lineOrder)) {
        const Link last = pulledLines.value(lineId).constLast();
        const auto standing = m_standingOf.constFind(last.sale);
        if (standing == m_standingOf.constEnd())
            continue;
        const SqlRows here = m_database.customSelect(
            QStringLiteral("SELECT sale_item_id FROM restaurant_order_items WHERE id = ? AND sale_id = ?"),
            { lineId, standing.value() });
        if (!here.empty()) {
            m_keptLines.insert(lineId, { standing.value(), here.front().at(0).toString() });
            m_resent.insert(lineId);
        }
    }
}

void BillTakeBack::adjust(const Table& table, const QString& id, ColumnValues& values, const SqlRow* stored)
{
    const QString& name = table.actualTableName();
    const QString deletedAt = QStringLiteral("deleted_at");
    if (stored && (name == u"sales" || name == u"sale_payments" || name == u"payments")) {
        // A row of a bill taken back here stays as it ends, whatever a later version of it says.
        const QVariant ended = stored->value(deletedAt);
        if (ended.isNull() || !valueIn(values, deletedAt).isNull())
            return;
        QStringList sales;
        if (name == u"sales")
            sales.append(id);
        else if (name == u"sale_payments")
            sales.append(stored->value(QStringLiteral("sale_id")).toString());
        else
            for (const SqlRow& link :
                 m_database.customSelect(QStringLiteral("SELECT sale_id FROM sale_payments WHERE payment_id = ?"), { id }))
                sales.append(link.at(0).toString());
        if (std::any_of(sales.begin(), sales.end(),
                        [&](const QString& sale) { return m_standingOf.contains(sale) || !standingOf(sale).isEmpty(); }))
            setIn(values, deletedAt, ended);
        return;
    }
    if (m_standingOf.isEmpty() && m_awaited.isEmpty())
        return;
    if (const auto ended = m_endedRows.constFind(id); ended != m_endedRows.constEnd()) {
        if (valueIn(values, deletedAt).isNull())
            setIn(values, deletedAt, ended.value());
        return;
    }
    if (name == u"restaurant_order_items") {
        if (const auto kept = m_keptLines.constFind(id); kept != m_keptLines.constEnd()) {
            setIn(values, QStringLiteral("sale_id"), kept->sale);
            setIn(values, QStringLiteral("sale_item_id"), kept->saleItem);
        }
    } else if (name == u"restaurant_orders") {
        const QString sale = textIn(values, QStringLiteral("sale_id"));
        if (const auto standing = m_standingOf.constFind(sale); standing != m_standingOf.constEnd())
            setIn(values, QStringLiteral("sale_id"), standing.value());
        else if (const auto kept = m_awaited.constFind(sale); kept != m_awaited.constEnd())
            setIn(values, QStringLiteral("sale_id"), kept.value());
    }
}

void BillTakeBack::finish(PulledPage& page)
{
    const std::vector<RemoteChange>& changes = page.changes;
    // The rule applied to what the page's rows now hold: every bill sharing an order line with
    // one of the bills the page touched, in the order of their ids.
    m_verdicts.clear();
    for (const QString& sale : contestedSales(changes))
        standingOf(sale);
    QStringList yielding;
    for (auto verdict = m_verdicts.cbegin(); verdict != m_verdicts.cend(); ++verdict) {
        if (!verdict.value().isEmpty())
            yielding.append(verdict.key());
    }
    yielding.sort();
    for (const QString& sale : std::as_const(yielding)) {
        if (!m_standingOf.contains(sale))
            yieldTo(sale, m_verdicts.value(sale));
    }

    // Each bill that yields ends whole here (its rows the page brought included), its stock comes
    // back, its lines name the bill that stands or are to bill again, and its user is told: every
    // computer that holds both does it all alike, so that nothing waits for the one that made it.
    QStringList ended = m_standingOf.keys();
    ended.sort();
    for (const QString& sale : std::as_const(ended)) {
        endSale(sale);
        reverseStock(page, sale);
        if (std::none_of(m_relinks.begin(), m_relinks.end(), [&](const Relink& relinked) { return relinked.sale == sale; }))
            m_relinks.push_back({ sale, m_standingOf.value(sale), madeHere(m_database, sale), ordersOf(sale) });
    }
    for (const Relink& relinked : m_relinks) {
        if (!m_database.customSelect(QStringLiteral("SELECT 1 FROM sales WHERE id = ?"), { relinked.standing }).empty())
            relink(relinked);
    }
    // Told once its lines are settled: the lines it left to bill are where they are to be billed.
    for (const QString& sale : std::as_const(ended))
        writeNotice(sale, m_standingOf.value(sale));
    m_relinks.clear();
    m_standingOf.clear();
    m_endedRows.clear();
    m_leftLines.clear();
    // A line kept on the bill that stands here goes out again, so that the computer whose bill
    // yields learns of the link it missed (its own was refused when both were sent).
    for (const QString& line : std::as_const(m_resent))
        change(QStringLiteral("restaurant_order_items"), orderLine, line);
    m_resent.clear();
    // Each row the rule changed goes out once, as it ends: a row two of its writes touched is one
    // version, so that two computers that settle it alike send the same row.
    for (const Changed& changed : std::as_const(m_changed))
        SyncQueueWriter(m_database, m_clock).enqueueStoredHere(changed.table, changed.entity, changed.id, SyncOperation::update);
    m_changed.clear();
    m_changedIds.clear();
    // What each computer offered to settle about these lines before the rule was applied is settled by it.
    const QVariant now = row_codec::toSql(m_clock.now());
    for (const QString& order : std::as_const(m_orders))
        m_database.customStatement(
            QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'resolved_remote', resolved_at = ?1 "
                           "WHERE resolution_status = 'open' AND ((entity_type = 'restaurant_order' AND entity_id = ?2) "
                           "OR (entity_type = 'restaurant_order_item' AND entity_id IN "
                           "(SELECT id FROM restaurant_order_items WHERE order_id = ?2)))"),
            { now, order });
    m_orders.clear();
}

namespace {

// The ids `ids`, a bounded number at a time, each slice bound to `sql`'s one list of markers (%1).
template<typename Each>
void inSlices(AppDatabase& database, const QString& sql, const QStringList& ids, Each&& each)
{
    constexpr qsizetype slice = 400;
    for (qsizetype from = 0; from < ids.size(); from += slice) {
        SqlParams params;
        for (qsizetype i = from; i < std::min(ids.size(), from + slice); ++i)
            params << ids.at(i);
        for (const SqlRow& row : database.customSelect(sql.arg(boundMarkers(params.size())), params))
            each(row);
    }
}

} // namespace

QStringList BillTakeBack::contestedSales(const std::vector<RemoteChange>& changes)
{
    QSet<QString> sales;
    QStringList payments;
    for (const RemoteChange& change : changes) {
        const QString& type = change.entityType;
        if (type == u"sale") {
            sales.insert(change.entityId);
        } else if (type == u"sale_item") {
            if (!payloadText(change.payload, "restaurantOrderItemId", "restaurant_order_item_id").isEmpty())
                sales.insert(payloadText(change.payload, "saleId", "sale_id"));
        } else if (type == u"sale_payment" || type == orderLine || type == u"restaurant_order") {
            sales.insert(payloadText(change.payload, "saleId", "sale_id"));
        } else if (type == u"payment") {
            payments.append(change.entityId);
        } else if (type == u"stock_movement") {
            if (payloadText(change.payload, "referenceType", "reference_type") == u"sale")
                sales.insert(payloadText(change.payload, "referenceId", "reference_id"));
        }
    }
    for (auto decided = m_standingOf.cbegin(); decided != m_standingOf.cend(); ++decided) {
        sales.insert(decided.key());
        sales.insert(decided.value());
    }
    sales.remove(QString());
    if (sales.isEmpty() && payments.isEmpty())
        return {};
    // Most shops bill no order line: one look-up says so.
    if (m_database.customSelect(QStringLiteral("SELECT 1 FROM sale_items WHERE restaurant_order_item_id IS NOT NULL LIMIT 1")).empty())
        return {};
    inSlices(m_database, QStringLiteral("SELECT DISTINCT sale_id FROM sale_payments WHERE payment_id IN (%1)"), payments,
             [&](const SqlRow& row) { sales.insert(row.at(0).toString()); });
    QStringList ids(sales.cbegin(), sales.cend());
    ids.sort();
    QStringList contested;
    inSlices(m_database,
             QStringLiteral("SELECT DISTINCT a.sale_id FROM sale_items a WHERE a.sale_id IN (%1) AND a.restaurant_order_item_id "
                            "IS NOT NULL AND EXISTS (SELECT 1 FROM sale_items b WHERE b.restaurant_order_item_id = "
                            "a.restaurant_order_item_id AND b.sale_id <> a.sale_id) ORDER BY a.sale_id"),
             ids, [&](const SqlRow& row) { contested.append(row.at(0).toString()); });
    return contested;
}

QString BillTakeBack::standingOf(const QString& saleId)
{
    if (const auto known = m_verdicts.constFind(saleId); known != m_verdicts.constEnd())
        return known.value();
    // The sales that bill an order line the sale bills, and theirs in turn.
    constexpr qsizetype largest = 64;
    QHash<QString, QStringList> sharing;
    QStringList next { saleId };
    while (!next.isEmpty() && sharing.size() < largest) {
        const QString sale = next.takeFirst();
        if (sharing.contains(sale))
            continue;
        QStringList others;
        for (const SqlRow& row : m_database.customSelect(
                 QStringLiteral("SELECT DISTINCT b.sale_id FROM sale_items a JOIN sale_items b ON b.restaurant_order_item_id = "
                                "a.restaurant_order_item_id WHERE a.sale_id = ?1 AND a.restaurant_order_item_id IS NOT NULL "
                                "AND b.sale_id <> ?1 ORDER BY 1"),
                 { sale }))
            others.append(row.at(0).toString());
        for (const QString& other : std::as_const(others)) {
            if (!sharing.contains(other))
                next.append(other);
        }
        sharing.insert(sale, others);
    }
    // In the order of their ids, a sale stands unless it shares a line with one that stands.
    QStringList sales = sharing.keys();
    sales.sort();
    QStringList standing;
    for (const QString& sale : std::as_const(sales)) {
        const QStringList& others = sharing[sale];
        const auto first = std::find_if(standing.cbegin(), standing.cend(), [&](const QString& s) { return others.contains(s); });
        if (first == standing.cend()) {
            standing.append(sale);
            m_verdicts.insert(sale, QString());
        } else {
            m_verdicts.insert(sale, *first);
        }
    }
    return m_verdicts.value(saleId);
}

void BillTakeBack::yieldTo(const QString& saleId, const QString& standing)
{
    m_standingOf.insert(saleId, standing);
    endSale(saleId);
    m_relinks.push_back({ saleId, standing, madeHere(m_database, saleId), ordersOf(saleId) });
}

void BillTakeBack::endSale(const QString& saleId)
{
    const QVariant date =
        m_database.connection().selectValue(QStringLiteral("SELECT sale_date FROM sales WHERE id = ?"), { saleId });
    if (date.isNull())
        return;
    m_database.customStatement(QStringLiteral("UPDATE sales SET deleted_at = ?1 WHERE id = ?2 AND deleted_at IS NULL"), { date, saleId });
    m_database.customStatement(QStringLiteral("UPDATE payments SET deleted_at = ?1 WHERE id IN (SELECT payment_id FROM sale_payments "
                                              "WHERE sale_id = ?2) AND deleted_at IS NULL"),
                               { date, saleId });
    m_database.customStatement(QStringLiteral("UPDATE sale_payments SET deleted_at = ?1 WHERE sale_id = ?2 AND deleted_at IS NULL"),
                               { date, saleId });
}

void BillTakeBack::reverseStock(PulledPage& page, const QString& saleId)
{
    reverseMovements(m_database, m_clock, page, *this,
                     { QStringLiteral("bill_take_back"), QStringLiteral("sale"), saleId, QStringLiteral("quantity_out > 0") });
}

namespace {

QString noticeOf(const QString& saleId)
{
    return stableId(QStringLiteral("bill_take_back_notice"), saleId);
}

} // namespace

void BillTakeBack::writeNotice(const QString& saleId, const QString& standing)
{
    if (!m_database.customSelect(QStringLiteral("SELECT 1 FROM sync_conflicts WHERE id = ?"), { noticeOf(saleId) }).empty())
        return;
    const SqlRows sale = m_database.customSelect(
        QStringLiteral("SELECT invoice_number, paid_amount, currency_code FROM sales WHERE id = ?"), { saleId });
    if (sale.empty())
        return;
    const QString standingNumber =
        m_database.connection().selectValue(QStringLiteral("SELECT invoice_number FROM sales WHERE id = ?"), { standing }).toString();
    const bool inCash = !m_database
                             .customSelect(QStringLiteral("SELECT 1 FROM cash_transactions WHERE reference_id = ? LIMIT 1"), { saleId })
                             .empty();
    const TranslationArguments arguments { { QStringLiteral("a"), sale.front().at(0).toString() },
                                           { QStringLiteral("b"), standingNumber },
                                           { QStringLiteral("c"), Currency::of(sale.front().at(2).toString())
                                                                      .format(sale.front().at(1).toLongLong()) } };
    QString reason =
        inCash ? tr(QStringLiteral("Vente « {a} » reprise : ses lignes ont déjà été encaissées sur un autre poste (vente "
                                   "« {b} »). Elle est annulée et ses articles reviennent en stock, mais les espèces reçues "
                                   "restent dans la caisse : rendez les {c} au client ou justifiez l'écart à la clôture."),
                    arguments)
               : tr(QStringLiteral("Vente « {a} » reprise : ses lignes ont déjà été encaissées sur un autre poste (vente "
                                   "« {b} »). Elle est annulée et ses articles reviennent en stock ; si le client a payé deux "
                                   "fois, rendez-lui {c}."),
                    arguments);

    // The lines it billed that are to bill again now, on the open orders that hold them: the
    // lines its own lines say they bill, and those it was matched with by product (a bill of an
    // older build), whichever computer opened them again.
    QStringList lines;
    for (const SqlRow& line : m_database.customSelect(
             QStringLiteral("SELECT restaurant_order_item_id FROM sale_items WHERE sale_id = ? AND restaurant_order_item_id "
                            "IS NOT NULL ORDER BY id"),
             { saleId }))
        lines.append(line.at(0).toString());
    for (const QString& line : m_leftLines.value(saleId)) {
        if (!lines.contains(line))
            lines.append(line);
    }
    QStringList left;
    QStringList onOrders;
    for (const QString& line : std::as_const(lines)) {
        const SqlRows open = m_database.customSelect(
            QStringLiteral("SELECT l.product_name_snapshot, o.order_number FROM restaurant_order_items l JOIN restaurant_orders o "
                           "ON o.id = l.order_id WHERE l.id = ? AND l.sale_id IS NULL AND l.hotel_charge_id IS NULL "
                           "AND l.preparation_status <> 'cancelled' AND o.status = 'open'"),
            { line });
        if (open.empty())
            continue;
        left.append(open.front().at(0).toString());
        if (!onOrders.contains(open.front().at(1).toString()))
            onOrders.append(open.front().at(1).toString());
    }
    if (!left.isEmpty())
        reason += u' '
            + tr(QStringLiteral("La vente « {a} » ne contient pas ces lignes, de nouveau à encaisser sur la commande « {b} » : {c}."),
                 { { QStringLiteral("a"), standingNumber },
                   { QStringLiteral("b"), onOrders.join(QStringLiteral(", ")) },
                   { QStringLiteral("c"), left.join(QStringLiteral(", ")) } });
    writeTakeBackNotice(m_database, m_clock.now(), QStringLiteral("sales"), QStringLiteral("sale"), saleId, reason, noticeOf(saleId));
}

QStringList BillTakeBack::ordersOf(const QString& saleId) const
{
    // The orders its lines are on now, before the page moves any of them to the bill that stands.
    QStringList orders;
    for (const SqlRow& order : m_database.customSelect(
             QStringLiteral("SELECT order_id FROM restaurant_order_items WHERE sale_id = ?1 UNION "
                            "SELECT id FROM restaurant_orders WHERE sale_id = ?1 ORDER BY 1"),
             { saleId }))
        orders.append(order.at(0).toString());
    return orders;
}

// The order and the lines billed by the yielding sale name the sale that stands: each line the
// standing bill's line the page links it to, else the one that says it bills it, else (a bill of
// an older build) the first of its lines of the same product and quantity held by no line, taken
// in the order of the yielding bill's lines; a line the standing bill does not hold is left to
// bill again. Then its orders are settled, on every computer alike.
void BillTakeBack::relink(const Relink& relinked)
{
    const QString& saleId = relinked.sale;
    const QString& standing = relinked.standing;
    const bool queued = relinked.queued;
    // The standing bill's lines no order line holds yet, by product and quantity, and by the
    // order line each says it bills.
    QHash<QString, QStringList> standingItems;
    QHash<QString, std::pair<QString, QString>> billing;  // order line → the item and its product/quantity
    for (const SqlRow& item : m_database.customSelect(
             QStringLiteral("SELECT id, product_id || '/' || quantity, restaurant_order_item_id FROM sale_items i "
                            "WHERE sale_id = ?1 AND NOT EXISTS (SELECT 1 FROM restaurant_order_items l "
                            "WHERE l.sale_item_id = i.id AND l.sale_id = ?1) ORDER BY id"),
             { standing })) {
        standingItems[item.at(1).toString()].append(item.at(0).toString());
        if (!item.at(2).isNull())
            billing.insert(item.at(2).toString(), { item.at(0).toString(), item.at(1).toString() });
    }
    const SqlRows lines = m_database.customSelect(
        QStringLiteral("SELECT l.id, l.order_id, l.sale_item_id, y.product_id || '/' || y.quantity "
                       "FROM restaurant_order_items l JOIN sale_items y ON y.id = l.sale_item_id WHERE l.sale_id = ? ORDER BY y.id"),
        { saleId });
    QHash<QString, QVariant> itemOf;
    for (const SqlRow& line : lines) {
        // The link the page holds for the line comes first: its line of the bill that stands.
        const auto pulled = m_pulledLinks.constFind(line.at(0).toString());
        if (pulled != m_pulledLinks.constEnd() && pulled->sale == standing && !pulled->saleItem.isEmpty()) {
            itemOf.insert(line.at(0).toString(), pulled->saleItem);
            standingItems[line.at(3).toString()].removeOne(pulled->saleItem);
        } else if (const auto bills = billing.constFind(line.at(0).toString()); bills != billing.constEnd()) {
            itemOf.insert(line.at(0).toString(), bills->first);
            standingItems[bills->second].removeOne(bills->first);
        }
    }
    QStringList orders = relinked.orders;
    const auto settles = [&](const QString& order) {
        m_orders.insert(order);
        if (!orders.contains(order))
            orders.append(order);
    };
    for (const SqlRow& line : lines) {
        const QString id = line.at(0).toString();
        QVariant item = itemOf.value(id);
        if (item.isNull()) {
            QStringList& candidates = standingItems[line.at(3).toString()];
            if (!candidates.isEmpty())
                item = candidates.takeFirst();
        }
        if (item.isNull())
            m_leftLines[saleId].append(id);
        write(queued, QStringLiteral("restaurant_order_items"), orderLine, id, QStringLiteral("sale_id = ?, sale_item_id = ?"),
              { item.isNull() ? QVariant() : QVariant(standing), item });
        settles(line.at(1).toString());
    }
    for (const SqlRow& order :
         m_database.customSelect(QStringLiteral("SELECT id FROM restaurant_orders WHERE sale_id = ? ORDER BY id"), { saleId })) {
        write(queued, QStringLiteral("restaurant_orders"), QStringLiteral("restaurant_order"), order.at(0).toString(),
              QStringLiteral("sale_id = ?"), { standing });
        settles(order.at(0).toString());
    }
    // Every computer settles the bill's orders alike, from the rows it holds.
    std::sort(orders.begin(), orders.end());
    for (const QString& order : std::as_const(orders))
        settleOrder(order, standing, queued);
}

void BillTakeBack::settleOrder(const QString& orderId, const QString& standing, bool sent)
{
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT status, table_id FROM restaurant_orders WHERE id = ?"), { orderId });
    if (rows.empty())
        return;
    const QString status = rows.front().at(0).toString();
    if (status != u"open" && status != u"billed")
        return;
    const QString orders = QStringLiteral("restaurant_orders");
    const QString orderEntity = QStringLiteral("restaurant_order");
    const SqlRows billable = m_database.customSelect(
        QStringLiteral("SELECT id FROM restaurant_order_items WHERE order_id = ? AND preparation_status <> 'cancelled' "
                       "AND sale_id IS NULL AND hotel_charge_id IS NULL ORDER BY id"),
        { orderId });
    if (billable.empty()) {
        // Its bill that stands holds every line left: the order is settled, closed when that bill
        // was made (one date on every computer).
        if (status == u"open")
            write(sent, orders, orderEntity, orderId, QStringLiteral("status = 'billed', closed_at = ?"),
                   { m_database.connection().selectValue(QStringLiteral("SELECT sale_date FROM sales WHERE id = ?"), { standing }) });
        return;
    }
    if (status == u"open")
        return;
    // A line left to bill on an order closed by the bill taken back: the order opens again, or,
    // when its table holds another open order here (one open order per table), the line joins it.
    const QVariant table = rows.front().at(1);
    const SqlRows other =
        table.isNull() ? SqlRows()
                       : m_database.customSelect(QStringLiteral("SELECT id FROM restaurant_orders WHERE table_id = ? "
                                                                "AND status = 'open' AND id <> ? ORDER BY id LIMIT 1"),
                                                 { table, orderId });
    if (other.empty()) {
        write(sent, orders, orderEntity, orderId, QStringLiteral("status = 'open', closed_at = NULL"));
        return;
    }
    for (const SqlRow& line : billable)
        write(sent, QStringLiteral("restaurant_order_items"), orderLine, line.at(0).toString(), QStringLiteral("order_id = ?"),
              { other.front().at(0) });
}

void BillTakeBack::write(bool sent, const QString& table, const QString& entity, const QString& id, const QString& assignments,
                         const SqlParams& params)
{
    if (sent)
        change(table, entity, id, assignments, params);
    else
        m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET %2 WHERE id = ?").arg(table, assignments), SqlParams(params) << id);
}

void BillTakeBack::change(const QString& table, const QString& entity, const QString& id, const QString& assignments,
                          const SqlParams& params)
{
    const bool first = !m_changedIds.contains(id);
    m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET %2updated_at = ?, version = version + %3, sync_status = 'pending' "
                                              "WHERE id = ?")
                                   .arg(table, assignments.isEmpty() ? QString() : assignments + QStringLiteral(", "),
                                        first ? QStringLiteral("1") : QStringLiteral("0")),
                               SqlParams(params) << row_codec::toSql(m_clock.now()) << id);
    if (first) {
        m_changedIds.insert(id);
        m_changed.push_back({ table, entity, id });
    }
}

bool BillTakeBack::settlesPush(SyncedTables&, const QString& entityType, const nlohmann::ordered_json& pushed,
                               const nlohmann::ordered_json& server) const
{
    const bool line = entityType == orderLine;
    if (!line && entityType != u"restaurant_order")
        return false;
    const auto payload = server.is_object() ? server.find("payload") : server.end();
    if (payload == server.end() || !payload->is_object())
        return false;
    const QString id = payloadText(pushed, "id");
    // Opened again here by a take-back: a line no bill holds, an order open again.
    if (line ? !payloadText(pushed, "saleId", "sale_id").isEmpty() : payloadText(pushed, "status") != u"open")
        return false;
    // The account's row moved on: billed (again) there.
    if (line ? payloadText(*payload, "saleId", "sale_id").isEmpty() : payloadText(*payload, "status") != u"billed")
        return false;
    const QString billedByTakenBack = QStringLiteral(
        "SELECT 1 FROM sale_items i JOIN sales s ON s.id = i.sale_id JOIN restaurant_order_items l ON l.id = "
        "i.restaurant_order_item_id WHERE s.deleted_at IS NOT NULL AND %1 = ? LIMIT 1");
    return !m_database.customSelect(billedByTakenBack.arg(line ? QStringLiteral("l.id") : QStringLiteral("l.order_id")), { id })
                .empty();
}

bool BillTakeBack::takeAccountCopy(SyncedTables&, RowWriter&, const RemoteChange& copy, const nlohmann::ordered_json&)
{
    const QString sale = payloadText(copy.payload, "saleId", "sale_id");
    if (sale.isEmpty() || !m_database.customSelect(QStringLiteral("SELECT 1 FROM sales WHERE id = ?"), { sale }).empty())
        return false;
    const QString table = copy.entityType == orderLine ? QStringLiteral("restaurant_order_items") : QStringLiteral("restaurant_orders");
    m_database.customStatement(
        QStringLiteral("UPDATE \"%1\" SET version = MIN(version, ?), sync_status = 'synced' WHERE id = ?").arg(table),
        { copy.version - 1, copy.entityId });
    return true;
}
