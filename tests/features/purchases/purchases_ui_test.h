/*
 * Prepares the data that the purchase screen tests share and gives them access to the services
 * behind the pages. SetUp() signs in before adding anything, because the supplier, the products
 * and the payment method are all created for the session's establishment. Tests then build pages
 * on the same context and read the outcome from the database or from the notice on show.
 */
#pragma once

// The purchase screens over a first-run installation (its default warehouse, its cash method),
// signed in as the administrator, with a supplier, two products and a transfer method.

#include "support/fixtures/accounts_ui_test.h"

#include "features/purchases/data/purchase_service.h"
#include "features/suppliers/data/supplier_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/i18n/app_language.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

class PurchasesUiTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        // Must come before the lines below, which all read session().
        signInAdmin();
        m_supplier = suppliers().create(session(), { .name = QStringLiteral("Brasseries du Cameroun"),
                                                     .contactName = QStringLiteral("M. Ngono"),
                                                     .phone = QStringLiteral("699 11 22 33") }).id;
        m_rice = addProduct(QStringLiteral("Riz 25 kg"), 2500);
        m_oil = addProduct(QStringLiteral("Huile 5 L"), 4000);
        PaymentMethodsCompanion transfer = PaymentMethodsCompanion::insert(newId(), session().establishment.id,
                                                                           QStringLiteral("Virement"), QStringLiteral("transfer"));
        m_transfer = db().paymentMethods().insertReturning(transfer).id;
    }

    // The language is global to the process. A test that ends in English, or stops halfway through
    // its screenshots, would otherwise pass it on to the next.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    // Only the type "physical" gives a stockable product; any other type, such as "service", gives
    // one that is not.
    QString addProduct(const QString& name, qint64 price, const QString& type = QStringLiteral("physical"))
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, name);
        values.purchasePrice = price;
        values.productType = type;
        values.isStockable = type == QStringLiteral("physical");
        return db().products().insertReturning(values).id;
    }

    PurchaseService& purchases() { return context().service<PurchaseService>(); }
    SupplierService& suppliers() { return context().service<SupplierService>(); }

    // 4 units of rice at 2 500 (10 000), optionally received at once.
    Purchase orderOfTenThousand(bool receiveNow = false)
    {
        // Quantities are in thousandths, so 4000 is 4 units, and 4 × 2500 = 10000.
        return purchases().createOrder(session(), { { m_rice, 4000, 2500 } }, QString(), m_supplier,
                                       { .receiveNow = receiveNow });
    }

    // Returns an empty string when no notice is on show, so a missing notice appears as a plain
    // text mismatch.
    static QString noticeText() { return Notices::current() ? Notices::current()->message() : QString(); }

    QString m_supplier;
    QString m_rice;
    QString m_oil;
    QString m_transfer;
};
