#pragma once

// The till inside the whole application over a real installation with the "retail" module: an
// administrator signed in, three stockable products in stock, a card method beside the cash and an
// open cash session; helpers to press keys where the focus is, as the cashier does.

#include "support/database_test.h"
#include "support/installation.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/database/generated/sales_tables.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/providers/pos_fullscreen.h"
#include "core/router/app_router.h"
#include "core/utils/ids.h"
#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/loyalty/loyalty_service.h"
#include "features/retail/data/retail_service.h"
#include "features/retail/presentation/widgets/held_tickets_dialog.h"
#include "features/sales/presentation/pages/pos_page.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "modules/modules.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

inline constexpr char oilBarcode[] = "6001234567890";

// Answers the next one-field prompt with `text`.
inline void answerPrompt(const QString& text)
{
    answerNextDialog([text](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
        ASSERT_NE(field, nullptr);
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    });
}

// Answers the next one-field prompt with `text` and Enter. When the prompt refused it (it stayed
// open with the text, its refusal over it), gives that refusal and cancels the prompt; else nothing.
inline std::shared_ptr<std::optional<QString>> answerPromptExpectingRefusal(const QString& text)
{
    auto refusal = std::make_shared<std::optional<QString>>();
    answerNextDialog([text, refusal](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
        ASSERT_NE(field, nullptr);
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        if (dialog->isVisible()) {
            EXPECT_EQ(field->text(), text) << "the prompt lost the typing";
        }
        *refusal = cancelIfRefused(dialog);
    });
    return refusal;
}

class PosPageTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        useApplicationTheme();
        m_adminId = setUpInstallation(*m_database, buildModuleRegistry(), modules());
        m_context = composeApplication(std::move(m_database), directories(), QString::fromLatin1(key),
                                       buildModuleRegistry(), true);
        m_app = std::make_unique<OstrelApp>(*m_context);
        m_app->resize(1366, 768);
        m_app->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_app.get()));
        // The till's keys work in the active window only.
        m_app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app.get()));
        seedSession(*m_context, m_adminId);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        const AppSession& session = m_context->requireSession();
        PaymentMethodsCompanion card = PaymentMethodsCompanion::insert(newId(), session.establishment.id,
                                                                       QStringLiteral("Carte"), QStringLiteral("card"));
        m_context->database().paymentMethods().insertReturning(card);
        m_rice = addProduct(QStringLiteral("Riz parfumé 5 kg"), 2500, QStringLiteral("3001112223334"));
        m_oil = addProduct(QStringLiteral("Huile végétale 1 l"), 1200, QString::fromLatin1(oilBarcode));
        addProduct(QStringLiteral("Sucre en morceaux"), 900, QStringLiteral("3005556667778"));
        if (openCash())
            m_context->service<CashService>().open(session, 0);
    }

    virtual bool openCash() const { return true; }

    virtual QStringList modules() const { return { QStringLiteral("retail") }; }

    void TearDown() override
    {
        clearNotices();
        if (m_context->posFullscreen().isOn())
            m_context->posFullscreen().toggle();
        m_app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_context.reset();
        I18n::setCurrent(AppLanguage::fr);
    }

    QString addProduct(const QString& name, qint64 price, const QString& barcode)
    {
        const AppSession& session = m_context->requireSession();
        ProductsCompanion values = ProductsCompanion::insert(newId(), session.establishment.id, name);
        values.salePrice = price;
        values.purchasePrice = price / 2;
        values.barcode = barcode;
        values.isStockable = true;
        const QString id = m_context->database().products().insertReturning(values).id;
        m_context->service<InventoryService>().receive(session, id, 50000, price / 2, QStringLiteral("Stock initial"));
        return id;
    }

    // The till, shown and with its first search answered.
    PosPage* page()
    {
        // The till's retail actions follow the enabled modules, read once the session is known.
        EXPECT_TRUE(waitUntil([&] { return m_context->enabledModules().codes().has_value(); }));
        if (m_app->router().location() != u"/sales") {
            m_app->router().go(QStringLiteral("/sales"));
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        PosPage* till = m_app->findChild<PosPage*>();
        if (till) {
            EXPECT_TRUE(waitUntil([&] { return !till->searching() && !till->results().empty(); }));
        }
        return till;
    }

    // A key pressed where the focus is, as the cashier does. The offscreen platform has no window
    // manager to give the window back its activation after a dialog closed, so it is done here.
    void press(Qt::Key key)
    {
        m_app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app.get()));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    }

    // Characters typed where the keyboard is, each one, ended by Enter, as a scanner does,
    // without giving the window its activation back first: what the cashier sees is what the
    // scanner gets.
    void scan(const QString& code)
    {
        for (const QChar character : code + QChar(u'\r')) {
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr) << "nothing has the keyboard";
            if (character == u'\r')
                QTest::keyClick(focused, Qt::Key_Return);
            else
                QTest::keyClicks(focused, QString(character));
        }
    }

    // The search field has the keyboard in the active till window, once the events of the moment ran.
    ::testing::AssertionResult searchHasTheKeyboard(PosPage* till)
    {
        if (waitUntil([&] { return QApplication::activeWindow() == m_app.get() && QApplication::focusWidget() == till->searchField(); },
                      std::chrono::seconds(3)))
            return ::testing::AssertionSuccess();
        QWidget* focused = QApplication::focusWidget();
        return ::testing::AssertionFailure()
            << "the keyboard is in " << (focused ? focused->metaObject()->className() : "nothing") << " "
            << (focused ? focused->objectName().toStdString() : std::string());
    }

    // F12 and the cash given typed in the payment dialog, then Enter; waits for the stored sale.
    void payCash(PosPage* till, const QString& given)
    {
        answerNextDialog([given](QWidget* dialog) {
            waitUntil([dialog] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == dialog; },
                      std::chrono::seconds(5));
            QWidget* field = QApplication::focusWidget();
            if (!field || field->objectName() != u"paymentField_cash") {
                ADD_FAILURE() << "the cash field does not have the keyboard";
                qobject_cast<QDialog*>(dialog)->reject();
                return;
            }
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, given);
            QTest::keyClick(field, Qt::Key_Return);
        });
        press(Qt::Key_F12);
        ASSERT_TRUE(waitUntil([&] { return !till->checkingOut(); }));
    }

    void typeAndWait(PosPage* till, const QString& text)
    {
        QTest::keyClicks(till->searchField(), text);
        ASSERT_TRUE(waitUntil([&] { return !till->searching(); }));
    }

    int count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return m_context->database().connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where))
            .toInt();
    }

    QString noticeText() const { return Notices::current() ? Notices::current()->message() : QString(); }

    Product product(const QString& id) { return *m_context->database().products().findById(id); }

    static QString language() { return I18n::isEnglish() ? QStringLiteral("en") : QStringLiteral("fr"); }

    QString m_adminId;
    QString m_rice;
    QString m_oil;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<OstrelApp> m_app;
};
