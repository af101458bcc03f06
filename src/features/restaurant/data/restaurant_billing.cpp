// Settling an order: its chosen lines as one sale, or as charges on a hotel guest's room; the
// recipe components a sold dish takes out of stock; the guests a bill can go to.

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/data/restaurant_entities.h"
#include "features/restaurant/data/dish_stock.h"

#include "features/sales/data/prescription_rule.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <QHash>

// Reads the order's lines afresh, so a choice is judged on their present state. No `lineIds` means
// every billable line. `leftBillable` is set only on success and tells closeIfSettled whether the
// order is finished.
std::vector<RestaurantOrderItem> RestaurantService::chosenLines(const QString& orderId, const LineIds& lineIds,
                                                                const QString& noneMessage, int& leftBillable)
{
    std::vector<RestaurantOrderItem> chosen;
    int billable = 0;
    for (const RestaurantOrderItem& item : lines(orderId)) {
        // Lines that can't be billed count neither as chosen nor as left, so they never keep an
        // order open.
        if (!RestaurantOrderItemX::isBillable(item))
            continue;
        ++billable;
        if (!lineIds || lineIds->contains(item.id))
            chosen.push_back(item);
    }
    // A choice made on a screen that went stale (every chosen line settled or cancelled elsewhere
    // meanwhile included) is a change made elsewhere, not an empty choice.
    if (lineIds && !lineIds->isEmpty() && qsizetype(chosen.size()) != lineIds->size())
        throw ValidationException(tr(QStringLiteral("Certaines lignes sélectionnées sont annulées ou déjà encaissées.")));
    // Reached when nothing is billable and no ids were given, or when the given set is empty.
    if (chosen.empty())
        throw ValidationException(noneMessage);
    // 5 billable lines with 2 chosen leave 3, and the order stays open.
    leftBillable = billable - int(chosen.size());
    return chosen;
}

// Relies on the count made by chosenLines instead of reading the lines again. `saleId` is empty
// for a room charge, which makes no sale.
void RestaurantService::closeIfSettled(const AppSession& session, const RestaurantOrder& order, int leftBillable,
                                       const std::optional<QString>& saleId)
{
    RestaurantOrdersCompanion change;
    // Each partial bill overwrites this id, so the order shows its latest sale; the lines keep the
    // link to their own.
    if (saleId)
        change.saleId = saleId;
    if (leftBillable == 0) {
        change.status = OrderStatus::billed;
        change.closedAt = std::optional<QDateTime>(m_clock.now());
    }
    // A room charge of only some lines changes nothing on the order itself, so no update is
    // written.
    if (saleId || leftBillable == 0)
        m_writes.update(m_database.restaurantOrders(), order.id, change, session.deviceId, RestaurantEntity::order);
}

