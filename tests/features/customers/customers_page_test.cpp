// The customers screen over a real installation: balances and their total, who owes nothing, the
// collection of a debt (its first amount, the methods it needs), the customer form's credit
// limit, the points chip with the customer's history, who sees which action, and a long list
// read a page at a time without a widget per customer.

#include "support/fixtures/onboarding_ui_test.h"
#include "support/screenshots.h"
#include "support/sessions.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/customers/presentation/pages/customers_page.h"
#include "features/loyalty/loyalty_service.h"
#include "features/sales/data/sales_service.h"

#include "core/database/database_connection.h"
#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notices.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Opens CustomersPage on an installed shop and reads it through the values behind its rows, since
// the list has no widget per customer. Customers are inserted directly, while debts come from a
// real credit checkout, so balances and points follow the sales code. Tests prepare data,
// currency, rights and language first and open a page afterwards, because a page is built for the
// state it finds. Dialogs are answered by a callback registered before the action that opens them.
class CustomersPageTest : public OnboardingUiTest
{
protected:
    void SetUp() override
    {
        OnboardingUiTest::SetUp();
        m_admin = installShop();
        seedSession(context(), m_admin);
        // The product is not stockable, so owe can sell it without any stock being set up.
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, QStringLiteral("Service"));
        values.isStockable = false;
        m_service = database().products().insertReturning(values).id;
    }

    // Fetched from the context at each call, so helpers used after useCurrency work with the new
    // session and not with a copy of the old one.
    const AppSession& session() { return context().requireSession(); }

    // The organisation's currency changed, then the administrator signed in again to see it.
    void useCurrency(const QString& code)
    {
        // There is no WHERE clause, so the change covers all organisations in the table. The
        // session carries its own currency code, which is why signing in again follows.
        database().customStatement(QStringLiteral("UPDATE organizations SET currency_code = ?"), { code });
        seedSession(context(), m_admin);
    }

    // The limit is in the currency's smallest unit and 0 stands for no limit. Writing the row
    // directly bypasses the form, so a test can start from a stored value such as 15050 cents.
    QString addCustomer(const QString& name, std::optional<QString> phone = std::nullopt,
                        std::optional<QString> email = std::nullopt, qint64 creditLimit = 0)
    {
        CustomersCompanion values = CustomersCompanion::insert(newId(), session().establishment.id, name);
        values.phone = phone;
        values.email = email;
        values.creditLimit = creditLimit;
        return database().customers().insertReturning(values).id;
    }

    // A sale of `amount` on credit.
    void owe(const QString& customerId, qint64 amount)
    {
        // Quantities are in thousandths, so 1000 is one unit and the total equals the unit price:
        // owe(awa, 12500) leaves 12500 due. No payment is given, which puts the whole sale on the
        // customer's account.
        context().service<SalesService>().checkout(
            session(), { .lines = { { .productId = m_service, .name = QStringLiteral("Service"), .quantity = 1000,
                                      .unitPrice = amount } },
                         .customerId = customerId });
    }

    // Makes a new page at each call, so a test that changes the language or a right calls it again
    // instead of reusing the earlier page.
    CustomersPage* openPage()
    {
        auto* page = new CustomersPage(context());
        host(page, 1100, 600);
        QCoreApplication::processEvents();
        return page;
    }

    // What each line of the list shows, in list order.
    static std::vector<CardLine> lines(const CustomersPage* page)
    {
        std::vector<CardLine> shown;
        for (const CustomerWithBalance& row : page->rows())
            shown.push_back(page->lineOf(row));
        return shown;
    }

    // Applies one small function to each line and keeps the results in list order. A row that
    // lacks the part gives an empty string and not a gap, so positions still match the customers.
    template <typename Part>
    static QStringList partOf(const CustomersPage* page, Part part)
    {
        QStringList shown;
        for (const CardLine& line : lines(page))
            shown << part(line);
        return shown;
    }

    static QStringList amounts(const CustomersPage* page)
    {
        return partOf(page, [](const CardLine& line) { return line.amount; });
    }

    static QStringList links(const CustomersPage* page)
    {
        return partOf(page, [](const CardLine& line) { return line.link; });
    }

    // Only the first chip is read; a line without chips gives an empty string, so front() is not
    // called on an empty list.
    static QStringList pointChips(const CustomersPage* page)
    {
        return partOf(page, [](const CardLine& line) { return line.chips.empty() ? QString() : line.chips.front().text; });
    }

    // Gives an empty string when no notice is up, so comparing with QString() checks that nothing
    // was said.
    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->message() : QString();
    }

    QString m_admin;
    QString m_service;
};

TEST_F(CustomersPageTest, WithoutCustomersTheListIsEmpty)
{
    CustomersPage* page = openPage();
    EXPECT_TRUE(page->list()->showsEmptyState());
    // With no customers the total is left blank; it does not show a zero amount.
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("customersTotal"))->text(), QString());
}

