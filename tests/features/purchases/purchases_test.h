/*
 * Builds in SetUp() the shop the purchase service tests work on, then offers short helpers to add
 * rows, place orders and read back what the service wrote. The helpers insert straight into the
 * tables, while orders and the opening of the cash go through their services. Rows are tied
 * together by the ids kept in the members, so SetUp() has to fill the shop before anything is
 * added to it. Quantities are in thousandths of a unit and prices are per whole unit.
 */
#pragma once

// A shop with a full purchasing session, a default warehouse, a supplier, three products (two
// stockable, one service) and two payment methods (cash, which moves the drawer, and
// transfer), over the real encrypted database.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/cash/data/cash_service.h"
#include "features/purchases/data/purchase_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <memory>

class PurchasesTest : public DatabaseTest
{
protected:
    // The order matters: the database comes first, the session next, then the shop's id, which the
    // helpers called below read from m_shop.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                                { QStringLiteral("purchases.create"), QStringLiteral("purchases.validate"),
                                  QStringLiteral("purchases.update"), QStringLiteral("purchases.cancel"),
                                  QStringLiteral("cash.create") });
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Magasin"), QStringLiteral("MAG"));
        // Set before the insert, so that the shop has a default warehouse from the start.
        warehouse.isDefault = true;
        m_warehouse = m_database->warehouses().insertReturning(warehouse).id;
        m_supplier = addSupplier(m_shop, QStringLiteral("Brasseries du Cameroun"));
        m_rice = addProduct(QStringLiteral("Riz 25 kg"), 1999);
        m_oil = addProduct(QStringLiteral("Huile 5 L"), 4000);
        // Held by pointer because the service needs the database, which exists only once the base
        // SetUp() has run.
        m_service = std::make_unique<PurchaseService>(*m_database);
        m_cashMethod = addMethod(m_shop, QStringLiteral("Espèces"), QStringLiteral("cash"), true);
        m_transfer = addMethod(m_shop, QStringLiteral("Virement"), QStringLiteral("transfer"), false);
    }

    QString addSupplier(const QString& shop, const QString& name, bool active = true)
    {
        SuppliersCompanion values = SuppliersCompanion::insert(newId(), shop, name);
        values.isActive = active;
        return m_database->suppliers().insertReturning(values).id;
    }

    // An empty `shop` means the fixture's own; passing another id makes a product that belongs
    // elsewhere. `stockable` sets the flag and the type together, so the two cannot disagree.
    QString addProduct(const QString& name, qint64 purchasePrice, bool stockable = true, const QString& shop = {})
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.purchasePrice = purchasePrice;
        values.isStockable = stockable;
        values.productType = stockable ? QStringLiteral("physical") : QStringLiteral("service");
        return m_database->products().insertReturning(values).id;
    }

    QString addMethod(const QString& shop, const QString& name, const QString& code, bool affectsCash, bool active = true)
    {
        PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), shop, name, code);
        values.affectsCash = affectsCash;
        values.isActive = active;
        return m_database->paymentMethods().insertReturning(values).id;
    }

    // An order of the given lines for the main supplier.
    Purchase order(const std::vector<PurchaseLineInput>& lines, bool receiveNow = false)
    {
        // The lines are passed on as given: { m_rice, 5000, 2000 } is 5 units at 2000, so 10000 in
        // all.
        return m_service->createOrder(m_session, lines, QString(), m_supplier, { .receiveNow = receiveNow });
    }

    // An order of 10 000: 5 units of rice at 2 000 (product price stays 1 999 until received).
    Purchase orderOfTenThousand() { return order({ { m_rice, 5000, 2000 } }); }

    // Sorted by rowid so that the lines come back in the order they were inserted and tests can
    // pick them by index.
    std::vector<PurchaseItem> itemsOf(const QString& purchaseId)
    {
        return m_database->purchaseItems().select(QStringLiteral("purchase_id = ?"), { purchaseId }, QStringLiteral("rowid"));
    }

    // The id must exist, as the result is dereferenced without a check.
    Purchase purchase(const QString& id) { return *m_database->purchases().findById(id); }

    // Adds up the balances of every warehouse, in thousandths. A product with no balance row gives
    // 0 through COALESCE, not null.
    qint64 stockOf(const QString& productId)
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT COALESCE(SUM(quantity), 0) FROM stock_balances WHERE product_id = ?"),
                         { productId })
            .toLongLong();
    }

    // The table and the condition become part of the SQL text, while values belong in `params`.
    // The default condition, 1, is true for each row and so counts the whole table.
    int count(const QString& table, const QString& where = QStringLiteral("1"), const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    // A cash register and an open session holding `float` for the session's user.
    CashSession openCash(qint64 openingFloat)
    {
        // The register is inserted first, so that there is one to open a session on.
        m_database->cashRegisters().insertReturning(
            CashRegistersCompanion::insert(newId(), m_shop, QStringLiteral("Caisse 1"), QStringLiteral("C1")));
        return CashService(*m_database).open(m_session, openingFloat);
    }

    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    AppSession m_session;
    QString m_shop;
    QString m_warehouse;
    QString m_supplier;
    QString m_rice;
    QString m_oil;
    QString m_cashMethod;
    QString m_transfer;
    std::unique_ptr<PurchaseService> m_service;
};
