// Orders and their lines: opening, adding, changing and cancelling lines, covers, transfers,
// cancellation and the watched order.

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/data/restaurant_entities.h"
#include "features/restaurant/data/dish_stock.h"

#include "features/sales/data/prescription_rule.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

// Carries restaurant orders from opening to cancellation, along with their lines, and gives
// screens a readable view of them. Writing methods check permission, and most check their plain
// arguments, before opening a transaction; inside it they read the rows again, test the business
// rules and write through m_writes. _openOrder is the common gate: changes to an existing order or
// its lines pass through it, so a closed order or one of another establishment is refused.
// Cancelled lines and orders stay stored under a new status. The constructor builds a SalesService
// only when none is passed, and m_ownSales has to be initialised before m_sales, which may refer
// to it.
RestaurantService::RestaurantService(AppDatabase& database, SystemClock clock, SalesService* sales)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_numbering(database)
    , m_ownSales(sales ? nullptr : std::make_unique<SalesService>(database, clock))
    , m_sales(sales ? *sales : *m_ownSales)
{
}

RestaurantService::~RestaurantService() = default;

// ---- Private helpers ----

RestaurantOrder RestaurantService::_openOrder(const AppSession& session, const QString& orderId)
{
    // The establishment is part of the search, so an order of another site gives the same
    // "introuvable" answer as an unknown id. The status is tested afterwards, which lets a closed
    // order have its own message.
    const std::optional<RestaurantOrder> order = m_database.restaurantOrders().selectOne(
        QStringLiteral("id = ? AND establishment_id = ?"), { orderId, session.establishment.id });
    if (!order)
        throw BusinessException(tr(QStringLiteral("Commande introuvable.")));
    if (order->status != OrderStatus::open)
        throw BusinessException(tr(QStringLiteral("Cette commande n'est plus ouverte.")));
    return *order;
}

// Searches by table id alone, with no establishment filter. openOrder and transfer call it after
// activeTable has tied the table to the session's establishment.
std::optional<RestaurantOrder> RestaurantService::_openOrderForTable(const QString& tableId)
{
    return m_database.restaurantOrders().selectOne(QStringLiteral("table_id = ? AND status = 'open'"), { tableId });
}

// Finds a line by its id whatever its establishment or status. Callers that change the line must
// also pass its orderId to _openOrder, which makes both checks.
RestaurantOrderItem RestaurantService::_item(const QString& lineId)
{
    const std::optional<RestaurantOrderItem> item = m_database.restaurantOrderItems().findById(lineId);
    if (!item)
        throw BusinessException(tr(QStringLiteral("Ligne introuvable.")));
    return *item;
}

std::optional<RestaurantTable> RestaurantService::activeTable(const AppSession& session, const QString& tableId)
{
    std::optional<RestaurantTable> table = m_database.restaurantTables().selectOne(
        QStringLiteral("id = ? AND establishment_id = ?"), { tableId, session.establishment.id });
    // A missing table, a table of another establishment and an inactive one all come back empty,
    // so callers have one case to handle.
    if (!table || table->status != TableStatus::active)
        return std::nullopt;
    return table;
}

std::vector<RestaurantOrderItem> RestaurantService::lines(const QString& orderId)
{
    // Cancelled and settled lines are included. Sorting on julianday compares moments in time, and
    // rowid keeps a stable order between lines created at the same instant.
    return m_database.restaurantOrderItems().select(QStringLiteral("order_id = ?"), { orderId },
                                                    QStringLiteral("julianday(created_at), rowid"));
}

// Opens no transaction and checks neither permission nor current status: the calling method does
// this first. Without a reason, cancelReason is left out of the change.
void RestaurantService::setLineStatus(const AppSession& session, const QString& lineId, const QString& status,
                                      const std::optional<QString>& reason)
{
    RestaurantOrderItemsCompanion change;
    change.preparationStatus = status;
    if (reason)
        change.cancelReason = reason;
    m_writes.update(m_database.restaurantOrderItems(), lineId, change, session.deviceId, RestaurantEntity::orderItem);
}

// ---- Orders ----

