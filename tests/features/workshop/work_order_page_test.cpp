// The work-order page offscreen: one order walked from reception to delivery through the page's
// buttons (the quote written as a PDF, the works started and completed, the customer's message,
// the delivery with its payment and the sale), the lines card and its footer, the reception
// card's late row, and an order of another establishment or an unknown one.

#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"
#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/work_order_page.h"
#include "features/workshop/presentation/widgets/item_dialog.h"
#include "features/workshop/presentation/widgets/task_dialog.h"
#include "features/workshop/presentation/widgets/work_order_flows.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/platform/desktop_launcher.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"
#include "features/inventory/data/inventory_service.h"
#include "features/cash/data/cash_service.h"
#include "features/messaging/send_dialog.h"

#include "shared/documents/document_readers.h"

#include "core/attachments/attachment_service.h"
#include "shared/widgets/attachments_panel.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/session_money.h"

#include "workshop_ui_test.h"

#include "support/folded_search.h"
#include "support/database_snapshot.h"
#include "support/fixed_clock.h"
#include "support/paid_by.h"
#include "support/screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QBuffer>
#include <QImage>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Gives the tests a customer, a stocked part at 5000 and a labour product at 10000, under a fixed
// clock. Two effects that would reach the real machine are diverted: files written under HOME land
// in the test's own folder, and links handed to the desktop are kept in m_opened.
class WorkOrderPageTest : public WorkshopUiTest
{
protected:
    void SetUp() override
    {
        // HOME belongs to the whole process, so its value is kept here for TearDown to put back.
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("home"))));
        // Answers true so that the calling code goes on as if the link had been opened.
        DesktopLauncher::recordInstead([this](const QUrl& url) {
            m_opened << url;
            return true;
        });
        m_rights.remove(QStringLiteral("workshop.update"));
        // Runs after HOME, the recorder and the rights are set, so that they are in place for
        // whatever the base prepares.
        WorkshopUiTest::SetUp();
        const QString shop = session().establishment.id;
        // The phone is typed in local form with spaces, which lets the messaging step check how it
        // is turned into an international number.
        CustomersCompanion customer = CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"));
        customer.phone = QStringLiteral("699 00 11 22");
        m_customer = db().customers().insertReturning(customer).id;
        m_part = product(QStringLiteral("Filtre à huile"), 5000, true);
        m_labour = product(QStringLiteral("Main-d'œuvre"), 10000, false);
        // Ten units in stock, in thousandths, at a cost of 2000 each. Starting an order with this
        // part needs something to issue.
        InventoryService(db()).receive(session(), m_part, 10000, 2000, QStringLiteral("Stock initial"));
    }

    void TearDown() override
    {
        // The recorder captures this fixture, so it is taken out before the fixture is destroyed.
        DesktopLauncher::recordInstead({});
        qputenv("HOME", m_savedHome);
        WorkshopUiTest::TearDown();
    }

    // Lists the action buttons in the order the page gives them. A button without text is named by
    // its tooltip, so one that shows an icon alone still appears in the comparison.
    QStringList labels(WorkOrderPage* page)
    {
        QStringList texts;
        for (QAbstractButton* button : page->actionButtons())
            texts << (button->text().isEmpty() ? button->toolTip() : button->text());
        return texts;
    }

    // Clicks the control once the page shows it, then waits for the page to be redrawn.
    bool click(WorkOrderPage* page, const QString& label)
    {
        // The action may appear only after the page has reloaded, so its absence is waited out
        // before it counts as a failure.
        if (!waitUntil([&] { return page->action(label) != nullptr; }))
            return false;
        // Looks the button up again instead of keeping a pointer from the wait. If the click opens
        // a modal dialog, the call comes back once that dialog is closed; tests that need the new
        // state of the page then wait for it themselves.
        page->action(label)->click();
        return true;
    }

    // A member, so the time is already fixed when SetUp runs. Tests that print dates rely on this
    // default of 10 March 2026 at 10:00.
    FixedClock m_clock { QDateTime(QDate(2026, 3, 10), QTime(10, 0)) };
    QByteArray m_savedHome;
    QList<QUrl> m_opened;
    QString m_customer;
    QString m_part;
    QString m_labour;
};