TEST_F(CustomersPageTest, ListsWhatEachOwesWithTheTotalAndThePoints)
{
    LoyaltyService& loyalty = context().service<LoyaltyService>();
    // Switched on before the sale, with the other settings left at their defaults. Under those the
    // 12500 sale shows as 12 points.
    loyalty.saveSettings(session(), { .enabled = true });
    const QString awa = addCustomer(QStringLiteral("Awa Ngo"), QStringLiteral("677 12 34 56"), QStringLiteral("awa@exemple.cm"));
    addCustomer(QStringLiteral("Paul Essomba"));
    owe(awa, 12500);

    CustomersPage* page = openPage();
    EXPECT_EQ(partOf(page, [](const CardLine& line) { return line.title; }),
              (QStringList { QStringLiteral("Awa Ngo"), QStringLiteral("Paul Essomba") }));
    // Phone and e-mail are joined by a bullet; Paul has neither, so his line is empty and carries
    // no stray separator.
    EXPECT_EQ(partOf(page, [](const CardLine& line) { return line.details; }),
              (QStringList { QStringLiteral("677 12 34 56  •  awa@exemple.cm"), QString() }));
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("customersTotal"))->text(),
              QStringLiteral("Total des créances : 12\u202F500\u00A0FCFA"));
    EXPECT_EQ(amounts(page), (QStringList { QStringLiteral("Dû : 12\u202F500\u00A0FCFA"), QStringLiteral("À jour") }));
    // The collection stands beside the customer who owes only; the reminder is in his menu, the
    // points history in every menu.
    EXPECT_EQ(links(page), (QStringList { QStringLiteral("Encaisser"), QString() }));
    EXPECT_EQ(pointChips(page), (QStringList { QStringLiteral("★ 12 pts"), QStringLiteral("★ 0 pts") }));
    // Paul owes nothing but still has a menu, because the points programme is on and its history
    // is reached from there.
    EXPECT_TRUE(lines(page).at(1).menu);
    saveScreenshot(page->window(), QStringLiteral("customers-page-fr.png"));

    // The history opens from the menu; an adjustment there shows on the chip afterwards.
    answerNextDialog([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Points fidélité — Awa Ngo"));
        saveScreenshot(dialog, QStringLiteral("customer-history-fr.png"));
        // Adjusted through the service while the dialog is open, so the page has to read the
        // points again once it closes: 12 + 8 gives the 20 checked below.
        loyalty.adjust(session(), awa, 8, QStringLiteral("Geste commercial"));
        clickButton(dialog, QStringLiteral("closeButton"));
    });
    page->showPoints(0);
    EXPECT_EQ(pointChips(page).value(0), QStringLiteral("★ 20 pts"));

    // Without this right the collection link goes, even beside Awa who still owes, but her menu
    // stays. A second page is opened to see it.
    withdrawPermission(QStringLiteral("sales.update"));
    CustomersPage* reader = openPage();
    EXPECT_EQ(links(reader), (QStringList { QString(), QString() }));
    EXPECT_TRUE(lines(reader).at(0).menu);

    I18n::setCurrent(AppLanguage::en);
    CustomersPage* english = openPage();
    saveScreenshot(english->window(), QStringLiteral("customers-page-en.png"));
    answerNextDialog([&](QWidget* dialog) {
        saveScreenshot(dialog, QStringLiteral("customer-history-en.png"));
        clickButton(dialog, QStringLiteral("closeButton"));
    });
    english->showPoints(0);
}

// The counterpart of the previous test: loyalty is never enabled here, so only a debt can give a
// customer a menu.
TEST_F(CustomersPageTest, WhoOwesNothingHasNoMenuWithTheProgrammeOff)
{
    owe(addCustomer(QStringLiteral("Awa Ngo")), 1000);
    addCustomer(QStringLiteral("Paul Essomba"));
    CustomersPage* page = openPage();
    EXPECT_EQ(partOf(page, [](const CardLine& line) { return line.menu ? QStringLiteral("menu") : QString(); }),
              (QStringList { QStringLiteral("menu"), QString() }));
}

