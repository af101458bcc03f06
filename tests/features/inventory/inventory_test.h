/*
 * Seeds one shop and gives the ledger's tests short ways to write and read its stock. SetUp()
 * opens the session first because the warehouse and the products carry its shop id, and builds the
 * service over the same database. A test then describes a movement with movement(), records it
 * with apply() and reads the result with balance(). A snapshot() taken before and after a refused
 * call shows whether anything was written.
 */
#pragma once

// A shop with a user session, two products and a default warehouse, over the real encrypted
// database, for the stock ledger's tests. Movements run inside a transaction, as every caller's.

#include "support/database_test.h"
#include "support/database_snapshot.h"
#include "support/fixed_clock.h"
#include "support/sessions.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/database/schema.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <vector>

class InventoryTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // This session lacks the inventory rights. applyMovement() accepts it all the same,
        // whereas receive(), recordLoss() and adjustToCount() refuse it.
        m_session = seedSession(*m_database, QStringLiteral("Gérant"), {});
        m_shop = m_session.establishment.id;
        m_warehouse = addWarehouse(QStringLiteral("Magasin"), QStringLiteral("MAG"), true).id;
        m_product = addProduct(QStringLiteral("Paracétamol 500"), 250);
        m_other = addProduct(QStringLiteral("Amoxicilline"), 900);
        m_service = std::make_unique<InventoryService>(*m_database);
    }

    Warehouse addWarehouse(const QString& name, const QString& code, bool isDefault)
    {
        WarehousesCompanion values = WarehousesCompanion::insert(newId(), m_shop, name, code);
        values.isDefault = isDefault;
        return m_database->warehouses().insertReturning(values);
    }

    QString addProduct(const QString& name, qint64 purchasePrice)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.purchasePrice = purchasePrice;
        return m_database->products().insertReturning(values).id;
    }

    // A movement of the main product in the main warehouse, with the given direction.
    MovementInput movement(const QString& type, qint64 in, qint64 out) const
    {
        // Cost, variant and `allowNegative` keep their defaults, so an exit is held to the balance
        // unless the test changes the returned input.
        return { .warehouseId = m_warehouse, .productId = m_product, .movementType = type,
                 .referenceType = ReferenceType::manual, .quantityIn = in, .quantityOut = out };
    }

    StockMovement apply(const MovementInput& input)
    {
        // Hands back the stored movement. A refusal thrown inside comes out through transaction()
        // to the caller.
        return m_database->transaction([&] { return m_service->applyMovement(m_session, input); });
    }

    qint64 balance(const std::optional<QString>& variantId = std::nullopt)
    {
        return m_service->balanceOf(m_warehouse, m_product, variantId);
    }

    // The table and the condition are pasted into the SQL text, and `params` fills the condition's
    // question marks. The default condition "1" is true for every row.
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
    QString m_product;
    QString m_other;
    std::unique_ptr<InventoryService> m_service;
};