RestaurantOrder RestaurantService::openOrder(const AppSession& session, int covers,
                                             const std::optional<QString>& tableId,
                                             const std::optional<QString>& notes)
{
    session.require(QStringLiteral("restaurant.create"));
    if (covers <= 0)
        throw ValidationException(tr(QStringLiteral("Le nombre de couverts doit être positif.")));
    // The table checks and the insertion share one transaction, so the table found free is still
    // free when the order is written. An order without a table skips both checks.
    return m_database.transaction([&] {
        if (tableId) {
            const std::optional<RestaurantTable> table = activeTable(session, *tableId);
            if (!table)
                throw BusinessException(tr(QStringLiteral("Table indisponible.")));
            if (_openOrderForTable(*tableId))
                throw BusinessException(tr(QStringLiteral("La table {a} a déjà une commande en cours."),
                                           { { QStringLiteral("a"), table->tableNumber } }));
        }
        // Read once, so the order number, the new row and both timestamps rest on the same
        // instant.
        const QDateTime now = m_clock.now();
        const QString number = m_numbering.next(now, session.deviceShortCode, QStringLiteral("restaurant_order"),
                                                session.establishment.id);
        RestaurantOrdersCompanion values =
            RestaurantOrdersCompanion::insert(newId(), session.establishment.id, number, session.user.id, now);
        values.tableId = tableId;
        values.covers = covers;
        values.notes = trimmedOrAbsent(notes);
        values.createdAt = now;
        values.updatedAt = now;
        const RestaurantOrder order =
            m_writes.insert(m_database.restaurantOrders(), values, session.deviceId, RestaurantEntity::order);
        m_logger.log(session, QStringLiteral("open"), RestaurantEntity::order,
                     { .entityId = order.id,
                       .newValues = nlohmann::ordered_json { { "number", number.toStdString() },
                                                             { "table_id", jsonText(tableId) },
                                                             { "covers", covers } } });
        return order;
    });
}

RestaurantOrderItem RestaurantService::addItem(const AppSession& session, const QString& orderId,
                                               const QString& productId, const std::optional<QString>& note)
{
    // Each call takes 1000 of the product: it either raises a matching pending line or starts a
    // new one. The order, the product and the stock are checked first in both cases, so a repeated
    // dish meets the same refusals as a new one.
    session.require(QStringLiteral("restaurant.create"));
    return m_database.transaction([&] {
        const RestaurantOrder order = _openOrder(session, orderId);
        const std::optional<Product> product = m_database.products().selectOne(
            QStringLiteral("id = ? AND establishment_id = ?"), { productId, session.establishment.id });
        if (!product || !product->isActive)
            throw ValidationException(tr(QStringLiteral("Produit indisponible.")));
        // Refused when it is taken, where the waiter can still offer something else.
        requirePrescriptions(m_database, { { .productId = product->id, .name = product->name } });
        requireDishInStock(m_database, session.establishment.id, *product, 1000);
        const std::optional<QString> kitchenNote = trimmedOrAbsent(note);

        SqlParams params { order.id, productId };
        // Only a line that is still pending and on neither a sale nor a hotel charge may grow.
        // Raising one already sent or billed would change what the kitchen or the bill has
        // recorded.
        QString where = QStringLiteral("order_id = ? AND product_id = ? AND preparation_status = 'pending' "
                                       "AND sale_id IS NULL AND hotel_charge_id IS NULL AND ");
        // The note is part of the match: a dish with a note never joins the same dish without one.
        // The parameter is added only in this branch, to keep the values in step with the question
        // marks.
        if (kitchenNote) {
            where += QStringLiteral("kitchen_note = ?");
            params << *kitchenNote;
        } else {
            where += QStringLiteral("(kitchen_note IS NULL OR kitchen_note = '')");
        }
        // Several lines can match; the sort makes the oldest one grow.
        const std::vector<RestaurantOrderItem> same =
            m_database.restaurantOrderItems().select(where, params, QStringLiteral("julianday(created_at), rowid"));
        if (!same.empty()) {
            RestaurantOrderItemsCompanion change;
            // Only the quantity changes, so the line keeps the name, price and tax rate it was
            // created with. A line at 2000 becomes 3000, even if the product's price has moved
            // since.
            change.quantity = same.front().quantity + 1000;
            return m_writes.update(m_database.restaurantOrderItems(), same.front().id, change, session.deviceId,
                                   RestaurantEntity::orderItem);
        }
        const QDateTime now = m_clock.now();
        // Name, price and tax rate are copied onto the line, so later edits to the product don't
        // alter it. The promotional price wins when there is one: with 900 against a sale price of
        // 1200 the line takes 900, and without it 1200.
        RestaurantOrderItemsCompanion values = RestaurantOrderItemsCompanion::insert(
            newId(), order.id, productId, product->name, 1000, product->promoPrice.value_or(product->salePrice));
        values.taxRateBp = product->taxRateBp;
        values.kitchenNote = kitchenNote;
        values.createdAt = now;
        values.updatedAt = now;
        return m_writes.insert(m_database.restaurantOrderItems(), values, session.deviceId, RestaurantEntity::orderItem);
    });
}