TEST_F(CustomersPageTest, AManyCustomerListIsReadAPageAtATimeWithTheWholeTotal)
{
    // One transaction covers the 250 inserts, which spares a commit for each row.
    database().connection().transaction([&] {
        for (int i = 0; i < 250; ++i)
            addCustomer(QStringLiteral("Client %1").arg(i, 3, 10, QLatin1Char('0')));
    });
    // Sorts after the 250 others, so the only debt sits on the last row, outside the first page.
    // The total below can then be right only if it is not summed from the rows already loaded.
    const QString last = addCustomer(QStringLiteral("Zoé Dernière"));
    owe(last, 4000);
    CustomersPage* page = openPage();
    const std::size_t first = page->rows().size();
    EXPECT_LT(first, 251u) << "the first page only";
    EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("customersTotal"))->text(),
              QStringLiteral("Total des créances : 4\u202F000\u00A0FCFA"));
    // Scrolled to the end, the view asks for the following pages up to the last customer.
    QTableView* view = page->list()->view();
    // Ten turns at most, so a list that stopped growing ends in the failed assertion below and not
    // in an endless loop.
    for (int turn = 0; turn < 10 && page->rows().size() < 251; ++turn) {
        view->scrollToBottom();
        QCoreApplication::processEvents();
        // Scrolling may already have triggered a fetch; this asks directly when more remains, so
        // the test does not depend on how the view reacts.
        if (view->model()->canFetchMore({}))
            view->model()->fetchMore({});
    }
    // Stops the test on a short list, since the next check reads the last row.
    ASSERT_EQ(page->rows().size(), 251u);
    EXPECT_EQ(amounts(page).back(), QStringLiteral("Dû : 4\u202F000\u00A0FCFA"));
    // With 251 rows loaded, one widget per customer would already exceed this bound.
    EXPECT_LT(page->findChildren<QWidget*>().size(), 100) << "no widget per customer";
}

TEST_F(CustomersPageTest, WithTheProgrammeOffThereIsNoPointsChip)
{
    owe(addCustomer(QStringLiteral("Awa Ngo")), 1000);
    CustomersPage* page = openPage();
    EXPECT_EQ(pointChips(page), QStringList { QString() });
}

// Balances are held in the currency's smallest unit. XAF has no decimals, so 5000 shows as 5000,
// while EUR divides by a hundred: 123456 shows as 1234.56 and 5 as 0.05. The field uses a dot and
// no grouping.
TEST_F(CustomersPageTest, TheCollectionStartsWithTheWholeAmountOwed)
{
    struct Case {
        const char* currency;
        qint64 balance;
        const char* shown;
    };
    for (const Case& c : std::vector<Case> { { "XAF", 5000, "5000" }, { "EUR", 123456, "1234.56" }, { "EUR", 5, "0.05" } }) {
        // Comes before the page is opened, so that the amount is formatted with this case's
        // currency.
        useCurrency(QString::fromUtf8(c.currency));
        const QString customer = addCustomer(QStringLiteral("Client ") + QString::number(c.balance));
        owe(customer, c.balance);
        CustomersPage* page = openPage();
        // The row is built by hand because earlier customers stay in the database from one case to
        // the next, and a row index would not single this one out.
        const CustomerWithBalance row { .customer = *database().customers().findById(customer), .balance = c.balance };
        QString shown;
        answerNextDialog([&](QWidget* dialog) {
            // Copied out while the dialog exists, then compared after collect has returned.
            shown = dialog->findChild<QLineEdit*>(QStringLiteral("collectionAmountField"))->text();
            clickButton(dialog, QStringLiteral("cancelButton"));
        });
        page->collect(row);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.currency << " " << c.balance;
    }
}

TEST_F(CustomersPageTest, CollectingRecordsThePaymentAndAnEmptiedAmountIsRefusedInTheDialog)
{
    const QString awa = addCustomer(QStringLiteral("Awa Ngo"));
    owe(awa, 5000);
    CustomersPage* page = openPage();
    answerNextDialog([&](QWidget* dialog) {
        auto* method = dialog->findChild<QComboBox*>(QStringLiteral("collectionMethodBox"));
        method->setCurrentText(QStringLiteral("Mobile Money"));
        // A method is chosen, so the empty amount is the only thing left to refuse.
        dialog->findChild<QLineEdit*>(QStringLiteral("collectionAmountField"))->clear();
        clickButton(dialog, QStringLiteral("collectButton"));
        // The refusal must leave the dialog open for the user to correct the amount.
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(noticeText(), QStringLiteral("Montant invalide."));
        // Cleared so that the check after the dialog sees only what cancelling itself might raise.
        clearNotices();
        clickButton(dialog, QStringLiteral("cancelButton"));
    });
    // Emits the list's own signal for row 0, which takes the same route as a click on the link
    // without having to find its position on screen.
    emit page->list()->linkClicked(0);
    EXPECT_EQ(noticeText(), QString());
    EXPECT_EQ(count(QStringLiteral("payments")), 0);

    answerNextDialog([&](QWidget* dialog) {
        auto* method = dialog->findChild<QComboBox*>(QStringLiteral("collectionMethodBox"));
        method->setCurrentIndex(method->count() - 1);
        // The space is a grouping mark: this reads as 2000 and leaves 5000 - 2000 = 3000 due.
        dialog->findChild<QLineEdit*>(QStringLiteral("collectionAmountField"))->setText(QStringLiteral("2 000"));
        clickButton(dialog, QStringLiteral("collectButton"));
    });
    emit page->list()->linkClicked(0);
    EXPECT_EQ(noticeText(), QStringLiteral("Règlement enregistré."));
    // Waits because the list may take up the new balance after the signal has returned.
    ASSERT_TRUE(waitUntil([&] {
        return amounts(page) == QStringList { QStringLiteral("Dû : 3\u202F000\u00A0FCFA") };
    }));
}

