/*
 * Writes a small shop to the database before a test runs and keeps the ids of its rows in members,
 * so that tests can name a product, a list or a customer without looking it up. Some rows go
 * straight into their tables, while the packaging and the price list go through the service under
 * test. The helpers add further rows, build sessions with fewer rights and shape the inputs the
 * service takes. A derived fixture that overrides SetUp has to call this one first, since the
 * members are empty until then.
 */
#pragma once

// A distributor over the real encrypted database: a session with every wholesale right and the
// selling rights, a default warehouse, a card method and a cash method, three products (Eau at
// 1 000 with a promotional 800, Riz at 999 and a delivery service at 5 000), a Carton of 12 Eau,
// a price list "Revendeurs" and a customer attached to it, a customer without a list, and the
// clock held on 2026-03-10.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/wholesale/data/wholesale_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/generated/trade_tables.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <memory>

class WholesaleTest : public DatabaseTest
{
protected:
    // The order follows the references between rows: the session gives the shop that the other
    // rows carry, the carton needs the water product, and m_reseller needs the list. Since the
    // carton and the list are saved through the service, it has to exist before them, and the
    // session needs the right to create.
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"), allRights());
        m_shop = m_session.establishment.id;
        WarehousesCompanion warehouse =
            WarehousesCompanion::insert(newId(), m_shop, QStringLiteral("Dépôt"), QStringLiteral("DEP"));
        warehouse.isDefault = true;
        m_database->warehouses().insertReturning(warehouse);
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), m_shop, QStringLiteral("Carte"), QStringLiteral("card"));
        card.affectsCash = false;
        m_card = m_database->paymentMethods().insertReturning(card).id;
        PaymentMethodsCompanion cash = PaymentMethodsCompanion::insert(newId(), m_shop, QStringLiteral("Espèces"), QStringLiteral("cash"));
        cash.affectsCash = true;
        m_cash = m_database->paymentMethods().insertReturning(cash).id;

        m_service = std::make_unique<WholesaleService>(*m_database);
        m_water = addProduct(QStringLiteral("Eau"), 1000, 800, QStringLiteral("EAU-1"), QStringLiteral("3000000000011"));
        m_rice = addProduct(QStringLiteral("Riz"), 999);
        m_delivery = addProduct(QStringLiteral("Livraison"), 5000, std::nullopt, {}, {}, QStringLiteral("service"));
        // Quantities are in thousandths, so 12000 is 12 units. The carton has a barcode of its
        // own, different from that of a single Eau.
        m_carton = m_service
                       ->savePackaging(m_session, { .productId = m_water, .name = QStringLiteral("Carton"),
                                                    .quantity = 12000, .barcode = QStringLiteral("3000000000028"),
                                                    .isDefault = true })
                       .id;
        // 1000 basis points are 10 %. No id is passed, so this creates a list, and it starts
        // without tiers.
        m_list = m_service->savePriceList(m_session, 1000, std::nullopt, QStringLiteral("Revendeurs"), {}).id;
        m_reseller = addCustomer(QStringLiteral("Boutique Diallo"), m_list);
        m_walkIn = addCustomer(QStringLiteral("Awa Ndiaye"));
    }

    static QSet<QString> allRights()
    {
        return { QStringLiteral("wholesale.view"),     QStringLiteral("wholesale.create"),
                 QStringLiteral("wholesale.update"),   QStringLiteral("wholesale.delete"),
                 QStringLiteral("wholesale.validate"), QStringLiteral("wholesale.cancel"),
                 QStringLiteral("sales.create"),       QStringLiteral("sales.cancel") };
    }

    // Works on a copy, so m_session keeps its rights for the rest of the test. Removing a
    // permission the session does not hold changes nothing.
    AppSession without(const QString& permission) const
    {
        AppSession narrowed = m_session;
        narrowed.permissions.remove(permission);
        return narrowed;
    }

    // Inserts into the table directly, so neither rights nor the rules of a service apply. An
    // empty shop means the test's own, and an empty sku or barcode is left unset. The purchase
    // price is half the sale price in whole numbers: 999 gives 499. Products are made
    // non-stockable; a test that needs stock has to change that itself.
    QString addProduct(const QString& name, qint64 salePrice, std::optional<qint64> promoPrice = std::nullopt,
                       const QString& sku = {}, const QString& barcode = {},
                       const QString& type = QStringLiteral("physical"), const QString& shop = {})
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.salePrice = salePrice;
        values.promoPrice = promoPrice;
        values.purchasePrice = salePrice / 2;
        values.productType = type;
        values.isStockable = false;
        if (!sku.isEmpty())
            values.sku = std::optional<QString>(sku);
        if (!barcode.isEmpty())
            values.barcode = std::optional<QString>(barcode);
        return m_database->products().insertReturning(values).id;
    }

    // Writes the list id as given, without going through assignCustomer().
    QString addCustomer(const QString& name, const std::optional<QString>& listId = std::nullopt,
                        const QString& shop = {})
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), shop.isEmpty() ? m_shop : shop, name);
        values.priceListId = listId;
        return m_database->customers().insertReturning(values).id;
    }

    PaymentInput card(qint64 amount) const { return { .paymentMethodId = m_card, .amount = amount }; }
    // Marked as affecting cash, in line with the cash method's own row; card() leaves that field
    // at its default.
    PaymentInput cash(qint64 amount) const
    {
        return { .paymentMethodId = m_cash, .amount = amount, .affectsCash = true };
    }

    // The quantity is in thousandths, so 3 units are passed as 3000.
    static WholesaleLineInput units(const QString& productId, qint64 quantity)
    {
        return { .productId = productId, .quantity = quantity };
    }
    // Gives a number of packs and leaves the quantity in units at its default.
    static WholesaleLineInput packs(const QString& productId, const QString& packagingId, qint64 count)
    {
        return { .productId = productId, .packagingId = packagingId, .packs = count };
    }

    DatabaseSnapshot snapshot() const { return databaseSnapshot(*m_database); }

    // As a member it is built before SetUp runs, so the seeding already happens under the fixed
    // time.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(8, 0)) };
    AppSession m_session;
    QString m_shop;
    QString m_card;
    QString m_cash;
    QString m_water;
    QString m_rice;
    QString m_delivery;
    QString m_carton;
    QString m_list;
    QString m_reseller;
    QString m_walkIn;
    std::unique_ptr<WholesaleService> m_service;
};
