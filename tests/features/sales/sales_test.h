/*
 * Sets up a shop in the database and gives the tests short ways to build checkout requests, read
 * back their effects and make a write fail. SetUp stores the ids that the helpers use and creates
 * m_service last, over the same database. A test usually passes the request from simple, or one
 * built from line, cash and card, to m_service, then checks it with sale, invoiceStatus, stock or
 * count. No cash session is open after SetUp: a test that needs one calls openCash itself.
 */
#pragma once

// A shop ready to sell over the real encrypted database: a user session with the selling and
// cash rights, a default warehouse, a register, the payment methods cash (through the drawer),
// card and mobile money, two stocked products, a customer, and the clock held on a day of 2026.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/loyalty/loyalty_service.h"
#include "features/sales/data/sales_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <memory>

// Quantities and stock are in thousandths throughout: 1000 is one unit.
class SalesTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                                { QStringLiteral("sales.create"), QStringLiteral("sales.update"),
                                  QStringLiteral("sales.cancel"), QStringLiteral("cash.create"), QStringLiteral("cash.validate"),
                                  QStringLiteral("inventory.create"), QStringLiteral("settings.update"),
                                  QStringLiteral("customers.update") });
        // Every row below belongs to this shop, so the session has to be seeded before them. The
        // warehouse likewise comes before the products, whose opening stock is received into it.
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Magasin"),
                                                                    QStringLiteral("MAG"));
        warehouse.isDefault = true;
        m_warehouse = m_database->warehouses().insertReturning(warehouse).id;
        m_database->cashRegisters().insertReturning(
            CashRegistersCompanion::insert(newId(), m_shop, QStringLiteral("Caisse principale"), QStringLiteral("CAISSE01")));
        m_cashMethod = addMethod(QStringLiteral("Espèces"), QStringLiteral("cash"), true);
        m_cardMethod = addMethod(QStringLiteral("Carte"), QStringLiteral("card"), false);
        m_momoMethod = addMethod(QStringLiteral("Mobile money"), QStringLiteral("mobile_money"), false);
        // 10000 thousandths, so ten units of each product are in stock when a test starts.
        m_rice = addProduct(QStringLiteral("Riz 5 kg"), 10000);
        m_oil = addProduct(QStringLiteral("Huile 1 l"), 10000);
        m_customer = addCustomer(QStringLiteral("Jean Mbarga"), 0);
        m_service = std::make_unique<SalesService>(*m_database);
    }

    QString addMethod(const QString& name, const QString& code, bool affectsCash)
    {
        PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), m_shop, name, code);
        values.affectsCash = affectsCash;
        return m_database->paymentMethods().insertReturning(values).id;
    }

    // A stockable product with `stock` thousandths in the default warehouse.
    QString addProduct(const QString& name, qint64 stock)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.isStockable = true;
        const QString id = m_database->products().insertReturning(values).id;
        // With a stock of 0 nothing is received, which leaves a product without any stock entry.
        // The cost of 400 is the one that line() gives as its unit cost.
        if (stock > 0)
            InventoryService(*m_database).receive(m_session, id, stock, 400, QStringLiteral("Stock initial"));
        return id;
    }

    QString addCustomer(const QString& name, qint64 creditLimit)
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), m_shop, name);
        values.creditLimit = creditLimit;
        return m_database->customers().insertReturning(values).id;
    }

    // Only the name is read from the product, which must exist; the price is the caller's. For
    // example, 2000 at 600 is two units, worth 1200.
    CartLine line(const QString& productId, qint64 quantity, qint64 unitPrice) const
    {
        return { .productId = productId, .name = m_database->products().findById(productId)->name,
                 .quantity = quantity, .unitPrice = unitPrice, .isStockable = true, .unitCost = 400 };
    }

    PaymentInput cash(qint64 amount) const { return { .paymentMethodId = m_cashMethod, .amount = amount, .affectsCash = true }; }
    PaymentInput card(qint64 amount) const { return { .paymentMethodId = m_cardMethod, .amount = amount }; }

    // One line of `total` paid with `payments`.
    CheckoutRequest simple(qint64 total, std::vector<PaymentInput> payments,
                           std::optional<QString> customerId = std::nullopt) const
    {
        return { .lines = { line(m_rice, 1000, total) }, .customerId = customerId, .payments = std::move(payments) };
    }

    // Uses the register added by SetUp and the same session as the sales.
    CashSession openCash(qint64 openingFloat = 0) { return CashService(*m_database).open(m_session, openingFloat); }

    // Counts the default warehouse only, in thousandths.
    qint64 stock(const QString& productId) { return InventoryService(*m_database).balanceOf(m_warehouse, productId); }

    // The table and the condition are pasted into the SQL, while values go through `params` to the
    // ? marks. The default condition gives WHERE 1, which is true for every row, so count("sales")
    // counts the whole table.
    int count(const QString& table, const QString& where = QStringLiteral("1"), const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    Sale sale(const QString& id) const { return *m_database->sales().findById(id); }
    // The sale must already have an invoice, as the result is read without a check.
    QString invoiceStatus(const QString& saleId) const
    {
        return m_database->invoices().selectOne(QStringLiteral("sale_id = ?"), { saleId })->status;
    }

    // Taken before and after an operation that is refused, two equal snapshots show that it left
    // nothing behind.
    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    // Any insert into `table` fails from now on, as a full disk or a broken rule would: the last
    // write of an operation can be made to fail on purpose.
    void failInsertsInto(const QString& table)
    {
        // ABORT undoes only the failing insert and leaves the transaction open, so earlier writes
        // disappear only if the operation itself rolls back. Updates and deletes still pass. The
        // trigger has one fixed name, so a second table can be made to fail only after
        // stopFailing.
        m_database->customStatement(QStringLiteral("CREATE TRIGGER test_fail_insert BEFORE INSERT ON \"%1\" "
                                                   "BEGIN SELECT RAISE(ABORT, 'panne simulée'); END")
                                        .arg(table));
    }
    // Needs an earlier failInsertsInto: dropping a trigger that does not exist is an error in
    // SQLite.
    void stopFailing() { m_database->customStatement(QStringLiteral("DROP TRIGGER test_fail_insert")); }

    const QDateTime m_now { QDate(2026, 3, 10), QTime(10, 30) };
    // Held from construction, so the rows that SetUp writes are already dated by it.
    FixedClock m_clock { m_now };
    AppSession m_session;
    QString m_shop;
    QString m_warehouse;
    QString m_cashMethod;
    QString m_cardMethod;
    QString m_momoMethod;
    QString m_rice;
    QString m_oil;
    QString m_customer;
    std::unique_ptr<SalesService> m_service;
};
