// Dining tables and the floor: listing, creating, editing and switching tables, the watched
// floor with its per-table sums and next booking, and the open takeaway orders.

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/data/restaurant_entities.h"

#include "core/database/date_time_conditions.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

#include <QHash>
#include <QTimeZone>

// Keeps the dining tables and computes the state of the floor. Table writes check permission and
// values first, then test uniqueness or open orders inside the transaction that writes and logs.
// The floor takes two steps: watchFloor runs an SQL query that sums the open order of each active
// table, and floorOf joins those sums with the order rows, the next bookings and the table rows,
// in the order this method gives. Soft-deleted tables are left out throughout. Takeaways are open
// orders without a table, watched and decoded by the last two methods.
std::vector<RestaurantTable> RestaurantService::tables(const QString& establishmentId, bool activeOnly)
{
    QString where = QStringLiteral("establishment_id = ? AND deleted_at IS NULL");
    if (activeOnly)
        where += QStringLiteral(" AND status = 'active'");
    return m_database.restaurantTables().select(where, { establishmentId }, QStringLiteral("sort_order, table_number"));
}

// Trims only for the test, so callers still have to trim the number before storing it. A capacity
// of 0 is refused, 1 is the smallest allowed.
void RestaurantService::checkTableValues(const QString& number, int capacity)
{
    if (number.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le numéro de table est obligatoire.")));
    if (capacity <= 0)
        throw ValidationException(tr(QStringLiteral("La capacité doit être positive.")));
}

// Compares without regard to case, so "a1" clashes with "A1". Inactive tables count as well, since
// they can be enabled again, but the number of a deleted table is free for reuse. The number must
// arrive trimmed. An empty "except" equals no id, so on creation each table is compared.
void RestaurantService::checkUniqueNumber(const AppSession& session, const QString& number,
                                          const std::optional<QString>& except)
{
    const QString lower = number.toLower();
    for (const RestaurantTable& table : tables(session.establishment.id, false))
        if (table.id != except && table.tableNumber.toLower() == lower)
            throw ValidationException(tr(QStringLiteral("La table « {a} » existe déjà."), { { QStringLiteral("a"), number } }));
}

RestaurantTable RestaurantService::createTable(const AppSession& session, const QString& number, int capacity,
                                               const std::optional<QString>& zone)
{
    session.require(QStringLiteral("restaurant.update"));
    checkTableValues(number, capacity);
    const QString trimmed = number.trimmed();
    return m_database.transaction([&] {
        // Inside the transaction, so that the check and the insert belong to one unit of work.
        checkUniqueNumber(session, trimmed, std::nullopt);
        const QDateTime now = m_clock.now();
        RestaurantTablesCompanion values = RestaurantTablesCompanion::insert(newId(), session.establishment.id, trimmed);
        values.capacity = capacity;
        values.zone = trimmedOrAbsent(zone);
        // Puts the new table at the end: with three tables, inactive ones included, it gets 3.
        // Deletions lower the count, so two tables can share a value; tables() then orders them by
        // number.
        values.sortOrder = qint64(tables(session.establishment.id, false).size());
        values.createdAt = now;
        values.updatedAt = now;
        const RestaurantTable table =
            m_writes.insert(m_database.restaurantTables(), values, session.deviceId, RestaurantEntity::table);
        m_logger.log(session, QStringLiteral("create"), RestaurantEntity::table,
                     { .entityId = table.id,
                       .newValues = nlohmann::ordered_json { { "number", trimmed.toStdString() }, { "capacity", capacity } } });
        return table;
    });
}

// Changes number, capacity and zone; position and status stay as they are.
RestaurantTable RestaurantService::updateTable(const AppSession& session, const QString& tableId, const QString& number,
                                               int capacity, const std::optional<QString>& zone)
{
    session.require(QStringLiteral("restaurant.update"));
    checkTableValues(number, capacity);
    const QString trimmed = number.trimmed();
    return m_database.transaction([&] {
        // Passing the table's own id lets it keep its number or change only the case, as from "t1"
        // to "T1".
        checkUniqueNumber(session, trimmed, tableId);
        RestaurantTablesCompanion change;
        change.tableNumber = trimmed;
        change.capacity = capacity;
        change.zone = trimmedOrAbsent(zone);
        const RestaurantTable table =
            m_writes.update(m_database.restaurantTables(), tableId, change, session.deviceId, RestaurantEntity::table);
        m_logger.log(session, QStringLiteral("update"), RestaurantEntity::table,
                     { .entityId = tableId,
                       .newValues = nlohmann::ordered_json { { "number", trimmed.toStdString() }, { "capacity", capacity } } });
        return table;
    });
}

// Switching off is refused while an order is open on the table, because watchFloor lists active
// tables only and the order would vanish from the floor. Switching on needs no such check.
void RestaurantService::setTableActive(const AppSession& session, const QString& tableId, bool active)
{
    session.require(QStringLiteral("restaurant.update"));
    m_database.transaction([&] {
        if (!active && _openOrderForTable(tableId))
            throw BusinessException(tr(QStringLiteral("Cette table a une commande en cours.")));
        RestaurantTablesCompanion change;
        change.status = active ? TableStatus::active : TableStatus::inactive;
        m_writes.update(m_database.restaurantTables(), tableId, change, session.deviceId, RestaurantEntity::table);
        m_logger.log(session, active ? QStringLiteral("enable") : QStringLiteral("disable"), RestaurantEntity::table,
                     { .entityId = tableId });
    });
}

// Gives one row per active table and open order. Lines already on a sale or a hotel charge are
// left out of the total and of the pending count, but not of the ready count, since billed dishes
// still have to be served. Quantities are in thousandths: 1250 at a price of 10 gives (12500 +
// 500) / 1000 = 13. A table without an order has only nulls to sum, which COALESCE turns into 0.
WatchedQuery* RestaurantService::watchFloor(const QString& establishmentId, QObject* parent)
{
    // The amount of a line in integers, rounded half up (lines are never negative here); the
    // bookings are followed too, so that a booking change re-runs the floor.
    const QString sql = QStringLiteral(
        "SELECT t.id AS table_id, o.id AS order_id, "
        "COALESCE(SUM(CASE WHEN i.preparation_status <> 'cancelled' AND i.sale_id IS NULL "
        "AND i.hotel_charge_id IS NULL THEN (i.quantity * i.unit_price + 500) / 1000 END), 0) AS total, "
        "COALESCE(SUM(CASE WHEN i.preparation_status = 'pending' AND i.sale_id IS NULL "
        "AND i.hotel_charge_id IS NULL THEN 1 END), 0) AS pending, "
        "COALESCE(SUM(CASE WHEN i.preparation_status = 'ready' THEN 1 END), 0) AS ready "
        "FROM restaurant_tables t "
        "LEFT JOIN restaurant_orders o ON o.table_id = t.id AND o.status = 'open' "
        "LEFT JOIN restaurant_order_items i ON i.order_id = o.id "
        "WHERE t.establishment_id = ? AND t.status = 'active' AND t.deleted_at IS NULL "
        "GROUP BY t.id, o.id");
    WatchedQuery* query = m_database.watch(sql, { establishmentId }, parent);
    query->watchAlso({ QStringLiteral("restaurant_reservations") });
    return query;
}

// Reads the orders, bookings and tables afresh on each call, with only the sums coming from the
// watched rows. The establishment must be the one the query was opened for, or the sums will match
// no table.
std::vector<FloorTable> RestaurantService::floorOf(const QString& establishmentId, const WatchedQuery& query)
{
    struct Sums {
        std::optional<QString> orderId;
        qint64 total = 0;
        int pending = 0;
        int ready = 0;
    };
    // Keyed by table id. Should a table come with two open orders, the later row replaces the
    // earlier one.
    QHash<QString, Sums> sums;
    QStringList orderIds;
    for (const SqlRow& row : query.rows()) {
        Sums entry { .total = row.value(QStringLiteral("total")).toLongLong(),
                     .pending = row.value(QStringLiteral("pending")).toInt(),
                     .ready = row.value(QStringLiteral("ready")).toInt() };
        if (const QVariant& order = row.value(QStringLiteral("order_id")); !order.isNull()) {
            entry.orderId = order.toString();
            orderIds << *entry.orderId;
        }
        sums.insert(row.value(QStringLiteral("table_id")).toString(), entry);
    }

    QHash<QString, RestaurantOrder> orders;
    // Loads the orders in one select instead of one per table, and skips it when no table has an
    // order, as there would be no ids to bind.
    if (!orderIds.isEmpty()) {
        SqlParams params;
        for (const QString& id : orderIds)
            params << id;
        for (const RestaurantOrder& order :
             m_database.restaurantOrders().select(QStringLiteral("id IN (%1)").arg(boundMarkers(params.size())), params))
            orders.insert(order.id, order);
    }

    // From an hour ago to the next local midnight, compared as instants.
    const QDateTime now = m_clock.now();
    // Built in the clock's own time zone. At 14:20 the window runs from 13:20 to the coming
    // midnight, so a party up to an hour late is still shown as next.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), now.timeZone());
    const SqlCondition window = dateTimeWithin(QStringLiteral("reserved_at"), now.addSecs(-3600), midnight);
    // The establishment's marker precedes those of the window, so its value must be bound first.
    SqlParams bookingParams { establishmentId };
    bookingParams.append(window.params);
    QHash<QString, RestaurantReservation> nextBookings;
    // Rows come earliest first and a table already in the hash is skipped, so the first one wins:
    // with bookings at 19:00 and 21:00 the table shows 19:00.
    for (const RestaurantReservation& booking : m_database.restaurantReservations().select(
             QStringLiteral("establishment_id = ? AND status = 'booked' AND table_id IS NOT NULL AND deleted_at IS NULL "
                            "AND ")
                 + window.sql,
             bookingParams, QStringLiteral("julianday(reserved_at), rowid")))
        if (!nextBookings.contains(*booking.tableId))
            nextBookings.insert(*booking.tableId, booking);

    std::vector<FloorTable> floor;
    for (const RestaurantTable& table : tables(establishmentId)) {
        const auto found = sums.constFind(table.id);
        // The tables are read later than the sums, so one that the watched rows do not know yet is
        // skipped here.
        if (found == sums.cend())
            continue;
        FloorTable entry { .table = table, .total = found->total, .pendingCount = found->pending, .readyCount = found->ready };
        // If the order row was not found, the entry keeps its sums but has no order.
        if (found->orderId && orders.contains(*found->orderId))
            entry.order = orders.value(*found->orderId);
        if (nextBookings.contains(table.id))
            entry.nextBooking = nextBookings.value(table.id);
        floor.push_back(entry);
    }
    return floor;
}

// The missing table is what marks an order as takeaway. Oldest orders come first, and rowid
// settles equal opening times.
WatchedQuery* RestaurantService::watchTakeaways(const QString& establishmentId, QObject* parent)
{
    return m_database.watch(QStringLiteral("SELECT %1 FROM restaurant_orders o WHERE o.establishment_id = ? "
                                           "AND o.status = 'open' AND o.table_id IS NULL ORDER BY julianday(o.opened_at), o.rowid")
                                .arg(m_database.restaurantOrders().prefixedColumns(QStringLiteral("o"))),
                            { establishmentId }, parent);
}

// Needs the rows of watchTakeaways, whose columns carry the "o" prefix, and keeps their order.
std::vector<RestaurantOrder> RestaurantService::takeawaysOf(const WatchedQuery& query)
{
    std::vector<RestaurantOrder> orders;
    for (const SqlRow& row : query.rows())
        orders.push_back(RestaurantOrder::fromRow(row, QStringLiteral("o")));
    return orders;
}
