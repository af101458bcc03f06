// The contract screens: the page's due count and badge, the painted lines (no widget per
// contract) expanding to their periods, with their status menu, the invoicing run and its
// outcome dialog, the contract dialog's dates and lines, and the screenshots in both languages.

#include "support/fixtures/accounts_ui_test.h"
#include "support/fixed_clock.h"
#include "support/list_lines.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/services/data/services_service.h"
#include "features/services/presentation/pages/contracts_page.h"
#include "features/services/presentation/widgets/contract_details.h"
#include "features/services/presentation/widgets/contract_dialog.h"
#include "features/services/presentation/widgets/lines_editor.h"
#include "features/services/presentation/widgets/quick_service_product.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/database/generated/services_tables.h"
#include "core/i18n/app_language.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/session_money.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the contracts page and the contract dialog through their own buttons, fields and menus
// against a real service and database, then checks both what is displayed and what is stored.
// SetUp signs in an administrator and stores one service product and two customers, and the
// contract() helper builds contracts whose start day decides how many periods are due. Dialogs
// opened by a call are answered by a callback handed to answerNextDialog, which has to be
// registered before that call, since the results it captures are read right after the call
// returns. Changes that reach the page later are polled with waitUntil.
class ContractsScreensTest : public AccountsUiTest
{
protected:
    // The base SetUp and the sign-in come first, because the establishment id that every inserted
    // row carries is read from the session.
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        const QString shop = session().establishment.id;
        // The default warehouse is added only when the establishment has none, so a second default
        // is never created.
        if (db().warehouses().select(QStringLiteral("establishment_id = ? AND is_default = 1"), { shop }).empty()) {
            WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), shop, QStringLiteral("Dépôt"), QStringLiteral("DEP"));
            warehouse.isDefault = true;
            db().warehouses().insertReturning(warehouse);
        }
        ProductsCompanion values = ProductsCompanion::insert(newId(), shop, QStringLiteral("Gardiennage"));
        values.salePrice = 50000;
        values.productType = QStringLiteral("service");
        m_guarding = db().products().insertReturning(values).id;
        m_customer = db().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Résidence Bonapriso")));
        CustomersCompanion limited = CustomersCompanion::insert(newId(), shop, QStringLiteral("Client plafonné"));
        // The limit is below the price of a single period, 10000 against 50000, so billing this
        // customer is refused from the first invoice. The other customer is stored without setting
        // a limit.
        limited.creditLimit = 10000;
        m_limited = db().customers().insertReturning(limited);
    }
    void TearDown() override
    {
        // The language is global to the process. A test that ends in English would otherwise leave
        // the next one comparing French sentences with English ones.
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    ServicesService& services() { return context().service<ServicesService>(); }

    // Stores an active contract with one line. The quantity is in thousandths, so 1000 is one unit
    // and each period amounts to 50000. No period length is given, so the default applies, which
    // is monthly. Without an end day the contract stays open-ended.
    ServiceContract contract(const Customer& customer, const QString& start, std::optional<QString> end = std::nullopt)
    {
        return services().createContract(session(), { .customerId = customer.id, .title = QStringLiteral("Gardiennage de nuit"),
                                                       .startDay = start, .endDay = std::move(end),
                                                       .lines = { { .productId = m_guarding, .quantity = 1000, .unitPrice = 50000 } } });
    }

    // Gives the text of the notice on screen, or an empty string when there is none, so a missing
    // notice shows up as a failed comparison rather than a crash.
    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->findChild<QLabel*>(QStringLiteral("noticeMessage"))->text() : QString();
    }

    QString m_guarding;
    Customer m_customer;
    Customer m_limited;
};

