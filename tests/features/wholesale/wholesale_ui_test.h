/*
 * Seeds one shop for the wholesale screens and gives the tests short helpers to add or re-read its
 * rows. SetUp signs in, then writes each row after those it refers to, keeping the new ids in
 * members. The warehouse, card, products and customers go straight into the tables, while the
 * packaging, price list and tiers pass through WholesaleService under the narrowed session.
 * TearDown puts back the language and notices, which are reached through static calls and would
 * otherwise carry over into the next test.
 */
#pragma once

// The wholesale screens inside the provider container: the administrator signed in with every
// wholesale right and the selling and customer rights, a default warehouse and a card method,
// Eau at 1 000 with a Carton of 12 (its own barcode), Riz at 999, a price list "Revendeurs" of
// 10 % with water tiers from 0 and from 100 units, its customer Boutique Diallo, Awa Ndiaye
// without a list, and the clock held on 2026-03-10 at 08:00.

#include "support/fixed_clock.h"
#include "support/fixtures/accounts_ui_test.h"
#include "support/widget_test.h"

#include "features/wholesale/data/wholesale_service.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/watched_query.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/i18n/app_language.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QSet>

#include <gtest/gtest.h>

class WholesaleUiTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        narrowSessionTo(rights());
        const QString shop = session().establishment.id;
        WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), shop, QStringLiteral("Dépôt"), QStringLiteral("DEP"));
        warehouse.isDefault = true;
        db().warehouses().insertReturning(warehouse);
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte"), QStringLiteral("card"));
        card.affectsCash = false;
        m_card = db().paymentMethods().insertReturning(card).id;
        m_water = addProduct(QStringLiteral("Eau"), 1000, QStringLiteral("3000000000011"));
        // The price list holds no tier for this product, so just its percentage can apply: 10 %
        // off 999 is 899.1, a price that needs rounding.
        m_rice = addProduct(QStringLiteral("Riz"), 999, {});
        // Quantities are in thousandths of a unit, so 12 pieces are written 12000. The product
        // must exist first, as its id goes into the draft.
        m_carton = wholesale()
                       .savePackaging(session(), { .productId = m_water, .name = QStringLiteral("Carton"), .quantity = 12000,
                                                   .barcode = QStringLiteral("3000000000028"), .isDefault = true })
                       .id;
        m_list = wholesale().savePriceList(session(), 1000, std::nullopt, QStringLiteral("Revendeurs"), {}).id;
        // Each tier is product, starting quantity in thousandths, unit price: 950 from 0 and 900
        // from 100000, that is 100 units. The list's 10 % off 1000 also gives 900, so only the
        // first tier tells a tier price from the percentage.
        wholesale().setTiers(session(), m_list, { { m_water, 0, 950 }, { m_water, 100000, 900 } });
        m_reseller = addCustomer(QStringLiteral("Boutique Diallo"), m_list);
        m_walkIn = addCustomer(QStringLiteral("Awa Ndiaye"), std::nullopt);
    }

    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        clearNotices();
        AccountsUiTest::TearDown();
    }

    static QSet<QString> rights()
    {
        return { QStringLiteral("wholesale.view"),     QStringLiteral("wholesale.create"), QStringLiteral("wholesale.update"),
                 QStringLiteral("wholesale.delete"),   QStringLiteral("wholesale.cancel"), QStringLiteral("wholesale.validate"),
                 QStringLiteral("sales.create"),       QStringLiteral("customers.view") };
    }

    WholesaleService& wholesale() { return context().service<WholesaleService>(); }

    QString addProduct(const QString& name, qint64 price, const QString& barcode)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, name);
        values.salePrice = price;
        values.isStockable = false;
        // Empty text leaves the column unset instead of storing an empty barcode.
        if (!barcode.isEmpty())
            values.barcode = std::optional<QString>(barcode);
        return db().products().insertReturning(values).id;
    }

    QString addCustomer(const QString& name, const std::optional<QString>& listId)
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), session().establishment.id, name);
        values.priceListId = listId;
        return db().customers().insertReturning(values).id;
    }

    // The result is dereferenced unchecked, so the id must belong to an existing row.
    Customer customer(const QString& id) { return *db().customers().findById(id); }
    Product product(const QString& id) { return *db().products().findById(id); }

    // No notice reads as an empty string, which spares callers a null check.
    static QString noticeText() { return Notices::current() ? Notices::current()->message() : QString(); }
    static QString suffix(AppLanguage language)
    {
        return language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
    }

    // Built with the fixture, before SetUp runs, so the seeding already happens at the held time.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(8, 0)) };
    QString m_card;
    QString m_water;
    QString m_rice;
    QString m_carton;
    QString m_list;
    QString m_reseller;
    QString m_walkIn;
};
