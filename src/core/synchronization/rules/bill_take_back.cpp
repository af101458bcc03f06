#include "core/synchronization/rules/bill_take_back.h"

#include "core/database/app_database.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_codec.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/row_json.h"
#include "core/synchronization/sync_applier.h"
#include "core/synchronization/sync_queue_writer.h"
#include "core/synchronization/rules/take_back_rows.h"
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

void BillTakeBack::prepare(SyncApplier& applier, const std::vector<RemoteChange>& changes)
{
    m_endedRows.clear();
    m_standingOf.clear();
    m_keptLines.clear();
    m_pulledLinks.clear();
    m_relinks.clear();
    m_awaited.clear();
    m_orders.clear();
    m_resent.clear();
    if (std::none_of(changes.begin(), changes.end(), [](const RemoteChange& change) { return change.entityType == orderLine; }))
        return;
    m_device = m_database.connection().selectValue(QStringLiteral("SELECT id FROM devices WHERE is_current = 1 LIMIT 1")).toString();

    const auto valuesOf = [&](const RemoteChange& change) { return applier.pulledValues(change); };
    // The page's lines as billed elsewhere (each line's links in page order: an echo of this
    // computer's link may follow the other's), and the page's sales with their payment links.
    QHash<QString, QList<Link>> pulledLines;
    QStringList lineOrder;
    QHash<QString, QVariant> pulledSales;  // sale → its date
    QHash<QString, QString> pulledNumbers; // sale → its number
    QHash<QString, QStringList> linksOfSale;
    QHash<QString, QString> paymentOfLink;
    for (const RemoteChange& change : changes) {
        if (change.entityType == orderLine) {
            const ColumnValues values = valuesOf(change);
            if (const QString sale = textIn(values, QStringLiteral("sale_id")); !sale.isEmpty()) {
                QList<Link>& links = pulledLines[change.entityId];
                if (links.isEmpty())
                    lineOrder.append(change.entityId);
                links.append({ sale, textIn(values, QStringLiteral("sale_item_id")) });
                m_pulledLinks.insert(change.entityId, links.back());
            }
        } else if (change.entityType == u"sale") {
            const ColumnValues values = valuesOf(change);
            pulledSales.insert(change.entityId, valueIn(values, QStringLiteral("sale_date")));
            pulledNumbers.insert(change.entityId, textIn(values, QStringLiteral("invoice_number")));
        } else if (change.entityType == u"sale_payment") {
            const ColumnValues values = valuesOf(change);
            linksOfSale[textIn(values, QStringLiteral("sale_id"))].append(change.entityId);
            paymentOfLink.insert(change.entityId, textIn(values, QStringLiteral("payment_id")));
        }
    }
    const auto orderOf = [&](const QString& line) {
        return m_database.connection()
            .selectValue(QStringLiteral("SELECT order_id FROM restaurant_order_items WHERE id = ?"), { line })
            .toString();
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
            const SqlRows known = m_database.customSelect(QStringLiteral("SELECT invoice_number FROM sales WHERE id = ?"), { pulled });
            if (!pulledSales.contains(pulled) && known.empty()) {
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
                // The line's bill here yields to the one pulled.
                m_standingOf.insert(local.sale, pulled);
                if (madeHere(m_database, local.sale)) {
                    takeBack(local.sale, pulled, known.empty() ? pulledNumbers.value(pulled) : known.front().at(0).toString());
                } else {
                    storeEnded(local.sale);
                    m_relinks.push_back({ local.sale, pulled, false, {}, {} });
                }
                continue;
            }
            // The pulled bill yields: the lines keep their bill here, and the pulled one ends.
            m_standingOf.insert(pulled, local.sale);
            if (!m_database.customSelect(QStringLiteral("SELECT 1 FROM sales WHERE id = ?"), { pulled }).empty()) {
                storeEnded(pulled);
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

void BillTakeBack::finish()
{
    for (const Relink& relinked : m_relinks) {
        if (!m_database.customSelect(QStringLiteral("SELECT 1 FROM sales WHERE id = ?"), { relinked.standing }).empty())
            relink(relinked);
    }
    m_relinks.clear();
    // A line kept on the bill that stands here goes out again, so that the computer whose bill
    // yields learns of the link it missed (its own was refused when both were sent).
    for (const QString& line : std::as_const(m_resent)) {
        m_database.customStatement(QStringLiteral("UPDATE restaurant_order_items SET version = version + 1, updated_at = ?1, "
                                                  "sync_status = 'pending' WHERE id = ?2"),
                                   { row_codec::toSql(m_clock.now()), line });
        queueRow(QStringLiteral("restaurant_order_items"), orderLine, line);
    }
    m_resent.clear();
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

void BillTakeBack::adjust(const Table& table, const QString& id, ColumnValues& values) const
{
    if (m_standingOf.isEmpty() && m_awaited.isEmpty())
        return;
    if (const auto ended = m_endedRows.constFind(id); ended != m_endedRows.constEnd()) {
        if (valueIn(values, QStringLiteral("deleted_at")).isNull())
            setIn(values, QStringLiteral("deleted_at"), ended.value());
        return;
    }
    if (table.actualTableName() == u"restaurant_order_items") {
        if (const auto kept = m_keptLines.constFind(id); kept != m_keptLines.constEnd()) {
            setIn(values, QStringLiteral("sale_id"), kept->sale);
            setIn(values, QStringLiteral("sale_item_id"), kept->saleItem);
        }
    } else if (table.actualTableName() == u"restaurant_orders") {
        const QString sale = textIn(values, QStringLiteral("sale_id"));
        if (const auto standing = m_standingOf.constFind(sale); standing != m_standingOf.constEnd())
            setIn(values, QStringLiteral("sale_id"), standing.value());
        else if (const auto kept = m_awaited.constFind(sale); kept != m_awaited.constEnd())
            setIn(values, QStringLiteral("sale_id"), kept.value());
    }
}

void BillTakeBack::takeBack(const QString& saleId, const QString& standing, const QString& standingNumber)
{
    const QVariant now = row_codec::toSql(m_clock.now());
    const auto end = [&](const QString& table, const QString& entity, const QString& id) {
        m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET deleted_at = ?1, updated_at = ?1, version = version + 1, "
                                                  "sync_status = 'pending' WHERE id = ?2")
                                       .arg(table),
                                   { now, id });
        queueRow(table, entity, id);
    };
    const SqlRows sale = m_database.customSelect(
        QStringLiteral("SELECT invoice_number, paid_amount, currency_code FROM sales WHERE id = ?"), { saleId });
    if (sale.empty())
        return;
    const QString number = sale.front().at(0).toString();
    const qint64 paid = sale.front().at(1).toLongLong();
    const Currency currency = Currency::of(sale.front().at(2).toString());

    end(QStringLiteral("sales"), QStringLiteral("sale"), saleId);
    for (const SqlRow& link : m_database.customSelect(
             QStringLiteral("SELECT id, payment_id FROM sale_payments WHERE sale_id = ? AND deleted_at IS NULL ORDER BY id"), { saleId })) {
        end(QStringLiteral("sale_payments"), QStringLiteral("sale_payment"), link.at(0).toString());
        end(QStringLiteral("payments"), QStringLiteral("payment"), link.at(1).toString());
    }
    // The orders its lines are on now, before the page moves any of them to the bill that stands.
    QStringList orders;
    for (const SqlRow& order : m_database.customSelect(
             QStringLiteral("SELECT order_id FROM restaurant_order_items WHERE sale_id = ?1 UNION "
                            "SELECT id FROM restaurant_orders WHERE sale_id = ?1 ORDER BY 1"),
             { saleId }))
        orders.append(order.at(0).toString());

    // Each unit that left stock comes back, by a movement of the sale.
    const SqlRows movements = m_database.customSelect(
        QStringLiteral("SELECT establishment_id, warehouse_id, product_id, variant_id, quantity_out, unit_cost, user_id, notes "
                       "FROM stock_movements WHERE reference_type = 'sale' AND reference_id = ? AND quantity_out > 0 ORDER BY id"),
        { saleId });
    for (const SqlRow& movement : movements) {
        const QString id = newId();
        writeTakeBackMovement(m_database, now,
                              { .id = id, .establishmentId = movement.at(0), .warehouseId = movement.at(1),
                                .productId = movement.at(2), .variantId = movement.at(3), .referenceType = QStringLiteral("sale"),
                                .referenceId = saleId, .quantityIn = movement.at(4).toLongLong(), .unitCost = movement.at(5),
                                .userId = movement.at(6), .notes = movement.at(7) });
        queueRow(QStringLiteral("stock_movements"), QStringLiteral("stock_movement"), id, true);
    }

    // The notice the person sees on this computer, settled by « Vu ».
    const bool inCash = !m_database
                             .customSelect(QStringLiteral("SELECT 1 FROM cash_transactions WHERE reference_id = ? LIMIT 1"), { saleId })
                             .empty();
    const TranslationArguments arguments { { QStringLiteral("a"), number },
                                           { QStringLiteral("b"), standingNumber },
                                           { QStringLiteral("c"), currency.format(paid) } };
    const QString reason =
        inCash ? tr(QStringLiteral("Vente « {a} » reprise : ses lignes ont déjà été encaissées sur un autre poste (vente "
                                   "« {b} »). Elle est annulée et ses articles reviennent en stock, mais les espèces reçues "
                                   "restent dans la caisse : rendez les {c} au client ou justifiez l'écart à la clôture."),
                    arguments)
               : tr(QStringLiteral("Vente « {a} » reprise : ses lignes ont déjà été encaissées sur un autre poste (vente "
                                   "« {b} »). Elle est annulée et ses articles reviennent en stock ; si le client a payé deux "
                                   "fois, rendez-lui {c}."),
                    arguments);
    const QString notice = writeTakeBackNotice(m_database, m_clock.now(), QStringLiteral("sales"), QStringLiteral("sale"), saleId, reason);
    m_relinks.push_back({ saleId, standing, true, notice, orders });
}

void BillTakeBack::storeEnded(const QString& saleId)
{
    const SqlRows rows = m_database.customSelect(QStringLiteral("SELECT sale_date FROM sales WHERE id = ?"), { saleId });
    if (rows.empty())
        return;
    const QVariant date = rows.front().at(0);
    m_database.customStatement(QStringLiteral("UPDATE sales SET deleted_at = ?1 WHERE id = ?2 AND deleted_at IS NULL"), { date, saleId });
    m_endedRows.insert(saleId, date);
    for (const SqlRow& link : m_database.customSelect(QStringLiteral("SELECT id, payment_id FROM sale_payments WHERE sale_id = ?"),
                                                      { saleId })) {
        m_database.customStatement(QStringLiteral("UPDATE sale_payments SET deleted_at = ?1 WHERE id = ?2 AND deleted_at IS NULL"),
                                   { date, link.at(0) });
        m_database.customStatement(QStringLiteral("UPDATE payments SET deleted_at = ?1 WHERE id = ?2 AND deleted_at IS NULL"),
                                   { date, link.at(1) });
        m_endedRows.insert(link.at(0).toString(), date);
        m_endedRows.insert(link.at(1).toString(), date);
    }
}

// The order and the lines billed by the yielding sale name the sale that stands: each line the
// standing bill's line the page links it to, else the first of its lines of the same product and
// quantity held by no line, taken in the order of the yielding bill's lines; a line the standing
// bill does not hold is left to bill again.
void BillTakeBack::relink(const Relink& relinked)
{
    const QString& saleId = relinked.sale;
    const QString& standing = relinked.standing;
    const bool queued = relinked.queued;
    const QVariant now = row_codec::toSql(m_clock.now());
    const QString versioned = queued ? QStringLiteral(", updated_at = ?3, version = version + 1, sync_status = 'pending'")
                                     : QStringLiteral(", updated_at = COALESCE(?3, updated_at)");
    // The standing bill's lines no order line holds yet, by product and quantity.
    const auto itemsOf = [&](const QString& sale) {
        QHash<QString, QStringList> items;
        for (const SqlRow& item : m_database.customSelect(
                 QStringLiteral("SELECT id, product_id, quantity FROM sale_items i WHERE sale_id = ?1 AND NOT EXISTS "
                                "(SELECT 1 FROM restaurant_order_items l WHERE l.sale_item_id = i.id AND l.sale_id = ?1) "
                                "ORDER BY id"),
                 { sale }))
            items[item.at(1).toString() + u'/' + item.at(2).toString()].append(item.at(0).toString());
        return items;
    };
    QHash<QString, QStringList> standingItems = itemsOf(standing);
    const SqlRows lines = m_database.customSelect(
        QStringLiteral("SELECT l.id, l.order_id, l.sale_item_id, y.product_id || '/' || y.quantity, l.product_name_snapshot "
                       "FROM restaurant_order_items l JOIN sale_items y ON y.id = l.sale_item_id WHERE l.sale_id = ? ORDER BY y.id"),
        { saleId });
    QHash<QString, QVariant> itemOf;
    for (const SqlRow& line : lines) {
        // The link the page holds for the line comes first: its line of the bill that stands.
        const auto pulled = m_pulledLinks.constFind(line.at(0).toString());
        if (pulled != m_pulledLinks.constEnd() && pulled->sale == standing && !pulled->saleItem.isEmpty()) {
            itemOf.insert(line.at(0).toString(), pulled->saleItem);
            standingItems[line.at(3).toString()].removeOne(pulled->saleItem);
        }
    }
    QStringList left;
    for (const SqlRow& line : lines) {
        const QString id = line.at(0).toString();
        QVariant item = itemOf.value(id);
        if (item.isNull()) {
            QStringList& candidates = standingItems[line.at(3).toString()];
            if (!candidates.isEmpty())
                item = candidates.takeFirst();
        }
        if (item.isNull())
            left.append(line.at(4).toString());
        m_database.customStatement(
            QStringLiteral("UPDATE restaurant_order_items SET sale_id = ?1, sale_item_id = ?2%1 WHERE id = ?4").arg(versioned),
            { item.isNull() ? QVariant() : QVariant(standing), item, queued ? now : QVariant(), id });
        m_orders.insert(line.at(1).toString());
        if (queued)
            queueRow(QStringLiteral("restaurant_order_items"), orderLine, id);
    }
    for (const SqlRow& order :
         m_database.customSelect(QStringLiteral("SELECT id FROM restaurant_orders WHERE sale_id = ? ORDER BY id"), { saleId })) {
        m_database.customStatement(QStringLiteral("UPDATE restaurant_orders SET sale_id = COALESCE(?2, ?1)%1 WHERE id = ?4").arg(versioned),
                                   { standing, QVariant(), queued ? now : QVariant(), order.at(0) });
        m_orders.insert(order.at(0).toString());
        if (queued)
            queueRow(QStringLiteral("restaurant_orders"), QStringLiteral("restaurant_order"), order.at(0).toString());
    }
    if (!queued)
        return;
    // Only the computer that takes its bill back settles its orders, queued: every other one
    // receives them as they end.
    QStringList onOrders;
    for (const QString& order : relinked.orders) {
        const QString number = settleOrder(order);
        if (!number.isEmpty() && !onOrders.contains(number))
            onOrders.append(number);
    }
    if (!left.isEmpty() && !onOrders.isEmpty())
        appendToNotice(relinked.notice,
                       tr(QStringLiteral("La vente « {a} » ne contient pas ces lignes, de nouveau à encaisser sur la "
                                         "commande « {b} » : {c}."),
                          { { QStringLiteral("a"),
                              m_database.connection()
                                  .selectValue(QStringLiteral("SELECT invoice_number FROM sales WHERE id = ?"), { standing })
                                  .toString() },
                            { QStringLiteral("b"), onOrders.join(QStringLiteral(", ")) },
                            { QStringLiteral("c"), left.join(QStringLiteral(", ")) } }));
}

QString BillTakeBack::settleOrder(const QString& orderId)
{
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT status, table_id, order_number FROM restaurant_orders WHERE id = ?"), { orderId });
    if (rows.empty())
        return {};
    const QString status = rows.front().at(0).toString();
    if (status != u"open" && status != u"billed")
        return {};
    const QVariant now = row_codec::toSql(m_clock.now());
    const QString bumped = QStringLiteral("updated_at = ?1, version = version + 1, sync_status = 'pending'");
    const SqlRows billable = m_database.customSelect(
        QStringLiteral("SELECT id FROM restaurant_order_items WHERE order_id = ? AND preparation_status <> 'cancelled' "
                       "AND sale_id IS NULL AND hotel_charge_id IS NULL ORDER BY id"),
        { orderId });
    const auto queueOrder = [&](const QString& id) {
        queueRow(QStringLiteral("restaurant_orders"), QStringLiteral("restaurant_order"), id);
    };
    if (billable.empty()) {
        // Its bill that stands holds every line left: the order is settled.
        if (status == u"open") {
            m_database.customStatement(
                QStringLiteral("UPDATE restaurant_orders SET status = 'billed', closed_at = ?1, %1 WHERE id = ?2").arg(bumped),
                { now, orderId });
            queueOrder(orderId);
        }
        return {};
    }
    if (status == u"open")
        return rows.front().at(2).toString();
    // A line left to bill on an order closed by the bill taken back: the order opens again, or,
    // when its table holds another open order here (one open order per table), the line joins it.
    const QVariant table = rows.front().at(1);
    const SqlRows other =
        table.isNull() ? SqlRows()
                       : m_database.customSelect(QStringLiteral("SELECT id, order_number FROM restaurant_orders WHERE table_id = ? "
                                                                "AND status = 'open' AND id <> ? ORDER BY id LIMIT 1"),
                                                 { table, orderId });
    if (other.empty()) {
        m_database.customStatement(
            QStringLiteral("UPDATE restaurant_orders SET status = 'open', closed_at = NULL, %1 WHERE id = ?2").arg(bumped),
            { now, orderId });
        queueOrder(orderId);
        return rows.front().at(2).toString();
    }
    for (const SqlRow& line : billable) {
        m_database.customStatement(QStringLiteral("UPDATE restaurant_order_items SET order_id = ?2, %1 WHERE id = ?3").arg(bumped),
                                   { now, other.front().at(0), line.at(0) });
        queueRow(QStringLiteral("restaurant_order_items"), orderLine, line.at(0).toString());
    }
    return other.front().at(1).toString();
}

void BillTakeBack::appendToNotice(const QString& notice, const QString& sentence)
{
    const SqlRows rows = m_database.customSelect(QStringLiteral("SELECT local_payload FROM sync_conflicts WHERE id = ?"), { notice });
    if (rows.empty())
        return;
    nlohmann::ordered_json local = nlohmann::ordered_json::parse(rows.front().at(0).toString().toStdString(), nullptr, false);
    if (!local.is_object())
        return;
    local["_error"] = local.value("_error", std::string()) + ' ' + sentence.toStdString();
    m_database.customStatement(
        QStringLiteral("UPDATE sync_conflicts SET local_payload = ? WHERE id = ?"),
        { QString::fromStdString(local.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)), notice });
}

void BillTakeBack::queueRow(const QString& table, const QString& entityName, const QString& id, bool created)
{
    SyncQueueWriter(m_database, m_clock)
        .enqueueStored(m_device, table, entityName, id, created ? SyncOperation::create : SyncOperation::update);
}