// Walks one order through its statuses, alternating clicks on the page with direct calls to the
// service. After a direct call the page has to pick up the change by itself, which is why a
// waitUntil usually follows. The steps depend on each other: lines before the quote, start before
// completion, completion before delivery.
TEST_F(WorkOrderPageTest, OneOrderFromReceptionToDelivery)
{
    // Received two days ago, promised for yesterday: late today.
    m_clock.fixAt(QDateTime(QDate(2026, 3, 8), QTime(9, 0)));
    const WorkOrder order = service().createOrder(
        session(), { .customerId = m_customer, .description = QStringLiteral("Vidange"), .promisedDay = QStringLiteral("2026-03-09") });
    // The clock moves on before the page is built, so the page sees a promised day, the 9th, that
    // is already past.
    m_clock.fixAt(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    auto* page = showPage(new WorkOrderPage(context(), order.id));
    EXPECT_EQ(page->titleText(), order.reference);
    // No line yet: the quote cannot be issued.
    ASSERT_TRUE(page->action(QStringLiteral("Établir le devis")));
    EXPECT_FALSE(page->action(QStringLiteral("Établir le devis"))->isEnabled());
    EXPECT_TRUE(page->infoTexts().contains(QStringLiteral("Prévu pour le 09/03/2026 — en retard")));

    // Written behind the page's back: the page gets no call and must show the two lines on its
    // own.
    service().addItem(session(), order.id, m_part, 1000, std::nullopt);
    service().addItem(session(), order.id, m_labour, 1500, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return page->lineTexts().size() == 2; }));
    // Expected amounts go through the same formatter and session as the page, so the test does not
    // depend on how the currency is written.
    const auto money = [&](qint64 amount) { return formatMoney(&session(), amount); };
    // A quantity of 1000 reads as 1 and 1500 as 1,5. A part shows its stock state, here still
    // planned, while labour has none to show: 10000 × 1,5 gives 15000.
    EXPECT_EQ(page->lineTexts()[0], QStringLiteral("Filtre à huile — ") + money(5000) + QStringLiteral(" × 1 — Prévue — ") + money(5000));
    EXPECT_EQ(page->lineTexts()[1], QStringLiteral("Main-d'œuvre — ") + money(10000) + QStringLiteral(" × 1,5 — ") + money(15000));
    // Parts and labour are summed apart, 5000 and 15000, and together make the 20000 of the total.
    // The taxes are a share of that total, not an addition to it.
    EXPECT_EQ(page->itemsFooter(), (QStringList { QStringLiteral("Pièces : ") + money(5000), QStringLiteral("Main-d'œuvre : ") + money(15000),
                                                  QStringLiteral("dont taxes : ") + money(0), QStringLiteral("TOTAL  ") + money(20000) }));

    ASSERT_TRUE(click(page, QStringLiteral("Établir le devis")));
    // The order returned by createOrder is a copy from before the quote, so the number has to be
    // read from the database again.
    const WorkOrder quoted = *db().workOrders().findById(order.id);
    ASSERT_TRUE(quoted.quoteNumber);
    // The file is looked for under the redirected HOME and is named after the quote number.
    const QString pdf = QDir(m_folder.filePath(QStringLiteral("home"))).filePath(QStringLiteral("Documents/OStrel/Atelier/")
                                                                                + *quoted.quoteNumber + QStringLiteral(".pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    // The text of the PDF is read only where pdftotext is installed; elsewhere the test stops at
    // the existence of the file.
    if (DocumentReaders::has(QStringLiteral("pdftotext"))) {
        const auto read = DocumentReaders::run(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
        ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
        // Narrow and ordinary no-break spaces become plain spaces in the extracted text, and the
        // expected total gets the same treatment. Without it, two amounts that look alike could
        // fail to match.
        const QString text = QString(read.out).replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
        const QString total = formatMoney(&session(), 20000).replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
        // Each search starts where the previous match was found, so the texts must appear in this
        // order and not merely somewhere in the document.
        qsizetype at = 0;
        for (const QString& expected : { QStringLiteral("DEVIS"), *quoted.quoteNumber, QStringLiteral("Jean Mbarga"),
                                         QStringLiteral("Filtre à huile"), QStringLiteral("Main-d'œuvre"), total }) {
            at = text.indexOf(expected, at);
            EXPECT_GE(at, 0) << expected.toStdString() << " in order in\n" << text.toStdString();
            // A missing text gives -1, which indexOf would take as a start from the last
            // character. Going back to 0 keeps one missing text from making the following ones
            // fail too.
            at = std::max<qsizetype>(at, 0);
        }
    }

    // Accepting the quote also starts the work, and the part's line then changes from planned to
    // out of stock.
    ASSERT_TRUE(click(page, QStringLiteral("Devis accepté — démarrer")));
    ASSERT_TRUE(waitUntil([&] { return page->lineTexts()[0].contains(QStringLiteral("Sortie du stock")); }));
    // The task is created without a technician, then moved through inProgress to done, so the page
    // has to show both the name it gained and its final state.
    const WorkOrderTask task = service().addTask(session(), order.id, std::nullopt, QStringLiteral("Vidanger"));
    service().setTaskStatus(session(), task.id, TaskStatus::inProgress);
    service().setTaskStatus(session(), task.id, TaskStatus::done);
    // Taking the free task up made it the user's.
    const QString done = QStringLiteral("Vidanger · ") + session().user.fullName + QStringLiteral(" (Terminée)");
    ASSERT_TRUE(waitUntil([&] { return page->taskTexts() == QStringList { done }; }))
        << page->taskTexts().join(QStringLiteral("; ")).toStdString();

    ASSERT_TRUE(click(page, QStringLiteral("Travaux terminés")));
    ASSERT_TRUE(waitUntil([&] { return page->action(QStringLiteral("Livrer et facturer")) != nullptr; }));
    // Completed: no longer late, and the message names the order without asset.
    EXPECT_TRUE(page->infoTexts().contains(QStringLiteral("Prévu pour le 09/03/2026")));
    // The comparison covers the order of the buttons as well as their presence. The quote and
    // start actions are gone once the work is completed.
    EXPECT_EQ(labels(page), (QStringList { QStringLiteral("Modifier la réception"), QStringLiteral("Ordre de réparation"),
                                           QStringLiteral("Prévenir le client"), QStringLiteral("Reprendre"),
                                           QStringLiteral("Livrer et facturer"), QStringLiteral("Annuler l'ordre de travail") }));
    // The message is checked first as named values, then below as the full sentence in the dialog.
    // An order without an asset falls back to a general word for what is ready.
    const auto message = WorkOrderPage::readyMessage(*page->detail());
    EXPECT_EQ(message.at(QStringLiteral("detail")), QStringLiteral("commande"));
    EXPECT_EQ(message.at(QStringLiteral("numero")), order.reference);
    // "Prévenir le client" opens the send dialog with the customer's phone and the message; its
    // WhatsApp link goes to the recorder, never to a browser.
    answerNextDialog([&](QWidget* opened) {
        // The handler is registered before the click because a modal dialog keeps the click from
        // returning: nothing after it could reach the dialog while it is open.
        auto* send = qobject_cast<SendDialog*>(opened);
        ASSERT_TRUE(send);
        EXPECT_EQ(send->phoneField()->text(), QStringLiteral("699 00 11 22"));
        EXPECT_EQ(send->messageField()->toPlainText(),
                  QStringLiteral("Bonjour Jean Mbarga, votre commande (n° ") + order.reference + QStringLiteral(") est prêt chez ")
                      + session().organization.name + QStringLiteral(". Nous vous attendons !"));
        send->whatsAppButton()->click();
    });
    ASSERT_TRUE(click(page, QStringLiteral("Prévenir le client")));
    // No wait is needed: by the time the click returns, the dialog has been answered and its link
    // recorded.
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.first().host(), QStringLiteral("wa.me"));
    // The local 699 00 11 22 loses its spaces and gains the prefix 237 in the link.
    EXPECT_EQ(m_opened.first().path(), QStringLiteral("/237699001122"));
    EXPECT_TRUE(QUrlQuery(m_opened.first()).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded).contains(order.reference));

    // A deposit is taken off what the delivery asks.
    service().addDeposit(session(), order.id, 5000, m_card, QStringLiteral("TPE-1"));
    // The deposit has to show on the page before the delivery is clicked, so that the amount asked
    // is worked out with it.
    ASSERT_TRUE(waitUntil([&] { return page->depositTexts().size() == 1; }));
    // A cash payment is refused without an open session, so one is opened, with nothing in the
    // drawer.
    CashService(db()).open(session(), 0);
    // Finds the establishment's first payment method that counts as cash, by its flag and not by
    // its name.
    const QString cash = db().paymentMethods()
                             .select(QStringLiteral("establishment_id = ? AND affects_cash = 1"), { session().establishment.id },
                                     QStringLiteral("rowid"))
                             .front()
                             .id;
    // Starts at a value no payment can give, so a dialog that never opened is told apart from one
    // that asked for 0.
    qint64 asked = -1;
    QString changeShown;
    answerNextDialog([&](QWidget* opened) {
        auto* payment = qobject_cast<PaymentDialog*>(opened);
        ASSERT_TRUE(payment);
        // Read before anything is typed: this is what the dialog offers by itself, and its sum is
        // the amount asked from the customer.
        const std::optional<std::vector<PaymentInput>> offered = payment->collect();
        ASSERT_TRUE(offered);
        asked = 0;
        for (const PaymentInput& input : *offered)
            asked += input.amount;
        // Paid in cash with a larger note: the sale dialog shows the change.
        for (QLineEdit* field : payment->findChildren<QLineEdit*>())
            field->clear();
        // With the offered amounts cleared, the payment is in cash alone. The 15000 asked plus
        // 5000 makes a note of 20000, hence a change of 5000.
        ASSERT_TRUE(payment->field(cash));
        payment->field(cash)->setText(QString::number(asked + 5000));
        // The sale dialog opens as a result of confirming the payment, so its handler must be
        // registered from inside this one, before the confirm button is clicked.
        answerNextDialog([&](QWidget* sale) {
            EXPECT_TRUE(qobject_cast<SaleDetailDialog*>(sale));
            // The label is found by its object name. If it is missing the text becomes "none", so
            // the comparison after the delivery fails with a readable value instead of a crash.
            const auto* change = sale->findChild<QLabel*>(QStringLiteral("changeAmount"));
            changeShown = change ? change->text() : QStringLiteral("none");
            qobject_cast<QDialog*>(sale)->reject();
        });
        payment->confirmButton()->click();
    });
    ASSERT_TRUE(click(page, QStringLiteral("Livrer et facturer")));
    EXPECT_EQ(asked, 15000);  // 20 000 less the 5 000 held
    EXPECT_EQ(changeShown, formatMoney(&session(), 5000));
    const WorkOrder delivered = *db().workOrders().findById(order.id);
    EXPECT_EQ(delivered.status, WorkOrderStatus::delivered);
    ASSERT_TRUE(delivered.saleId);
    const Sale sale = *db().sales().findById(*delivered.saleId);
    // Waits for the reloaded order and for the redrawn buttons together, since the labels are
    // compared right after.
    ASSERT_TRUE(waitUntil([&] { return page->detail()->order.status == WorkOrderStatus::delivered && page->actionButtons().size() == 2; }));
    EXPECT_EQ(labels(page), (QStringList { QStringLiteral("Ordre de réparation"), QStringLiteral("Facture ") + sale.invoiceNumber }));
    // The last part of a deposit's text is its state: the delivery has charged this one to the
    // sale.
    EXPECT_EQ(page->depositTexts().first().section(QStringLiteral(" · "), -1), QStringLiteral("Imputé"));
}

