/*
 * Seeds a shop and gives tests short ways to bring a work order to a given state and then read
 * back what it did to stock, cash and rows. Customers, products and users are written straight to
 * their tables, while stock, assets and orders go through the services, so those follow the
 * application's own rules. The order helpers build on one another: orderAt takes in an order with
 * receive, adds its lines and drives it through the service. The readers query the database at
 * each call, so they show the state after the latest step. Quantities are in thousandths of a unit
 * throughout.
 */
#pragma once

// A garage ready to take work in, over the real encrypted database: a session with every
// workshop right and the selling and cash rights, a default warehouse, a register, the payment
// methods cash (through the drawer) and card, a customer with a car, a part bought 2 000 and
// sold 5 000 (10 in stock), a labour service at 10 000 an hour, and the clock held on
// 10 March 2026 at 10:30.

#include "support/database_snapshot.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"
#include "support/shop_test.h"

#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/sales/data/sales_service.h"
#include "features/workshop/data/workshop_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/generated/workshop_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <memory>

class WorkshopTest : public ShopTest
{
protected:
    void SetUp() override
    {
        // DatabaseTest's set-up is called directly, not ShopTest's, because the shop is seeded on
        // the next line with this fixture's own role, rights and warehouse.
        DatabaseTest::SetUp();
        seedShop(QStringLiteral("Chef d'atelier"), allRights(), QStringLiteral("Magasin"), QStringLiteral("MAG"));
        m_database->cashRegisters().insertReturning(
            CashRegistersCompanion::insert(newId(), m_shop, QStringLiteral("Caisse principale"), QStringLiteral("CAISSE01")));
        addCashAndCard();
        m_customer = addCustomer(QStringLiteral("Jean Mbarga"));
        m_part = addProduct(QStringLiteral("Filtre à huile"), 2000, 5000, true);
        m_labour = addProduct(QStringLiteral("Main-d'œuvre mécanique"), 0, 10000, false);
        addStock(m_part, 10000);
        // Created here because it needs the database that set-up has just opened; the car below is
        // the first thing made through it.
        m_service = std::make_unique<WorkshopService>(*m_database);
        m_car = m_service->createAsset(m_session, { .customerId = m_customer, .label = QStringLiteral("Toyota Corolla"),
                                                    .identifier = QStringLiteral("LT 123 AB") });
    }

    static QSet<QString> allRights()
    {
        return { QStringLiteral("workshop.view"), QStringLiteral("workshop.create"), QStringLiteral("workshop.update"),
                 QStringLiteral("workshop.validate"), QStringLiteral("workshop.cancel"), QStringLiteral("sales.create"),
                 QStringLiteral("sales.cancel"), QStringLiteral("cash.create"), QStringLiteral("inventory.create") };
    }

