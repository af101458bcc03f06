/*
 * Prepares a shop with fixed prices, payment methods and a held date, then gives the laundry tests
 * short helpers to act on it and read back the result. Deposits go through the service, while the
 * readers fetch rows straight from the database, so a test compares what was really stored. SetUp
 * fills the ids that the draft and payment helpers use, so those work only after it has run. Tests
 * that pay in cash must open the drawer first.
 */
#pragma once

// A laundry counter over the real encrypted database: a session with the laundry, selling and
// cash rights, a register, the payment methods cash (through the drawer) and card, three service
// products (shirt 1 000, suit 5 000 with 18 % tax, duvet 8 000), a default warehouse, a customer with a phone and the
// clock held on 10 March 2026.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/cash/data/cash_service.h"
#include "features/laundry/data/laundry_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <memory>

// Shared state lives in members that tests read directly. Tests needing fewer rights copy
// m_session rather than change it.
class LaundryTest : public DatabaseTest
{
protected:
    // The order matters: the session gives the shop id, the shop must be equipped before its
    // payment methods can be looked up, and products and customer are attached to m_shop.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
        m_shop = m_session.establishment.id;
        equipShop(m_shop);
        m_cashMethod = methodOf(m_shop, QStringLiteral("cash"));
        m_cardMethod = methodOf(m_shop, QStringLiteral("card"));
        m_shirt = addService(QStringLiteral("Chemise"), 1000);
        m_suit = addService(QStringLiteral("Costume"), 5000, 1800);
        m_duvet = addService(QStringLiteral("Couette"), 8000);
        m_customer = addCustomer(QStringLiteral("Awa Ndiaye"), QStringLiteral("+237 690 11 22 33"));
        m_service = std::make_unique<LaundryService>(*m_database);
    }

    // These are the full rights the laundry tests start from. Refusal tests remove one from a
    // copied session and expect its name in the message.
    static QSet<QString> allRights()
    {
        return { QStringLiteral("laundry.create"), QStringLiteral("laundry.update"), QStringLiteral("laundry.validate"),
                 QStringLiteral("laundry.cancel"), QStringLiteral("sales.create"), QStringLiteral("sales.cancel"),
                 QStringLiteral("cash.create") };
    }

    // A default warehouse (every shop has one from its creation), a register and the methods cash
    // and card for `shop`.
    void equipShop(const QString& shop)
    {
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), shop, QStringLiteral("Atelier"), QStringLiteral("AT"));
        warehouse.isDefault = true;
        m_database->warehouses().insertReturning(warehouse);
        m_database->cashRegisters().insertReturning(
            CashRegistersCompanion::insert(newId(), shop, QStringLiteral("Caisse"), QStringLiteral("CAISSE01")));
        PaymentMethodsCompanion cash = PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Espèces"), QStringLiteral("cash"));
        // This flag marks the method as going through the drawer. The card method below leaves it
        // at its default.
        cash.affectsCash = true;
        m_database->paymentMethods().insertReturning(cash);
        m_database->paymentMethods().insertReturning(
            PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte"), QStringLiteral("card")));
    }

    // The result is used without a check, so the shop must have been equipped and the code must
    // exist.
    QString methodOf(const QString& shop, const QString& code) const
    {
        return m_database->paymentMethods().selectOne(QStringLiteral("establishment_id = ? AND code = ?"), { shop, code })->id;
    }

    // The tax rate is in hundredths of a percent, so 1800 means 18 %. An empty shop stands for
    // m_shop, which must be set by then.
    QString addService(const QString& name, qint64 price, qint64 taxRateBp = 0, const QString& shop = {})
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.salePrice = price;
        values.taxRateBp = taxRateBp;
        values.productType = QStringLiteral("service");
        // A service has no stock to follow, so deposits need no stock entry beforehand.
        values.isStockable = false;
        return m_database->products().insertReturning(values).id;
    }

    // The credit limit of 0 does not forbid a debt: the handover test leaves 1 500 on the account
    // of a customer created with this default.
    QString addCustomer(const QString& name, const QString& phone, qint64 creditLimit = 0, const QString& shop = {})
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.phone = std::optional<QString>(phone);
        values.creditLimit = creditLimit;
        return m_database->customers().insertReturning(values).id;
    }

    // The amount is in the same units as the prices, so cash(1500) covers one and a half shirts.
    // An open cash session is needed before the service accepts it.
    PaymentInput cash(qint64 amount) const { return { .paymentMethodId = m_cashMethod, .amount = amount, .affectsCash = true }; }
    PaymentInput card(qint64 amount) const { return { .paymentMethodId = m_cardMethod, .amount = amount }; }

    // `pieces` shirts for the customer, promised two days on, paid with `payments`.
    LaundryDraft shirts(qint64 pieces, std::vector<PaymentInput> payments = {}) const
    {
        return { .customerId = m_customer, .promisedDay = QStringLiteral("2026-03-12"),
                 .items = { { .productId = m_shirt, .quantity = pieces } }, .payments = std::move(payments) };
    }

    LaundryOrder deposit(qint64 pieces = 2, std::vector<PaymentInput> payments = {})
    {
        return m_service->createOrder(m_session, shirts(pieces, std::move(payments)));
    }

    // Call this before any deposit or handover paid with cash().
    void openCash() { CashService(*m_database).open(m_session, 0); }

    // Reads the row anew on each call, so a test sees the current status and not the copy returned
    // at creation. The id must exist, as the result is not checked.
    LaundryOrder order(const QString& id) const { return *m_database->laundryOrders().findById(id); }
    // Goes from the deposit to its linked sale, so the deposit must have one.
    Sale saleOf(const QString& orderId) const { return *m_database->sales().findById(*order(orderId).saleId); }
    std::vector<LaundryItem> piecesOf(const QString& orderId) const
    {
        // Sorting keeps each piece at the same index between calls, which lets tests compare piece
        // 0 before and after a change.
        return m_database->laundryItems().select(QStringLiteral("order_id = ?"), { orderId }, QStringLiteral("sort_order"));
    }

    // The new values of the latest audit entry `action` on `entityId`.
    QString auditValues(const QString& action, const QString& entityId) const
    {
        // The highest rowid is taken because the held clock can give several entries the same
        // time.
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = ? AND entity_id = ? ORDER BY rowid DESC LIMIT 1"),
                         { action, entityId })
            .toString();
    }

    // Taken before and after refused calls, two equal snapshots show that nothing was kept.
    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    // Declared before m_clock, which is built from it: members are initialised in declaration
    // order. The clock is therefore held before SetUp runs, and the seeded rows are created under
    // the fixed date.
    const QDateTime m_now { QDate(2026, 3, 10), QTime(9, 15) };
    FixedClock m_clock { m_now };
    AppSession m_session;
    QString m_shop;
    QString m_cashMethod;
    QString m_cardMethod;
    QString m_shirt;
    QString m_suit;
    QString m_duvet;
    QString m_customer;
    // Created at the end of SetUp, because the service needs the database that the base class
    // opens there.
    std::unique_ptr<LaundryService> m_service;
};