// Delivers without a page, by calling deliverFlow directly. No cash session is open, which a
// payment by card does not need. The amount due is one hour-unit of labour at 10000, paid whole by
// card, and the sale must then speak neither of cash nor of change.
TEST_F(WorkOrderPageTest, ADeliveryPaidByCardGivesNoChangeOnTheCashNobodyHandedOver)
{
    const WorkOrder order = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Freins") });
    service().addItem(session(), order.id, m_labour, 1000, std::nullopt);
    service().start(session(), order.id);
    service().complete(session(), order.id);
    const WorkOrderDetail detail = *service().detail(session().establishment.id, order.id);
    const qint64 due = detail.dueAtDelivery();
    PaidBy paid;
    answerNextDialog([&](QWidget* opened) {
        // Registered before the payment is made, since paying is what brings up the sale dialog.
        answerNextDialog([](QWidget* sale) { qobject_cast<QDialog*>(sale)->reject(); });
        paid = payWholeBy(opened, "card", due);
    });
    deliverFlow(context(), m_window.get(), detail);
    // Checked before the texts: if the dialog had never opened, blank texts would prove nothing.
    ASSERT_TRUE(paid.opened);
    EXPECT_EQ(paid.cashLeft, QString());
    EXPECT_EQ(paid.change, QString());
    ASSERT_EQ(paid.inputs.size(), 1U);
    EXPECT_EQ(paid.inputs.front().paymentMethodId, m_card);
    const WorkOrder delivered = *db().workOrders().findById(order.id);
    EXPECT_EQ(delivered.status, WorkOrderStatus::delivered);
    ASSERT_TRUE(delivered.saleId);
}

