// The kitchen flow: sending pending lines on numbered tickets, ready and served, the watched
// kitchen lines, one ticket as printing reads it, and the bar categories.

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/data/restaurant_entities.h"

#include "core/database/app_settings.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <QHash>

namespace {

// Moves order lines through the kitchen and builds the views its screens and printouts use. A line
// goes from pending to sent in sendToKitchen, which also creates the ticket, and on to ready or
// served through _transition. For display, watchKitchen yields one row per line and kitchenOf
// groups them by ticket, while kitchenTicket loads a single ticket directly. Both views filter
// lines by station, using the bar categories kept under this key as one comma-separated setting
// per establishment.
const QString barCategoriesKey = QStringLiteral("restaurant_bar_categories");

} // namespace

// Puts the waiting lines of an order on one new ticket. With nothing waiting it returns empty and
// writes nothing, so a repeated send creates no blank ticket.
std::optional<RestaurantKitchenTicket> RestaurantService::sendToKitchen(const AppSession& session, const QString& orderId)
{
    session.require(QStringLiteral("restaurant.create"));
    return m_database.transaction([&]() -> std::optional<RestaurantKitchenTicket> {
        const RestaurantOrder order = _openOrder(session, orderId);
        // Lines already on a sale or a hotel charge are not sent, even when still pending.
        const std::vector<RestaurantOrderItem> waiting = m_database.restaurantOrderItems().select(
            QStringLiteral("order_id = ? AND preparation_status = 'pending' AND sale_id IS NULL AND hotel_charge_id IS NULL"),
            { order.id }, QStringLiteral("julianday(created_at), rowid"));
        if (waiting.empty())
            return std::nullopt;
        // Tickets are numbered per order, starting at 1: with two tickets already stored, the next
        // is 3. Counting inside the transaction ties the number to the insert that uses it.
        const qint64 sent = m_database.connection()
                                .selectValue(QStringLiteral("SELECT count(*) FROM restaurant_kitchen_tickets WHERE order_id = ?"),
                                             { order.id })
                                .toLongLong();
        const QDateTime now = m_clock.now();
        RestaurantKitchenTicketsCompanion values =
            RestaurantKitchenTicketsCompanion::insert(newId(), order.id, sent + 1, session.user.id, now);
        values.createdAt = now;
        values.updatedAt = now;
        // The ticket goes in before the lines are touched, because each of them stores its id.
        const RestaurantKitchenTicket ticket = m_writes.insert(m_database.restaurantKitchenTickets(), values,
                                                               session.deviceId, RestaurantEntity::kitchenTicket);
        // Sets status and ticket together: watchKitchen joins on the ticket, so a sent line
        // without one would not show.
        for (const RestaurantOrderItem& item : waiting) {
            RestaurantOrderItemsCompanion change;
            change.preparationStatus = PreparationStatus::sent;
            change.ticketId = std::optional<QString>(ticket.id);
            m_writes.update(m_database.restaurantOrderItems(), item.id, change, session.deviceId,
                            RestaurantEntity::orderItem);
        }
        return ticket;
    });
}

// Moves the lines whose status is in "allowed" to the target and passes over the others. An
// unknown line throws and rolls back the whole batch, including lines already changed. An empty
// list changes nothing.
void RestaurantService::_transition(const AppSession& session, const QStringList& lineIds, const QStringList& allowed,
                                    const QString& target)
{
    m_database.transaction([&] {
        // Read once, so lines marked ready together share the same time.
        const QDateTime now = m_clock.now();
        for (const QString& id : lineIds) {
            const RestaurantOrderItem item = _item(id);
            // A line of another establishment's order counts as unknown.
            const std::optional<RestaurantOrder> order = m_database.restaurantOrders().selectOne(
                QStringLiteral("id = ? AND establishment_id = ?"), { item.orderId, session.establishment.id });
            if (!order)
                throw BusinessException(tr(QStringLiteral("Ligne introuvable.")));
            // A line in another state is skipped, not refused, because a screen may lag behind.
            // Marking a sent and a served line ready changes the first and leaves the second
            // alone.
            if (!allowed.contains(item.preparationStatus))
                continue;
            RestaurantOrderItemsCompanion change;
            change.preparationStatus = target;
            // Only this step stamps the time; a line served straight from sent gets no ready time
            // here.
            if (target == PreparationStatus::ready)
                change.readyAt = std::optional<QDateTime>(now);
            m_writes.update(m_database.restaurantOrderItems(), item.id, change, session.deviceId,
                            RestaurantEntity::orderItem);
        }
    });
}