// All methods are switched off after the sale, so there is a debt to collect but no way to record
// it. The link gives a notice, and no dialog is left open.
TEST_F(CustomersPageTest, WithoutAnActiveMethodTheCollectionIsNotOffered)
{
    owe(addCustomer(QStringLiteral("Awa Ngo")), 5000);
    database().customStatement(QStringLiteral("UPDATE payment_methods SET is_active = 0"));
    CustomersPage* page = openPage();
    emit page->list()->linkClicked(0);
    EXPECT_EQ(noticeText(), QStringLiteral("Aucun moyen de paiement actif : activez-en un dans les paramètres."));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Checks the parser first, then the form that uses it. An empty text gives 0, a comma works as a
// decimal mark in EUR (12,3 gives 1230), and decimals are refused in XAF, which has none. A
// negative amount passes: -1 in EUR gives -100.
TEST_F(CustomersPageTest, TheCreditLimitReadsBackAsTyped)
{
    struct Case {
        const char* currency;
        const char* typed;
        std::optional<qint64> limit;
    };
    // Text that is not an amount reads as nothing (refused), never as 0, which means no limit.
    const std::vector<Case> cases {
        { "XAF", "", 0 }, { "XAF", "abc", std::nullopt }, { "XAF", "1 500", 1500 }, { "XAF", "1500,5", std::nullopt },
        { "EUR", "150.50", 15050 }, { "EUR", "12,3", 1230 }, { "EUR", "-1", -100 },
    };
    for (const Case& c : cases) {
        // A copy with another currency is enough here, since creditLimitOf takes the session as an
        // argument.
        AppSession held = session();
        held.organization.currencyCode = QString::fromUtf8(c.currency);
        EXPECT_EQ(CustomersPage::creditLimitOf(&held, QString::fromUtf8(c.typed)), c.limit) << c.currency << " " << c.typed;
    }

    // Opening and saving an untouched form keeps the limit to the cent.
    useCurrency(QStringLiteral("EUR"));
    // 15050 cents has to appear as 150.50 and come back as 15050. A form that rounded to whole
    // euros would change the limit of a customer whose e-mail alone was edited.
    const QString awa = addCustomer(QStringLiteral("Awa Ngo"), QStringLiteral("677 12 34 56"), std::nullopt, 15050);
    CustomersPage* page = openPage();
    answerNextDialog([&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Modifier le client"));
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("customerCreditLimitField"))->text(), QStringLiteral("150.50"));
        dialog->findChild<QLineEdit*>(QStringLiteral("customerEmailField"))->setText(QStringLiteral("  awa@exemple.cm "));
        clickButton(dialog, QStringLiteral("saveButton"));
    });
    page->edit(*database().customers().findById(awa));
    EXPECT_EQ(noticeText(), QStringLiteral("Client enregistré."));
    const Customer saved = *database().customers().findById(awa);
    EXPECT_EQ(saved.creditLimit, 15050);
    EXPECT_EQ(saved.email, QStringLiteral("awa@exemple.cm"));
    // The address was left empty in the form and is stored as no value, not as an empty string.
    EXPECT_EQ(saved.address, std::nullopt);

    // An unreadable limit is refused over the form, which keeps it: it never becomes "no limit".
    std::optional<QString> refusal;
    QString kept;
    answerNextDialog([&](QWidget* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->setText(QStringLiteral(" Paul Essomba "));
        auto* limit = dialog->findChild<QLineEdit*>(QStringLiteral("customerCreditLimitField"));
        limit->setText(QStringLiteral("beaucoup"));
        clickButton(dialog, QStringLiteral("saveButton"));
        // Read before the dialog is handed to cancelIfRefused, so it shows what the field held
        // just after the refusal.
        kept = limit->text();
        refusal = cancelIfRefused(dialog);
    });
    page->findChild<QPushButton*>(QStringLiteral("newCustomerButton"))->click();
    EXPECT_EQ(refusal, std::optional<QString>(QStringLiteral("Plafond de crédit invalide.")));
    EXPECT_EQ(kept, QStringLiteral("beaucoup"));
    // The search uses the name without the typed spaces, and finding no row shows that the refused
    // form created nothing.
    EXPECT_FALSE(database().customers().selectOne(QStringLiteral("full_name = 'Paul Essomba'")));
}

} // namespace