// A refusal at the last step must cost the user nothing: the dialog stays open with the typed
// amount, and neither the sale nor the status of the order is written.
TEST_F(WorkOrderPageTest, ARefusedDeliveryKeepsThePaymentDialogOpenWithTheAmounts)
{
    const WorkOrder order = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Freins") });
    service().addItem(session(), order.id, m_labour, 1000, std::nullopt);
    service().start(session(), order.id);
    service().complete(session(), order.id);
    const WorkOrderDetail detail = *service().detail(session().establishment.id, order.id);
    const QString cash = db().paymentMethods()
                             .select(QStringLiteral("establishment_id = ? AND affects_cash = 1"), { session().establishment.id },
                                     QStringLiteral("rowid"))
                             .front()
                             .id;
    // Paid in cash with the drawer closed: refused over the open dialog, the amount kept.
    const DatabaseSnapshot before = databaseSnapshot(db());
    std::optional<QString> refusal;
    QString kept;
    answerNextDialog([&](QWidget* opened) {
        auto* payment = qobject_cast<PaymentDialog*>(opened);
        ASSERT_TRUE(payment);
        // More than the 10000 due, so the amount itself gives no ground for refusal and the closed
        // drawer is what stops the payment.
        payment->field(cash)->setText(QStringLiteral("12000"));
        payment->confirmButton()->click();
        // Read after the refused click, while the dialog is still open, to show that the typing
        // survived.
        kept = payment->field(cash)->text();
        // Compared here with the dialog still open, and again once it has been dismissed, so
        // neither the refusal nor the cancellation may write.
        EXPECT_EQ(databaseSnapshot(db()), before);
        // Takes the message of the refusal and closes the dialog, without which deliverFlow would
        // not return.
        refusal = cancelIfRefused(payment);
    });
    deliverFlow(context(), m_window.get(), detail);
    EXPECT_EQ(refusal, QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    EXPECT_EQ(kept, QStringLiteral("12000"));
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_EQ(db().workOrders().findById(order.id)->status, WorkOrderStatus::completed);
}

// Labour 15 000 and a cash deposit of 50 000: the delivery asks for nothing and says that
// 35 000 go back; the sale then shows the refund beside the deposit.
TEST_F(WorkOrderPageTest, ADepositBeyondTheTotalSaysWhatToHandBack)
{
    const WorkOrder order = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Vidange") });
    service().addItem(session(), order.id, m_labour, 1500, std::nullopt);
    // The drawer is opened before the deposit because the deposit is in cash. Its 100000 also
    // covers the money handed back later.
    CashService(db()).open(session(), 100000);
    const QString cash = db().paymentMethods()
                             .select(QStringLiteral("establishment_id = ? AND affects_cash = 1"), { session().establishment.id },
                                     QStringLiteral("rowid"))
                             .front()
                             .id;
    service().start(session(), order.id);
    service().complete(session(), order.id);
    // The deposit taken by keyboard: the amount has the focus, Enter collects.
    bool amountFocused = false;
    answerNextDialog([&](QWidget* opened) {
        auto* deposit = qobject_cast<WorkOrderDepositDialog*>(opened);
        ASSERT_TRUE(deposit);
        // Read first, before the handler touches the method or the amount, so it reports the focus
        // the dialog chose by itself.
        amountFocused = deposit->focusWidget() == deposit->amountField();
        deposit->methodChoice()->setCurrentIndex(deposit->methodChoice()->findData(cash));
        QTest::keyClicks(deposit->amountField(), QStringLiteral("50000"));
        QTest::keyClick(deposit->amountField(), Qt::Key_Return);
    });
    // Returns after the dialog is closed, so the deposit is in the database when the detail is
    // read again below.
    addWorkOrderDepositFlow(context(), m_window.get(), *service().detail(session().establishment.id, order.id));
    EXPECT_TRUE(amountFocused);
    // Clears any notice left by the deposit, so the delivery starts with none on screen.
    clearNotices();
    // The delivery works from the detail it is given, so it has to be read again now that the
    // deposit exists.
    const WorkOrderDetail detail = *service().detail(session().establishment.id, order.id);
    ASSERT_EQ(detail.depositsHeld(), 50000);

    QString handBack;
    QStringList saleRows;
    answerNextDialog([&](QWidget* opened) {
        auto* dialog = qobject_cast<HandBackDialog*>(opened);
        // With the deposit above the total there is nothing to collect, and the hand-back dialog
        // takes the place of the payment dialog. On a failure the class of the dialog that came
        // instead is printed.
        ASSERT_TRUE(dialog) << "no payment to take: " << opened->metaObject()->className();
        handBack = dialog->amountLabel()->text();
        saveScreenshot(dialog, QStringLiteral("hand-back-dialog.png"));
        answerNextDialog([&](QWidget* sale) {
            EXPECT_TRUE(qobject_cast<SaleDetailDialog*>(sale));
            saveScreenshot(sale, QStringLiteral("sale-detail-with-refund.png"));
            // The digit at the end of a name is the row's position, so these are the total, the
            // first payment and the first refund.
            for (const QString& name : { QStringLiteral("totalAmount"), QStringLiteral("paymentAmount0"), QStringLiteral("handedBackAmount0") }) {
                const auto* label = sale->findChild<QLabel*>(name);
                saleRows << (label ? label->text() : QStringLiteral("none"));
            }
            qobject_cast<QDialog*>(sale)->reject();
        });
        // Enter alone must confirm, as it did for the deposit. This brings up the sale dialog
        // handled above.
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    deliverFlow(context(), m_window.get(), detail);
    EXPECT_EQ(handBack, QStringLiteral("À rendre au client : ") + formatMoney(&session(), 35000));
    // The sale keeps the whole 50000 as its payment and shows the 35000 returned as a row of its
    // own, rather than a payment already reduced to 15000.
    EXPECT_EQ(saleRows, (QStringList { formatMoney(&session(), 15000), formatMoney(&session(), 50000),
                                       QStringLiteral("− ") + formatMoney(&session(), 35000) }));
    EXPECT_EQ(db().workOrders().findById(order.id)->status, WorkOrderStatus::delivered);
    // The drawer started at 100000, took 50000 and gave back 35000: 115000, which is the opening
    // amount plus the price of the work.
    EXPECT_EQ(CashService(db()).openSession(session())->expectedBalance, 100000 + 15000);
}

// At 1366 × 768 the page has the width the shell leaves beside its sidebar: long names, a long
// request, tasks and the deposits card wrap within their columns; nothing scrolls sideways and
// the right column is not cut.
TEST_F(WorkOrderPageTest, AtCommonScreenSizesNothingScrollsSidewaysNorIsCut)
{
    // The texts are long on purpose, because a short label would fit at any width and leave the
    // wrapping untested.
    const WorkshopAsset car = service().createAsset(
        session(), { .customerId = m_customer, .label = QStringLiteral("Toyota Land Cruiser Prado VX Limited Édition Kilimandjaro"),
                     .identifier = QStringLiteral("LT 123 AB") });
    const WorkOrder order = service().createOrder(
        session(), { .customerId = m_customer, .assetId = car.id,
                     .description = QStringLiteral("Bruit au freinage à l'avant gauche, voyant moteur allumé par intermittence, climatisation "
                                                   "qui ne refroidit plus après vingt minutes de route"),
                     .promisedDay = QStringLiteral("2026-03-12") });
    // The price is long as well: nine units at 950 000 000 make 8 550 000 000, so the amount
    // columns are tried with wide figures.
    const QString longPart = product(QStringLiteral("Kit de distribution complet avec pompe à eau et galets tendeurs renforcés"), 950'000'000, true);
    InventoryService(db()).receive(session(), longPart, 10000, 2000, QStringLiteral("Stock"));
    service().addItem(session(), order.id, longPart, 9000, std::nullopt);
    service().addItem(session(), order.id, m_labour, 12500, std::nullopt);
    service().addTask(session(), order.id, session().user.id, QStringLiteral("Contrôler les disques et plaquettes, purger le circuit de freinage"));
    service().addTask(session(), order.id, std::nullopt, QStringLiteral("Recharger la climatisation"));
    // The two screens leave the page 1118 × 728 and 1352 × 860 once the sidebar and 40 px of
    // height are taken off.
    for (const QSize screen : { QSize(1366, 768), QSize(1600, 900) }) {
        SCOPED_TRACE(screen.width());
        // The shell's sidebar takes 248 px of the width.
        const QSize room(screen.width() - 248, screen.height() - 40);
        // The window gets its size before the page is put in, so the page has to fit the room it
        // finds.
        m_window->resize(room);
        auto* page = showPage(new WorkOrderPage(context(), order.id));
        ASSERT_TRUE(waitUntil([&] { return page->detail().has_value() && !page->lineTexts().isEmpty(); }));
        // Lets the pending layout work run before positions are measured.
        QApplication::processEvents();
        // A page whose minimum width exceeded the room would push the window wider. The next check
        // confirms that the window kept its width.
        EXPECT_LE(page->minimumSizeHint().width(), room.width());
        EXPECT_EQ(m_window->width(), room.width());
        auto* side = page->findChild<QScrollArea*>();
        ASSERT_TRUE(side);
        // A maximum of 0 means that the scroll bar has nowhere to go, so the right column is no
        // wider than its viewport.
        EXPECT_EQ(side->horizontalScrollBar()->maximum(), 0);
        EXPECT_LE(side->widget()->width(), side->viewport()->width());
        // The right edge is converted to window coordinates, since a widget's own width says
        // nothing about where it sits.
        EXPECT_LE(side->mapTo(m_window.get(), QPoint(side->width(), 0)).x(), room.width()) << "the right column is cut";
        auto* items = page->findChild<QWidget*>(QStringLiteral("itemsCard"));
        ASSERT_TRUE(items);
        // The right edge of the lines card must not pass the left edge of the right column, or the
        // two would overlap.
        EXPECT_LE(items->mapTo(m_window.get(), QPoint(items->width(), 0)).x(), side->mapTo(m_window.get(), QPoint(0, 0)).x());
        saveScreenshot(m_window.get(), QStringLiteral("work-order-%1x%2.png").arg(screen.width()).arg(screen.height()));
    }
}

// Takes refused and accepted deposits through the dialog, then removes a line, then tries the
// deposit button with no method left. The single accepted deposit is the count that the last check
// must find unchanged.
TEST_F(WorkOrderPageTest, DepositsAndLineRemoval)
{
    const WorkOrder order = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Freins") });
    service().addItem(session(), order.id, m_labour, 1000, std::nullopt);
    auto* page = showPage(new WorkOrderPage(context(), order.id));
    auto* add = page->findChild<QPushButton*>(QStringLiteral("addDepositButton"));
    ASSERT_TRUE(add);

    struct Case {
        const char* name;
        QString amount;
        QString notice;
    };
    // Zero, a blank field, letters and a number too large share one message, while a negative
    // amount has its own.
    const std::vector<Case> refused {
        { "unreadable", QStringLiteral("dix"), QStringLiteral("Montant invalide.") },
        { "zero", QStringLiteral("0"), QStringLiteral("Montant invalide.") },
        { "blank", QString(), QStringLiteral("Montant invalide.") },
        { "negative", QStringLiteral("-5"), QStringLiteral("Le montant ne peut pas être négatif.") },
        { "past every bound", QStringLiteral("99999999999999999"), QStringLiteral("Montant invalide.") },
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop so that a case cannot pass on the notice of the one before.
        std::optional<QString> notice;
        answerNextDialog([&](QWidget* opened) {
            auto* dialog = qobject_cast<WorkOrderDepositDialog*>(opened);
            ASSERT_TRUE(dialog);
            // A valid method is chosen, which leaves the amount as the one thing to refuse.
            dialog->methodChoice()->setCurrentIndex(dialog->methodChoice()->findData(m_card));
            dialog->amountField()->setText(c.amount);
            dialog->collectButton()->click();
            notice = cancelIfRefused(dialog);
        });
        add->click();
        EXPECT_EQ(notice, c.notice);
        EXPECT_EQ(count(QStringLiteral("work_order_deposits")), 0);
    }
    answerNextDialog([&](QWidget* opened) {
        auto* dialog = qobject_cast<WorkOrderDepositDialog*>(opened);
        dialog->methodChoice()->setCurrentIndex(dialog->methodChoice()->findData(m_card));
        // The space used to separate thousands is accepted: this is read as 4000.
        dialog->amountField()->setText(QStringLiteral("4 000"));
        dialog->referenceField()->setText(QStringLiteral("TPE-9"));
        dialog->collectButton()->click();
    });
    add->click();
    ASSERT_TRUE(waitUntil([&] { return page->depositTexts().size() == 1; }));
    EXPECT_TRUE(page->depositTexts().first().startsWith(formatMoney(&session(), 4000) + QStringLiteral(" · Carte · ")));
    EXPECT_TRUE(page->depositTexts().first().endsWith(QStringLiteral(" · À imputer")));

    // A line without stock issued is removed after a confirmation; dismissing it changes nothing.
    ASSERT_EQ(page->removeButtons().size(), 1);
    // The first answer dismisses the confirmation and the second accepts it, with the same button
    // clicked both times.
    answerNextDialog([](QWidget* opened) { qobject_cast<QDialog*>(opened)->reject(); });
    page->removeButtons().first()->click();
    // Asked from the database straight away, because a dismissed dialog gives the page nothing new
    // to wait for.
    EXPECT_EQ(count(QStringLiteral("work_order_items"), QStringLiteral("status = 'cancelled'")), 0);
    answerNextDialog([](QWidget* opened) { qobject_cast<QDialog*>(opened)->accept(); });
    page->removeButtons().first()->click();
    // The button goes but the line stays listed, marked as cancelled.
    ASSERT_TRUE(waitUntil([&] { return page->removeButtons().isEmpty(); }));
    EXPECT_TRUE(page->lineTexts().first().contains(QStringLiteral("annulée")));
    // Every line cancelled: the quote cannot be issued.
    EXPECT_FALSE(page->action(QStringLiteral("Établir le devis"))->isEnabled());

    // Without an active payment method the deposit button opens nothing.
    PaymentMethodsCompanion off;
    // isActive is the one field set on this companion, and the update applies it to the
    // establishment's payment methods.
    off.isActive = false;
    db().paymentMethods().update(off, QStringLiteral("establishment_id = ?"), { session().establishment.id });
    bool opened = false;
    // No dialog is expected, so there is nothing to answer. The timer watches instead: if a modal
    // dialog did open, its event loop would fire the timer, which notes the dialog and closes it,
    // and the test would fail rather than hang.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            dialog->reject();
        }
    });
    watch.start();
    page->findChild<QPushButton*>(QStringLiteral("addDepositButton"))->click();
    watch.stop();
    EXPECT_FALSE(opened);
    EXPECT_EQ(count(QStringLiteral("work_order_deposits")), 1);
}

