#include "core/synchronization/rules/kitchen_sends.h"

#include "core/database/app_database.h"
#include "core/database/row_codec.h"
#include "core/database/sync_queue_writer.h"
#include "core/database/table.h"
#include "core/synchronization/synced_tables.h"

#include <algorithm>

namespace {

const QString linesTable = QStringLiteral("restaurant_order_items");
const QString lineEntity = QStringLiteral("restaurant_order_item");
const QString ticketsTable = QStringLiteral("restaurant_kitchen_tickets");
const QString ticketEntity = QStringLiteral("restaurant_kitchen_ticket");
const QString ticketColumn = QStringLiteral("ticket_id");

// What the kitchen was given to make, as sent on one ticket: it stands with that ticket.
const QStringList& dishColumns()
{
    static const QStringList columns { QStringLiteral("product_id"), QStringLiteral("quantity"), QStringLiteral("unit_price"),
                                       QStringLiteral("tax_rate_bp") };
    return columns;
}

// How a line went through the kitchen, and how far: one that went further keeps that.
const QString statusColumn = QStringLiteral("preparation_status");

const QStringList& preparationColumns()
{
    static const QStringList columns { statusColumn, QStringLiteral("ready_at"), QStringLiteral("cancel_reason") };
    return columns;
}

int stepOf(const QString& status)
{
    static const QStringList steps { QStringLiteral("pending"), QStringLiteral("sent"), QStringLiteral("ready"),
                                     QStringLiteral("served"), QStringLiteral("cancelled") };
    return int(steps.indexOf(status));
}

QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

KitchenSends::KitchenSends(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_queue(database, clock)
{
}

bool KitchenSends::concerns(const Table& table) const
{
    return table.actualTableName() == linesTable;
}

RowStep KitchenSends::beforeWrite(PulledPage& page, PulledRow& row)
{
    m_resend.clear();
    m_emptied.clear();
    if (!row.stored)
        return RowStep::write;
    switch (decide(row.table, *row.stored, row.values, row.change.version, page.force)) {
    case Step::skip:
        return RowStep::skip;
    case Step::write:
        row.versionsDecide = false;
        return RowStep::write;
    case Step::ordinary:
        break;
    }
    return RowStep::write;
}

KitchenSends::Step KitchenSends::decide(const Table& table, const SqlRow& local, ColumnValues& values, qint64 version,
                                        bool force)
{
    m_resend.clear();
    m_emptied.clear();
    if (table.actualTableName() != linesTable)
        return Step::ordinary;
    const QString mine = textOf(local.value(ticketColumn));
    const QString theirs = textIn(values, ticketColumn);
    if (mine.isEmpty() || theirs.isEmpty() || mine == theirs)
        return Step::ordinary;
    // The other ticket stands but is not here yet (the account's copy after a refused push): it
    // comes with the next pull, the line after it. (A pulled page waits for it as for any link.)
    if (theirs < mine && force
        && m_database.customSelect(QStringLiteral("SELECT 1 FROM restaurant_kitchen_tickets WHERE id = ?"), { theirs }).empty())
        return Step::skip;
    const qint64 localVersion = local.value(QStringLiteral("version")).toLongLong();
    // The newer version gives the other fields (a newer local one may not have reached the
    // account: its queued copy may have been refused); the smaller ticket its dish; the
    // preparation the further of the two, so that nothing the kitchen did is undone.
    const ColumnValues pulled = values;
    if (localVersion > version) {
        for (auto& [name, value] : values)
            value = local.value(name);
    }
    if (mine < theirs) {
        for (const QString& column : dishColumns())
            setIn(values, column, local.value(column));
        setIn(values, ticketColumn, mine);
    } else {
        for (const QString& column : dishColumns())
            setIn(values, column, valueIn(pulled, column));
        setIn(values, ticketColumn, theirs);
        m_emptied = mine;
    }
    const bool localFurther = stepOf(local.value(statusColumn).toString()) > stepOf(textIn(pulled, statusColumn));
    for (const QString& column : preparationColumns())
        setIn(values, column, localFurther ? local.value(column) : valueIn(pulled, column));
    // Sent again above both versions, so that every computer ends with this line.
    setIn(values, QStringLiteral("version"), std::max(localVersion, version) + 1);
    setIn(values, QStringLiteral("updated_at"), row_codec::toSql(m_clock.now()));
    setIn(values, QStringLiteral("sync_status"), QStringLiteral("pending"));
    m_resend = local.value(QStringLiteral("id")).toString();
    return Step::write;
}

void KitchenSends::resend()
{
    if (!m_resend.isEmpty())
        m_queue.enqueueStoredHere(linesTable, lineEntity, m_resend, SyncOperation::update);
    if (!m_emptied.isEmpty())
        takeBackIfEmpty(m_emptied);
    m_resend.clear();
    m_emptied.clear();
}

bool KitchenSends::settledByApplying(SyncedTables& tables, const QString& entityType, const nlohmann::ordered_json& pushed,
                                     const nlohmann::ordered_json& server) const
{
    const Table* table = tables.tableFor(entityType);
    if (!table || table->actualTableName() != linesTable || !server.is_object())
        return false;
    const auto payload = server.find("payload");
    const auto deleted = server.find("deleted");
    if (payload == server.end() || !payload->is_object()
        || (deleted != server.end() && deleted->is_boolean() && deleted->get<bool>()))
        return false;
    try {
        // The line as stored here: a copy queued before it went to the kitchen is refused too.
        const ColumnValues sent = tables.sqlValues(*table, pushed);
        const SqlRows stored = m_database.customSelect(
            QStringLiteral("SELECT ticket_id, version FROM restaurant_order_items WHERE id = ?"), { valueIn(sent, QStringLiteral("id")) });
        if (stored.empty())
            return false;
        const QString mine = textOf(stored.front().at(0));
        const qint64 storedVersion = stored.front().at(1).toLongLong();
        const ColumnValues account = tables.sqlValues(*table, *payload);
        const QString theirs = textIn(account, ticketColumn);
        if (mine.isEmpty() || theirs.isEmpty())
            return false;
        if (mine != theirs)
            return true;
        // A copy this rule sent again, overtaken here by the account's newer version of the line
        // on the ticket that stands: nothing is left to send.
        return valueIn(sent, QStringLiteral("version")).toLongLong() < storedVersion
               && storedVersion <= valueIn(account, QStringLiteral("version")).toLongLong();
    } catch (const std::exception&) {
        return false;  // a version that cannot be read is an ordinary conflict
    }
}

void KitchenSends::takeBackIfEmpty(const QString& ticketId)
{
    if (!madeHere(m_database, ticketId)
        || m_database.customSelect(QStringLiteral("SELECT 1 FROM restaurant_kitchen_tickets WHERE id = ? AND deleted_at IS NULL"),
                                   { ticketId })
               .empty()
        || !m_database.customSelect(QStringLiteral("SELECT 1 FROM restaurant_order_items WHERE ticket_id = ? LIMIT 1"), { ticketId }).empty())
        return;
    const QVariant now = row_codec::toSql(m_clock.now());
    m_database.customStatement(QStringLiteral("UPDATE restaurant_kitchen_tickets SET deleted_at = ?, version = version + 1, "
                                              "updated_at = ?, sync_status = 'pending' WHERE id = ?"),
                               { now, now, ticketId });
    m_queue.enqueueStoredHere(ticketsTable, ticketEntity, ticketId, SyncOperation::update);
}
