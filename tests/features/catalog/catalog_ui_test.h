#pragma once

// The catalogue's screens over a real installation signed in as its administrator, with helpers
// to write products and categories directly and to reopen the session in another currency.

#include "support/fixtures/onboarding_ui_test.h"

#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/i18n/app_language.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

class CatalogUiTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        m_adminId = installShop();
        seedSession(context(), m_adminId);
        m_shop = context().requireSession().establishment.id;
    }

    // The organisation now keeps its accounts in `code`; the session is opened again.
    void useCurrency(const QString& code)
    {
        database().connection().execute(QStringLiteral("UPDATE organizations SET currency_code = ?"), { code });
        seedSession(context(), m_adminId);
    }

    QString addCategory(const QString& name)
    {
        return database().categories().insertReturning(CategoriesCompanion::insert(newId(), m_shop, name)).id;
    }

    Product addProduct(const QString& name, qint64 salePrice, const std::function<void(ProductsCompanion&)>& more = {})
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, name);
        values.salePrice = salePrice;
        if (more)
            more(values);
        return database().products().insertReturning(values);
    }

    static QString noticeText() { return Notices::current() ? Notices::current()->message() : QString(); }

    QString m_adminId;
    QString m_shop;
};