// Follows one billing run from an empty page to its outcome, then the end of the contract that
// could not be billed, and last what a session limited to viewing gets.
TEST_F(ContractsScreensTest, PageCountsDueContractsAndShowsTheRunsOutcome)
{
    const QString today = CalendarDay::of(SystemClock().now());
    auto* empty = showPage(new ContractsPage(context()));
    EXPECT_TRUE(empty->showsEmptyState());
    EXPECT_EQ(empty->subtitle(), QStringLiteral("Facturation périodique : tous les contrats sont à jour."));
    QString title;
    answerNextDialog([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    empty->invoiceDue();
    EXPECT_EQ(title, QStringLiteral("Aucune échéance due"));

    // Forty days back is longer than any month and shorter than any two consecutive months, so
    // exactly two periods are due whatever the date: the start day and the same day one month
    // later.
    const ServiceContract catchUp = contract(m_customer, CalendarDay::add(today, -40));
    const ServiceContract refused = contract(m_limited, today);
    const ServiceContract suspended = contract(m_customer, CalendarDay::add(today, -5));
    // The suspended contract started five days ago and would be due if active. With the one
    // starting in ten days, it checks that neither is counted.
    services().setContractStatus(session(), suspended.id, ContractStatus::suspended);
    contract(m_customer, CalendarDay::add(today, 10));
    auto* page = showPage(new ContractsPage(context()));
    // The subtitle and the badge count contracts, not periods: the catch-up contract counts once
    // although two of its periods are due, and the limited customer's contract is the second.
    EXPECT_EQ(page->subtitle(), QStringLiteral("2 contrat(s) à facturer."));
    ASSERT_TRUE(page->badge());
    EXPECT_EQ(page->badge()->text(), QStringLiteral("2"));
    EXPECT_FALSE(page->badge()->isHidden());

    QStringList rows;
    answerNextDialog([&](QWidget* dialog) {
        title = dialog->windowTitle();
        for (QLabel* label : dialog->findChildren<QLabel*>(QStringLiteral("billingDetail")))
            rows << label->text();
        saveScreenshot(dialog, QStringLiteral("billing_result_fr.png"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    page->invoiceDue();
    EXPECT_EQ(title, QStringLiteral("2 facture(s) émise(s)"));
    // One row per period attempted, refused ones included: two issued for the catch-up contract
    // and one refusal. The title above counts only the two invoices issued.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.filter(QStringLiteral("Plafond de crédit dépassé pour Client plafonné.")).size(), 1) << rows.join('\n').toStdString();
    EXPECT_EQ(rows.filter(QStringLiteral("Période du ")).size(), 2);
    // The refused period stays due, so one contract is still waiting after the run. The subtitle
    // is polled because the page may refresh after invoiceDue has returned.
    EXPECT_TRUE(waitUntil([&] { return page->subtitle() == QStringLiteral("1 contrat(s) à facturer."); })) << page->subtitle().toStdString();

    // expand() returns the texts shown under the line. Each period contains one arrow, so
    // filtering on it counts the periods apart from the heading.
    const QStringList expanded = page->expand(catchUp.id);
    EXPECT_TRUE(expanded.contains(QStringLiteral("Factures (2)"))) << expanded.join('\n').toStdString();
    EXPECT_EQ(expanded.filter(QStringLiteral(" → ")).size(), 2);
    saveScreenshot(page, QStringLiteral("contracts_page_fr.png"));

    // Ending asks first; refused, nothing changes.
    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click(); });
    page->changeStatus(refused.id, ContractStatus::ended);
    EXPECT_EQ(db().serviceContracts().findById(refused.id)->status, ContractStatus::active);
    // The same request, confirmed this time. Ending the only contract still due also brings the
    // subtitle back to its up-to-date sentence.
    answerNextDialog([](QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click(); });
    page->changeStatus(refused.id, ContractStatus::ended);
    EXPECT_EQ(db().serviceContracts().findById(refused.id)->status, ContractStatus::ended);
    EXPECT_TRUE(waitUntil([&] { return page->subtitle() == QStringLiteral("Facturation périodique : tous les contrats sont à jour."); }));

    narrowSessionTo({ QStringLiteral("services.view") });
    auto* reader = showPage(new ContractsPage(context()));
    EXPECT_EQ(reader->invoiceButton(), nullptr);
    EXPECT_EQ(reader->newButton(), nullptr);
    // Suspended and ended contracts stay listed, so the four created above are all there:
    // catch-up, ended, suspended and not yet due.
    ASSERT_EQ(reader->list()->rowCount(), 4);
    for (int row = 0; row < reader->list()->rowCount(); ++row)
        EXPECT_FALSE(reader->list()->cardLines()->lineOf(row).menu) << row;
}

// Guards the cost of a long list: lines are painted, so the number of widgets must not grow with
// the number of contracts. Expanding and the status menu therefore have to work by clicking
// painted parts.
TEST_F(ContractsScreensTest, TheListMakesNoWidgetPerContractAndALineExpandsAndOffersItsStatuses)
{
    const QString today = CalendarDay::of(SystemClock().now());
    const ServiceContract first = contract(m_customer, CalendarDay::add(today, 10));
    auto* page = showPage(new ContractsPage(context()));
    // The baseline is taken with one contract already listed, so whatever the first line needs is
    // part of it and the forty added later must bring nothing more.
    const int widgets = widgetsUnder(page);
    for (int i = 0; i < 40; ++i)
        contract(m_customer, CalendarDay::add(today, 20 + i));
    // The page picks up the new contracts by itself. Waiting for all 41 matters, since counting
    // widgets earlier would compare a list that is not yet filled.
    ASSERT_TRUE(waitUntil([page] { return page->views().size() == 41; }));
    EXPECT_EQ(widgetsUnder(page), widgets);

    // A click on a line expands it, a second one folds it.
    const int row = static_cast<int>(std::find_if(page->views().begin(), page->views().end(),
                                                  [&](const ContractView& view) { return view.contract.id == first.id; })
                                     - page->views().begin());
    ASSERT_LT(row, 41);
    clickLinePart(*page->list(), row, CardLinePart::line);
    EXPECT_EQ(page->details()->contractId(), first.id);
    // Visibility is asked relative to the page, so the answer depends on the details being folded
    // or not, and not on whether the window itself is shown.
    EXPECT_TRUE(page->details()->isVisibleTo(page));
    EXPECT_TRUE(page->details()->texts().contains(QStringLiteral("Aucune facture émise."))) << page->details()->texts().join('\n').toStdString();
    clickLinePart(*page->list(), row, CardLinePart::line);
    EXPECT_TRUE(page->details()->contractId().isEmpty());
    EXPECT_FALSE(page->details()->isVisibleTo(page));

    // The line's "⋮" offers the statuses of an active contract; suspending folds nothing away.
    clickLinePart(*page->list(), row, CardLinePart::menu);
    QMenu* menu = poppedMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entriesOf(*menu), (QStringList { QStringLiteral("Suspendre"), QStringLiteral("Terminer") }));
    // Triggering the action from code does not dismiss the popup as a click would, so the menu is
    // closed explicitly.
    menu->actions().first()->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return db().serviceContracts().findById(first.id)->status == ContractStatus::suspended; }));
}