TEST_F(WorkOrderPageTest, CancellingAnIssuedPartOrTheOrderAsksTheReason)
{
    const WorkOrder order = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Freins") });
    service().addItem(session(), order.id, m_part, 1000, std::nullopt);
    // One unit on the first line and two on this one. Both leave stock at the start, and the
    // prompts below count lines, not units: they say 2 parts where 3 units are out.
    const WorkOrderItem second = service().addItem(session(), order.id, m_part, 2000, std::nullopt);
    service().start(session(), order.id);
    auto* page = showPage(new WorkOrderPage(context(), order.id));
    const auto shownTexts = [](QWidget* dialog) {
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    };
    // Types `reason` into the prompt and confirms it; gives the refusal when it stayed open.
    const auto answer = [&](const QString& title, const QString& label, const QString& reason, std::optional<QString>& refusal) {
        // The texts are copied into the handler because it runs after this helper has returned.
        // The refusal is held by reference and must therefore belong to the test itself.
        answerNextDialog([&, title, label, reason](QWidget* opened) {
            EXPECT_EQ(opened->windowTitle(), title);
            EXPECT_TRUE(shownTexts(opened).contains(label)) << shownTexts(opened).join(QStringLiteral("; ")).toStdString();
            opened->findChild<QLineEdit*>()->setText(reason);
            opened->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            // A prompt still visible after OK has refused the reason, and must then show it as
            // typed. An accepted one is already closed.
            if (opened->isVisible()) {
                EXPECT_EQ(opened->findChild<QLineEdit*>()->text(), reason);
            }
            refusal = cancelIfRefused(opened);
        });
    };

    // The prompt in English names the order and the two parts going back to stock; dismissed,
    // it changes nothing.
    I18n::setCurrent(AppLanguage::en);
    answerNextDialog([&](QWidget* opened) {
        EXPECT_EQ(opened->windowTitle(), QStringLiteral("Cancel the order ") + order.reference);
        EXPECT_TRUE(shownTexts(opened).contains(QStringLiteral("Reason (2 part(s) put back in stock)")));
        qobject_cast<QDialog*>(opened)->reject();
    });
    // The page was drawn before the switch to English and its button is still found by the French
    // label; the prompt opened by the click is the part that is in English.
    page->action(QStringLiteral("Annuler l'ordre de travail"))->click();
    I18n::setCurrent(AppLanguage::fr);
    EXPECT_EQ(db().workOrders().findById(order.id)->status, WorkOrderStatus::inProgress);

    // An empty reason is refused with the prompt left open.
    std::optional<QString> refusal;
    // The same variable serves the three prompts, each answer overwriting it with a refusal or
    // with none.
    answer(QStringLiteral("Annuler l'ordre ") + order.reference, QStringLiteral("Motif (2 pièce(s) remise(s) en stock)"), QString(), refusal);
    page->action(QStringLiteral("Annuler l'ordre de travail"))->click();
    EXPECT_EQ(refusal, QStringLiteral("Le motif est obligatoire."));
    EXPECT_EQ(db().workOrders().findById(order.id)->status, WorkOrderStatus::inProgress);

    // An issued part: its reason is asked and it comes back to stock.
    ASSERT_EQ(page->removeButtons().size(), 2);
    // Removing an issued part asks for a reason instead of a plain confirmation, since the
    // cancellation returns it to stock.
    answer(QStringLiteral("Annuler « Filtre à huile »"), QStringLiteral("Motif (la pièce revient en stock)"),
           QStringLiteral("Mauvaise référence"), refusal);
    page->removeButtons()[1]->click();
    EXPECT_EQ(refusal, std::nullopt);
    const WorkOrderItem cancelled = *db().workOrderItems().findById(second.id);
    EXPECT_EQ(cancelled.status, QStringLiteral("cancelled"));
    EXPECT_EQ(cancelled.cancelReason, QStringLiteral("Mauvaise référence"));
    // The cancelled line loses its button but keeps its place, so it is still found at index 1
    // with its reason beside it.
    ASSERT_TRUE(waitUntil([&] { return page->removeButtons().size() == 1; }));
    EXPECT_TRUE(page->lineTexts()[1].contains(QStringLiteral("  ·  annulée : Mauvaise référence"))) << page->lineTexts()[1].toStdString();

    // One part is left to return: the other went back with its own line and is not counted twice.
    answer(QStringLiteral("Annuler l'ordre ") + order.reference, QStringLiteral("Motif (1 pièce(s) remise(s) en stock)"),
           QStringLiteral("Client parti"), refusal);
    page->action(QStringLiteral("Annuler l'ordre de travail"))->click();
    EXPECT_EQ(refusal, std::nullopt);
    // The current notice may be null, so it is tested before its message is read. A missing notice
    // then fails as an empty text.
    EXPECT_EQ(Notices::current() ? Notices::current()->message() : QString(), QStringLiteral("Ordre de travail annulé."));
    // Cancelled: no PDF, edit or cancel button is left.
    ASSERT_TRUE(waitUntil([&] { return page->detail()->order.status == WorkOrderStatus::cancelled && page->actionButtons().isEmpty(); }));
    EXPECT_TRUE(page->infoTexts().contains(QStringLiteral("Annulé : Client parti")));
}

