// The quote screens: the editor's first state, its checks and live estimate, the detail's actions
// by status and right with invoicing through the payment dialog (a refusal kept over it), the
// list's expiry mark and filters, and the screenshots in both languages.

#include "support/database_snapshot.h"
#include "support/fixtures/accounts_ui_test.h"
#include "support/paid_by.h"
#include "support/screenshots.h"
#include "support/wait.h"
#include "support/widget_test.h"

#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/services/data/services_service.h"
#include "features/services/presentation/pages/quotes_page.h"
#include "features/services/presentation/widgets/lines_editor.h"
#include "features/services/presentation/widgets/quote_detail_dialog.h"
#include "features/services/presentation/widgets/quote_editor_dialog.h"

#include "support/fixed_clock.h"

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

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Runs the real dialogs and pages against a test database with an administrator signed in. Dialogs
// that a click opens are answered by a handler registered beforehand, while open() shows a dialog
// directly and lets the test go on.
class QuotesScreensTest : public AccountsUiTest
{
protected:
    // The base must be set up and the administrator signed in first, because the shop of every row
    // added here is read from the session.
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        const QString shop = session().establishment.id;
        // A default warehouse is added only when the shop has none, so that there are never two of
        // them.
        if (db().warehouses().select(QStringLiteral("establishment_id = ? AND is_default = 1"), { shop }).empty()) {
            WarehousesCompanion warehouse = WarehousesCompanion::insert(newId(), shop, QStringLiteral("Dépôt"), QStringLiteral("DEP"));
            warehouse.isDefault = true;
            db().warehouses().insertReturning(warehouse);
        }
        m_maintenance = addService(QStringLiteral("Maintenance"), 10000, 1800);
        // Left at the default rate of zero, so the two services differ in rate as well as in
        // price.
        m_callOut = addService(QStringLiteral("Déplacement"), 2500);
        m_customer = db().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Société Kamga")));
    }
    // The language is global to the process. It is put back to French here and not at the end of
    // the tests that change it, so that a failed assertion cannot leave English to the next test,
    // whose expected sentences are French.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        AccountsUiTest::TearDown();
    }

    // Prices are whole amounts and the sale price is what the editor proposes when the service is
    // chosen. Returns the id, which is what quote lines refer to.
    QString addService(const QString& name, qint64 price, qint64 taxRateBp = 0)
    {
        ProductsCompanion values = ProductsCompanion::insert(newId(), session().establishment.id, name);
        values.salePrice = price;
        values.taxRateBp = taxRateBp;
        values.productType = QStringLiteral("service");
        return db().products().insertReturning(values).id;
    }

    ServicesService& services() { return context().service<ServicesService>(); }

    // Stores a draft worth 14000: one unit at 10000, plus two at 2500 less the line discount of
    // 1000. The totals and balances expected further down come from these figures.
    ServiceQuote quote(const QString& validUntil = QStringLiteral("2030-01-31"))
    {
        return services().saveQuote(session(), { .customerId = m_customer.id, .title = QStringLiteral("Entretien annuel"),
                                                 .validUntil = validUntil,
                                                 .lines = { { .productId = m_maintenance, .quantity = 1000, .unitPrice = 10000 },
                                                            { .productId = m_callOut, .quantity = 2000, .unitPrice = 2500, .discount = 1000 } } });
    }

    // Builds the dialog with the context first and the window as parent last, then shows it
    // without blocking. It deletes itself once closed, so the returned pointer must not be used
    // after that; tests that wait for the closing hold a QPointer. The exposure check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    template <typename Dialog, typename... Args>
    Dialog* open(Args&&... args)
    {
        auto* dialog = new Dialog(context(), std::forward<Args>(args)..., m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    // Entry 0 is the blank one, chosen by an empty name. A name that is not in the list gives -1
    // from findText, which leaves the combo with no selection.
    static void choose(const LinesEditor::Line& line, const QString& service)
    {
        line.service->setCurrentIndex(service.isEmpty() ? 0 : line.service->findText(service));
    }

    // An empty string means that no notice is shown, so a missing notice fails a comparison
    // instead of crashing the test.
    static QString noticeText()
    {
        NoticeView* notice = Notices::current();
        return notice ? notice->findChild<QLabel*>(QStringLiteral("noticeMessage"))->text() : QString();
    }

    // Formats as the session does, so expected texts do not hard-code separators or the currency.
    QString money(qint64 amount) { return formatMoney(&session(), amount); }

    QString m_maintenance;
    QString m_callOut;
    // Kept as a whole row and not as an id, because the editor's chooseCustomer takes the customer
    // itself.
    Customer m_customer;
};

TEST_F(QuotesScreensTest, EditorStartsWithOneLineAndFollowsEveryFigure)
{
    // An empty optional opens the editor on a new quote; a QuoteView opens it on a stored one.
    auto* editor = open<QuoteEditorDialog>(std::optional<QuoteView>());
    ASSERT_EQ(editor->linesEditor()->lines().size(), 1);
    // A new quote is proposed as valid until thirty days from today.
    EXPECT_EQ(editor->validity()->text(), CalendarDay::display(CalendarDay::add(CalendarDay::of(SystemClock().now()), 30)));
    // The customer alone governs the button: it becomes enabled below while the line is still
    // blank. The other omissions are told by a notice when saving.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->chooseCustomer(m_customer);
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    const LinesEditor::Line first = editor->linesEditor()->lines()[0];
    choose(first, QStringLiteral("Maintenance"));
    EXPECT_EQ(first.price->text(), QStringLiteral("10000")); // a blank price takes the sale price
    // Any typed figure will do, provided it differs from the 2500 that the next service would
    // bring.
    first.price->setText(QStringLiteral("9000"));
    choose(first, QStringLiteral("Déplacement"));
    EXPECT_EQ(first.price->text(), QStringLiteral("9000")); // a typed price stays
    // Figures that cannot make a quote say why in place of the total, never a negative one.
    struct Case {
        // The four fields as typed, then the whole text expected in the estimate label, be it a
        // total or a reason.
        QString quantity, price, discount, global;
        QString shown;
    };
    const QString total = QStringLiteral("Total estimé : ");
    // The comma is the decimal mark, and 1,5 × 1001 = 1501.5 is rounded up to 1502. Line and
    // global discounts add up: 18000 - 500 - 1000 = 16500. A global discount equal to the 30000 of
    // the lines is allowed and gives zero; 40000 is not. A quantity that is no number is reported
    // with the name of the line's service.
    for (const Case& c : std::vector<Case> {
             { QStringLiteral("2"), QStringLiteral("9000"), QString(), QString(), total + money(18000) },
             { QStringLiteral("1,5"), QStringLiteral("1001"), QString(), QString(), total + money(1502) },
             { QStringLiteral("2"), QStringLiteral("9000"), QStringLiteral("500"), QStringLiteral("1000"), total + money(16500) },
             { QStringLiteral("2"), QStringLiteral("15000"), QString(), QStringLiteral("30000"), total + money(0) },
             { QStringLiteral("2"), QStringLiteral("15000"), QString(), QStringLiteral("40000"),
               QStringLiteral("La remise globale dépasse le total des lignes.") },
             { QStringLiteral("deux"), QStringLiteral("9000"), QString(), QStringLiteral("1000"),
               QStringLiteral("Ligne « Déplacement » : quantité, prix ou remise invalide.") } }) {
        SCOPED_TRACE(c.quantity.toStdString());
        first.quantity->setText(c.quantity);
        first.price->setText(c.price);
        first.discount->setText(c.discount);
        editor->globalDiscountField()->setText(c.global);
        // Read once the four fields are set, so the states passed through between two cases do not
        // matter.
        EXPECT_EQ(editor->estimateLabel()->text(), c.shown);
    }
    // Saving 40 000 off 30 000 is refused over the editor with the same sentence, the typing kept.
    editor->titleField()->setText(QStringLiteral("Climatisation"));
    // The last case left a word in the quantity. It is replaced so that the global discount is the
    // only fault left.
    first.quantity->setText(QStringLiteral("2"));
    first.price->setText(QStringLiteral("15000"));
    editor->globalDiscountField()->setText(QStringLiteral("40000"));
    editor->saveButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("La remise globale dépasse le total des lignes."));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->globalDiscountField()->text(), QStringLiteral("40000"));
    // The refusal must come before anything is written, not after a quote has been stored.
    EXPECT_TRUE(db().serviceQuotes().select().empty());
    clearNotices();
}

