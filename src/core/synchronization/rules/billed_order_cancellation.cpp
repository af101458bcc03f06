#include "core/synchronization/rules/billed_order_cancellation.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/synchronization/synced_tables.h"
#include "core/utils/ids.h"

#include <algorithm>

namespace {

const QString ordersTable = QStringLiteral("restaurant_orders");
const QString linesTable = QStringLiteral("restaurant_order_items");
const QString reasonColumn = QStringLiteral("cancel_reason");

QString textOf(const QVariant& value)
{
    return value.isNull() || !value.isValid() ? QString() : value.toString();
}

// Billed: a line naming its sale (or charged to a room), an order billed or naming its sale.
template <typename Read>
bool billed(const QString& table, Read read)
{
    if (table == linesTable)
        return !textOf(read(QStringLiteral("sale_id"))).isEmpty() || !textOf(read(QStringLiteral("hotel_charge_id"))).isEmpty();
    return textOf(read(QStringLiteral("status"))) == u"billed" || !textOf(read(QStringLiteral("sale_id"))).isEmpty();
}

// A billed order that holds a cancellation's reason: the cancellation yielded to its bill.
template <typename Read>
bool yielded(Read read)
{
    return billed(ordersTable, read) && !textOf(read(reasonColumn)).isEmpty();
}

template <typename Read>
bool cancelled(const QString& table, Read read)
{
    const QString status = textOf(read(table == linesTable ? QStringLiteral("preparation_status") : QStringLiteral("status")));
    return status == u"cancelled" && !billed(table, read);
}

} // namespace

BilledOrderCancellation::BilledOrderCancellation(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_queue(database, clock)
{
}

bool BilledOrderCancellation::concerns(const Table& table) const
{
    return table.actualTableName() == ordersTable || table.actualTableName() == linesTable;
}

RowStep BilledOrderCancellation::beforeWrite(PulledPage& page, PulledRow& row)
{
    m_resend.clear();
    m_told.clear();
    if (!row.stored)
        return RowStep::write;
    const QString table = row.table.actualTableName();
    const auto stored = [&](const QString& column) { return row.stored->value(column); };
    const auto incoming = [&](const QString& column) { return valueIn(row.values, column); };
    const QString orderId = table == ordersTable ? row.change.entityId : textOf(stored(QStringLiteral("order_id")));
    const qint64 held = stored(QStringLiteral("version")).toLongLong();
    // This computer's row written, above both versions, and sent again.
    const auto sendAgain = [&] {
        setIn(row.values, QStringLiteral("version"), std::max(held, row.change.version) + 1);
        setIn(row.values, QStringLiteral("updated_at"), row_codec::toSql(m_clock.now()));
        setIn(row.values, QStringLiteral("sync_status"), QStringLiteral("pending"));
        m_resendTable = table;
        m_resendEntity = row.change.entityType;
        m_resend = row.change.entityId;
    };

    if (billed(table, stored) && cancelled(table, incoming)) {
        // Already sent above the cancellation: nothing to write.
        if (!page.force && held > row.change.version)
            return RowStep::skip;
        // The bill made here stands, with the reason of the cancellation that yields.
        const QVariant reason = incoming(reasonColumn);
        for (auto& [name, value] : row.values)
            value = stored(name);
        if (table == ordersTable && textOf(stored(reasonColumn)).isEmpty())
            setIn(row.values, reasonColumn, reason);
        sendAgain();
        row.versionsDecide = false;
        m_told = orderId;
        return RowStep::write;
    }
    if (cancelled(table, stored) && billed(table, incoming)) {
        // The bill stands; the order takes this computer's reason with it, sent again.
        if (table == ordersTable && textOf(incoming(reasonColumn)).isEmpty() && !textOf(stored(reasonColumn)).isEmpty()) {
            setIn(row.values, reasonColumn, stored(reasonColumn));
            sendAgain();
        }
        row.versionsDecide = false;
        m_told = orderId;
        return RowStep::write;
    }
    // The billed order whose cancellation yielded on another computer, now that it comes here.
    if (table == ordersTable && yielded(incoming) && !yielded(stored))
        m_told = orderId;
    return RowStep::write;
}

void BilledOrderCancellation::afterWrite(PulledPage&, PulledRow& row)
{
    // What its beforeWrite decided is of the row it saw: nothing for a row a rule wrote itself.
    if (!m_resend.isEmpty() && !row.writtenBy)
        m_queue.enqueueStoredHere(m_resendTable, m_resendEntity, m_resend, SyncOperation::update);
    if (!m_told.isEmpty() && !row.writtenBy)
        tell(m_told);
    m_resend.clear();
    m_told.clear();
}

bool BilledOrderCancellation::settlesPush(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                                          const nlohmann::ordered_json& server) const
{
    const Table* table = tables.tableFor(entityType);
    if (!table || !concerns(*table) || !server.is_object())
        return false;
    const auto payload = server.find("payload");
    if (payload == server.end() || !payload->is_object() || payload->empty())
        return false;
    try {
        const QString name = table->actualTableName();
        const ColumnValues mine = tables.sqlValues(*table, pushed);
        const ColumnValues account = tables.sqlValues(*table, *payload);
        const auto inMine = [&](const QString& column) { return valueIn(mine, column); };
        const auto inAccount = [&](const QString& column) { return valueIn(account, column); };
        // The account's copy, applied, settles it under the rule above.
        return (billed(name, inMine) && cancelled(name, inAccount)) || (cancelled(name, inMine) && billed(name, inAccount));
    } catch (const std::exception&) {
        return false;  // a version that cannot be read is an ordinary conflict
    }
}

void BilledOrderCancellation::tell(const QString& orderId)
{
    const SqlRows order = m_database.customSelect(
        QStringLiteral("SELECT o.order_number, s.invoice_number FROM restaurant_orders o LEFT JOIN sales s ON s.id = o.sale_id "
                       "WHERE o.id = ?"),
        { orderId });
    if (order.empty())
        return;
    const QString sale = textOf(order.front().at(1));
    const QString reason =
        sale.isEmpty()
            ? tr(QStringLiteral("Commande « {a} » annulée sur un poste pendant qu'un autre l'encaissait : l'encaissement reste "
                                "(l'argent a été reçu et le stock est sorti), l'annulation n'est donc pas retenue. Pour la "
                                "défaire, annulez sa vente. « Vu » retire ce message."),
                 { { QStringLiteral("a"), textOf(order.front().at(0)) } })
            : tr(QStringLiteral("Commande « {a} » annulée sur un poste pendant qu'un autre l'encaissait : l'encaissement reste "
                                "(l'argent a été reçu et le stock est sorti), l'annulation n'est donc pas retenue. Pour la "
                                "défaire, annulez la vente « {b} ». « Vu » retire ce message."),
                 { { QStringLiteral("a"), textOf(order.front().at(0)) }, { QStringLiteral("b"), sale } });
    // Once on this computer, whichever of the order's rows met the cancellation first.
    writeTakeBackNotice(m_database, m_clock.now(), ordersTable, QStringLiteral("restaurant_order"), orderId, reason,
                        stableId(QStringLiteral("cancellation_yields"), orderId));
}