// Drives the line dialog in labour mode: the search, the figures it refuses, then one line saved.
// The whole exchange takes place inside the handler, while the click on the button is still
// waiting for the dialog to close.
TEST_F(WorkOrderPageTest, TheLineDialogFromTheLinesCard)
{
    const WorkOrder order = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Freins") });
    auto* page = showPage(new WorkOrderPage(context(), order.id));
    auto* labour = page->findChild<QPushButton*>(QStringLiteral("addLabourButton"));
    ASSERT_TRUE(labour);
    answerNextDialog([&](QWidget* opened) {
        auto* dialog = qobject_cast<ItemDialog*>(opened);
        ASSERT_TRUE(dialog);
        // Labour mode offers no stockable product, even searched by name.
        dialog->search(QString());
        // An empty search lists what the mode allows, which is the one labour product of the
        // fixture.
        EXPECT_EQ(dialog->matchList()->count(), 1);
        dialog->search(QStringLiteral("filtre"));
        EXPECT_EQ(dialog->matchList()->count(), 0);
        dialog->search(QStringLiteral("main"));
        ASSERT_EQ(dialog->matchList()->count(), 1);
        dialog->matchList()->item(0)->setSelected(true);
        // Selecting an item from code is not a click, so the signal is emitted by hand for the
        // dialog to take the product and fill in its price.
        emit dialog->matchList()->itemClicked(dialog->matchList()->item(0));
        EXPECT_EQ(dialog->priceField()->text(), QStringLiteral("10000"));
        EXPECT_EQ(dialog->productHint()->text(), QStringLiteral("Service (main-d'œuvre)"));
        // Each figure refused over the dialog with its reason, the typing kept, nothing written.
        struct Figure {
            QString quantity, price, discount;
            QString refusal;
        };
        const DatabaseSnapshot before = databaseSnapshot(db());
        // Quantity, price and discount are tried in turn with the other figures readable, so the
        // message shows which one was refused. Very large quantities get the same message as zero
        // or letters.
        for (const Figure& figure : std::vector<Figure> {
                 { QStringLiteral("0"), QStringLiteral("10000"), QString(), QStringLiteral("Quantité invalide.") },
                 { QStringLiteral("deux"), QStringLiteral("10000"), QString(), QStringLiteral("Quantité invalide.") },
                 { QStringLiteral("99999999999"), QStringLiteral("10000"), QString(), QStringLiteral("Quantité invalide.") },
                 { QStringLiteral("6151099999751"), QStringLiteral("10000"), QString(), QStringLiteral("Quantité invalide.") },
                 { QStringLiteral("-5"), QStringLiteral("10000"), QString(), QStringLiteral("La quantité ne peut pas être négative.") },
                 { QStringLiteral("1,5"), QStringLiteral("-5"), QString(), QStringLiteral("Le montant ne peut pas être négatif.") },
                 { QStringLiteral("1,5"), QStringLiteral("dix"), QString(), QStringLiteral("Montant invalide.") },
                 { QStringLiteral("1,5"), QStringLiteral("10000"), QStringLiteral("dix"), QStringLiteral("Montant invalide.") } }) {
            SCOPED_TRACE((figure.quantity + QLatin1Char('/') + figure.price + QLatin1Char('/') + figure.discount).toStdString());
            dialog->quantityField()->setText(figure.quantity);
            dialog->priceField()->setText(figure.price);
            dialog->discountField()->setText(figure.discount);
            // Called directly for its result: false means that nothing was saved and the dialog
            // stays.
            EXPECT_FALSE(dialog->save());
            EXPECT_EQ(Notices::current() ? Notices::current()->message() : QString(), figure.refusal);
            EXPECT_EQ(dialog->quantityField()->text(), figure.quantity);
            EXPECT_EQ(dialog->priceField()->text(), figure.price);
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(databaseSnapshot(db()), before);
            // Removes the notice so that the next figure is judged on its own message.
            clearNotices();
        }
        dialog->priceField()->setText(QStringLiteral("10000"));
        dialog->quantityField()->setText(QStringLiteral("1,5"));
        dialog->discountField()->setText(QStringLiteral("500"));
        // The valid figures are saved through the button this time: 1,5 × 10000 less 500 gives the
        // 14500 expected on the page.
        dialog->saveButton()->click();
    });
    labour->click();
    ASSERT_TRUE(waitUntil([&] { return page->lineTexts().size() == 1; }));
    EXPECT_TRUE(page->lineTexts().first().endsWith(formatMoney(&session(), 14500)));
    // The second argument is the number of decimals: 1234 in hundredths reads 12.34, and with none
    // the amount is written whole.
    EXPECT_EQ(ItemDialog::moneyText(1234, 2), QStringLiteral("12.34"));
    EXPECT_EQ(ItemDialog::moneyText(1500, 0), QStringLiteral("1500"));
}