TEST_F(QuotesScreensTest, EditorNoticesThenSavesAndRewrites)
{
    auto* editor = open<QuoteEditorDialog>(std::optional<QuoteView>());
    editor->chooseCustomer(m_customer);
    editor->titleField()->setText(QStringLiteral("Climatisation"));
    // The editor's single line has no service chosen and is not counted as a line, hence a notice
    // about a missing service and not about invalid figures.
    editor->saveButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Ajoutez au moins une prestation."));
    clearNotices();
    const LinesEditor::Line line = editor->linesEditor()->lines()[0];
    choose(line, QStringLiteral("Maintenance"));
    // Choosing the service has just filled in its price, so it must be emptied to obtain an
    // incomplete line.
    line.price->clear();
    editor->saveButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Ligne « Maintenance » : quantité, prix ou remise invalide."));
    clearNotices();
    line.price->setText(QStringLiteral("10000"));
    // Well formed but not a real day: February has no 31st.
    editor->validity()->setText(QStringLiteral("31/02/2030"));
    editor->saveButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("« Valable jusqu'au » : saisissez une date au format JJ/MM/AAAA."));
    clearNotices();
    editor->validity()->setText(QStringLiteral("31/01/2030"));
    // The service's refusal keeps the editor open with everything typed.
    editor->titleField()->setText(QStringLiteral("  "));
    editor->saveButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Donnez un objet au devis."));
    clearNotices();
    EXPECT_TRUE(editor->isVisible());
    // The button has to be usable again after a refusal, otherwise the person could correct the
    // title but not save.
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    EXPECT_EQ(editor->validity()->text(), QStringLiteral("31/01/2030"));
    EXPECT_EQ(line.price->text(), QStringLiteral("10000"));
    EXPECT_EQ(line.service->currentText(), QStringLiteral("Maintenance"));
    EXPECT_TRUE(db().serviceQuotes().select().empty());
    editor->titleField()->setText(QStringLiteral("Climatisation"));
    // Saving closes the dialog, which then deletes itself. The QPointer becomes null at that
    // moment, so the wait below can test it without touching a dead object.
    QPointer<QuoteEditorDialog> alive(editor);
    editor->saveButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
    const std::vector<ServiceQuote> quotes = db().serviceQuotes().select();
    ASSERT_EQ(quotes.size(), 1u);
    // Typed as 31/01/2030 and stored in ISO form.
    EXPECT_EQ(quotes.front().validUntil, QStringLiteral("2030-01-31"));
    EXPECT_EQ(quotes.front().totalAmount, 10000);

    // Editing shows the stored lines and keeps them when saved unchanged.
    auto* again = open<QuoteEditorDialog>(std::optional<QuoteView>(services().quoteDetail(session(), quotes.front().id)));
    ASSERT_EQ(again->linesEditor()->lines().size(), 1);
    EXPECT_EQ(again->linesEditor()->lines()[0].service->currentText(), QStringLiteral("Maintenance"));
    // Three units at 10000 must give 30000 on the same id below, which shows that the stored quote
    // is rewritten and not duplicated.
    again->linesEditor()->lines()[0].quantity->setText(QStringLiteral("3"));
    again->saveButton()->click();
    EXPECT_EQ(db().serviceQuotes().findById(quotes.front().id)->totalAmount, 30000);
}

