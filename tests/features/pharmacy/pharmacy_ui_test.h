/*
 * Starts the whole application over a freshly installed database and signs an administrator in, so
 * that tests can drive pages as a user would. SetUp hands the database over to the application
 * context; from then on everything is reached through session(), db() and pharmacy(). Widgets
 * replaced during navigation are deleted through Qt's deferred queue, which the fixture flushes
 * itself so that searches find only live pages. TearDown takes things apart in the reverse order:
 * notices, window, pending deletions, then the context.
 */
#pragma once

// The pharmacy inside the whole application over a real installation with the "pharmacy"
// module: an administrator signed in, an open cash session, medicines with records and stock in
// batches, and helpers for the counter and its dialogs.

#include "support/database_test.h"
#include "support/installation.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "app/app.h"
#include "app/app_composition.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/pharmacy_tables.h"
#include "core/i18n/app_language.h"
#include "core/i18n/language_notifier.h"
#include "core/providers/app_context.h"
#include "core/providers/enabled_modules.h"
#include "core/router/app_router.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "features/cash/data/cash_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/pharmacy/data/pharmacy_service.h"
#include "features/pharmacy/presentation/pages/dispensing_page.h"
#include "modules/modules.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// Answers the next one-field prompt with `text`.
inline void answerPromptWith(const QString& text)
{
    // Call this before the action that opens the prompt. A failed ASSERT inside the function ends
    // only that function, and the test itself goes on.
    answerNextDialog([text](QWidget* dialog) {
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("promptField"));
        ASSERT_NE(field, nullptr);
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
        // A refused text keeps the prompt open with its refusal: cancelled, as the user would.
        cancelIfRefused(dialog);
    });
}

class PharmacyUiTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        useApplicationTheme();
        // The installation is written while the fixture still owns the database; the next
        // statement moves it away.
        m_adminId = setUpInstallation(*m_database, buildModuleRegistry(), modules());
        // m_database is empty after this move, so tests must use db() instead.
        m_context = composeApplication(std::move(m_database), directories(), QString::fromLatin1(key),
                                       buildModuleRegistry(), true);
        m_app = std::make_unique<OstrelApp>(*m_context);
        m_app->resize(1366, 768);
        m_app->show();
        // Simulated keys and focus need a window that is really shown and active. If either wait
        // fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_app.get()));
        m_app->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_app.get()));
        seedSession(*m_context, m_adminId);
        // Deletions queued by the sign-in would otherwise wait for an event loop that the test has
        // not entered.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_context->service<CashService>().open(session(), 0);
    }

    // A derived fixture overrides this to install more modules; SetUp reads it once, before the
    // application is composed.
    virtual QStringList modules() const { return { QStringLiteral("pharmacy") }; }

    void TearDown() override
    {
        clearNotices();
        // The window goes before the context because it was built on a reference to it. The flush
        // between the two lets widgets still queued for deletion disappear while the context
        // exists.
        m_app.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_context.reset();
        I18n::setCurrent(AppLanguage::fr);
    }

    const AppSession& session() { return m_context->requireSession(); }
    AppDatabase& db() { return m_context->database(); }
    PharmacyService& pharmacy() { return m_context->service<PharmacyService>(); }

    struct Medicine {
        QString name;
        qint64 price = 1000;
        QString dci;
        QString dosage;
        bool prescription = false;
        bool narcotic = false;
        std::optional<QString> barcode;
        // In thousandths, so 10 units by default. With 0 no batch is received and the medicine
        // starts without stock.
        qint64 stock = 10000;
        std::optional<qint64> promo;
    };

    // A medicine with its record and its stock in one batch expiring in 40 days.
    QString addMedicine(const Medicine& medicine)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, medicine.name);
        values.salePrice = medicine.price;
        values.promoPrice = medicine.promo;
        // Integer division: a price of 1001 gives a cost of 500.
        values.purchasePrice = medicine.price / 2;
        values.isStockable = true;
        values.barcode = medicine.barcode;
        const QString id = db().products().insertReturning(values).id;
        pharmacy().saveMedicine(session(), id, medicine.dci, medicine.dosage, std::nullopt, true, medicine.narcotic,
                                medicine.prescription);
        if (medicine.stock > 0)
            pharmacy().receiveBatch(session(), { .productId = id, .batchNumber = QStringLiteral("L-") + id.right(5),
                                                 .expiryDate = CalendarDay::add(pharmacy().today(), 40),
                                                 .quantity = medicine.stock });
        return id;
    }

    void go(const QString& path)
    {
        // The enabled modules may not be known yet when a test starts, so navigation waits until
        // they are.
        ASSERT_TRUE(waitUntil([&] { return m_context->enabledModules().codes().has_value(); }));
        m_app->router().go(path);
        // Removes the page just left, so that a findChild by type cannot return it in place of the
        // new one.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Gives null when the route does not lead to the dispensing page, for instance after a
    // refusal.
    DispensingPage* counter()
    {
        go(QStringLiteral("/pharmacy"));
        return m_app->findChild<DispensingPage*>();
    }

    int count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return db().connection().selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where)).toInt();
    }

    // An empty string means that no notice is shown, so tests can compare without checking for
    // null.
    QString noticeText() const { return Notices::current() ? Notices::current()->message() : QString(); }

    static QString language() { return I18n::isEnglish() ? QStringLiteral("en") : QStringLiteral("fr"); }

    QString m_adminId;
    std::unique_ptr<AppContext> m_context;
    // Declared after the context, and therefore destroyed before it even if TearDown did not reset
    // them.
    std::unique_ptr<OstrelApp> m_app;
};