    // An empty `shop` means the fixture's own; another id puts the customer in that establishment
    // instead.
    QString addCustomer(const QString& name, const QString& shop = {})
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.creditLimit = 1000000;
        return m_database->customers().insertReturning(values).id;
    }

    QString addProduct(const QString& name, qint64 purchasePrice, qint64 salePrice, bool stockable,
                       std::optional<qint64> promoPrice = std::nullopt)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.purchasePrice = purchasePrice;
        values.salePrice = salePrice;
        values.promoPrice = promoPrice;
        // The rate is in basis points: 1925 is 19.25 %.
        values.taxRateBp = 1925;
        values.isStockable = stockable;
        values.productType = stockable ? QStringLiteral("physical") : QStringLiteral("service");
        return m_database->products().insertReturning(values).id;
    }

    // The unit cost is 2 000 whatever the product, which matches the purchase price of m_part.
    void addStock(const QString& productId, qint64 quantity)
    {
        InventoryService(*m_database).receive(m_session, productId, quantity, 2000, QStringLiteral("Stock initial"));
    }

    // A user of the shop, able to be given tasks.
    QString addUser(const QString& fullName, const QString& username)
    {
        const User user = m_database->users().insertReturning(UsersCompanion::insert(
            newId(), m_session.organization.id, fullName, username, QStringLiteral("$2b$12$hash")));
        // The role is created for the first user and kept in m_role, so two users share one role
        // and each gets a separate link to the shop.
        if (m_role.isEmpty())
            m_role = m_database->roles()
                         .insertReturning(RolesCompanion::insert(newId(), m_session.organization.id, QStringLiteral("tech"),
                                                                 QStringLiteral("Technicien")))
                         .id;
        m_database->userEstablishments().insert(UserEstablishmentsCompanion::insert(newId(), user.id, m_shop, m_role));
        return user.id;
    }

    // An order for the car (or for no asset) received now.
    WorkOrder receive(bool withCar = true)
    {
        return m_service->createOrder(m_session, { .customerId = m_customer,
                                                   .assetId = withCar ? std::optional<QString>(m_car.id) : std::nullopt,
                                                   .description = QStringLiteral("Vidange et bruit au freinage") });
    }

    // An order with one part (`partQuantity`) and one hour and a half of labour, driven to `status`.
    WorkOrder orderAt(const QString& status, qint64 partQuantity = 1000, bool withCar = true)
    {
        // By default the lines are one part at 5 000 and 1.5 hours at 10 000, that is 5 000 and 15
        // 000. The conditions overlap so that a later status passes through the earlier ones:
        // delivered runs start, complete, then deliver. Orders started here are never quoted
        // first, and a cancelled one is cancelled straight after reception. Any other status
        // leaves the order as received.
        const WorkOrder received = receive(withCar);
        m_service->addItem(m_session, received.id, m_part, partQuantity, std::nullopt);
        m_service->addItem(m_session, received.id, m_labour, 1500, std::nullopt);
        if (status == WorkOrderStatus::quoted)
            m_service->issueQuote(m_session, received.id);
        if (status == WorkOrderStatus::inProgress || status == WorkOrderStatus::completed
            || status == WorkOrderStatus::delivered)
            m_service->start(m_session, received.id);
        if (status == WorkOrderStatus::completed || status == WorkOrderStatus::delivered)
            m_service->complete(m_session, received.id);
        // Pays the exact total, read again after the lines were added, and by card, so the test
        // needs no open cash session.
        if (status == WorkOrderStatus::delivered)
            m_service->deliver(m_session, received.id, { card(order(received.id).totalAmount) });
        if (status == WorkOrderStatus::cancelled)
            m_service->cancelOrder(m_session, received.id, QStringLiteral("Client injoignable"));
        // Read again, since `received` still holds the values from before the lines and steps.
        return order(received.id);
    }

    PaymentInput cash(qint64 amount) const { return { .paymentMethodId = m_cashMethod, .amount = amount, .affectsCash = true }; }
    PaymentInput card(qint64 amount) const { return { .paymentMethodId = m_cardMethod, .amount = amount }; }

    CashSession openCash(qint64 openingFloat = 0) { return CashService(*m_database).open(m_session, openingFloat); }
    // Dereferences the open session, so openCash must have been called first.
    qint64 drawer() { return CashService(*m_database).openSession(m_session)->expectedBalance; }

    qint64 stock(const QString& productId) { return InventoryService(*m_database).balanceOf(m_warehouse, productId); }

    // The row must exist: the lookup is dereferenced without a check, here and in `line`.
    WorkOrder order(const QString& id) const { return *m_database->workOrders().findById(id); }
    WorkOrderItem line(const QString& id) const { return *m_database->workOrderItems().findById(id); }
    std::vector<WorkOrderItem> lines(const QString& orderId) const
    {
        // Sorted by rowid, so lines come in the order they were added: for orderAt, the part first
        // and the labour second.
        return m_database->workOrderItems().select(QStringLiteral("work_order_id = ?"), { orderId }, QStringLiteral("rowid"));
    }
    std::vector<StockMovement> movements(const QString& orderId) const
    {
        return m_database->stockMovements().select(QStringLiteral("reference_type = 'work_order' AND reference_id = ?"),
                                                   { orderId }, QStringLiteral("rowid"));
    }

    // The default condition "1" holds for every row and so counts the whole table. Values belong
    // in `params`, bound to the ? marks in `where`.
    int count(const QString& table, const QString& where = QStringLiteral("1"), const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    // Declared before m_clock, which is initialised from it; members are built in the order of
    // their declaration.
    const QDateTime m_now { QDate(2026, 3, 10), QTime(10, 30) };
    FixedClock m_clock { m_now };
    QString m_customer;
    QString m_part;
    QString m_labour;
    QString m_role;
    std::unique_ptr<WorkshopService> m_service;
    WorkshopAsset m_car;
};