// A quote holding a salon's service is edited and saved again like any other; saved after the
// maintenance's rate was corrected in the catalogue, each line takes its product's rate of the day.
TEST_F(QuotesScreensTest, AQuoteWithASalonServiceIsSavedAgainAtTheRatesOfTheDay)
{
    // This service has a rate of its own that the test never changes, so it shows that a line
    // follows its own product and not a rate common to the quote.
    const QString braids = addService(QStringLiteral("Tresses"), 5000, 1000);
    db().beautyServices().insertReturning(BeautyServicesCompanion::insert(newId(), session().establishment.id, braids, 90));
    // Saved while the maintenance is still at 1800. The rate is changed afterwards, so the stored
    // line is out of date when the editor opens.
    const ServiceQuote saved = services().saveQuote(
        session(), { .customerId = m_customer.id, .title = QStringLiteral("Mariage"), .validUntil = QStringLiteral("2030-01-31"),
                     .lines = { { .productId = braids, .quantity = 1000, .unitPrice = 5000 },
                                { .productId = m_maintenance, .quantity = 1000, .unitPrice = 10000 } } });
    // Only the rate is filled in on this companion; name and price are not part of the correction.
    ProductsCompanion rate;
    rate.taxRateBp = 1925;
    db().products().update(rate, QStringLiteral("id = ?"), { m_maintenance });

    auto* editor = open<QuoteEditorDialog>(std::optional<QuoteView>(services().quoteDetail(session(), saved.id)));
    ASSERT_EQ(editor->linesEditor()->lines().size(), 2);
    EXPECT_EQ(editor->linesEditor()->lines()[0].service->currentText(), QStringLiteral("Tresses"));
    QPointer<QuoteEditorDialog> alive(editor);
    // Saved with nothing touched: the new rate must come from the saving itself and not from the
    // service being chosen again.
    editor->saveButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
    const std::vector<ServiceQuoteItem> items = services().quoteDetail(session(), saved.id).items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].productId, braids);
    EXPECT_EQ(items[0].taxRateBp, 1000);
    EXPECT_EQ(items[1].taxRateBp, 1925);
    // The total stays 5000 + 10000 although a rate went from 1800 to 1925: the prices include the
    // tax, so the rate changes the share of tax and not what the customer pays.
    EXPECT_EQ(db().serviceQuotes().findById(saved.id)->totalAmount, 15000);
}