// The heading gives the full number of invoices while the periods listed stop at twelve, latest
// first.
TEST_F(ContractsScreensTest, AnExpandedContractShowsItsTwelveLatestPeriods)
{
    const QDate today = SystemClock().now().date();
    const ServiceContract running = contract(m_customer, CalendarDay::of(today.addMonths(-14)));
    // Periods are numbered from 0, the start day, so fourteen months back gives numbers 0 to 14,
    // fifteen in all. This also holds at month ends: from 30 April the start is 28 February,
    // number 14 falls on 28 April and number 15 only on 28 May.
    ASSERT_EQ(services().invoiceDue(session()).size(), 15u);
    auto* page = showPage(new ContractsPage(context()));
    const QStringList shown = page->expand(running.id);
    EXPECT_TRUE(shown.contains(QStringLiteral("Factures (15)"))) << shown.join('\n').toStdString();
    const QStringList periods = shown.filter(QStringLiteral(" → "));
    ASSERT_EQ(periods.size(), 12);
    // The twelve latest of numbers 0 to 14 are 14 down to 3, so the first line shown is number 14
    // and the last is number 3.
    EXPECT_TRUE(periods.front().startsWith(CalendarDay::display(ContractPeriods::dueDay(running.startDay, ContractPeriod::monthly, 14))))
        << "latest first: " << periods.front().toStdString();
    EXPECT_TRUE(periods.back().startsWith(CalendarDay::display(ContractPeriods::dueDay(running.startDay, ContractPeriod::monthly, 3))));
}