// Tests the search alone, on products built in memory, with no window or database. Forty parts and
// one labour product exceed the number of matches returned, and the digits in the names make it
// possible to predict which ones a text finds.
TEST(ItemDialogMatches, NameSkuBarcodeLabourAndTheCap)
{
    std::vector<Product> products;
    for (int i = 0; i < 40; ++i) {
        Product part;
        part.id = QString::number(i);
        part.name = QStringLiteral("Filtre %1").arg(i);
        part.isStockable = true;
        products.push_back(part);
    }
    products[3].sku = QStringLiteral("FH-3");
    products[4].barcode = QStringLiteral("6001234");
    Product labour;
    labour.id = QStringLiteral("labour");
    labour.name = QStringLiteral("Main-d'œuvre filtre");
    products.push_back(labour);
    // Reduces the matches to their ids, in the order returned, so that order is part of each
    // comparison.
    const auto ids = [&](const QString& text, bool labourMode) {
        QStringList found;
        for (const Product& product : ItemDialog::matches(products, text, labourMode))
            found << product.id;
        return found;
    };
    // Blank text matches everything, so the length of the answer is the cap itself.
    EXPECT_EQ(ids(QString(), false).size(), ItemDialog::maxMatches);
    QStringList threes { QStringLiteral("3") };
    // "filtre 3" is contained in Filtre 3 and in Filtre 30 to Filtre 39, eleven products in list
    // order. The labour product contains "filtre" but not followed by 3.
    for (int i = 30; i < 40; ++i)
        threes << QString::number(i);
    EXPECT_EQ(ids(QStringLiteral("  FILTRE 3"), false), threes);  // the name, trimmed, any case
    EXPECT_EQ(ids(QStringLiteral("fh-3"), false), QStringList { QStringLiteral("3") });  // the SKU whole, any case
    EXPECT_EQ(ids(QStringLiteral("fh"), false), QStringList {});                         // not a part of it
    EXPECT_EQ(ids(QStringLiteral("6001234"), false), QStringList { QStringLiteral("4") });
    EXPECT_EQ(ids(QStringLiteral("600123"), false), QStringList {});
    // In labour mode the forty parts are left out although their names match. Outside it, labour
    // is still found, as the next line shows.
    EXPECT_EQ(ids(QStringLiteral("filtre"), true), QStringList { QStringLiteral("labour") });
    EXPECT_EQ(ids(QStringLiteral("MAIN-D'ŒUVRE"), false), QStringList { QStringLiteral("labour") });  // folded alike

    // One product for each name of the shared search list, with the name as its id. The shared
    // expectations then call the search through the lambda, so this dialog is held to the same
    // folding rules as the other users of that list.
    std::vector<Product> named;
    for (const QString& name : foldedSearchNames()) {
        Product product;
        product.id = name;
        product.name = name;
        named.push_back(product);
    }
    expectFoldedSearches([&](const QString& typed) {
        QStringList found;
        for (const Product& product : ItemDialog::matches(named, typed, false))
            found << product.name;
        return found;
    });
}

// Adds a task through the dialog, then calls the time and assignment flows directly. They all
// receive the same copy of the task, taken before any change, so the results are read from the
// database and not from that copy.
TEST_F(WorkOrderPageTest, TasksAddedTimedAndAssigned)
{
    const WorkOrder order = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Freins") });
    service().addItem(session(), order.id, m_labour, 1000, std::nullopt);
    service().start(session(), order.id);
    auto* page = showPage(new WorkOrderPage(context(), order.id));
    answerNextDialog([&](QWidget* opened) {
        auto* dialog = qobject_cast<TaskDialog*>(opened);
        ASSERT_TRUE(dialog);
        // Nothing was typed, so the description is what is missing; the dialog stays open and the
        // helper closes it.
        dialog->addButton()->click();
        EXPECT_EQ(cancelIfRefused(dialog), QStringLiteral("Décrivez la tâche."));
    });
    page->findChild<QPushButton*>(QStringLiteral("addTaskButton"))->click();
    answerNextDialog([&](QWidget* opened) {
        auto* dialog = qobject_cast<TaskDialog*>(opened);
        dialog->descriptionField()->setText(QStringLiteral("Plaquettes"));
        // The technician is picked by full name, the same text the page shows beside the task
        // afterwards.
        dialog->technicianChoice()->setCurrentIndex(dialog->technicianChoice()->findText(session().user.fullName));
        dialog->addButton()->click();
    });
    page->findChild<QPushButton*>(QStringLiteral("addTaskButton"))->click();
    const QString assigned = QStringLiteral("Plaquettes · ") + session().user.fullName + QStringLiteral(" (À faire)");
    ASSERT_TRUE(waitUntil([&] { return page->taskTexts() == QStringList { assigned }; }));
    const WorkOrderTask task = page->detail()->tasks.front().task;

    // A time that is not a whole number is refused, the prompt staying open with what was typed;
    // a whole one replaces the total.
    const std::vector<std::pair<QString, std::optional<QString>>> times {
        { QStringLiteral("1,5"), QStringLiteral("Temps passé invalide.") },
        { QStringLiteral("45 min"), QStringLiteral("Temps passé invalide.") },
        { QStringLiteral(" 90 "), std::nullopt },
    };
    // The two refused texts each begin with digits, so a reading that stopped at the first other
    // character would wrongly accept them. Spaces around a whole number do no harm.
    for (const auto& [typed, notice] : times) {
        SCOPED_TRACE(typed.toStdString());
        std::optional<QString> refusal;
        answerNextDialog([&](QWidget* opened) {
            EXPECT_EQ(opened->windowTitle(), QStringLiteral("Temps passé — Plaquettes"));
            auto* field = opened->findChild<QLineEdit*>();
            field->setText(typed);
            opened->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            // The prompt remains open only after a refusal, and the typed text must still be there
            // to correct.
            if (opened->isVisible()) {
                EXPECT_EQ(field->text(), typed);
            }
            refusal = cancelIfRefused(opened);
        });
        editTaskTimeFlow(context(), page, task);
        EXPECT_EQ(refusal, notice);
        clearNotices();
    }
    // Just the last entry counted, with its spaces dropped.
    EXPECT_EQ(db().workOrderTasks().findById(task.id)->timeSpentMinutes, 90);

    // A dismissed choice changes nothing; "— Personne" unassigns.
    answerNextDialog([](QWidget* opened) { qobject_cast<QDialog*>(opened)->reject(); });
    assignTaskFlow(context(), page, task);
    // The technician chosen when the task was added is still there.
    EXPECT_TRUE(db().workOrderTasks().findById(task.id)->assignedUserId);
    answerNextDialog([](QWidget* opened) {
        auto* choice = qobject_cast<TaskAssigneeDialog*>(opened);
        ASSERT_TRUE(choice);
        // The first entry is the one for nobody. The signal stands in for a click and is enough to
        // confirm the choice.
        emit choice->choices()->itemClicked(choice->choices()->item(0));
    });
    assignTaskFlow(context(), page, task);
    EXPECT_FALSE(db().workOrderTasks().findById(task.id)->assignedUserId);
}