// Accepts sent lines only, so marking a line ready twice keeps the first time. It asks for a
// different permission than sending and serving do.
void RestaurantService::markReady(const AppSession& session, const QStringList& lineIds)
{
    session.require(QStringLiteral("restaurant.validate"));
    _transition(session, lineIds, { PreparationStatus::sent }, PreparationStatus::ready);
}

// Sent lines are accepted as well as ready ones, so a dish can be served without having been
// marked ready.
void RestaurantService::markServed(const AppSession& session, const QStringList& lineIds)
{
    session.require(QStringLiteral("restaurant.create"));
    _transition(session, lineIds, { PreparationStatus::sent, PreparationStatus::ready }, PreparationStatus::served);
}

// Shows lines that are sent or ready, so a ticket leaves the screen with its last served line. The
// left joins keep takeaways, which have no table, and lines whose product is not found.
WatchedQuery* RestaurantService::watchKitchen(const QString& establishmentId, QObject* parent)
{
    // Oldest ticket first, then its lines by age. The ticket's rowid separates tickets sent at the
    // same instant, so their lines do not mix. The product_category alias is read by name in
    // kitchenOf.
    const QString sql =
        QStringLiteral("SELECT %1, %2, %3, %4, p.category_id AS product_category FROM restaurant_order_items i "
                       "JOIN restaurant_kitchen_tickets k ON k.id = i.ticket_id "
                       "JOIN restaurant_orders o ON o.id = i.order_id "
                       "LEFT JOIN restaurant_tables t ON t.id = o.table_id "
                       "LEFT JOIN products p ON p.id = i.product_id "
                       "WHERE o.establishment_id = ? AND i.preparation_status IN ('sent', 'ready') "
                       "ORDER BY julianday(k.sent_at), k.rowid, julianday(i.created_at), i.rowid")
            .arg(m_database.restaurantOrderItems().prefixedColumns(QStringLiteral("i")),
                 m_database.restaurantKitchenTickets().prefixedColumns(QStringLiteral("k")),
                 m_database.restaurantOrders().prefixedColumns(QStringLiteral("o")),
                 m_database.restaurantTables().prefixedColumns(QStringLiteral("t")));
    return m_database.watch(sql, { establishmentId }, parent);
}

// Turns the line rows into one view per ticket, keeping the order in which the tickets first
// appear.
std::vector<KitchenTicketView> RestaurantService::kitchenOf(const QString& establishmentId, KitchenStation station,
                                                            const WatchedQuery& query)
{
    // The setting is read only when a station has to be told apart; for all stations an empty set
    // is passed.
    const QSet<QString> bar = station == KitchenStation::all ? QSet<QString>() : barCategories(establishmentId);
    std::vector<KitchenTicketView> views;
    // Holds indexes, not pointers, since growing the vector may move the views. Rows of tickets A,
    // A, B give A the position 0 and B the position 1.
    QHash<QString, std::size_t> positions;
    for (const SqlRow& row : query.rows()) {
        const QVariant& category = row.value(QStringLiteral("product_category"));
        // Filtering comes before the view is created, so a ticket with no line for this station
        // does not appear at all.
        if (!stationKeeps(station, category.isNull() ? std::nullopt : std::optional<QString>(category.toString()), bar))
            continue;
        const QString ticketId = row.value(QStringLiteral("k.id")).toString();
        auto found = positions.constFind(ticketId);
        if (found == positions.cend()) {
            KitchenTicketView view { .ticket = RestaurantKitchenTicket::fromRow(row, QStringLiteral("k")),
                                     .order = RestaurantOrder::fromRow(row, QStringLiteral("o")) };
            if (!row.value(QStringLiteral("t.id")).isNull())
                view.table = RestaurantTable::fromRow(row, QStringLiteral("t"));
            // The size before push_back is the index the new view is about to get, so these two
            // lines must keep their order.
            found = positions.insert(ticketId, views.size());
            views.push_back(view);
        }
        views[*found].items.push_back(RestaurantOrderItem::fromRow(row, QStringLiteral("i")));
    }
    return views;
}