// Billing runs before the switch to English, then the page and the outcome dialog are built in the
// new language.
TEST_F(ContractsScreensTest, ContractsPageAndBillingResultInEnglish)
{
    const QString today = CalendarDay::of(SystemClock().now());
    const ServiceContract running = contract(m_customer, CalendarDay::add(today, -35));
    const ServiceContract limited = contract(m_limited, today);
    const std::vector<ContractBilling> outcomes = services().invoiceDue(session());
    // Thirty-five days back gives two due periods, and the contract starting today gives a third
    // outcome, refused by the credit limit.
    ASSERT_EQ(outcomes.size(), 3u);
    services().setContractStatus(session(), limited.id, ContractStatus::suspended);
    I18n::setCurrent(AppLanguage::en);
    auto* page = showPage(new ContractsPage(context()));
    // The status chips are translated; the summary's fragments stay French.
    QStringList chips;
    for (int row = 0; row < page->list()->rowCount(); ++row)
        chips << page->list()->cardLines()->lineOf(row).chips.front().text;
    EXPECT_EQ(chips, (QStringList { QStringLiteral("Suspended"), QStringLiteral("Active") }));
    EXPECT_TRUE(page->list()->cardLines()->lineOf(1).details.contains(QStringLiteral(" par échéance")));
    page->expand(running.id);
    saveScreenshot(page, QStringLiteral("contracts_page_en.png"));
    QString title;
    answerNextDialog([&title](QWidget* dialog) {
        title = dialog->windowTitle();
        saveScreenshot(dialog, QStringLiteral("billing_result_en.png"));
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    // The dialog is opened on outcomes computed earlier, without billing again. Its title counts
    // two invoices out of three outcomes, leaving the refusal out.
    showBillingResult(context(), page, outcomes);
    EXPECT_EQ(title, QStringLiteral("2 invoice(s) issued"));
}

// Takes the screenshots in both languages, then goes through the date entries the dialog accepts
// or refuses, and ends with a refusal that comes from the service.
TEST_F(ContractsScreensTest, DialogReadsItsDatesAndCreates)
{
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        // This dialog lives on the stack and is never submitted: it is filled for the screenshot
        // and destroyed at the end of each turn. Those below are on the heap because they delete
        // themselves when closed.
        ContractDialog dialog(context(), m_window.get());
        dialog.chooseCustomer(m_customer);
        dialog.titleField()->setText(QStringLiteral("Gardiennage"));
        dialog.linesEditor()->lines()[0].service->setCurrentIndex(1);
        dialog.periodField()->setCurrentIndex(1);
        dialog.startField()->setText(QStringLiteral("01/04/2026"));
        dialog.endField()->setText(QStringLiteral("31/03/2027"));
        dialog.show();
        saveScreenshot(&dialog, language == AppLanguage::fr ? QStringLiteral("contract_dialog_fr.png") : QStringLiteral("contract_dialog_en.png"));
    }
    // The refusals expected below are written in French, and the loop ended in English.
    I18n::setCurrent(AppLanguage::fr);
    struct Case {
        QString start, end;
        // The outer optional is empty when the entry must be refused. Inside, the pair holds the
        // stored start day and end day, the latter empty for an open-ended contract.
        std::optional<std::pair<QString, std::optional<QString>>> saved;
        QString refusal;
    };
    // A blank end, even made of spaces, means no end. A month without a day is read as its last
    // day, so 3/2025 becomes 2025-03-31. An impossible date such as 31/02/2025 is refused rather
    // than moved to a neighbouring day, and so is an end before the start.
    for (const Case& c : std::vector<Case> {
             { QStringLiteral("5/3/2025"), QStringLiteral("  "), std::pair<QString, std::optional<QString>> { QStringLiteral("2025-03-05"), std::nullopt }, {} },
             { QStringLiteral("3/2025"), QStringLiteral("31/12/2025"),
               std::pair<QString, std::optional<QString>> { QStringLiteral("2025-03-31"), QStringLiteral("2025-12-31") }, {} },
             { QStringLiteral("31/02/2025"), QString(), std::nullopt,
               QStringLiteral("« Première échéance » : saisissez une date au format JJ/MM/AAAA.") },
             { QStringLiteral("01/03/2025"), QStringLiteral("bientôt"), std::nullopt, QStringLiteral("« Fin » : saisissez une date au format JJ/MM/AAAA.") },
             { QStringLiteral("01/03/2025"), QStringLiteral("28/02/2025"), std::nullopt,
               QStringLiteral("« Fin » ne peut pas précéder « Première échéance ».") } }) {
        SCOPED_TRACE(c.start.toStdString());
        auto* dialog = new ContractDialog(context(), m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        // The button is disabled until the dialog is filled in, and a click on a disabled button
        // does nothing, so the customer, title and service are set before the dates are tried.
        EXPECT_FALSE(dialog->createButton()->isEnabled());
        dialog->chooseCustomer(m_customer);
        dialog->titleField()->setText(QStringLiteral("Gardiennage"));
        dialog->linesEditor()->lines()[0].service->setCurrentIndex(1);
        EXPECT_TRUE(dialog->amountLabel()->text().startsWith(QStringLiteral("Montant par échéance : ")));
        dialog->startField()->setText(c.start);
        dialog->endField()->setText(c.end);
        // The dialog deletes itself once closed. The guarded pointer turns null at that moment, so
        // the checks below can tell before touching it.
        QPointer<ContractDialog> alive(dialog);
        dialog->createButton()->click();
        if (!c.saved) {
            // The notice names the faulty field, and the dialog keeps the text exactly as typed so
            // that it can be corrected.
            EXPECT_EQ(noticeText(), c.refusal);
            EXPECT_TRUE(alive && dialog->isVisible());
            EXPECT_EQ(dialog->endField()->text(), c.end);
            clearNotices();
            dialog->close();
            continue;
        }
        // Deletion on close is deferred to the event loop, so the result can still be read here as
        // long as no events are processed after the click.
        ASSERT_TRUE(alive && dialog->created().has_value());
        EXPECT_EQ(dialog->created()->startDay, c.saved->first);
        EXPECT_EQ(dialog->created()->endDay, c.saved->second);
        clearNotices();
    }
    // The service's refusal keeps the dialog open with everything typed.
    auto* refused = new ContractDialog(context(), m_window.get());
    refused->setAttribute(Qt::WA_DeleteOnClose);
    refused->show();
    refused->chooseCustomer(m_customer);
    // A title made of one space still leaves the button clickable, so this refusal comes at the
    // save and not from a disabled button.
    refused->titleField()->setText(QStringLiteral(" "));
    refused->linesEditor()->lines()[0].service->setCurrentIndex(1);
    refused->endField()->setText(QStringLiteral("31/12/2030"));
    refused->createButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Donnez un objet au contrat."));
    EXPECT_TRUE(refused->isVisible());
    EXPECT_TRUE(refused->createButton()->isEnabled());
    EXPECT_EQ(refused->endField()->text(), QStringLiteral("31/12/2030"));
    EXPECT_EQ(refused->linesEditor()->lines()[0].service->currentText(), QStringLiteral("Gardiennage"));
    clearNotices();
    refused->close();
}

// A line typed with its label, quantity and price but no catalogue prestation is refused naming
// it, live and at the save; « Nouvelle prestation » then makes the prestation from that line and
// fills it, so one line is priced as typed.
TEST_F(ContractsScreensTest, ALineWithoutItsPrestationIsNamedThenFilledByANewOne)
{
    auto* dialog = new ContractDialog(context(), m_window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->chooseCustomer(m_customer);
    dialog->titleField()->setText(QStringLiteral("Entretien"));
    LinesEditor* editor = dialog->linesEditor();
    // The copy holds pointers to the line's own fields. Reading them again after the new
    // prestation is made also shows that the line was filled in place and not replaced.
    const LinesEditor::Line line = editor->lines()[0];
    line.label->setText(QStringLiteral("Entretien clim"));
    line.quantity->setText(QStringLiteral("2"));
    line.price->setText(QStringLiteral("15000"));
    const QString refusal = QStringLiteral("Ligne « Entretien clim » : choisissez sa prestation dans le catalogue.");
    // The refusal takes the place of the amount while the line has no prestation, before any
    // attempt to save.
    EXPECT_EQ(dialog->amountLabel()->text(), refusal);
    // Queries the database at each call, so the same expression shows zero contracts after the
    // refusal and one after the save.
    const auto contracts = [&] { return db().serviceContracts().select().size(); };
    dialog->createButton()->click();
    EXPECT_EQ(noticeText(), refusal);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(line.price->text(), QStringLiteral("15000"));
    EXPECT_EQ(contracts(), 0u);
    clearNotices();

    ASSERT_TRUE(editor->newServiceButton());
    QStringList offered;
    // A failed assertion in here only leaves the callback. The list then stays empty, and the
    // comparison after the click reports it.
    answerNextDialog([&](QWidget* opened) {
        auto* quick = qobject_cast<QuickServiceDialog*>(opened);
        ASSERT_TRUE(quick);
        offered = { quick->nameField()->text(), quick->priceField()->text() };
        quick->createButton()->click();
    });
    editor->newServiceButton()->click();
    EXPECT_EQ(offered, (QStringList { QStringLiteral("Entretien clim"), QStringLiteral("15000") }));
    ASSERT_EQ(editor->lines().size(), 1);
    EXPECT_EQ(line.service->currentText(), QStringLiteral("Entretien clim"));
    EXPECT_EQ(line.quantity->text(), QStringLiteral("2"));
    // Two units at 15000 give 30000: the quantity typed before the prestation existed is kept and
    // counted.
    EXPECT_EQ(dialog->amountLabel()->text(), QStringLiteral("Montant par échéance : ") + formatMoney(&session(), 30000));
    QPointer<ContractDialog> alive(dialog);
    dialog->createButton()->click();
    // Either state means the dialog has closed: already deleted, or hidden with its deletion still
    // pending.
    ASSERT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
    ASSERT_EQ(contracts(), 1u);
    const std::vector<ServiceContractItem> items = db().serviceContractItems().select();
    ASSERT_EQ(items.size(), 1u);
    // The quantity typed as 2 is stored in thousandths, hence 2000, while the unit price is stored
    // as typed.
    EXPECT_EQ(items[0].quantity, 2000);
    EXPECT_EQ(items[0].unitPrice, 15000);
}

// The contract typed from the keyboard: the title, the line's label and price, « Nouvelle
// prestation » pressed by Space and its dialog confirmed by Enter; the keyboard comes back on
// the line's quantity, selected, so the count typed replaces it, and Enter creates the contract.
TEST_F(ContractsScreensTest, AKeyboardDayThroughTheContractDialog)
{
    auto* dialog = new ContractDialog(context(), m_window.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    // Focus and key presses are only meaningful once the window is really on screen, so the test
    // stops here if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    dialog->chooseCustomer(m_customer);
    QTest::keyClicks(dialog->titleField(), QStringLiteral("Entretien"));
    LinesEditor* editor = dialog->linesEditor();
    const LinesEditor::Line line = editor->lines()[0];
    QTest::keyClicks(line.label, QStringLiteral("Vidange groupe"));
    QTest::keyClicks(line.price, QStringLiteral("20000"));
    ASSERT_TRUE(editor->newServiceButton());
    answerNextDialog([](QWidget* opened) {
        auto* quick = qobject_cast<QuickServiceDialog*>(opened);
        ASSERT_TRUE(quick);
        // The name and price are already taken from the line, so Enter in the name field is enough
        // to create the prestation.
        QTest::keyClick(quick->nameField(), Qt::Key_Return);
    });
    editor->newServiceButton()->setFocus();
    QTest::keyClick(editor->newServiceButton(), Qt::Key_Space);
    EXPECT_EQ(dialog->focusWidget(), line.quantity);
    // The selection is what makes the next key replace the count. Were the 1 not selected, typing
    // 3 would add a digit to it instead of giving 3.
    EXPECT_EQ(line.quantity->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(line.quantity, QStringLiteral("3"));
    QPointer<ContractDialog> alive(dialog);
    QTest::keyClick(line.quantity, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
    const std::vector<ServiceContractItem> items = db().serviceContractItems().select();
    ASSERT_EQ(items.size(), 1u);
    // Three units in thousandths, which confirms that the 3 replaced the initial 1.
    EXPECT_EQ(items[0].quantity, 3000);
    EXPECT_EQ(items[0].unitPrice, 20000);
}

} // namespace