// The quote typed from the keyboard once its customer is chosen: the object, the service chosen
// by an arrow (its price comes with it), the quantity and Enter, which saves and closes.
TEST_F(QuotesScreensTest, AKeyboardDayThroughTheQuoteEditor)
{
    auto* editor = open<QuoteEditorDialog>(std::optional<QuoteView>());
    editor->chooseCustomer(m_customer);
    QTest::keyClicks(editor->titleField(), QStringLiteral("Climatisation"));
    const LinesEditor::Line line = editor->linesEditor()->lines()[0];
    // The combo needs the focus for the arrow keys to act as they would for a person at the
    // keyboard.
    line.service->setFocus();
    // One step down from the blank entry reaches Déplacement and the next reaches Maintenance,
    // although Maintenance was created first: the test depends on the order of the list, not on
    // that of creation.
    QTest::keyClick(line.service, Qt::Key_Down);
    EXPECT_EQ(line.service->currentText(), QStringLiteral("Déplacement"));
    line.price->clear(); // so that the next service brings its own price
    QTest::keyClick(line.service, Qt::Key_Down);
    EXPECT_EQ(line.service->currentText(), QStringLiteral("Maintenance"));
    EXPECT_EQ(line.price->text(), QStringLiteral("10000"));
    // The quantity already has a value. Without the selection, the 2 would be added to it instead
    // of replacing it.
    line.quantity->selectAll();
    QTest::keyClicks(line.quantity, QStringLiteral("2"));
    EXPECT_EQ(editor->estimateLabel()->text(), QStringLiteral("Total estimé : ") + money(20000));
    QPointer<QuoteEditorDialog> alive(editor);
    // Enter is sent to the quantity field and not to the button, to check that saving works from
    // where the typing ends.
    QTest::keyClick(line.quantity, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
    const std::vector<ServiceQuote> quotes = db().serviceQuotes().select();
    ASSERT_EQ(quotes.size(), 1u);
    EXPECT_EQ(quotes.front().totalAmount, 20000);
}

// From the quotes page: the new quote typed and saved by Enter opens its detail, closed by
// Escape; the keyboard is then back in the list's search.
TEST_F(QuotesScreensTest, AfterANewQuoteAndItsDetailTheSearchHasTheKeyboard)
{
    auto* page = showPage(new QuotesPage(context()));
    ASSERT_TRUE(page->newButton());
    QString detailTitle;
    // Registered before the click below, which does not return until the editor and the detail
    // that follows are both closed.
    answerNextDialog([&](QWidget* opened) {
        auto* editor = qobject_cast<QuoteEditorDialog*>(opened);
        // An ASSERT inside the handler leaves the handler only; the test function itself goes on.
        ASSERT_TRUE(editor);
        editor->chooseCustomer(m_customer);
        QTest::keyClicks(editor->titleField(), QStringLiteral("Climatisation"));
        const LinesEditor::Line line = editor->linesEditor()->lines()[0];
        choose(line, QStringLiteral("Maintenance"));
        // Registered before Enter is pressed, since saving opens the detail straight away and
        // nothing else would be there to close it.
        answerNextDialog([&](QWidget* detail) {
            detailTitle = detail->windowTitle();
            QTest::keyClick(detail, Qt::Key_Escape);
        });
        QTest::keyClick(line.quantity, Qt::Key_Return);
    });
    page->newButton()->click();
    // The title was noted while the detail was open, since the dialog may no longer exist here. An
    // empty text would mean that the detail never appeared.
    EXPECT_TRUE(detailTitle.endsWith(QStringLiteral(" — Climatisation"))) << detailTitle.toStdString();
    EXPECT_EQ(db().serviceQuotes().select().size(), 1u);
    EXPECT_EQ(page->window()->focusWidget(), page->searchField());
}

TEST_F(QuotesScreensTest, DetailOffersTheActionsOfItsStatusAndRights)
{
    // What remains when a quote can no longer be acted on, be it by its status or by the rights of
    // the person.
    const QStringList pdfClose { QStringLiteral("pdfButton"), QStringLiteral("closeButton") };
    struct Case {
        QString status;
        QStringList actions;
    };
    // The lists are compared in order, so the position of the buttons is checked too. A sent quote
    // loses the button that marks it as sent, an accepted one can no longer be edited but can
    // still be invoiced, and a refused one has to be reopened before invoicing.
    const std::vector<Case> cases {
        { QuoteStatus::draft, { QStringLiteral("pdfButton"), QStringLiteral("editButton"), QStringLiteral("cancelQuoteButton"),
                                QStringLiteral("sentButton"), QStringLiteral("refusedButton"), QStringLiteral("acceptedButton"),
                                QStringLiteral("invoiceButton"), QStringLiteral("closeButton") } },
        { QuoteStatus::sent, { QStringLiteral("pdfButton"), QStringLiteral("editButton"), QStringLiteral("cancelQuoteButton"),
                               QStringLiteral("refusedButton"), QStringLiteral("acceptedButton"), QStringLiteral("invoiceButton"),
                               QStringLiteral("closeButton") } },
        { QuoteStatus::accepted, { QStringLiteral("pdfButton"), QStringLiteral("cancelQuoteButton"), QStringLiteral("invoiceButton"),
                                   QStringLiteral("closeButton") } },
        { QuoteStatus::refused, { QStringLiteral("pdfButton"), QStringLiteral("cancelQuoteButton"), QStringLiteral("reopenButton"),
                                  QStringLiteral("closeButton") } },
        { QuoteStatus::cancelled, pdfClose },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        const ServiceQuote created = quote();
        // A new quote is already a draft, so there is no status to set for that case.
        if (c.status != QuoteStatus::draft)
            services().setQuoteStatus(session(), created.id, c.status);
        auto* detail = open<QuoteDetailDialog>(created.id);
        EXPECT_EQ(detail->shownActions(), c.actions);
        detail->close();
    }
    // Invoicing with no amount entered: the quote is invoiced, only the PDF and closing remain.
    const ServiceQuote created = quote();
    auto* detail = open<QuoteDetailDialog>(created.id);
    EXPECT_TRUE(detail->texts().contains(QStringLiteral("Total TTC ") + money(14000)));
    // The whole amount in cash with no cash session open: refused over the payment dialog, left
    // open with the amounts, and nothing written.
    const DatabaseSnapshot before = databaseSnapshot(db());
    RefusedPress refused;
    answerNextDialog([&](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_TRUE(payment);
        // The press and the check are passed as functions, so the database is compared while the
        // payment dialog is still open. The texts found before and after the refusal come back in
        // refused.
        refused = pressExpectingRefusal(payment, [payment] { payment->confirmButton()->click(); },
                                        [&] { EXPECT_EQ(databaseSnapshot(db()), before); });
    });
    detail->action(QStringLiteral("invoiceButton"))->click();
    EXPECT_EQ(refused.refusal, QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    // The payment dialog proposes the whole 14000 in cash, which is why confirming it untouched
    // runs into the missing cash session.
    EXPECT_TRUE(refused.typed.contains(QStringLiteral("14000")));
    EXPECT_EQ(refused.kept, refused.typed);
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_EQ(detail->view()->quote.status, QuoteStatus::draft);
    answerNextDialog([](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_TRUE(payment);
        // Clearing the fields enters no payment at all, so no cash session is needed and the quote
        // is invoiced on credit.
        for (QLineEdit* field : payment->findChildren<QLineEdit*>())
            field->clear();
        payment->confirmButton()->click();
    });
    detail->action(QStringLiteral("invoiceButton"))->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Facture émise."));
    EXPECT_EQ(detail->view()->quote.status, QuoteStatus::invoiced);
    EXPECT_EQ(detail->shownActions(), pdfClose);
    // Nothing was paid, so the whole total is still owed.
    EXPECT_EQ(db().sales().findById(*detail->view()->quote.saleId)->balanceDue, 14000);
    // A reader sees no status action.
    const QString shown = quote().id;
    narrowSessionTo({ QStringLiteral("services.view") });
    auto* reader = open<QuoteDetailDialog>(shown);
    EXPECT_EQ(reader->shownActions(), pdfClose);
}

TEST_F(QuotesScreensTest, AQuoteInvoicedByTransferGivesNoChangeOnTheCashNobodyHandedOver)
{
    // The method must exist before the payment dialog is opened, so that it can be offered there.
    const QString transfer = db().paymentMethods()
                                 .insertReturning(PaymentMethodsCompanion::insert(newId(), session().establishment.id, QStringLiteral("Virement"),
                                                                                  QStringLiteral("bank_transfer")))
                                 .id;
    const ServiceQuote created = quote();
    auto* detail = open<QuoteDetailDialog>(created.id);
    PaidBy paid;
    // The 14000 are moved from the proposed cash to the transfer. The cash field must not keep the
    // amount, or the payment would look doubled and change would be announced.
    answerNextDialog([&](QWidget* dialog) { paid = payWholeBy(dialog, "bank_transfer", 14000); });
    detail->action(QStringLiteral("invoiceButton"))->click();
    ASSERT_TRUE(paid.opened);
    EXPECT_EQ(paid.cashLeft, QString());
    EXPECT_EQ(paid.change, QString());
    // A single input: the emptied cash field does not add a payment of zero beside the transfer.
    ASSERT_EQ(paid.inputs.size(), 1U);
    EXPECT_EQ(paid.inputs.front().paymentMethodId, transfer);
    const ServiceQuote invoiced = *db().serviceQuotes().findById(created.id);
    EXPECT_EQ(invoiced.status, QuoteStatus::invoiced);
    ASSERT_TRUE(invoiced.saleId);
    EXPECT_EQ(db().sales().findById(*invoiced.saleId)->balanceDue, 0);
}

TEST_F(QuotesScreensTest, AnExpiredQuoteIsInvoicedOnceThePersonSaysSo)
{
    // Valid until today, so the quote is still good when it is saved. The clock then moves one day
    // on, the first day on which it counts as expired.
    const QString lastDay = CalendarDay::of(SystemClock().now());
    const ServiceQuote created = quote(lastDay);
    FixedClock clock(SystemClock().now().addDays(1));
    auto* detail = open<QuoteDetailDialog>(created.id);
    EXPECT_TRUE(detail->texts().contains(QStringLiteral("Expiré : prolongez la validité (Modifier) avant de l'accepter.")));
    // Taken after the detail is open and before the question, so it covers the cancelled attempt
    // from start to end.
    const DatabaseSnapshot before = databaseSnapshot(db());
    // Asked first; « Annuler » keys no payment and changes nothing.
    QString question;
    QStringList after;
    answerNextDialog([&](QWidget* dialog) {
        if (auto* message = dialog->findChild<QLabel*>(QStringLiteral("confirmMessage")))
            question = message->text();
        // Waits for whatever dialog opens after the refusal to confirm, notes its class and closes
        // it. It is set before the click, as a payment dialog could follow at once.
        answerNextDialog([&](QWidget* next) {
            after << QString::fromLatin1(next->metaObject()->className());
            qobject_cast<QDialog*>(next)->reject();
        });
        dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    });
    detail->action(QStringLiteral("invoiceButton"))->click();
    // Normally nothing has opened and the handler above is still waiting. A plain dialog is run to
    // use it up; left in place, it would catch the confirmation of the second attempt.
    if (after.isEmpty()) {
        QDialog drain(m_window.get());
        drain.exec();
    }
    EXPECT_EQ(question, QStringLiteral("Ce devis a expiré le %1 : le facturer quand même ?").arg(CalendarDay::display(lastDay)));
    // The plain dialog is the only one that may have been seen. A PaymentDialog in the list would
    // mean that the cancelled question still led to a payment.
    EXPECT_EQ(after, QStringList { QStringLiteral("QDialog") }) << "a payment was asked after « Annuler »";
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_TRUE(detail->isVisible());

    // Confirmed, the payment dialog follows and the quote is invoiced with its lines as they stand.
    answerNextDialog([](QWidget* dialog) {
        answerNextDialog([](QWidget* next) {
            auto* payment = qobject_cast<PaymentDialog*>(next);
            ASSERT_TRUE(payment);
            for (QLineEdit* field : payment->findChildren<QLineEdit*>())
                field->clear();
            payment->confirmButton()->click();
        });
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    detail->action(QStringLiteral("invoiceButton"))->click();
    const ServiceQuote invoiced = *db().serviceQuotes().findById(created.id);
    EXPECT_EQ(invoiced.status, QuoteStatus::invoiced);
    ASSERT_TRUE(invoiced.saleId);
    // The total is that of the original quote: invoicing after the expiry does not price the lines
    // again.
    EXPECT_EQ(db().sales().findById(*invoiced.saleId)->totalAmount, created.totalAmount);
}

TEST_F(QuotesScreensTest, ListMarksExpiredQuotesAndFilters)
{
    const QString today = CalendarDay::of(SystemClock().now());
    // This quote is saved under the real date and the clock is then moved one day, which makes it
    // the expired one; the other is valid for years.
    const ServiceQuote old = quote(today);
    const ServiceQuote later = quote(QStringLiteral("2030-01-31"));
    services().setQuoteStatus(session(), later.id, QuoteStatus::sent);
    FixedClock clock(SystemClock().now().addDays(1));
    auto* page = showPage(new QuotesPage(context()));
    ASSERT_EQ(page->rows().size(), 2u);
    const QStringList subtitles = page->subtitles();
    // Exactly one mark: the expired draft carries it and the sent quote does not.
    EXPECT_TRUE(subtitles.filter(QStringLiteral(" (expiré)")).size() == 1) << subtitles.join('\n').toStdString();
    // Found by the status stored in the entry and not by its label, so the wording of the filter
    // may change freely.
    page->statusFilter()->setCurrentIndex(page->statusFilter()->findData(QuoteStatus::sent));
    ASSERT_EQ(page->rows().size(), 1u);
    EXPECT_EQ(page->rows().front().first.id, later.id);
    page->statusFilter()->setCurrentIndex(0);
    // Typed in lower case against « Société Kamga », so the search must ignore case. Both quotes
    // have this customer and both remain.
    QTest::keyClicks(page->searchField(), QStringLiteral("kamga"));
    EXPECT_EQ(page->rows().size(), 2u);
    // The keys are added to what is there, making « kamgazz », which matches nothing.
    QTest::keyClicks(page->searchField(), QStringLiteral("zz"));
    EXPECT_TRUE(page->rows().empty());
    // The status chosen stays for the run and shows again; the search starts empty at each visit.
    page->statusFilter()->setCurrentIndex(page->statusFilter()->findData(QuoteStatus::sent));
    auto* again = showPage(new QuotesPage(context()));
    EXPECT_EQ(again->statusFilter()->currentData().toString(), QuoteStatus::sent);
    EXPECT_TRUE(again->searchField()->text().isEmpty());
    ASSERT_EQ(again->rows().size(), 1u);
    EXPECT_EQ(again->rows().front().first.id, later.id);
    // The chosen status outlives the page, so it is reset; otherwise the pages shown below would
    // open with the expired draft filtered out.
    again->statusFilter()->setCurrentIndex(0);

    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the page and dialogs are created, so that they are built in the language of
        // the screenshot.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        auto* shown = showPage(new QuotesPage(context()));
        saveScreenshot(shown, QStringLiteral("quotes_page") + suffix);
        auto* detail = open<QuoteDetailDialog>(old.id);
        saveScreenshot(detail, QStringLiteral("quote_detail_expired") + suffix);
        detail->close();
        auto* editor = open<QuoteEditorDialog>(std::optional<QuoteView>(services().quoteDetail(session(), later.id)));
        saveScreenshot(editor, QStringLiteral("quote_editor") + suffix);
        editor->close();
    }
}

TEST_F(QuotesScreensTest, ScreenshotsOfEveryStatusAndAnInvoicedQuote)
{
    // One quote per status, a draft whose validity ended yesterday, and the invoiced one's sale.
    const QString today = CalendarDay::of(SystemClock().now());
    // Valid until today, so it is the only one to expire when the clock moves; the others keep the
    // default day in 2030.
    const ServiceQuote expired = quote(today);
    for (const QString& status : { QuoteStatus::sent, QuoteStatus::accepted, QuoteStatus::refused, QuoteStatus::cancelled })
        services().setQuoteStatus(session(), quote().id, status);
    quote();
    const ServiceQuote invoiced = quote();
    // Invoiced with no payment, directly through the service, since the payment dialog is not what
    // is being shown here.
    services().invoiceQuote(session(), invoiced.id, {});
    FixedClock clock(SystemClock().now().addDays(1));
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        m_window->resize(1100, 700);
        auto* page = showPage(new QuotesPage(context()));
        // Seven rows: the expiring draft, the four statuses of the loop, a plain draft and the
        // invoiced quote.
        ASSERT_TRUE(waitUntil([&] { return page->rows().size() == 7u; }));
        EXPECT_EQ(page->subtitles().filter(language == AppLanguage::fr ? QStringLiteral(" (expiré)") : QStringLiteral(" (expired)")).size(), 1)
            << page->subtitles().join('\n').toStdString();
        saveScreenshot(page, QStringLiteral("quotes_every_status") + suffix);
        // The chips speak the interface's language; the status filter keeps its French labels.
        QSet<QString> chips;
        // Collected in a set, as the two drafts share a label: seven rows give six different
        // chips. The expired quote keeps its draft chip, its expiry being told in the subtitle.
        for (int row = 0; row < page->list()->rowCount(); ++row)
            chips << page->list()->cardLines()->lineOf(row).chips.front().text;
        const QSet<QString> expectedChips = language == AppLanguage::fr
            ? QSet<QString> { QStringLiteral("Brouillon"), QStringLiteral("Envoyé"), QStringLiteral("Accepté"), QStringLiteral("Refusé"),
                              QStringLiteral("Facturé"), QStringLiteral("Annulé") }
            : QSet<QString> { QStringLiteral("Draft"), QStringLiteral("Sent"), QStringLiteral("Accepted"), QStringLiteral("Refused"),
                              QStringLiteral("Invoiced"), QStringLiteral("Cancelled") };
        EXPECT_EQ(chips, expectedChips);
        QStringList entries;
        // Starts at 1 because entry 0 is the one that filters nothing.
        for (int i = 1; i < page->statusFilter()->count(); ++i)
            entries << page->statusFilter()->itemText(i);
        EXPECT_EQ(entries, (QStringList { QStringLiteral("Brouillon"), QStringLiteral("Envoyé"), QStringLiteral("Accepté"),
                                          QStringLiteral("Refusé"), QStringLiteral("Facturé"), QStringLiteral("Annulé") }));
        auto* detail = open<QuoteDetailDialog>(invoiced.id);
        EXPECT_EQ(detail->shownActions(), (QStringList { QStringLiteral("pdfButton"), QStringLiteral("closeButton") }));
        saveScreenshot(detail, QStringLiteral("quote_detail_invoiced") + suffix);
        detail->close();
    }
    // Expiry is worked out from the validity and the day, never stored: the quote shown as expired
    // is still a draft in the database.
    EXPECT_EQ(db().serviceQuotes().findById(expired.id)->status, QuoteStatus::draft);
}

} // namespace