// Opens the line dialog by clicking the line itself, on an order whose work has not started, so
// that the quantity may still change.
TEST_F(WorkOrderPageTest, TappingAnActiveLineEditsIt)
{
    const WorkOrder order = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Freins") });
    const WorkOrderItem part = service().addItem(session(), order.id, m_part, 1000, std::nullopt);
    const WorkOrderItem labour = service().addItem(session(), order.id, m_labour, 1500, std::nullopt);
    auto* page = showPage(new WorkOrderPage(context(), order.id));
    ASSERT_EQ(page->editableLines().size(), 2);
    answerNextDialog([&](QWidget* opened) {
        auto* dialog = qobject_cast<ItemDialog*>(opened);
        ASSERT_TRUE(dialog);
        // Editing: the line's product stays, its figures are offered as they stand.
        EXPECT_EQ(dialog->productField(), nullptr);
        // The stored 1500 is shown as 1,5, in the form the user would type it.
        EXPECT_EQ(dialog->quantityField()->text(), QStringLiteral("1,5"));
        EXPECT_EQ(dialog->priceField()->text(), QStringLiteral("10000"));
        dialog->quantityField()->setText(QStringLiteral("2"));
        dialog->priceField()->setText(QStringLiteral("9000"));
        dialog->saveButton()->click();
    });
    // Sends a mouse click to the widget of the second line. The change is in the database when the
    // call returns, while the page catches up later, hence the wait further down.
    QTest::mouseClick(page->editableLines()[1], Qt::LeftButton);
    const WorkOrderItem edited = *db().workOrderItems().findById(labour.id);
    // The typed 2 is stored as 2000 thousandths, and at 9000 each the line comes to 18000.
    EXPECT_EQ(edited.quantity, 2000);
    EXPECT_EQ(edited.unitPrice, 9000);
    ASSERT_TRUE(waitUntil([&] { return page->lineTexts().size() == 2 && page->lineTexts()[1].endsWith(formatMoney(&session(), 18000)); }))
        << page->lineTexts().join(QStringLiteral("; ")).toStdString();

    // A dismissed dialog changes nothing; a cancelled line is no longer offered.
    answerNextDialog([](QWidget* opened) { qobject_cast<QDialog*>(opened)->reject(); });
    QTest::mouseClick(page->editableLines()[0], Qt::LeftButton);
    EXPECT_EQ(db().workOrderItems().findById(part.id)->quantity, 1000);
    // No reason is needed because the part was never issued.
    service().cancelItem(session(), part.id, QString());
    ASSERT_TRUE(waitUntil([&] { return page->editableLines().size() == 1; }));
}

// Stores photos through the service while the page is open. The panel must notice the one that
// belongs to its order and leave out the other.
TEST_F(WorkOrderPageTest, PhotosAddedBehindThePanel)
{
    const WorkOrder order = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Carrosserie") });
    const WorkOrder other = service().createOrder(session(), { .customerId = m_customer, .description = QStringLiteral("Pneus") });
    auto* page = showPage(new WorkOrderPage(context(), order.id));
    auto* panel = page->findChild<AttachmentsPanel*>();
    ASSERT_TRUE(panel);
    // isVisibleTo asks whether the button would show with the page, whatever the state of the
    // window around it.
    EXPECT_TRUE(panel->addButton()->isVisibleTo(page));
    EXPECT_EQ(panel->messageLabel()->text(), QStringLiteral("Aucune photo (état à la réception, dégâts…)."));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    // A small picture is encoded as PNG in memory, so the test needs no image file on disk.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // Taken from the same context the page was given, so both work with one service.
    AttachmentService& attachments = context().service<AttachmentService>();
    attachments.add(session(), png, order.id, QStringLiteral("work_order"), QStringLiteral("avant.png"), QStringLiteral("workshop.create"));
    // Another order's photo is not this one's.
    attachments.add(session(), png, other.id, QStringLiteral("work_order"), QStringLiteral("pneu.png"), QStringLiteral("workshop.create"));
    ASSERT_TRUE(waitUntil([&] { return panel->thumbnails().size() == 1; }));
    // The text for an empty panel is hidden once there is a photo to show.
    EXPECT_FALSE(panel->messageLabel()->isVisibleTo(page));
}

TEST_F(WorkOrderPageTest, AnOrderOfAnotherShopOrUnknownIsNotFound)
{
    const Establishment other = db().establishments().insertReturning(
        EstablishmentsCompanion::insert(newId(), session().organization.id, QStringLiteral("Annexe"), QStringLiteral("EST02")));
    // Written straight to the table, since the order must belong to a shop other than the one of
    // the session.
    const WorkOrdersCompanion values = WorkOrdersCompanion::insert(newId(), other.id, QStringLiteral("OT-X"), m_customer,
                                                                   QStringLiteral("Pneus"), QDateTime::currentDateTimeUtc(), m_adminId);
    const QString foreign = db().workOrders().insertReturning(values).id;
    // An existing order of another shop and an id that matches nothing get the same answer and no
    // action, so the page does not reveal that the first one exists.
    for (const QString& id : { foreign, QStringLiteral("nothing") }) {
        auto* page = showPage(new WorkOrderPage(context(), id));
        EXPECT_EQ(page->stateText(), QStringLiteral("Ordre de travail introuvable."));
        EXPECT_TRUE(page->actionButtons().isEmpty());
    }
}

} // namespace

// The clock never moves in this test, so reception, start and completion all read 10/03/2026
// 10:00. In English the beginnings of these rows stay in French, and only what follows them may be
// translated.
TEST_F(WorkOrderPageTest, InEnglishTheReceptionCardKeepsItsFixedBeginnings)
{
    const WorkOrder order = service().createOrder(
        session(), { .customerId = m_customer, .description = QStringLiteral("Vidange"), .promisedDay = QStringLiteral("2026-03-11") });
    service().addItem(session(), order.id, m_labour, 1000, std::nullopt);
    service().issueQuote(session(), order.id);
    const WorkOrder quoted = *db().workOrders().findById(order.id);
    service().start(session(), order.id);
    service().complete(session(), order.id);
    // Set before the page is built, because the texts are produced in the language current at that
    // time.
    I18n::setCurrent(AppLanguage::en);
    auto* page = showPage(new WorkOrderPage(context(), order.id));
    // The texts are copied and French is restored before anything is checked, so a failed
    // assertion cannot leave the following tests in English.
    const QStringList texts = page->infoTexts();
    I18n::setCurrent(AppLanguage::fr);
    ASSERT_TRUE(quoted.quoteNumber);
    // The French beginning is followed by the English "by", which shows both halves of the rule in
    // one row. The name after it is left out of the pattern.
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^Reçu le 10/03/2026 10:00 by "))).size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Prévu pour le 11/03/2026"))) << texts.join(QLatin1Char('\n')).toStdString();
    // The quote number is escaped so that its characters are matched literally and not read as
    // part of the pattern.
    EXPECT_EQ(texts.filter(QRegularExpression(QStringLiteral("^Devis ") + QRegularExpression::escape(*quoted.quoteNumber))).size(), 1);
    EXPECT_TRUE(texts.contains(QStringLiteral("Travaux commencés le 10/03/2026 10:00")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Terminé le 10/03/2026 10:00")));
}
