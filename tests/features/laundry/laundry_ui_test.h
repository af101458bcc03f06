/*
 * Gives the laundry screen tests a shop ready to take deposits, with short ways to create an order
 * and to read back its row, its sale, its notices and its printed documents. Set-up signs in
 * first, because the later inserts and service calls take the establishment from the session. The
 * ids it keeps are what the deposit helper builds its drafts from. HOME, the desktop opener and
 * the language are shared by the whole process, so teardown puts them back before the base fixture
 * is taken down.
 */
#pragma once

// The laundry screens over the application's container, signed in as the set-up's administrator:
// three service products (shirt 1 000, suit 5 000, duvet 8 000), two customers (one with a phone),
// an open cash session, documents under a temporary home folder and the desktop opener replaced.

#include "support/fixtures/accounts_ui_test.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/cash/data/cash_service.h"
#include "features/laundry/data/laundry_service.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/retail_tables.h"
#include "core/i18n/app_language.h"
#include "core/platform/desktop_launcher.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/session_money.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QUrl>

class LaundryUiTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        // HOME belongs to the process and not to the fixture, so its value is kept for teardown to
        // put back.
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(pathOf(QStringLiteral("home"))));
        // Files the screens ask the desktop to open are noted here instead. The recorder captures
        // this fixture, so it must be removed before the fixture is destroyed. A target that is
        // not a local file would be noted as an empty string.
        DesktopLauncher::recordInstead([this](const QUrl& target) {
            m_opened << target.toLocalFile();
            return true;
        });
        const QString shop = session().establishment.id;
        // The default warehouse is added when the establishment has none, which avoids a second
        // default beside one the installation already made.
        if (db().warehouses().select(QStringLiteral("establishment_id = ? AND is_default = 1"), { shop }).empty()) {
            WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), shop, QStringLiteral("Atelier"), QStringLiteral("AT"));
            warehouse.isDefault = true;
            db().warehouses().insertReturning(warehouse);
        }
        if (db().cashRegisters().select(QStringLiteral("establishment_id = ?"), { shop }).empty())
            db().cashRegisters().insertReturning(
                CashRegistersCompanion::insert(newId(), shop, QStringLiteral("Caisse"), QStringLiteral("CAISSE01")));
        // Nothing here adds a payment method, so this relies on the installation having created
        // one that affects cash; the result is dereferenced without a check.
        m_cash = db().paymentMethods().selectOne(QStringLiteral("establishment_id = ? AND affects_cash = 1"), { shop })->id;
        // Comes after the register insert, so that the shop has a register by the time the cash
        // session is opened.
        CashService(db()).open(session(), 0);
        m_shirt = addService(QStringLiteral("Chemise"), 1000);
        m_suit = addService(QStringLiteral("Costume"), 5000);
        m_duvet = addService(QStringLiteral("Couette"), 8000);
        m_awa = addCustomer(QStringLiteral("Awa Ndiaye"), QStringLiteral("+237 690 11 22 33"));
        m_paul = addCustomer(QStringLiteral("Paul Eto"), std::nullopt);
    }

    void TearDown() override
    {
        // The recorder goes first, since it writes into a member of this fixture.
        DesktopLauncher::recordInstead({});
        qputenv("HOME", m_savedHome);
        // A test may have switched to English; the next one expects French texts.
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    // Gives back the new product's id, which is what the draft lines of a deposit refer to.
    QString addService(const QString& name, qint64 price)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, name);
        values.salePrice = price;
        values.productType = QStringLiteral("service");
        values.isStockable = false;
        return db().products().insertReturning(values).id;
    }

    // Returns the whole row and not just its id, so a test can compare a screen with the name and
    // phone stored. Passing no phone leaves the column null.
    Customer addCustomer(const QString& name, const std::optional<QString>& phone)
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), session().establishment.id, name);
        values.phone = phone;
        return db().customers().insertReturning(values);
    }

    LaundryService& laundry() { return context().service<LaundryService>(); }

    // A deposit of `pieces` shirts (and a suit when `withSuit`) for `customer`, paid `paid` in cash.
    LaundryOrder deposit(const Customer& customer, qint64 pieces, qint64 paid, const QString& promisedDay = QStringLiteral("2030-01-10"),
                         bool withSuit = false)
    {
        // With the prices above, a draft of 3 shirts lists 3 × 1 000 = 3 000, and 8 000 once the
        // suit is added.
        LaundryDraft draft { .customerId = customer.id, .promisedDay = promisedDay,
                             .items = { { .productId = m_shirt, .quantity = pieces, .color = QStringLiteral("Bleu") } } };
        if (withSuit)
            draft.items.push_back({ .productId = m_suit, .quantity = 1, .remarks = QStringLiteral("Tache de vin") });
        // With 0 paid the draft carries no payment at all, rather than a payment of 0.
        if (paid > 0)
            draft.payments = { { .paymentMethodId = m_cash, .amount = paid, .affectsCash = true } };
        return laundry().createOrder(session(), draft);
    }

    // Reads the row again from the database, so it shows what a screen changed after the deposit
    // was returned. The id must exist: the result is dereferenced unchecked.
    LaundryOrder order(const QString& id) { return *db().laundryOrders().findById(id); }
    // Needs an order that already has its sale; both the sale id and the sale row are dereferenced
    // unchecked.
    Sale saleOf(const QString& orderId) { return *db().sales().findById(*order(orderId).saleId); }

    QString money(qint64 amount) { return formatMoney(&session(), amount); }
    // The amount as a text reader gives it back: the group separators as plain spaces.
    QString readMoney(qint64 amount) { return plainSpaces(money(amount)); }
    // Turns the no-break space and the narrow no-break space into plain ones, one character for
    // one, so formatted amounts compare equal to extracted text. The text is taken by value, so
    // the caller's string is untouched.
    static QString plainSpaces(QString text)
    {
        return text.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    }

    // Empty when no notice is showing, so a test can compare the result without looking for the
    // notice first.
    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->findChild<QLabel*>(QStringLiteral("noticeMessage"))->text() : QString();
    }

    // Needs the pdftotext tool on the machine. The final dash sends the text to standard output,
    // and the layout option keeps the columns of a row on one line. If the tool can't be started
    // the result is an empty string, so expectations on the text fail rather than hang.
    static QString pdfText(const QString& path)
    {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), path, QStringLiteral("-") });
        text.waitForFinished(60000);
        return plainSpaces(QString::fromUtf8(text.readAllStandardOutput()));
    }

    // Returns the document's properties, such as its page count, as printed by pdfinfo, with the
    // same limit of a minute.
    static QString pdfInfo(const QString& path)
    {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), { path });
        info.waitForFinished(60000);
        return QString::fromUtf8(info.readAllStandardOutput());
    }

    QByteArray m_savedHome;
    // Local paths in the order in which the screens asked to open them.
    QStringList m_opened;
    QString m_cash;
    QString m_shirt;
    QString m_suit;
    QString m_duvet;
    Customer m_awa;
    Customer m_paul;
};