void RestaurantService::setPendingQuantity(const AppSession& session, const QString& lineId, qint64 quantity)
{
    session.require(QStringLiteral("restaurant.create"));
    if (quantity < 0)
        throw ValidationException(tr(QStringLiteral("Quantité invalide.")));
    m_database.transaction([&] {
        const RestaurantOrderItem item = _item(lineId);
        // Called for its refusal only, the returned order being unused. It also ties the line to
        // the session's establishment, which _item does not do.
        _openOrder(session, item.orderId);
        // Both tests are needed, because a line can be settled while its preparation status is
        // still pending.
        if (item.preparationStatus != PreparationStatus::pending || RestaurantOrderItemX::isSettled(item))
            throw BusinessException(
                tr(QStringLiteral("Ligne déjà envoyée en cuisine : annulez-la plutôt que de la modifier.")));
        // Zero cancels the line instead of storing an empty quantity. The row remains, without a
        // reason, and addItem no longer matches it, so taking the dish again starts a new line.
        if (quantity == 0) {
            setLineStatus(session, item.id, PreparationStatus::cancelled, std::nullopt);
            return;
        }
        RestaurantOrderItemsCompanion change;
        change.quantity = quantity;
        m_writes.update(m_database.restaurantOrderItems(), item.id, change, session.deviceId, RestaurantEntity::orderItem);
    });
}

void RestaurantService::cancelItem(const AppSession& session, const QString& lineId, const QString& reason)
{
    // This first read only picks the path. A pending line needs just the right to create, and the
    // given reason is not used; any other line needs the right to cancel and a reason. If the
    // kitchen receives the line in between, setPendingQuantity reads it again and refuses.
    const RestaurantOrderItem first = _item(lineId);
    if (first.preparationStatus == PreparationStatus::pending) {
        setPendingQuantity(session, lineId, 0);
        return;
    }
    session.require(QStringLiteral("restaurant.cancel"));
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif d'annulation est obligatoire.")));
    m_database.transaction([&] {
        _openOrder(session, first.orderId);
        // Read again here: a line settled from another screen since the first read is refused
        // with this service's own sentence, not the database rule's.
        const RestaurantOrderItem item = _item(lineId);
        if (RestaurantOrderItemX::isSettled(item))
            throw BusinessException(tr(QStringLiteral("Ligne déjà encaissée.")));
        // A second cancellation ends quietly, which keeps the first reason and adds no second log
        // entry.
        if (RestaurantOrderItemX::isCancelled(item))
            return;
        setLineStatus(session, item.id, PreparationStatus::cancelled, trimmed);
        // The item was read before setLineStatus, so the log still holds the status the line had
        // before it was cancelled.
        m_logger.log(session, QStringLiteral("cancel_item"), RestaurantEntity::order,
                     { .entityId = item.orderId,
                       .oldValues = nlohmann::ordered_json { { "item", item.productNameSnapshot.toStdString() },
                                                             { "quantity", item.quantity },
                                                             { "status", item.preparationStatus.toStdString() } },
                       .newValues = nlohmann::ordered_json { { "reason", trimmed.toStdString() } } });
    });
}

RestaurantOrder RestaurantService::setCovers(const AppSession& session, const QString& orderId, int covers)
{
    // A count above the table's capacity is accepted here; partyQuestions is where a person is
    // asked to confirm it.
    session.require(QStringLiteral("restaurant.create"));
    if (covers <= 0)
        throw ValidationException(tr(QStringLiteral("Le nombre de couverts doit être positif.")));
    return m_database.transaction([&] {
        const RestaurantOrder order = _openOrder(session, orderId);
        RestaurantOrdersCompanion change;
        change.covers = covers;
        return m_writes.update(m_database.restaurantOrders(), order.id, change, session.deviceId, RestaurantEntity::order);
    });
}

