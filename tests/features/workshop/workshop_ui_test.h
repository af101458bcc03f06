#pragma once

// The workshop's screen tests: the administrator signed in with the workshop's rights, a
// default warehouse, a card payment method that leaves the drawer alone, and products made on
// demand (stockable parts or labour).

#include "features/workshop/data/workshop_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/utils/ids.h"

#include "support/fixtures/accounts_ui_test.h"

class WorkshopUiTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        narrowSessionTo(m_rights);
        const QString shop = session().establishment.id;
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), shop, QStringLiteral("Magasin"), QStringLiteral("MAG"));
        warehouse.isDefault = true;
        db().warehouses().insert(warehouse);
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte"), QStringLiteral("card"));
        card.affectsCash = false;
        m_card = db().paymentMethods().insertReturning(card).id;
    }

    WorkshopService& service() { return context().service<WorkshopService>(); }

    QString product(const QString& name, qint64 price, bool stockable)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, name);
        values.salePrice = price;
        values.isStockable = stockable;
        values.productType = stockable ? QStringLiteral("physical") : QStringLiteral("service");
        return db().products().insertReturning(values).id;
    }

    // The session's rights, set before SetUp runs.
    QSet<QString> m_rights { QStringLiteral("workshop.view"),   QStringLiteral("workshop.create"), QStringLiteral("workshop.update"),
                             QStringLiteral("workshop.validate"), QStringLiteral("workshop.cancel"), QStringLiteral("sales.create"),
                             QStringLiteral("inventory.create"), QStringLiteral("cash.create") };
    QString m_card;
};