// The sale, the marks on the lines, the order's status and the log entry share one transaction: an
// exception at any step must undo them all, or lines could be paid for and still look billable.
CheckoutResult RestaurantService::bill(const AppSession& session, const QString& orderId, const LineIds& lineIds,
                                       const std::vector<PaymentInput>& payments)
{
    session.require(QStringLiteral("restaurant.create"));
    return m_database.transaction([&] {
        // Read inside the transaction, since the order may have been settled elsewhere while the
        // dialogs were open.
        const RestaurantOrder order = _openOrder(session, orderId);
        int left = 0;
        const std::vector<RestaurantOrderItem> chosen =
            chosenLines(order.id, lineIds, tr(QStringLiteral("Aucune ligne à encaisser.")), left);

        QStringList productIds;
        for (const RestaurantOrderItem& item : chosen)
            productIds << item.productId;
        // The same dish can stand on several lines: A, A, B gives two ids, hence two markers and
        // two bound values.
        productIds.removeDuplicates();
        SqlParams params;
        for (const QString& id : productIds)
            params << id;
        QHash<QString, Product> products;
        for (const Product& product :
             m_database.products().select(QStringLiteral("id IN (%1)").arg(boundMarkers(params.size())), params))
            products.insert(product.id, product);
        // Lines that carry components are skipped by RecipeStockConsumer, so a dish's ingredients
        // leave stock once.
        const QHash<QString, std::vector<StockComponent>> components = componentsFor(productIds);

        // Kept as the label when the order has no table or its table is not found; it goes into
        // the sale's notes.
        QString place = QStringLiteral("À emporter");
        if (order.tableId)
            if (const std::optional<RestaurantTable> table = m_database.restaurantTables().findById(*order.tableId))
                place = QStringLiteral("Table ") + table->tableNumber;

        CheckoutRequest request;
        for (const RestaurantOrderItem& item : chosen) {
            const auto product = products.constFind(item.productId);
            // A product the query did not return is still billed from its order line, but with no
            // sku, a zero cost and no stock tracking.
            const bool known = product != products.cend();
            // Name, price and tax rate come from the order line, so a later change in the
            // catalogue doesn't alter the bill. The sku, cost and stock tracking are the product's
            // current ones.
            request.lines.push_back({ .productId = item.productId,
                                      .name = item.productNameSnapshot,
                                      .sku = known ? product->sku : std::nullopt,
                                      .quantity = item.quantity,
                                      .unitPrice = item.unitPrice,
                                      .discount = 0,
                                      .taxRateBp = item.taxRateBp,
                                      .isStockable = known && product->isStockable,
                                      .unitCost = known ? product->purchasePrice : 0,
                                      .components = components.value(item.productId),
                                      .restaurantOrderItemId = item.id });
        }
        request.payments = payments;
        request.notes = place + QStringLiteral(" — commande ") + order.orderNumber;
        const CheckoutResult result = m_sales.checkout(session, request);

        // Sale items are matched to order lines by position, so checkout must return them in the
        // order of the request's lines. If there were fewer, at() would throw and the billing
        // would be abandoned.
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            RestaurantOrderItemsCompanion change;
            change.saleId = std::optional<QString>(result.sale.id);
            change.saleItemId = std::optional<QString>(result.items.at(i).id);
            m_writes.update(m_database.restaurantOrderItems(), chosen[i].id, change, session.deviceId,
                            RestaurantEntity::orderItem);
        }
        // `left` was counted before the lines were marked, which is why it excludes the ones just
        // billed.
        closeIfSettled(session, order, left, result.sale.id);
        m_logger.log(session, QStringLiteral("bill"), RestaurantEntity::order,
                     { .entityId = order.id,
                       .newValues = nlohmann::ordered_json { { "sale", result.sale.invoiceNumber.toStdString() },
                                                             { "items", qint64(chosen.size()) },
                                                             { "total", result.sale.totalAmount },
                                                             { "closed", left == 0 } } });
        return result;
    });
}

void RestaurantService::requireRoomChargeable(const AppSession& session, const std::vector<RestaurantOrderItem>& chosen)
{
    // The room's bill is settled at the departure, where no prescription can be given and no
    // stock refused: both are checked now.
    std::vector<CartLine> lines;
    // Summed per product so that the stock is checked once for the whole choice: two lines of 1000
    // and 2000 are tested as 3000, not separately.
    QHash<QString, qint64> quantities;
    for (const RestaurantOrderItem& item : chosen) {
        // Only the product and its name are filled in; the other fields keep their defaults.
        lines.push_back({ .productId = item.productId, .name = item.productNameSnapshot });
        quantities[item.productId] += item.quantity;
    }
    requirePrescriptions(m_database, lines);
    // The chosen lines belong to an open order and are thus already in the held sum, so their
    // quantity is passed twice. Balance 4000, held 5000 with 3000 of it chosen: 4000 - 2000 = 2000
    // are available, and the charge is refused. A product that is not found is not checked.
    for (auto entry = quantities.cbegin(); entry != quantities.cend(); ++entry)
        if (const std::optional<Product> product = m_database.products().findById(entry.key()))
            requireDishInStock(m_database, session.establishment.id, *product, entry.value(), entry.value());
}