// Loads the ticket's lines whatever their status, unlike the watched screen, so a ticket can be
// printed again after serving. The station filter may leave no items; the ticket is returned all
// the same.
KitchenTicketView RestaurantService::kitchenTicket(const QString& ticketId, KitchenStation station)
{
    KitchenTicketView view { .ticket = m_database.restaurantKitchenTickets().existingById(ticketId) };
    view.order = m_database.restaurantOrders().existingById(view.ticket.orderId);
    if (view.order.tableId)
        view.table = m_database.restaurantTables().findById(*view.order.tableId);
    const QString sql = QStringLiteral("SELECT %1, p.category_id AS product_category FROM restaurant_order_items i "
                                       "LEFT JOIN products p ON p.id = i.product_id WHERE i.ticket_id = ? "
                                       "ORDER BY julianday(i.created_at), i.rowid")
                            .arg(m_database.restaurantOrderItems().prefixedColumns(QStringLiteral("i")));
    const SqlRows rows = m_database.customSelect(sql, { ticketId });
    const QSet<QString> bar =
        station == KitchenStation::all ? QSet<QString>() : barCategories(view.order.establishmentId);
    // The name is filled in only if the user's row is found; otherwise the ticket comes back
    // without it.
    if (const std::optional<User> sender = m_database.users().findById(view.ticket.userId))
        view.sentBy = sender->fullName;
    for (const SqlRow& row : rows) {
        const QVariant& category = row.value(QStringLiteral("product_category"));
        if (stationKeeps(station, category.isNull() ? std::nullopt : std::optional<QString>(category.toString()), bar))
            view.items.push_back(RestaurantOrderItem::fromRow(row, QStringLiteral("i")));
    }
    return view;
}

// A setting that was never stored and one holding no ids both give an empty set. Blank parts and
// surrounding spaces are dropped: "a, ,b" gives a and b.
QSet<QString> RestaurantService::barCategories(const QString& establishmentId)
{
    QSet<QString> ids;
    const std::optional<QString> stored = AppSettings(m_database).read(barCategoriesKey, establishmentId);
    if (!stored)
        return ids;
    for (const QString& part : stored->split(QLatin1Char(',')))
        if (const QString id = part.trimmed(); !id.isEmpty())
            ids.insert(id);
    return ids;
}

// Replaces the whole list rather than adding to it. Ids must not contain a comma, which
// barCategories would read as a separator.
void RestaurantService::setBarCategories(const AppSession& session, const QStringList& categoryIds)
{
    session.require(QStringLiteral("settings.update"));
    QStringList ids;
    // Drops repeats and keeps the first order: x, y, x is stored as "x,y".
    for (const QString& id : categoryIds)
        if (!ids.contains(id))
            ids << id;
    // The setting and its log entry are written in one transaction, so neither is kept without the
    // other.
    m_database.transaction([&] {
        AppSettings(m_database).write(barCategoriesKey, ids.join(QLatin1Char(',')), session.establishment.id);
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const QString& id : ids)
            list.push_back(id.toStdString());
        m_logger.log(session, QStringLiteral("bar_categories"), QStringLiteral("establishment"),
                     { .entityId = session.establishment.id, .newValues = nlohmann::ordered_json { { "categories", list } } });
    });
}