void RestaurantService::transfer(const AppSession& session, const QString& orderId,
                                 const std::optional<QString>& targetTableId)
{
    session.require(QStringLiteral("restaurant.create"));
    m_database.transaction([&] {
        const RestaurantOrder order = _openOrder(session, orderId);
        // Must come before the occupied test: for an order already on table 5, _openOrderForTable
        // would find that very order and report its own table as taken. It also covers an order
        // without a table when no target is given.
        if (order.tableId == targetTableId)
            return;
        // Without a target there is no table to check, and the order is written with the empty
        // tableId.
        if (targetTableId) {
            const std::optional<RestaurantTable> target = activeTable(session, *targetTableId);
            if (!target)
                throw BusinessException(tr(QStringLiteral("Table indisponible.")));
            if (_openOrderForTable(*targetTableId))
                throw BusinessException(tr(QStringLiteral("La table {a} est occupée."),
                                           { { QStringLiteral("a"), target->tableNumber } }));
        }
        RestaurantOrdersCompanion change;
        change.tableId = targetTableId;
        m_writes.update(m_database.restaurantOrders(), order.id, change, session.deviceId, RestaurantEntity::order);
        m_logger.log(session, QStringLiteral("transfer"), RestaurantEntity::order,
                     { .entityId = order.id,
                       .oldValues = nlohmann::ordered_json { { "table_id", jsonText(order.tableId) } },
                       .newValues = nlohmann::ordered_json { { "table_id", jsonText(targetTableId) } } });
    });
}

void RestaurantService::cancelOrder(const AppSession& session, const QString& orderId, const QString& reason)
{
    session.require(QStringLiteral("restaurant.cancel"));
    const QString trimmed = reason.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le motif d'annulation est obligatoire.")));
    m_database.transaction([&] {
        const RestaurantOrder order = _openOrder(session, orderId);
        const std::vector<RestaurantOrderItem> items = lines(order.id);
        // All lines are checked before the first one is changed, so one settled line refuses the
        // whole cancellation.
        for (const RestaurantOrderItem& item : items)
            if (RestaurantOrderItemX::isSettled(item))
                throw BusinessException(tr(QStringLiteral("Une partie de la commande est déjà encaissée.")));
        // Lines cancelled earlier are skipped and keep their own reason; the others take the
        // order's reason.
        for (const RestaurantOrderItem& item : items)
            if (!RestaurantOrderItemX::isCancelled(item))
                setLineStatus(session, item.id, PreparationStatus::cancelled, trimmed);
        RestaurantOrdersCompanion change;
        change.status = OrderStatus::cancelled;
        change.closedAt = std::optional<QDateTime>(m_clock.now());
        change.cancelReason = std::optional<QString>(trimmed);
        m_writes.update(m_database.restaurantOrders(), order.id, change, session.deviceId, RestaurantEntity::order);
        // The count covers every line read, including those cancelled before: three live lines and
        // two cancelled ones are logged as 5.
        m_logger.log(session, QStringLiteral("cancel"), RestaurantEntity::order,
                     { .entityId = order.id,
                       .newValues = nlohmann::ordered_json { { "reason", trimmed.toStdString() },
                                                             { "items", qint64(items.size()) } } });
    });
}

// ---- The watched order ----

WatchedQuery* RestaurantService::watchOrder(const QString& orderId, QObject* parent)
{
    // The order is read by orderDetail; this follows the three tables it is built from.
    Q_UNUSED(orderId);
    // Whole tables are followed, with no filter on the order, so changes to other orders count
    // too. The caller reads the order again through orderDetail.
    return m_database.watchTables({ QStringLiteral("restaurant_orders"), QStringLiteral("restaurant_order_items"),
                                    QStringLiteral("restaurant_kitchen_tickets") },
                                  parent);
}

std::optional<OrderDetail> RestaurantService::orderDetail(const QString& orderId)
{
    const std::optional<RestaurantOrder> order = m_database.restaurantOrders().findById(orderId);
    // Only an unknown order gives an empty result. The status is not tested, so closed and
    // cancelled orders can still be shown.
    if (!order)
        return std::nullopt;
    OrderDetail detail { .order = *order };
    if (order->tableId)
        detail.table = m_database.restaurantTables().findById(*order->tableId);
    const std::optional<User> waiter = m_database.users().findById(order->userId);
    // A waiter whose user row is not found is shown as a dash, so the order can still be
    // displayed.
    detail.waiterName = waiter ? waiter->fullName : QStringLiteral("—");
    detail.tickets = m_database.restaurantKitchenTickets().select(QStringLiteral("order_id = ?"), { orderId },
                                                                  QStringLiteral("ticket_number, rowid"));
    detail.items = lines(orderId);
    return detail;
}
