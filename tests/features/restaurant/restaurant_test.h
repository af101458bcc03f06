/*
 * Builds a seeded shop in a fresh database, then a RestaurantService over it, so that a test can
 * call the service and read the resulting rows back. SetUp works in dependency order: the shop
 * comes first because the add helpers write m_shop into their rows, then categories, the products
 * that point at them, tables, and the service last. The add helpers, addStay and forceLine write
 * through the database and not the service, so they can create states without passing its rules.
 * The clock stays at m_now unless a test moves it.
 */
#pragma once

// A restaurant over the real encrypted database: a waiter-manager session holding every
// restaurant right with selling, cash and settings rights; a default warehouse; cash and card
// payment methods; a grill category and a drinks category; a steak (grill, 5 000, 19,25 %), a
// soda (drinks, 1 000), bread without category (500) and a juice on promotion (1 500, sold
// 1 200); three tables: T1 (zone "Salle"), T2 (zone "Terrasse") and T3 (inactive); the clock
// held on an evening of 2026.

#include "support/database_snapshot.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"
#include "support/shop_test.h"

#include "features/restaurant/data/restaurant_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/hotel_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <memory>

class RestaurantTest : public ShopTest
{
protected:
    void SetUp() override
    {
        // This calls DatabaseTest's setup by name. The shop is then seeded by seedShop with this
        // fixture's own user, rights and warehouse.
        DatabaseTest::SetUp();
        seedShop(QStringLiteral("Maître d'hôtel"), allRights(), QStringLiteral("Réserve"), QStringLiteral("RES"));
        addCashAndCard();
        m_grill = addCategory(QStringLiteral("Grillades"));
        m_drinks = addCategory(QStringLiteral("Boissons"));
        m_steak = addProduct(QStringLiteral("Steak frites"), 5000, 1925, m_grill);
        m_soda = addProduct(QStringLiteral("Soda"), 1000, 0, m_drinks);
        m_bread = addProduct(QStringLiteral("Pain"), 500);
        m_juice = addProduct(QStringLiteral("Jus de bissap"), 1500, 0, m_drinks, 1200);
        m_t1 = addTable(QStringLiteral("T1"), QStringLiteral("Salle"));
        m_t2 = addTable(QStringLiteral("T2"), QStringLiteral("Terrasse"));
        // T3 differs from the other two in both ways: it has no zone and it is not active.
        m_t3 = addTable(QStringLiteral("T3"), std::nullopt, QStringLiteral("inactive"));
        m_service = std::make_unique<RestaurantService>(*m_database);
    }

    static QSet<QString> allRights()
    {
        return { QStringLiteral("restaurant.view"),  QStringLiteral("restaurant.create"),
                 QStringLiteral("restaurant.update"), QStringLiteral("restaurant.validate"),
                 QStringLiteral("restaurant.cancel"), QStringLiteral("sales.create"),
                 QStringLiteral("cash.create"),      QStringLiteral("settings.update") };
    }

    QString addCategory(const QString& name)
    {
        return m_database->categories().insertReturning(CategoriesCompanion::insert(newId(), m_shop, name)).id;
    }

    // The rate is in basis points, so 1925 means 19.25 %. The optional arguments are positional:
    // the juice has to pass its tax of 0 and its category to reach the promotion price. Products
    // are not stockable unless a test asks for it.
    QString addProduct(const QString& name, qint64 price, qint64 taxRateBp = 0,
                       const std::optional<QString>& categoryId = std::nullopt,
                       const std::optional<qint64>& promoPrice = std::nullopt, bool stockable = false,
                       qint64 purchasePrice = 0)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.salePrice = price;
        values.promoPrice = promoPrice;
        values.taxRateBp = taxRateBp;
        values.categoryId = categoryId;
        values.isStockable = stockable;
        values.purchasePrice = purchasePrice;
        return m_database->products().insertReturning(values).id;
    }

    QString addTable(const QString& number, const std::optional<QString>& zone,
                     const QString& status = QStringLiteral("active"))
    {
        RestaurantTablesCompanion values = RestaurantTablesCompanion::insert(newId(), m_shop, number);
        values.zone = zone;
        values.status = status;
        return m_database->restaurantTables().insertReturning(values).id;
    }

    // These three readers dereference the result without a check, so the id must exist. Each
    // returns a copy: call it again after a service call to see the new state.
    RestaurantOrderItem item(const QString& id) const { return *m_database->restaurantOrderItems().findById(id); }
    RestaurantOrder order(const QString& id) const { return *m_database->restaurantOrders().findById(id); }
    OrderDetail detail(const QString& id) const { return *m_service->orderDetail(id); }

    // A line of `order` put straight into a state, as another screen or computer would leave it.
    void forceLine(const QString& lineId, const QString& column, const QVariant& value)
    {
        // A placeholder can stand for a value but not for a column name, so the column is put into
        // the text and must be a literal of the test. The bound values follow the order of the
        // question marks: value, then id.
        m_database->customStatement(QStringLiteral("UPDATE restaurant_order_items SET %1 = ? WHERE id = ?").arg(column),
                                    { value, lineId });
    }

    // An in-house guest of room `room` (or of another shop / checked out), written as rows.
    QString addStay(const QString& room, const QString& customer, const QString& status = QStringLiteral("in_house"),
                    const QString& shop = {})
    {
        // An empty `shop` means the fixture's own. The customer, room, reservation and stay all
        // take this one id, so a guest of another shop belongs to it entirely.
        const QString establishment = shop.isEmpty() ? m_shop : shop;
        const QString customerId =
            m_database->customers().insertReturning(CustomersCompanion::insert(newId(), establishment, customer)).id;
        const QString roomId = m_database->hotelRooms()
                                   .insertReturning(HotelRoomsCompanion::insert(newId(), establishment, room,
                                                                                QStringLiteral("Double"), 30000))
                                   .id;
        // The reservation needs the customer's and the room's ids, and the stay needs the
        // reservation's, hence the order of the inserts. 18 to 22 June is four nights and 4 x 30
        // 000 = 120 000: change dates and amounts together.
        const QString reservationId =
            m_database->hotelReservations()
                .insertReturning(HotelReservationsCompanion::insert(
                    newId(), establishment, QStringLiteral("RES-") + room, customerId, roomId, QStringLiteral("2026-06-18"),
                    QStringLiteral("2026-06-22"), 30000, 120000, m_session.user.id))
                .id;
        // One day before m_now is 18 June at 20:15, which falls on the reservation's first day.
        HotelStaysCompanion stay =
            HotelStaysCompanion::insert(newId(), establishment, reservationId, m_now.addDays(-1), m_session.user.id);
        stay.status = status;
        return m_database->hotelStays().insertReturning(stay).id;
    }

    // The default condition "1" is true for every row, so the whole table is counted. Table and
    // condition go into the text as they are; values belong in `params`.
    int count(const QString& table, const QString& where = QStringLiteral("1"), const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    PaymentInput card(qint64 amount) const { return { .paymentMethodId = m_cardMethod, .amount = amount }; }

    // Must stay declared above m_clock, which is initialised from it: members are initialised in
    // the order of their declaration.
    const QDateTime m_now { QDate(2026, 6, 19), QTime(20, 15) };
    FixedClock m_clock { m_now };
    QString m_grill;
    QString m_drinks;
    QString m_steak;
    QString m_soda;
    QString m_bread;
    QString m_juice;
    QString m_t1;
    QString m_t2;
    QString m_t3;
    std::unique_ptr<RestaurantService> m_service;
};
