/*
 * Prepares a database with one shop and a session holding the five supermarket rights, then a
 * service built on that database. Tests act through the service with the session and look at the
 * rows or the audit trail afterwards. The add helpers insert directly into the tables, so they
 * leave out the service and its checks; given no shop, they use that of the main session.
 */
#pragma once

// A supermarket with every supermarket right over the real encrypted database, and helpers to
// add products, categories and to read the audit trail.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/supermarket/data/supermarket_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <QStringList>

#include <memory>

// Shared base of the supermarket service tests; no widget or application context is involved.
class SupermarketTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The session comes first because the shop id used by the helpers is taken from it.
        m_session = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
        m_shop = m_session.establishment.id;
        m_service = std::make_unique<SupermarketService>(*m_database);
    }

    static QSet<QString> allRights()
    {
        return { QStringLiteral("supermarket.view"), QStringLiteral("supermarket.create"),
                 QStringLiteral("supermarket.update"), QStringLiteral("supermarket.delete"),
                 QStringLiteral("supermarket.export") };
    }

    // A second shop of the same organisation, with a session there.
    AppSession otherShopSession()
    {
        EstablishmentsCompanion shop = EstablishmentsCompanion::insert(newId(), m_session.organization.id,
                                                                       QStringLiteral("Annexe"), QStringLiteral("EST02"));
        // A copy in which the establishment alone changes: same user, organisation and rights, so
        // a difference in results comes from the shop.
        AppSession other = m_session;
        other.establishment = m_database->establishments().insertReturning(shop);
        return other;
    }

    QString addProduct(const QString& name, qint64 salePrice, const std::optional<QString>& sku = std::nullopt,
                       const std::optional<QString>& barcode = std::nullopt,
                       const std::optional<QString>& categoryId = std::nullopt, const QString& shop = {})
    {
        // An empty shop id stands for the main shop.
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.salePrice = salePrice;
        values.sku = sku;
        values.barcode = barcode;
        values.categoryId = categoryId;
        return m_database->products().insertReturning(values).id;
    }

    QString addCategory(const QString& name, const std::optional<QString>& aisleId = std::nullopt, const QString& shop = {})
    {
        CategoriesCompanion values = CategoriesCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.aisleId = aisleId;
        return m_database->categories().insertReturning(values).id;
    }

    // The actions of the audit trail in order.
    QStringList auditActions()
    {
        QStringList actions;
        // Sorted by rowid, the order of insertion, which still separates entries written at the
        // same instant.
        for (const SqlRow& row : m_database->customSelect(QStringLiteral("SELECT action FROM audit_logs ORDER BY rowid")))
            actions << row.value(QStringLiteral("action")).toString();
        return actions;
    }

    AppSession m_session;
    QString m_shop;
    std::unique_ptr<SupermarketService> m_service;
};
