#pragma once

// A shop of a trade over the real encrypted database: a session of `roleName` holding the
// trade's rights, its default warehouse, and the cash ("Espèces", moves the till) and card
// ("Carte") payment methods. The trades' fixtures build their own rows on it.

#include "support/database_test.h"
#include "support/sessions.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <QSet>
#include <QString>

class ShopTest : public DatabaseTest
{
protected:
    void seedShop(const QString& roleName, const QSet<QString>& rights, const QString& warehouseName,
                  const QString& warehouseCode)
    {
        m_session = seedSession(*m_database, roleName, rights);
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), m_shop, warehouseName, warehouseCode);
        warehouse.isDefault = true;
        m_warehouse = m_database->warehouses().insertReturning(warehouse).id;
    }

    void addCashAndCard()
    {
        m_cashMethod = addMethod(QStringLiteral("Espèces"), QStringLiteral("cash"), true);
        m_cardMethod = addMethod(QStringLiteral("Carte"), QStringLiteral("card"), false);
    }

    // The session with only `rights`.
    AppSession withRights(const QSet<QString>& rights) const
    {
        AppSession narrowed = m_session;
        narrowed.permissions = rights;
        return narrowed;
    }

    QString addMethod(const QString& name, const QString& code, bool affectsCash)
    {
        PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), m_shop, name, code);
        values.affectsCash = affectsCash;
        return m_database->paymentMethods().insertReturning(values).id;
    }

    AppSession m_session;
    QString m_shop;
    QString m_warehouse;
    QString m_cashMethod;
    QString m_cardMethod;
};
