/*
 * Makes sales for the tests of the sale screens and reads back what was stored and shown. SetUp
 * fills the ids that sell, cash and card rely on, so these work only after it has run. A test
 * builds its payments with cash or card and hands them to sell with a date. It then compares the
 * screen with the row from reread or the message from noticeText. A prompt is answered by calling
 * answerPrompt before the action that opens it.
 */
#pragma once

// The sale screens over a real installation signed in as its administrator: a card method
// beside the installation's cash, a product that moves no stock, a customer, an open cash
// session and the clock held on 20 March 2026. Sales go through the real engine at the moment
// they are dated.

#include "support/fixed_clock.h"
#include "support/fixtures/onboarding_ui_test.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/cash/data/cash_service.h"
#include "features/sales/data/sales_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

class SalesScreensTest : public OnboardingUiTest
{
protected:
    // The installation comes first: its session gives the shop id under which the rows below are
    // stored, and it already holds the cash method, which is therefore looked up and not inserted.
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        installAndSignIn();
        const QString shop = session().establishment.id;
        m_cash = database().paymentMethods().selectOne(QStringLiteral("establishment_id = ? AND code = 'cash'"), { shop })->id;
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte"), QStringLiteral("card"));
        card.affectsCash = false;
        m_card = database().paymentMethods().insertReturning(card).id;
        ProductsCompanion product = ProductsCompanion::insert(newId(), shop, QStringLiteral("Forfait livraison"));
        product.isStockable = false;
        m_product = database().products().insertReturning(product).id;
        CustomersCompanion customer = CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"));
        customer.phone = QStringLiteral("677112233");
        m_customer = database().customers().insertReturning(customer).id;
        CashService(database()).open(session(), 0);
    }

    // The current language outlives this object, so it goes back to French here; otherwise a test
    // that switched it would hand it on to the next.
    void TearDown() override
    {
        clearNotices();
        I18n::setCurrent(AppLanguage::fr);
        OnboardingUiTest::TearDown();
    }

    const AppSession& session() { return context().requireSession(); }
    SalesService& sales() { return context().service<SalesService>(); }

    // A sale of `total` dated `at`, paid with `payments`, on the customer's account when `onCredit`.
    Sale sell(const QDateTime& at, qint64 total, std::vector<PaymentInput> payments, bool onCredit = false)
    {
        // The clock moves before the checkout, which dates the sale, and returns to `now` after
        // it, so that what the test does next happens on 20 March again.
        m_clock.fixAt(at);
        // A quantity of 1000 is one unit, so the unit price is the whole total: a `total` of 5000
        // gives one line of 1000 at 5000, worth 5000.
        CheckoutRequest request { .lines = { { .productId = m_product, .name = QStringLiteral("Forfait livraison"),
                                               .quantity = 1000, .unitPrice = total, .isStockable = false } },
                                  .customerId = onCredit ? std::optional<QString>(m_customer) : std::nullopt,
                                  .payments = std::move(payments) };
        const CheckoutResult result = sales().checkout(session(), request);
        m_clock.fixAt(now);
        return result.sale;
    }

    PaymentInput cash(qint64 amount) const { return { .paymentMethodId = m_cash, .amount = amount, .affectsCash = true }; }
    PaymentInput card(qint64 amount) const { return { .paymentMethodId = m_card, .amount = amount }; }

    // Reads the row again by its id, since the Sale a test holds does not follow later changes.
    // The row must still exist.
    Sale reread(const Sale& sale) { return *database().sales().findById(sale.id); }

    static QString noticeText() { return Notices::current() ? Notices::current()->message() : QString(); }

    // Answers the next text prompt with `text` (OK), or cancels it when absent.
    static void answerPrompt(const std::optional<QString>& text)
    {
        // The text is captured by copy because the lambda runs later, once the dialog is open. An
        // empty string still clicks OK; only an absent one cancels.
        answerNextDialog([text](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
            ASSERT_NE(field, nullptr);
            if (!text) {
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
                return;
            }
            field->setText(*text);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        });
    }

    // Declared before m_clock, which is built from it: members are initialised in the order of
    // their declaration.
    const QDateTime now { QDate(2026, 3, 20), QTime(10, 0) };
    FixedClock m_clock { now };
    QString m_cash;
    QString m_card;
    QString m_product;
    QString m_customer;
};
