#include "core/synchronization/rules/open_order_merge.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/row_json.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/json_integer.h"
#include "core/synchronization/synced_tables.h"

#include <algorithm>

namespace {

const QString ordersTable = QStringLiteral("restaurant_orders");

QString mergedReason(const QString& survivorNumber)
{
    return tr(QStringLiteral("Réunie à la commande {a} de la même table."), { { QStringLiteral("a"), survivorNumber } });
}

} // namespace

const OpenOrderMerge::Follower OpenOrderMerge::followers[] = { { "restaurant_kitchen_tickets", "restaurant_kitchen_ticket" },
                                                               { "restaurant_order_items", "restaurant_order_item" } };

const OpenOrderMerge::Follower* OpenOrderMerge::followerOf(const QString& table)
{
    for (const Follower& follower : followers) {
        if (table == QLatin1String(follower.table))
            return &follower;
    }
    return nullptr;
}

OpenOrderMerge::OpenOrderMerge(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_queue(database, clock)
{
}

bool OpenOrderMerge::concerns(const Table& table) const
{
    return table.actualTableName() == ordersTable || followerOf(table.actualTableName());
}

RowStep OpenOrderMerge::beforeWrite(PulledPage& page, PulledRow& row)
{
    m_yielded.clear();
    // A line this computer changed while its order's owner moved it: the change is sent again.
    if (page.force && row.stored && keepsLocalChange(row.table, *row.stored, row.values))
        return RowStep::done;
    // Two open orders of one table merge into the first opened, alike on every computer.
    m_yielded = mergeBefore(row.table, row.change.entityId, row.values);
    return RowStep::write;
}

void OpenOrderMerge::afterWrite(PulledPage&, PulledRow& row)
{
    // The order a merge yielded is of the row its beforeWrite saw: none for a row a rule wrote.
    if (!m_yielded.isEmpty() && !row.writtenBy)
        merged(m_yielded, row.change.entityId);
    follow(row.table, row.change.entityId, row.values);
}

QString OpenOrderMerge::mergeBefore(const Table& orders, const QString& orderId, ColumnValues& values)
{
    if (orders.actualTableName() != ordersTable || valueIn(values, QStringLiteral("status")).toString() != u"open")
        return {};
    const QVariant tableId = valueIn(values, QStringLiteral("table_id"));
    if (tableId.isNull() || tableId.toString().isEmpty())
        return {};
    const SqlRows other = m_database.customSelect(
        QStringLiteral("SELECT id, order_number FROM restaurant_orders WHERE table_id = ? AND status = 'open' AND id <> ? "
                       "LIMIT 1"),
        { tableId, orderId });
    if (other.empty())
        return {};
    const QString localId = other.front().at(0).toString();
    if (localId < orderId) {
        // The pulled order yields: stored cancelled at once; its owner moves its lines.
        setIn(values, QStringLiteral("status"), QStringLiteral("cancelled"));
        setIn(values, QStringLiteral("cancel_reason"), mergedReason(other.front().at(1).toString()));
        setIn(values, QStringLiteral("merged_into"), localId);
        if (valueIn(values, QStringLiteral("closed_at")).isNull())
            setIn(values, QStringLiteral("closed_at"), valueIn(values, QStringLiteral("opened_at")));
        return {};
    }
    // The local order yields to the pulled one, which opened first. Only the computer that opened
    // it writes its cancellation and the moves of its lines, queued; another that holds it stores
    // it cancelled until the owner's rows come, so that no two computers write one row apart.
    const QString number = valueIn(values, QStringLiteral("order_number")).toString();
    if (!madeHere(m_database, localId)) {
        m_database.customStatement(QStringLiteral("UPDATE restaurant_orders SET status = 'cancelled', cancel_reason = ?, "
                                                  "merged_into = ?, closed_at = ? WHERE id = ?"),
                                   { mergedReason(number), orderId, row_codec::toSql(m_clock.now()), localId });
        return {};
    }
    m_database.customStatement(
        QStringLiteral("UPDATE restaurant_orders SET status = 'cancelled', cancel_reason = ?, merged_into = ?, closed_at = ?, "
                       "version = version + 1, updated_at = ?, sync_status = 'pending' WHERE id = ?"),
        { mergedReason(number), orderId, row_codec::toSql(m_clock.now()), row_codec::toSql(m_clock.now()), localId });
    m_queue.enqueueStoredHere(ordersTable, QStringLiteral("restaurant_order"), localId, SyncOperation::update);
    return localId;
}

void OpenOrderMerge::follow(const Table& table, const QString& rowId, const ColumnValues& values)
{
    const Follower* follower = followerOf(table.actualTableName());
    if (!follower)
        return;
    const QString orderId = valueIn(values, QStringLiteral("order_id")).toString();
    // A line pulled into an order that this computer merged away follows it to the order it joined.
    const QString joined = m_database.connection()
                               .selectValue(QStringLiteral("SELECT merged_into FROM restaurant_orders WHERE id = ? "
                                                           "AND status = 'cancelled'"),
                                            { orderId })
                               .toString();
    if (!joined.isEmpty() && madeHere(m_database, orderId))
        move(*follower, rowId, joined);
}

bool OpenOrderMerge::settledByApplying(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                                       const nlohmann::ordered_json& server) const
{
    const Table* table = tables.tableFor(entityType);
    if (!table || !followerOf(table->actualTableName()) || !server.is_object())
        return false;
    const auto payload = server.find("payload");
    const auto version = server.find("version");
    const auto deleted = server.find("deleted");
    if (payload == server.end() || !payload->is_object() || version == server.end()
        || (deleted != server.end() && deleted->is_boolean() && deleted->get<bool>()))
        return false;
    try {
        const ColumnValues mine = tables.sqlValues(*table, pushed);
        const ColumnValues theirs = tables.sqlValues(*table, *payload);
        return !changedIn(textIn(mine, QStringLiteral("order_id")), valueIn(mine, QStringLiteral("version")).toLongLong(),
                          textIn(theirs, QStringLiteral("order_id")), jsonInteger(*version).value_or(0))
                    .isEmpty();
    } catch (const std::exception&) {
        return false;  // a version that cannot be read is an ordinary conflict
    }
}

bool OpenOrderMerge::keepsLocalChange(const Table& table, const SqlRow& local, const ColumnValues& values)
{
    const Follower* follower = followerOf(table.actualTableName());
    if (!follower)
        return false;
    const QString localOrder = local.value(QStringLiteral("order_id")).toString();
    const qint64 localVersion = local.value(QStringLiteral("version")).toLongLong();
    if (localOrder != changedIn(localOrder, localVersion, textIn(values, QStringLiteral("order_id")),
                                valueIn(values, QStringLiteral("version")).toLongLong()))
        return false;
    // This computer's version carries the change: sent again above the server's, still in the
    // order that yields, where its owner moves it as any line it pulls there.
    const QString rowId = local.value(QStringLiteral("id")).toString();
    m_database.customStatement(
        QStringLiteral("UPDATE \"%1\" SET version = ?, updated_at = ?, sync_status = 'pending' WHERE id = ?").arg(table.actualTableName()),
        { localVersion + 1, row_codec::toSql(m_clock.now()), rowId });
    m_queue.enqueueStoredHere(table.actualTableName(), QLatin1String(follower->entity), rowId, SyncOperation::update);
    return true;
}

QString OpenOrderMerge::changedIn(const QString& orderA, qint64 versionA, const QString& orderB, qint64 versionB) const
{
    if (versionA != versionB || versionA <= 0 || orderA.isEmpty() || orderB.isEmpty() || orderA == orderB)
        return {};
    // Only this merge moves a line, and always to the smaller id of one table: the other order yields.
    const QString& yielding = std::max(orderA, orderB);
    const QString& survivor = std::min(orderA, orderB);
    const QVariant table = m_database.connection().selectValue(
        QStringLiteral("SELECT table_id FROM restaurant_orders WHERE id = ?"), { yielding });
    if (table.isNull() || table.toString().isEmpty())
        return {};
    // The order that stays may not have come here yet; when it has, it is of the same table.
    const SqlRows stays = m_database.customSelect(QStringLiteral("SELECT table_id FROM restaurant_orders WHERE id = ?"), { survivor });
    if (!stays.empty() && stays.front().at(0).toString() != table.toString())
        return {};
    return yielding;
}

void OpenOrderMerge::merged(const QString& yielded, const QString& survivor)
{
    for (const Follower& follower : followers) {
        const SqlRows ids = m_database.customSelect(
            QStringLiteral("SELECT id FROM \"%1\" WHERE order_id = ? ORDER BY id").arg(QLatin1String(follower.table)), { yielded });
        for (const SqlRow& row : ids)
            move(follower, row.at(0).toString(), survivor);
    }
}

void OpenOrderMerge::move(const Follower& follower, const QString& rowId, const QString& survivor)
{
    const QString table = QLatin1String(follower.table);
    m_database.customStatement(
        QStringLiteral("UPDATE \"%1\" SET order_id = ?, version = version + 1, updated_at = ?, sync_status = 'pending' WHERE id = ?")
            .arg(table),
        { survivor, row_codec::toSql(m_clock.now()), rowId });
    m_queue.enqueueStoredHere(table, QLatin1String(follower.entity), rowId, SyncOperation::update);
}
