/*
 * Seeds a shop in SetUp and gives the tests short ways to build production data and read it back.
 * The session comes first, because its establishment id keys the warehouse and the products
 * created after it. Warehouses and products are written straight as rows, while stock, BOMs and
 * orders go through the services and so meet their rules. Quantities are held in thousandths of a
 * unit, so 10000 means ten. Reads go back to the database, so a test sees what was stored rather
 * than what a service returned.
 */
#pragma once

// A workshop with every production right, a default warehouse, a finished product sold 1 180
// with 18 % tax, two materials bought at 1 500 (M) and 300 (N), and a service product, over the
// real encrypted database.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/production/data/production_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/trade_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <memory>

class ProductionTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Chef d'atelier"), allRights());
        m_shop = m_session.establishment.id;
        m_warehouse = addWarehouse(m_shop);
        // The rate is in basis points: 1800 stands for 18 %. The purchase price starts at 0.
        m_finished = addProduct(QStringLiteral("Jus de bissap 1 L"), 0, 1180, 1800);
        m_m = addProduct(QStringLiteral("Fleurs de bissap"), 1500);
        m_n = addProduct(QStringLiteral("Sucre"), 300);
        m_service = std::make_unique<ProductionService>(*m_database);
    }

    static QSet<QString> allRights()
    {
        return { QStringLiteral("production.create"), QStringLiteral("production.update"),
                 QStringLiteral("production.delete"), QStringLiteral("production.cancel"),
                 QStringLiteral("production.validate") };
    }

    QString addWarehouse(const QString& shop)
    {
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), shop, QStringLiteral("Atelier"), QStringLiteral("AT"));
        warehouse.isDefault = true;
        return m_database->warehouses().insertReturning(warehouse).id;
    }

    // An empty shop falls back to m_shop, so m_shop must be set before the first call; pass
    // another establishment's id to get a foreign product. The stockable flag also picks the
    // product type, which keeps the two columns in agreement.
    QString addProduct(const QString& name, qint64 purchasePrice, qint64 salePrice = 0, qint64 taxRateBp = 0,
                       bool stockable = true, const QString& shop = {})
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.purchasePrice = purchasePrice;
        values.salePrice = salePrice;
        values.taxRateBp = taxRateBp;
        values.isStockable = stockable;
        values.productType = stockable ? QStringLiteral("physical") : QStringLiteral("service");
        return m_database->products().insertReturning(values).id;
    }

    // Stock enters as an initial movement inside a transaction, not as a written balance, so the
    // movement history and balance() agree. The quantity is in thousandths: 2500 adds two and a
    // half units to m_warehouse.
    void addStock(const QString& productId, qint64 quantity)
    {
        InventoryService inventory(*m_database);
        m_database->transaction([&] {
            inventory.applyMovement(m_session, { .warehouseId = m_warehouse, .productId = productId,
                                                 .movementType = MovementType::initial,
                                                 .referenceType = ReferenceType::manual, .quantityIn = quantity });
        });
    }

    // Ten units (10 000) from 2 units of M and 0,5 of N, labour 5 000 and overhead 1 000.
    ProductionBom saveStandardBom()
    {
        // At the seeded prices the materials come to 2 × 1500 + 0.5 × 300 = 3150; with labour and
        // overhead that is 9150 for the ten units, or 915 each.
        return m_service->saveBom(m_session, { .productId = m_finished, .outputQuantity = 10000,
                                               .lines = { { m_m, 2000 }, { m_n, 500 } },
                                               .laborCost = 5000, .overheadCost = 1000 });
    }

    // The default 25000 is 25 units, two and a half times the standard BOM: 5 units of M and 1.25
    // of N.
    ProductionOrder planStandard(qint64 quantity = 25000)
    {
        return m_service->createOrder(m_session, QString(), QStringLiteral("2026-03-10"), m_finished, quantity);
    }

    // The id must name an existing row, since the result is dereferenced without a check.
    Product product(const QString& id) { return *m_database->products().findById(id); }
    ProductionOrder order(const QString& id) { return *m_database->productionOrders().findById(id); }

    qint64 balance(const QString& productId) { return InventoryService(*m_database).balanceOf(m_warehouse, productId); }

    // The default condition "1" holds for every row. The table and condition become part of the
    // SQL text, so values belong in params.
    int count(const QString& table, const QString& where = QStringLiteral("1"), const SqlParams& params = {}) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    AppSession m_session;
    QString m_shop;
    QString m_warehouse;
    QString m_finished;
    QString m_m;
    QString m_n;
    std::unique_ptr<ProductionService> m_service;
};