// Writes one hotel charge per order line and links the two. It calls no checkout and takes no
// payment; the lines stop being billable here and are owed on the stay.
std::vector<HotelCharge> RestaurantService::chargeToRoom(const AppSession& session, const QString& orderId,
                                                         const LineIds& lineIds, const QString& stayId)
{
    session.require(QStringLiteral("restaurant.create"));
    return m_database.transaction([&] {
        const RestaurantOrder order = _openOrder(session, orderId);
        const std::optional<HotelStay> stay = m_database.hotelStays().findById(stayId);
        // The guest list may be out of date by now, so the stay must still be in house and belong
        // to the session's establishment.
        if (!stay || stay->establishmentId != session.establishment.id || stay->status != QStringLiteral("in_house"))
            throw BusinessException(tr(QStringLiteral("Ce client n'est plus en séjour.")));
        int left = 0;
        const std::vector<RestaurantOrderItem> chosen =
            chosenLines(order.id, lineIds, tr(QStringLiteral("Aucune ligne à porter sur la chambre.")), left);

        // Runs before the first charge is inserted, while the chosen lines still count as held by
        // the order.
        requireRoomChargeable(session, chosen);

        QString label = QStringLiteral("Restaurant");
        if (order.tableId)
            if (const std::optional<RestaurantTable> table = m_database.restaurantTables().findById(*order.tableId))
                label = QStringLiteral("Restaurant, table ") + table->tableNumber;

        // One time for all the charges, so those of a single call carry the same date.
        const QDateTime now = m_clock.now();
        std::vector<HotelCharge> charges;
        qint64 total = 0;
        for (const RestaurantOrderItem& item : chosen) {
            // The charge's text names where it came from: "Café" ordered at table 4 becomes "Café
            // (Restaurant, table 4)".
            HotelChargesCompanion values = HotelChargesCompanion::insert(
                newId(), stay->id, item.productId, item.productNameSnapshot + QStringLiteral(" (") + label + QStringLiteral(")"),
                item.quantity, item.unitPrice, now, session.user.id);
            values.taxRateBp = item.taxRateBp;
            values.createdAt = now;
            values.updatedAt = now;
            charges.push_back(m_writes.insert(m_database.hotelCharges(), values, session.deviceId, RestaurantEntity::hotelCharge));
            RestaurantOrderItemsCompanion change;
            // This link passes the hold on stock from the order line to the charge, so
            // requireDishInStock counts the dish once.
            change.hotelChargeId = std::optional<QString>(charges.back().id);
            m_writes.update(m_database.restaurantOrderItems(), item.id, change, session.deviceId,
                            RestaurantEntity::orderItem);
            // Used only for the log entry.
            total += RestaurantOrderItemX::amount(item);
        }
        // With no sale id, the order is closed once nothing billable is left and otherwise stays
        // untouched.
        closeIfSettled(session, order, left, std::nullopt);
        m_logger.log(session, QStringLiteral("charge_to_room"), RestaurantEntity::order,
                     { .entityId = order.id,
                       .newValues = nlohmann::ordered_json { { "stay", stay->id.toStdString() },
                                                             { "items", qint64(chosen.size()) },
                                                             { "total", total },
                                                             { "closed", left == 0 } } });
        return charges;
    });
}

// Dishes without a live recipe have no entry in the result, so callers read it with value() and
// get an empty list. Also used by RecipeStockConsumer for a single product.
QHash<QString, std::vector<StockComponent>> RestaurantService::componentsFor(const QStringList& productIds)
{
    QHash<QString, std::vector<StockComponent>> components;
    QStringList ids = productIds;
    ids.removeDuplicates();
    // Without ids the IN list would have nothing to bind.
    if (ids.isEmpty())
        return components;
    SqlParams params;
    for (const QString& id : ids)
        params << id;
    // The cost is the ingredient's purchase price at the time of the query, not one kept with the
    // recipe.
    const QString sql = QStringLiteral("SELECT r.product_id AS dish, i.ingredient_product_id AS ingredient, "
                                       "i.quantity AS quantity, p.purchase_price AS cost "
                                       "FROM restaurant_recipe_items i "
                                       "JOIN restaurant_recipes r ON r.id = i.recipe_id "
                                       "JOIN products p ON p.id = i.ingredient_product_id "
                                       "WHERE r.product_id IN (%1) AND r.deleted_at IS NULL AND i.deleted_at IS NULL")
                            .arg(boundMarkers(params.size()));
    for (const SqlRow& row : m_database.customSelect(sql, params))
        components[row.value(QStringLiteral("dish")).toString()].push_back(
            { .productId = row.value(QStringLiteral("ingredient")).toString(),
              .quantity = row.value(QStringLiteral("quantity")).toLongLong(),
              .unitCost = row.value(QStringLiteral("cost")).toLongLong() });
    return components;
}

// The inner joins leave out a stay whose reservation, room or customer row is missing. The rowid
// gives stays with the same room number a fixed order.
std::vector<InHouseGuest> RestaurantService::inHouseGuests(const QString& establishmentId)
{
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT s.id AS stay_id, m.room_number AS room_number, c.full_name AS customer_name "
                       "FROM hotel_stays s JOIN hotel_reservations r ON r.id = s.reservation_id "
                       "JOIN hotel_rooms m ON m.id = r.room_id JOIN customers c ON c.id = r.customer_id "
                       "WHERE s.establishment_id = ? AND s.status = 'in_house' ORDER BY m.room_number, s.rowid"),
        { establishmentId });
    std::vector<InHouseGuest> guests;
    for (const SqlRow& row : rows)
        guests.push_back({ .stayId = row.value(QStringLiteral("stay_id")).toString(),
                           .roomNumber = row.value(QStringLiteral("room_number")).toString(),
                           .customerName = row.value(QStringLiteral("customer_name")).toString() });
    return guests;
}
