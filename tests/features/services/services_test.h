/*
 * Seeds a small shop for each test and leaves its ids in members, so that a test can go straight
 * to the service calls it checks. SetUp starts with the session, because the shop id it yields is
 * carried by the rows inserted after it. The helpers insert directly into the tables, past the
 * service layer, and can place a row in another shop. Audit values and database snapshots let a
 * test see what an operation wrote.
 */
#pragma once

// A service business over the real encrypted database: a session with the services, selling and
// cash rights, a default warehouse, a register, the methods cash and card, two service products
// (maintenance 10 000 at 18 %, call-out 2 500), a customer, and the clock held on 10 March 2026.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/services/data/services_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <memory>

class ServicesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Dépôt"), QStringLiteral("DEP"));
        warehouse.isDefault = true;
        m_database->warehouses().insertReturning(warehouse);
        m_database->cashRegisters().insertReturning(
            CashRegistersCompanion::insert(newId(), m_shop, QStringLiteral("Caisse"), QStringLiteral("CAISSE01")));
        m_card = m_database->paymentMethods()
                     .insertReturning(PaymentMethodsCompanion::insert(newId(), m_shop, QStringLiteral("Carte"), QStringLiteral("card")))
                     .id;
        m_maintenance = addService(QStringLiteral("Maintenance"), 10000, 1800);
        m_callOut = addService(QStringLiteral("Déplacement"), 2500);
        m_customer = addCustomer(QStringLiteral("Société Kamga"));
        m_service = std::make_unique<ServicesService>(*m_database);
    }

    // The session is seeded with this set. A test of an operation guarded by some other right
    // needs that code added here.
    static QSet<QString> allRights()
    {
        return { QStringLiteral("services.create"), QStringLiteral("services.update"), QStringLiteral("services.cancel"),
                 QStringLiteral("services.validate"), QStringLiteral("sales.create") };
    }

    // The tax rate is in hundredths of a percent, so 1800 is 18 %. Services are inserted as not
    // stockable. An empty shop means the fixture's own.
    QString addService(const QString& name, qint64 price, qint64 taxRateBp = 0, const QString& shop = {})
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.salePrice = price;
        values.taxRateBp = taxRateBp;
        values.productType = QStringLiteral("service");
        values.isStockable = false;
        return m_database->products().insertReturning(values).id;
    }

    QString addCustomer(const QString& name, qint64 creditLimit = 0, const QString& shop = {})
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.creditLimit = creditLimit;
        return m_database->customers().insertReturning(values).id;
    }

    // Takes the newest matching row, so after a repeated action it shows the last one. The column
    // name is spliced into the SQL because a placeholder cannot stand for an identifier; pass it a
    // literal column name, while the action and the id are bound as values.
    QString auditValues(const QString& action, const QString& entityId, const char* column = "new_values") const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT %1 FROM audit_logs WHERE action = ? AND entity_id = ? ORDER BY rowid DESC LIMIT 1")
                             .arg(QLatin1String(column)),
                         { action, entityId })
            .toString();
    }

    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    // Must stay declared before the clock: members are initialised in order of declaration, and
    // the clock is built from this value. Both exist before SetUp runs, so the seeded rows are
    // written under the held time.
    const QDateTime m_now { QDate(2026, 3, 10), QTime(11, 0) };
    FixedClock m_clock { m_now };
    AppSession m_session;
    QString m_shop;
    QString m_card;
    QString m_maintenance;
    QString m_callOut;
    QString m_customer;
    std::unique_ptr<ServicesService> m_service;
};
