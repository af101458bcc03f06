/*
 * Settles the case where a pulled order and one already stored are both open on the same table:
 * the smaller id survives and the other is cancelled. beforeWrite has to run before the pulled row
 * is stored, because it may change the values about to be written or cancel the stored order
 * first. When the stored order yields, its id is returned, and merged then moves its tickets and
 * items to the survivor. Each row changed in the database gets a higher version and is queued for
 * sending.
 */
#include "core/synchronization/open_order_merge.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/row_json.h"
#include "core/synchronization/sync_queue_writer.h"

namespace {

const QString ordersTable = QStringLiteral("restaurant_orders");

// A column that is missing and one that is null both give a null QVariant, so callers can't tell
// them apart.
QVariant valueIn(const ColumnValues& values, const QString& name)
{
    for (const auto& [column, value] : values) {
        if (column == name)
            return value;
    }
    return {};
}

// Replaces the value in place, or appends the column when the row doesn't carry it yet.
void set(ColumnValues& values, const QString& name, const QVariant& value)
{
    for (auto& [column, current] : values) {
        if (column == name) {
            current = value;
            return;
        }
    }
    values.emplace_back(name, value);
}

QString mergedReason(const QString& survivorNumber)
{
    return tr(QStringLiteral("Réunie à la commande {a} de la même table."), { { QStringLiteral("a"), survivorNumber } });
}

} // namespace

OpenOrderMerge::OpenOrderMerge(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

QString OpenOrderMerge::beforeWrite(const Table& orders, const QString& orderId, ColumnValues& values)
{
    if (orders.actualTableName() != ordersTable || valueIn(values, QStringLiteral("status")).toString() != u"open")
        return {};
    const QVariant tableId = valueIn(values, QStringLiteral("table_id"));
    if (tableId.isNull() || tableId.toString().isEmpty())
        return {};
    // The order's own id is excluded, so pulling a newer state of an order already open here is no
    // conflict.
    const SqlRows other = m_database.customSelect(
        QStringLiteral("SELECT id, order_number FROM restaurant_orders WHERE table_id = ? AND status = 'open' AND id <> ? "
                       "LIMIT 1"),
        { tableId, orderId });
    if (other.empty())
        return {};
    const QString localId = other.front().at(0).toString();
    // Compares the ids as text, so two computers decide alike. With "a1" here and "b2" pulled,
    // "b2" is stored cancelled; the computer that holds "b2" and pulls "a1" takes the other branch
    // and cancels "b2" itself.
    if (localId < orderId) {
        // The pulled order yields: stored cancelled at once; its owner moves its lines.
        set(values, QStringLiteral("status"), QStringLiteral("cancelled"));
        set(values, QStringLiteral("cancel_reason"), mergedReason(other.front().at(1).toString()));
        // Taken from the row and not from the clock, so the result doesn't depend on when the
        // order was pulled. A closing time already present is kept.
        if (valueIn(values, QStringLiteral("closed_at")).isNull())
            set(values, QStringLiteral("closed_at"), valueIn(values, QStringLiteral("opened_at")));
        return {};
    }
    // This computer's order yields to the pulled one, which opened first.
    const QString number = valueIn(values, QStringLiteral("order_number")).toString();
    // Done before the pulled order is written, so that the table doesn't have two open orders at
    // once.
    m_database.customStatement(
        QStringLiteral("UPDATE restaurant_orders SET status = 'cancelled', cancel_reason = ?, closed_at = ?, "
                       "version = version + 1, updated_at = ?, sync_status = 'pending' WHERE id = ?"),
        { mergedReason(number), row_codec::toSql(m_clock.now()), row_codec::toSql(m_clock.now()), localId });
    queueRow(ordersTable, QStringLiteral("restaurant_order"), localId);
    // A non-empty result tells the caller which order yielded, the first argument that merged
    // needs.
    return localId;
}

void OpenOrderMerge::merged(const QString& yielded, const QString& survivor)
{
    struct Follower {
        const char* table;
        const char* entity;
    };
    for (const Follower& follower : { Follower { "restaurant_kitchen_tickets", "restaurant_kitchen_ticket" },
                                      Follower { "restaurant_order_items", "restaurant_order_item" } }) {
        const QString table = QLatin1String(follower.table);
        // The ids are read in full first, because each update takes its row out of this condition.
        const SqlRows ids = m_database.customSelect(
            QStringLiteral("SELECT id FROM \"%1\" WHERE order_id = ? ORDER BY id").arg(table), { yielded });
        for (const SqlRow& row : ids) {
            m_database.customStatement(QStringLiteral("UPDATE \"%1\" SET order_id = ?, version = version + 1, updated_at = ?, "
                                                      "sync_status = 'pending' WHERE id = ?")
                                           .arg(table),
                                       { survivor, row_codec::toSql(m_clock.now()), row.at(0) });
            queueRow(table, QLatin1String(follower.entity), row.at(0).toString());
        }
    }
}

// Reads the row back from the database, so it must be called after the update: the payload then
// carries the new version and values.
void OpenOrderMerge::queueRow(const QString& table, const QString& entityName, const QString& id)
{
    const Table* declared = nullptr;
    for (const Table* candidate : m_database.allTables()) {
        if (candidate->actualTableName() == table)
            declared = candidate;
    }
    const SqlRows rows = m_database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(table), { id });
    const QString device =
        m_database.connection().selectValue(QStringLiteral("SELECT id FROM devices WHERE is_current = 1 LIMIT 1")).toString();
    // A table that isn't declared or a row that doesn't exist has no payload to build, and nothing
    // is queued.
    if (!declared || rows.empty())
        return;
    SyncQueueWriter(m_database, m_clock).enqueue(device, id, entityName, SyncOperation::update, rowPayload(*declared, rows.front()));
}
