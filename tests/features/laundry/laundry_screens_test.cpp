// The laundry screens: the new-deposit dialog's figures, checks and payment, the detail dialog's
// actions per status and right and its handover paths, the laundry page's tag lookup, late mark
// and automatic tags, the quick service product texts, and the screenshots in both languages.

#include "laundry_ui_test.h"

#include "features/laundry/presentation/pages/laundry_page.h"
#include "features/laundry/presentation/widgets/laundry_order_detail_dialog.h"
#include "features/laundry/presentation/widgets/laundry_order_dialog.h"
#include "features/printing/data/receipt_printer_service.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/services/presentation/widgets/quick_service_product.h"

#include "support/database_snapshot.h"
#include "support/fixed_clock.h"
#include "support/list_lines.h"

#include "core/utils/calendar_day.h"
#include "core/utils/clock.h"
#include "shared/widgets/day_field.h"
#include "shared/widgets/list_table.h"
#include "shared/widgets/notice_view.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/segmented_control.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <deque>

namespace {

using Answer = std::function<void(QWidget*)>;

// Answers the modal dialogs the code under test opens next, one answer each, in order.
void answerDialogs(std::deque<Answer> answers)
{
    // An empty queue ends the recursion: nothing is armed, so a dialog opened after the last
    // planned answer gets none from here.
    if (answers.empty())
        return;
    // The front answer is moved out before the pop, and what is left of the queue travels inside
    // the next callback, so the answers need no shared state.
    Answer first = std::move(answers.front());
    answers.pop_front();
    answerNextDialog([first, rest = std::move(answers)](QWidget* dialog) {
        // The rest is armed before this answer runs. An answer often clicks a button that opens
        // the next modal dialog, and that click returns only once the nested dialog is closed;
        // arming afterwards would leave the nested dialog waiting for ever.
        answerDialogs(rest);
        first(dialog);
    });
}

// Keeps the id of the deposit whose detail dialog opened in `opened`, then closes it.
Answer noteOpened(QString& opened)
{
    // `opened` is captured by reference and written when the dialog appears, so the caller's
    // string must outlive the answer. It stays empty when no detail dialog came up, which the
    // caller's comparison then reports.
    return [&opened](QWidget* dialog) {
        auto* detail = qobject_cast<LaundryOrderDetailDialog*>(dialog);
        // ASSERT_TRUE returns from the enclosing function, so it compiles only in one that returns
        // void; this is why Answer has no result. A failure here leaves the lambda, not the test
        // around it.
        ASSERT_TRUE(detail);
        opened = detail->view()->order.id;
        detail->closeButton()->click();
    };
}

// Pays `amount` in the payment dialog (blank: the amount it proposes), then confirms.
Answer pay(const QString& methodId, std::optional<QString> amount = std::nullopt)
{
    // Both values are captured by copy, since the answer runs after pay() has returned and its
    // arguments are gone.
    return [methodId, amount](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_TRUE(payment);
        // Without an amount the field is left untouched, so the payment is confirmed with whatever
        // the dialog put there. An empty string is different: it would clear the field.
        if (amount)
            payment->field(methodId)->setText(*amount);
        payment->confirmButton()->click();
    };
}

Answer press(const char* button)
{
    // Only the pointer is captured, not the characters, so `button` must still be valid when the
    // dialog opens. String literals, as passed throughout, live for the whole run.
    return [button](QWidget* dialog) {
        // The button is looked up by object name at any depth of the dialog, so the same answer
        // serves each kind of dialog that names its buttons alike.
        auto* found = dialog->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(found) << button;
        found->click();
    };
}

// Sets the one field of a text prompt, then confirms it.
Answer typeAndConfirm(const QString& text)
{
    return [text](QWidget* dialog) {
        // Asked without a name, findChild takes a line edit of any name, so this answer suits only
        // a prompt that holds a single one.
        dialog->findChild<QLineEdit*>()->setText(text);
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    };
}

// Opens the two laundry dialogs without blocking, fills form lines, and prepares deposits in a
// given status. Dialogs opened from here are driven directly by the test; the modal ones they open
// in turn are answered through answerDialogs.
class LaundryScreensTest : public LaundryUiTest
{
protected:
    // Shown with show() and not exec(), so control comes back to the test while the form stays
    // open. The form deletes itself on close: the returned pointer must not be used after a
    // successful save, unless through a QPointer.
    LaundryOrderDialog* openNewDeposit()
    {
        auto* dialog = new LaundryOrderDialog(context(), m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    // Works like openNewDeposit, for an existing deposit. The id need not exist: the dialog opens
    // all the same, and its view() is then without a value.
    LaundryOrderDetailDialog* openDetail(const QString& orderId)
    {
        auto* dialog = new LaundryOrderDetailDialog(context(), orderId, m_window.get());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog));
        return dialog;
    }

    // Sets a form line: the article by name (empty: none), the pieces and the price texts.
    static void setLine(const LaundryOrderDialog::Line& line, const QString& article, const QString& pieces,
                        const QString& price = {})
    {
        // Row 0 of the combo box stands for no article. The match is on the start of the text
        // because an entry goes on after the name, as in "Rideau — " followed by more. A name that
        // is not found gives index -1, which leaves the box without a selection.
        line.article->setCurrentIndex(article.isEmpty() ? 0 : line.article->findText(article, Qt::MatchStartsWith));
        line.pieces->setText(pieces);
        // Written even when `price` is left out, so a price typed by an earlier call does not leak
        // into the next case.
        line.price->setText(price);
    }

    static bool paymentAsked()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<PaymentDialog*>(widget) && widget->isVisible())
                return true;
        return false;
    }

    // Clicks `button` of a form that should refuse before any payment is asked; true when a payment
    // dialog opened all the same (it is then cancelled, so that the test goes on).
    static bool paymentAskedOnClick(QPushButton* button)
    {
        // A modal payment dialog would keep click() from returning, so the test could not look for
        // it afterwards. The timer fires inside that dialog's own event loop, notes it and rejects
        // it, which lets click() return. When the form refuses at once, no payment dialog holds
        // the click and `asked` stays false.
        bool asked = false;
        QTimer guard;
        guard.setInterval(20);
        QObject::connect(&guard, &QTimer::timeout, [&asked] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* payment = qobject_cast<PaymentDialog*>(widget); payment && payment->isVisible()) {
                    asked = true;
                    payment->reject();
                }
        });
        // The timer must run before the click. It is local and declared after `asked`, so it is
        // destroyed first and its callback cannot write to a variable that is gone.
        guard.start();
        button->click();
        return asked;
    }

    static QStringList shownButtons(const LaundryOrderDetailDialog& dialog)
    {
        // The names come out in the fixed order of the list below, whatever the layout, so
        // expected lists must follow the same order. isHidden() reads the button's own flag and
        // does not depend on whether the window around it is visible.
        QStringList shown;
        for (QPushButton* button : { dialog.labelsButton(), dialog.receiptButton(), dialog.cancelButton(),
                                     dialog.allReadyButton(), dialog.deliverButton(), dialog.closeButton() })
            if (!button->isHidden())
                shown << button->objectName();
        return shown;
    }

    // A deposit of two shirts moved to `status`.
    LaundryOrder depositIn(const QString& status)
    {
        // Two shirts with nothing paid. The object returned at the end is the one read at
        // creation: its status does not follow the steps below, so callers use its id and read the
        // deposit again.
        const LaundryOrder created = deposit(m_awa, 2, 0);
        // Sorting by sort_order makes the chosen piece the same on each run. Moving this one piece
        // out of two to washing is enough for the whole deposit to count as in progress.
        const QString first = db().laundryItems().select(QStringLiteral("order_id = ?"), { created.id }, QStringLiteral("sort_order")).front().id;
        if (status == LaundryStatus::inProgress)
            laundry().setItemStatus(session(), first, LaundryStep::washing);
        // A delivered deposit goes through ready first, so this step serves both statuses and has
        // to come before the handover. For "received" no branch applies and the deposit stays as
        // created.
        if (status == LaundryStatus::ready || status == LaundryStatus::delivered)
            laundry().setAllItems(session(), created.id);
        if (status == LaundryStatus::delivered)
            laundry().deliver(session(), created.id, true, QString(), {});
        if (status == LaundryStatus::cancelled)
            laundry().cancel(session(), created.id, QStringLiteral("Erreur de saisie"));
        return created;
    }
};

// One form is kept for all the cases: each rewrites both lines, and the piece count, total,
// summary and save button must follow at once, without any save.
TEST_F(LaundryScreensTest, NewDepositFiguresFollowTheLinesAndTheSaveButton)
{
    LaundryOrderDialog* dialog = openNewDeposit();
    ASSERT_EQ(dialog->lines().size(), 1);
    // The form proposes a pickup day two days after today. The expected text is worked out from
    // the system clock, so the check holds on whatever day the tests run.
    EXPECT_EQ(dialog->promisedDay()->text(), CalendarDay::display(CalendarDay::add(CalendarDay::of(SystemClock().now()), 2)));
    EXPECT_TRUE(dialog->emptyCatalogHint()->isHidden());
    // The form starts with one line; the second is needed for the cases that mix a valid line with
    // another.
    dialog->addLine();
    setLine(dialog->lines()[0], QStringLiteral("Chemise"), QStringLiteral("3"));
    // Complete lines are not enough: the save button also waits for a customer, who is chosen just
    // below and kept for all the cases.
    EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "no customer yet";
    dialog->chooseCustomer(m_awa);

    struct Case {
        const char* name;
        QString firstArticle, firstPieces, firstPrice;
        QString secondArticle, secondPieces;
        qint64 pieces;
        qint64 total;
        bool enabled;
    };
    // A blank price means the article's own, 1000 for a shirt: 3 x 1000 = 3000, while 5 pieces
    // without an article add nothing. A typed price replaces it: "4 500" reads as 4500, and 2 x
    // 4500 = 9000. A typed 0 is a real price, not a blank: 2 x 0 + 1 x 8000 = 8000 for 3 pieces.
    // The save button depends on an article being chosen, not on the count being valid.
    const std::vector<Case> cases {
        { "three shirts", QStringLiteral("Chemise"), QStringLiteral("3"), {}, {}, QStringLiteral("5"), 3, 3000, true },
        // A count the form cannot take counts nothing (never a negative summary) and is refused
        // with its sentence at the save, which stays offered.
        { "three and minus three", QStringLiteral("Chemise"), QStringLiteral("3"), {}, QStringLiteral("Chemise"), QStringLiteral("-3"), 3, 3000, true },
        { "minus five alone", QStringLiteral("Chemise"), QStringLiteral("-5"), {}, {}, QStringLiteral("1"), 0, 0, true },
        { "not a number", QStringLiteral("Chemise"), QStringLiteral("deux"), {}, {}, QStringLiteral("1"), 0, 0, true },
        { "a scanned code", QStringLiteral("Chemise"), QStringLiteral("6151099999751"), {}, {}, QStringLiteral("1"), 0, 0, true },
        { "a typed price", QStringLiteral("Costume"), QStringLiteral(" 2 "), QStringLiteral("4 500"), {}, QStringLiteral("1"), 2, 9000, true },
        { "free pieces", QStringLiteral("Costume"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("Couette"), QStringLiteral("1"), 3, 8000, true },
        { "no article at all", {}, QStringLiteral("4"), {}, {}, QStringLiteral("2"), 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setLine(dialog->lines()[0], c.firstArticle, c.firstPieces, c.firstPrice);
        // No price is passed for the second line, so it is charged at its article's own price.
        setLine(dialog->lines()[1], c.secondArticle, c.secondPieces);
        EXPECT_EQ(dialog->pieces(), c.pieces);
        EXPECT_EQ(dialog->total(), c.total);
        EXPECT_EQ(dialog->summary()->text(), QStringLiteral("%1 pièce(s) — %2").arg(c.pieces).arg(money(c.total)));
        EXPECT_EQ(dialog->saveButton()->isEnabled(), c.enabled);
    }
    // The price hint is the article's price as it would be typed.
    EXPECT_EQ(dialog->lines()[0].price->placeholderText(), QString());
    // The last case left the first line without an article, hence the empty hint just checked.
    // Choosing one fills the hint in plain digits, without the grouping space a displayed amount
    // may have.
    setLine(dialog->lines()[0], QStringLiteral("Couette"), QStringLiteral("1"));
    EXPECT_EQ(dialog->lines()[0].price->placeholderText(), QStringLiteral("8000"));
}

// The form checks its lines, then the pickup day, and only then opens the payment; the deposit is
// recorded after the payment is confirmed. Each stage is failed in that order on the same form,
// and the database is compared with its state before the first click.
TEST_F(LaundryScreensTest, NewDepositChecksItsLinesThenAsksThePaymentBeforeTheService)
{
    LaundryOrderDialog* dialog = openNewDeposit();
    dialog->chooseCustomer(m_awa);
    // Taken once the customer is chosen and before the first save, so a later equality proves that
    // the refusals and the cancelled payment wrote nothing.
    const DatabaseSnapshot before = databaseSnapshot(db());

    // Refused by the dialog itself: no payment is asked.
    dialog->addLine();
    setLine(dialog->lines()[1], QStringLiteral("Costume"), QStringLiteral("2")); // keeps the button active
    const QString piecesRefused = QStringLiteral("Ligne « Chemise » : saisissez un nombre de pièces de 1 à 200.");
    // The count must lie between 1 and 200: -5 and 0 fall below, and 99999999999 is above and
    // would not even fit a 32-bit integer. In the last case the count is valid, so the check
    // reaches the price and gives another sentence.
    const struct {
        QString pieces;
        QString price;
        QString refusal;
    } lineCases[] = {
        { QStringLiteral("-5"), QString(), piecesRefused },
        { QStringLiteral("0"), QString(), piecesRefused },
        { QStringLiteral("99999999999"), QString(), piecesRefused },
        { QStringLiteral("2"), QStringLiteral("douze"), QStringLiteral("Ligne « Chemise » : nombre ou prix invalide.") },
    };
    for (const auto& c : lineCases) {
        SCOPED_TRACE(c.pieces.toStdString() + " " + c.price.toStdString());
        setLine(dialog->lines()[0], QStringLiteral("Chemise"), c.pieces, c.price);
        EXPECT_FALSE(paymentAskedOnClick(dialog->saveButton()));
        EXPECT_EQ(noticeText(), c.refusal);
        // A refusal leaves the typed text as it was, so the user can correct it.
        EXPECT_EQ(dialog->lines()[0].pieces->text(), c.pieces);
        // Without this the next case could read the notice of the one before it.
        clearNotices();
    }
    // Only the shirt line is left, so the deposit saved at the end is worth 2 x 1000 = 2000.
    dialog->lines()[1].remove->click();
    setLine(dialog->lines()[0], QStringLiteral("Chemise"), QStringLiteral("2"));
    // Well formed but no real day, since February has no 30th. The refusal differs from the one
    // for a past day, tested next.
    dialog->promisedDay()->setText(QStringLiteral("30/02/2030"));
    dialog->saveButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Date de retrait invalide."));
    clearNotices();

    // A pickup day already past is refused by the form before any money is keyed.
    const QString yesterday = CalendarDay::display(CalendarDay::add(CalendarDay::of(SystemClock().now()), -1));
    dialog->promisedDay()->setText(yesterday);
    EXPECT_FALSE(paymentAskedOnClick(dialog->saveButton()));
    EXPECT_EQ(noticeText(), QStringLiteral("La date de retrait est passée."));
    EXPECT_EQ(dialog->promisedDay()->text(), yesterday);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(databaseSnapshot(db()), before);
    clearNotices();

    // Cancelling the payment records nothing and keeps the form.
    dialog->promisedDay()->setText(QStringLiteral("10/01/2030"));
    // The answer is armed before the click, because click() returns only after the payment dialog
    // has closed.
    answerDialogs({ press("cancelButton") });
    dialog->saveButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(databaseSnapshot(db()), before);

    // A part paid at drop-off leaves the rest due.
    QPointer<LaundryOrderDialog> alive(dialog);
    dialog->lines()[0].color->setText(QStringLiteral("Bleu"));
    answerDialogs({ pay(m_cash, QStringLiteral("500")) });
    dialog->saveButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
    const std::vector<LaundryOrder> orders = db().laundryOrders().select();
    ASSERT_EQ(orders.size(), 1u);
    // The day is typed as day/month/year and stored as year-month-day: "10/01/2030" becomes
    // 2030-01-10, the 10th of January.
    EXPECT_EQ(orders.front().promisedDay, QStringLiteral("2030-01-10"));
    EXPECT_EQ(saleOf(orders.front().id).paidAmount, 500);
    // Two shirts come to 2000; 500 paid leaves 1500.
    EXPECT_EQ(saleOf(orders.front().id).balanceDue, 1500);
}

TEST_F(LaundryScreensTest, DetailOffersTheActionsOfItsStatusAndRights)
{
    // `buttons` follows the order of shownButtons; `steps` tells whether the pieces can still
    // change step, shown by one combo box for each of the two shirts.
    struct Case {
        QString status;
        QStringList buttons;
        bool steps;
    };
    const QStringList always { QStringLiteral("labelsButton"), QStringLiteral("receiptButton") };
    const QString close = QStringLiteral("closeButton");
    const std::vector<Case> cases {
        { LaundryStatus::received, always + QStringList { QStringLiteral("cancelDepositButton"), QStringLiteral("allReadyButton"), close }, true },
        { LaundryStatus::inProgress, always + QStringList { QStringLiteral("cancelDepositButton"), QStringLiteral("allReadyButton"), close }, true },
        { LaundryStatus::ready, always + QStringList { QStringLiteral("cancelDepositButton"), QStringLiteral("deliverButton"), close }, true },
        { LaundryStatus::delivered, always + QStringList { close }, false },
        { LaundryStatus::cancelled, always + QStringList { close }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        // Each status gets a deposit of its own, so no case depends on what an earlier one did.
        LaundryOrderDetailDialog* dialog = openDetail(depositIn(c.status).id);
        ASSERT_TRUE(dialog->view().has_value());
        EXPECT_EQ(dialog->view()->order.status, c.status);
        EXPECT_EQ(shownButtons(*dialog), c.buttons);
        EXPECT_EQ(dialog->stepBoxes().size(), c.steps ? 2 : 0);
        dialog->close();
    }
    // With "laundry.update" but neither "laundry.validate" nor "laundry.cancel": ready, no handover.
    const LaundryOrder ready = depositIn(LaundryStatus::ready);
    narrowSessionTo({ QStringLiteral("laundry.view"), QStringLiteral("laundry.update") });
    LaundryOrderDetailDialog* dialog = openDetail(ready.id);
    EXPECT_EQ(shownButtons(*dialog), always + QStringList({ close }));
    // A piece set back to washing brings "Tout est prêt" back, at once.
    dialog->stepBoxes().front()->setCurrentIndex(1);
    emit dialog->stepBoxes().front()->activated(1);
    // The view is loaded again after the change, so the new status is waited for. The optional is
    // tested before use, as it may hold nothing in the meantime.
    EXPECT_TRUE(waitUntil([&] { return dialog->view() && dialog->view()->order.status == LaundryStatus::inProgress; }));
    EXPECT_EQ(shownButtons(*dialog), always + QStringList({ QStringLiteral("allReadyButton"), close }));
    dialog->allReadyButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Tous les articles sont prêts."));
    EXPECT_TRUE(waitUntil([&] { return dialog->view()->order.status == LaundryStatus::ready; }));
    EXPECT_TRUE(dialog->texts().contains(QStringLiteral("2 / 2 prêt(s)")));
    // The lines built again while a notice is over the dialog are drawn beneath it: at the
    // notice's centre, the notice (held on view for the check, whatever the machine's pace).
    showNotice(dialog, QStringLiteral("Tous les articles sont prêts."), { .duration = std::chrono::hours(1) });
    // A second step change makes the dialog build its lines again while the notice is already up,
    // which is the order that could put new widgets above it.
    dialog->stepBoxes().front()->setCurrentIndex(1);
    emit dialog->stepBoxes().front()->activated(1);
    EXPECT_TRUE(waitUntil([&] { return dialog->view() && dialog->view()->order.status == LaundryStatus::inProgress; }));
    NoticeView* notice = Notices::current();
    ASSERT_NE(notice, nullptr);
    // The notice's centre goes through global coordinates because the notice and the dialog each
    // have their own origin. childAt() gives the topmost visible child at that point, which may be
    // a label inside the notice, hence the ancestor test below.
    QWidget* atCentre = dialog->childAt(dialog->mapFromGlobal(notice->mapToGlobal(notice->rect().center())));
    EXPECT_TRUE(atCentre == notice || notice->isAncestorOf(atCentre));
    clearNotices();
    // Another shop's deposit id shows nothing but the waiting state.
    LaundryOrderDetailDialog* missing = openDetail(newId());
    EXPECT_FALSE(missing->view().has_value());
    EXPECT_TRUE(missing->labelsButton()->isHidden());
}

// Three ways through one button: paid in full asks only for the name; a refused balance returns to
// the payment; an accepted balance goes on to the name and delivers.
TEST_F(LaundryScreensTest, HandoverPathsThroughTheDetail)
{
    // Paid in full: straight to "Remis à", the customer's name kept.
    const LaundryOrder paid = deposit(m_awa, 2, 2000);
    laundry().setAllItems(session(), paid.id);
    LaundryOrderDetailDialog* dialog = openDetail(paid.id);
    EXPECT_FALSE(dialog->texts().filter(QStringLiteral("Reste ")).isEmpty());
    // A single answer is queued because no payment dialog is expected. The prompt is confirmed as
    // it opens, which keeps the customer's name it proposes.
    answerDialogs({ press("okButton") });
    dialog->deliverButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Dépôt remis au client."));
    EXPECT_EQ(order(paid.id).deliveredTo, std::optional<QString>(QStringLiteral("Awa Ndiaye")));
    // The service has already recorded the handover; the dialog shows it only once its view is
    // loaded again.
    EXPECT_TRUE(waitUntil([&] { return dialog->view()->order.status == LaundryStatus::delivered; }));
    // The two filters are chained, so one and the same text must hold both the return date and the
    // name.
    EXPECT_FALSE(dialog->texts().filter(QStringLiteral("Rendu le ")).filter(QStringLiteral(" à Awa Ndiaye")).isEmpty());
    dialog->close();
    clearNotices();

    // A part paid and "Mettre en compte" refused: back to the payment dialog with the amount,
    // which is then cancelled; nothing recorded.
    const LaundryOrder due = deposit(m_awa, 2, 0);
    laundry().setAllItems(session(), due.id);
    dialog = openDetail(due.id);
    // Taken after the pieces were made ready, so only what the handover itself writes could make a
    // difference.
    const DatabaseSnapshot before = databaseSnapshot(db());
    QString kept;
    // Three dialogs in order: the payment with 500, the question about the balance, answered no,
    // then the payment again. The amount is read from that last dialog while it is open, before it
    // is cancelled.
    answerDialogs({ pay(m_cash, QStringLiteral("500")),
                    [](QWidget* confirmation) {
                        EXPECT_TRUE(confirmation->findChildren<QLabel*>().size() > 0);
                        confirmation->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
                    },
                    [&](QWidget* payment) {
                        ASSERT_TRUE(qobject_cast<PaymentDialog*>(payment));
                        kept = static_cast<PaymentDialog*>(payment)->field(m_cash)->text();
                        press("cancelButton")(payment);
                    } });
    dialog->deliverButton()->click();
    EXPECT_EQ(kept, QStringLiteral("500"));
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_EQ(order(due.id).status, LaundryStatus::ready);

    // Accepted, with the name cleared: delivered, the rest on the customer's account.
    QString asked;
    // The same start as before, but the balance is accepted, so the third dialog is now the name
    // prompt and not the payment.
    answerDialogs({ pay(m_cash, QStringLiteral("500")),
                    [&asked](QWidget* confirmation) {
                        // The texts of all labels are joined, so the check does not depend on
                        // which label carries the question.
                        for (QLabel* label : confirmation->findChildren<QLabel*>())
                            asked += label->text();
                        confirmation->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
                    },
                    typeAndConfirm(QString()) });
    dialog->deliverButton()->click();
    EXPECT_TRUE(asked.contains(QStringLiteral("Il reste %1 : le laisser au compte de Awa Ndiaye ?").arg(money(1500)))) << asked.toStdString();
    const LaundryOrder after = order(due.id);
    EXPECT_EQ(after.status, LaundryStatus::delivered);
    // An emptied name is stored as no value at all, not as an empty string.
    EXPECT_EQ(after.deliveredTo, std::nullopt);
    // 2000 due less 500 paid leaves 1500, the same amount the question announced.
    EXPECT_EQ(saleOf(due.id).balanceDue, 1500);
    EXPECT_TRUE(waitUntil([&] { return dialog->view()->order.status == LaundryStatus::delivered; }));
    EXPECT_FALSE(dialog->texts().filter(QStringLiteral("Rendu le ")).isEmpty());
    // Without a name the text gives the return date alone, with no " à " left hanging after it.
    EXPECT_TRUE(dialog->texts().filter(QStringLiteral(" à ")).isEmpty());
    EXPECT_TRUE(dialog->stepBoxes().isEmpty());
}

TEST_F(LaundryScreensTest, CancellingFromTheDetailRefundsAndShowsTheReason)
{
    const LaundryOrder created = deposit(m_awa, 1, 1000);
    LaundryOrderDetailDialog* dialog = openDetail(created.id);
    // A reason made of spaces counts as empty. The deposit stays open, so the same dialog can be
    // used for the valid attempt below.
    answerDialogs({ typeAndConfirm(QStringLiteral("   ")) });
    dialog->cancelButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Le motif est obligatoire."));
    clearNotices();
    answerDialogs({ typeAndConfirm(QStringLiteral("Client parti")) });
    dialog->cancelButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Dépôt annulé, paiements remboursés."));
    EXPECT_TRUE(waitUntil([&] { return dialog->view()->order.status == LaundryStatus::cancelled; }));
    EXPECT_TRUE(dialog->texts().contains(QStringLiteral("Annulé : Client parti")));
    // Once cancelled, the deposit offers neither a second cancellation nor a handover; labels and
    // receipt can still be printed.
    EXPECT_EQ(shownButtons(*dialog),
              (QStringList { QStringLiteral("labelsButton"), QStringLiteral("receiptButton"), QStringLiteral("closeButton") }));
}

TEST_F(LaundryScreensTest, PageOpensAScannedTagAndMarksLateDeposits)
{
    const QString today = CalendarDay::of(SystemClock().now());
    // Left unready on purpose: it must not appear under the "Prêts" tab, so finding it by tag
    // later proves that the search looks beyond the tab.
    const LaundryOrder onTime = deposit(m_paul, 1, 0);
    const LaundryOrder late = deposit(m_awa, 2, 500, today);
    laundry().setAllItems(session(), late.id);
    // Two days later the deposit promised today is late.
    FixedClock clock(SystemClock().now().addDays(2));

    auto* page = showPage(new LaundryPage(context()));
    page->tabs()->segments().at(1)->click(); // "Prêts"
    ASSERT_EQ(page->views().size(), 1u);
    EXPECT_EQ(page->views().front().order.id, late.id);
    EXPECT_EQ(page->lateRows(), (QList<bool> { true }));
    const QString row = page->rowTexts().front();
    EXPECT_TRUE(row.contains(QStringLiteral("2 pièce(s), 2 prête(s) · retrait %1 (en retard) · +237 690 11 22 33")
                                 .arg(CalendarDay::display(today))))
        << row.toStdString();
    // Two shirts at 1000 less the 500 paid at drop-off leave 1500.
    EXPECT_TRUE(row.contains(QStringLiteral("Reste ") + money(1500))) << row.toStdString();

    // A tag typed in lower case lists its deposit whatever the tab, and Enter opens it.
    const QString tag = db().laundryItems().select(QStringLiteral("order_id = ?"), { onTime.id }).front().tagCode;
    QTest::keyClicks(page->searchField(), tag.toLower());
    EXPECT_FALSE(page->clearButton()->isHidden());
    ASSERT_EQ(page->views().size(), 1u);
    EXPECT_EQ(page->views().front().order.id, onTime.id);
    EXPECT_EQ(page->lateRows(), (QList<bool> { false }));
    QString opened;
    // Enter opens the detail as a modal dialog, so its answer has to be waiting before the key is
    // sent.
    answerDialogs({ noteOpened(opened) });
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    EXPECT_EQ(opened, onTime.id);

    // A text that is no tag only filters; the clear button brings the tab back.
    QTest::keyClicks(page->searchField(), QStringLiteral("zz"));
    QTest::keyClick(page->searchField(), Qt::Key_Return);
    // Enter on a text that matches no tag opens nothing. No answer is armed here, so a dialog that
    // did open would hold the test up.
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_TRUE(page->showsEmptyState());
    page->clearButton()->click();
    EXPECT_TRUE(page->clearButton()->isHidden());
    EXPECT_EQ(page->views().size(), 1u);
    EXPECT_EQ(page->views().front().order.id, late.id);

    // Without "laundry.create" there is no new-deposit button.
    narrowSessionTo({ QStringLiteral("laundry.view") });
    // A new page is built because the missing button is a matter of construction: without the
    // right the pointer is null, it is not a hidden button.
    auto* reader = showPage(new LaundryPage(context()));
    EXPECT_EQ(reader->newButton(), nullptr);
    EXPECT_EQ(reader->tabs()->selected(), 1) << "the tab is kept for the run";
}

TEST_F(LaundryScreensTest, TheListMakesNoWidgetPerDepositAndAReadyLineSendsItsMessage)
{
    const LaundryOrder ready = deposit(m_awa, 1, 0);
    laundry().setAllItems(session(), ready.id);
    auto* page = showPage(new LaundryPage(context()));
    page->tabs()->segments().at(1)->click(); // "Prêts"
    ASSERT_EQ(page->views().size(), 1u);
    // Counted with one deposit listed, then compared with 31 listed. An equal count shows that the
    // rows are drawn by the list and not built from widgets, so a long list costs no more of them.
    const int widgets = widgetsUnder(page);
    for (int i = 0; i < 30; ++i)
        laundry().setAllItems(session(), deposit(m_paul, 1, 0).id);
    // The page takes in the new deposits by itself, after a delay, so the test waits for 1 + 30 =
    // 31 rows before counting.
    ASSERT_TRUE(waitUntil([page] { return page->views().size() == 31; }));
    EXPECT_EQ(widgetsUnder(page), widgets);

    // The line's chat control opens the ready message to the customer's phone.
    const int row = static_cast<int>(std::find_if(page->views().begin(), page->views().end(),
                                                  [&](const LaundryOrderView& view) { return view.order.id == ready.id; })
                                     - page->views().begin());
    ASSERT_LT(row, 31);
    EXPECT_EQ(toolTipOfLinePart(*page->list(), row, CardLinePart::control), QStringLiteral("Prévenir le client (WhatsApp / SMS)"));
    QString phone;
    QString message;
    answerDialogs({ [&](QWidget* dialog) {
        ASSERT_EQ(dialog->objectName(), QStringLiteral("sendMessageDialog"));
        // The fields are read while the dialog is open, and it is then closed without sending
        // anything.
        phone = dialog->findChild<QLineEdit*>(QStringLiteral("phoneField"))->text();
        message = dialog->findChild<QPlainTextEdit*>(QStringLiteral("messageField"))->toPlainText();
        dialog->close();
    } });
    clickLinePart(*page->list(), row, CardLinePart::control);
    EXPECT_EQ(phone, QStringLiteral("+237 690 11 22 33"));
    EXPECT_TRUE(message.contains(ready.reference)) << message.toStdString();

    // A click on the line's free area opens the deposit.
    QString opened;
    answerDialogs({ noteOpened(opened) });
    clickLinePart(*page->list(), row, CardLinePart::line);
    EXPECT_EQ(opened, ready.id);
}

TEST_F(LaundryScreensTest, NewDepositFromThePagePrintsItsTagsWhenTheLabelsPrinterPrintsByItself)
{
    // A local server plays the network printer: it listens on the loopback address at a port the
    // system picks, so it cannot clash with one in use. Each connection becomes one entry of
    // `jobs`.
    QTcpServer printer;
    ASSERT_TRUE(printer.listen(QHostAddress::LocalHost));
    QList<QByteArray> jobs;
    QObject::connect(&printer, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = printer.nextPendingConnection()) {
            jobs.append(QByteArray());
            // The index is captured and not a reference to the entry, because a later append may
            // move the list's contents. The bytes are added piece by piece, as one job can arrive
            // in several reads.
            const qsizetype job = jobs.size() - 1;
            QObject::connect(socket, &QTcpSocket::readyRead, [&jobs, socket, job] { jobs[job] += socket->readAll(); });
        }
    });
    PrinterConfig labels;
    labels.connection = PrinterConnection::network;
    labels.host = QStringLiteral("127.0.0.1");
    // The port is known only once listen() has succeeded, so the settings are filled in after it.
    labels.port = printer.serverPort();
    labels.labelLanguage = LabelLanguage::tspl;
    labels.autoPrint = true;
    context().service<ReceiptPrinterService>().save(session(), labels, PrinterRole::labels);

    auto* page = showPage(new LaundryPage(context()));
    QString detailOf;
    // Saving inside the first answer opens the payment, so the second answer runs while the first
    // is still on the stack. The detail of the new deposit comes last and gives the reference
    // needed to check the tags.
    answerDialogs({ [this](QWidget* dialog) {
                       auto* form = qobject_cast<LaundryOrderDialog*>(dialog);
                       ASSERT_TRUE(form);
                       form->chooseCustomer(m_awa);
                       setLine(form->lines()[0], QStringLiteral("Chemise"), QStringLiteral("3"));
                       form->saveButton()->click();
                   },
                    pay(m_cash),
                    [&detailOf](QWidget* dialog) {
                        auto* detail = qobject_cast<LaundryOrderDetailDialog*>(dialog);
                        ASSERT_TRUE(detail);
                        detailOf = detail->view()->order.reference;
                        detail->closeButton()->click();
                    } });
    page->newButton()->click();
    ASSERT_FALSE(detailOf.isEmpty());
    // The bytes arrive through the event loop after the dialogs have closed, hence the wait. All
    // three tags come over a single connection, with one PRINT command for each shirt.
    EXPECT_TRUE(waitUntil([&] { return jobs.size() == 1 && jobs.front().count("PRINT") == 3; }));
    // Each tag is the deposit's reference followed by a two-digit piece number, from -01 to -03.
    for (int piece = 1; piece <= 3; ++piece)
        EXPECT_TRUE(jobs.front().contains((detailOf + QStringLiteral("-0%1").arg(piece)).toLatin1()));

    // Without automatic printing nothing is sent; cancelling the form prints nothing either.
    labels.autoPrint = false;
    context().service<ReceiptPrinterService>().save(session(), labels, PrinterRole::labels);
    answerDialogs({ press("cancelButton") });
    page->newButton()->click();
    // An absence cannot be waited for as a condition, so a fixed pause gives an unwanted job the
    // time to arrive before the count is checked.
    QTest::qWait(200);
    EXPECT_EQ(jobs.size(), 1);
}

// quickServiceDraft turns typed texts into whole numbers: the price into the currency's smallest
// unit, the tax into hundredths of a percent. Any text it cannot convert exactly gives no draft at
// all.
TEST(QuickServiceDraftTest, PriceAndTaxTexts)
{
    // Only the currency differs between the two sessions, as it decides how many decimals a price
    // may have. The cases hold pointers to them, so both must outlive the table.
    AppSession xaf;
    xaf.organization.currencyCode = QStringLiteral("XAF");
    AppSession eur;
    eur.organization.currencyCode = QStringLiteral("EUR");
    struct Case {
        const AppSession* session;
        QString price;
        QString tax;
        std::optional<std::pair<qint64, qint64>> expected; // price, basis points
    };
    // XAF has no decimals: "1 500" gives 1500 and "1500,5" is refused. EUR has two: "12,30" gives
    // 1230 and "12.305" is refused. Comma and dot are both accepted. For the tax, "18,5" gives
    // 1850, blank counts as 0, and the range ends at 100, that is 10000, so "100,01" and "-1"
    // fail. A blank price is refused, unlike a blank tax.
    const std::vector<Case> cases {
        { &xaf, QStringLiteral("1 500"), QStringLiteral("18,5"), std::pair<qint64, qint64> { 1500, 1850 } },
        { &xaf, QStringLiteral("1500"), QStringLiteral("18.5"), std::pair<qint64, qint64> { 1500, 1850 } },
        { &xaf, QStringLiteral("0"), QStringLiteral(""), std::pair<qint64, qint64> { 0, 0 } },
        { &xaf, QStringLiteral("2000"), QStringLiteral("100"), std::pair<qint64, qint64> { 2000, 10000 } },
        { &xaf, QStringLiteral("-500"), QStringLiteral("0"), std::pair<qint64, qint64> { -500, 0 } }, // the catalogue refuses it
        { &xaf, QStringLiteral("2000"), QStringLiteral("100,01"), std::nullopt },
        { &xaf, QStringLiteral("2000"), QStringLiteral("-1"), std::nullopt },
        { &xaf, QStringLiteral(""), QStringLiteral("0"), std::nullopt },
        { &xaf, QStringLiteral("1500,5"), QStringLiteral("0"), std::nullopt },
        { &eur, QStringLiteral("12,30"), QStringLiteral("20"), std::pair<qint64, qint64> { 1230, 2000 } },
        { &eur, QStringLiteral("12.305"), QStringLiteral("20"), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price.toStdString() + " / " + c.tax.toStdString());
        const std::optional<ProductDraft> draft = quickServiceDraft(c.session, QStringLiteral("  Retouche "), c.price, c.tax);
        // Stops the test on a mismatch, so past this line a draft exists exactly when figures are
        // expected and both can be read. Cases with no draft end at the check below.
        ASSERT_EQ(draft.has_value(), c.expected.has_value());
        if (!draft)
            continue;
        EXPECT_EQ(draft->salePrice, c.expected->first);
        EXPECT_EQ(draft->taxRateBp, c.expected->second);
        // The name was given with spaces at both ends, and the draft holds it trimmed.
        EXPECT_EQ(draft->name, QStringLiteral("Retouche"));
        EXPECT_EQ(draft->productType, QStringLiteral("service"));
        EXPECT_FALSE(draft->isStockable());
        EXPECT_EQ(draft->purchasePrice, 0);
    }
}

TEST_F(LaundryScreensTest, QuickArticleFromTheNewDepositAddsALine)
{
    LaundryOrderDialog* dialog = openNewDeposit();
    ASSERT_TRUE(dialog->quickProductButton());
    // The answer fills the quick dialog while the deposit form waits underneath; the click below
    // returns once the product is created and the dialog closed.
    answerDialogs({ [](QWidget* quick) {
        auto* form = qobject_cast<QuickServiceDialog*>(quick);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->nameField()->placeholderText(), QStringLiteral("Chemise, costume, couette…"));
        form->nameField()->setText(QStringLiteral("Rideau"));
        form->priceField()->setText(QStringLiteral("3 500"));
        form->taxField()->setText(QStringLiteral("19,25"));
        form->createButton()->click();
    } });
    dialog->quickProductButton()->click();
    // The new article goes on a line of its own after the one the form opened with, already
    // selected there.
    ASSERT_EQ(dialog->lines().size(), 2);
    EXPECT_TRUE(dialog->lines()[1].article->currentText().startsWith(QStringLiteral("Rideau — ")));
    const Product created = *db().products().selectOne(QStringLiteral("name = 'Rideau'"));
    EXPECT_EQ(created.salePrice, 3500);
    // "19,25" percent is stored as 1925 hundredths of a percent.
    EXPECT_EQ(created.taxRateBp, 1925);
    EXPECT_EQ(created.productType, QStringLiteral("service"));

    // Unreadable figures create nothing: refused over the dialog, which keeps them.
    QString refusal;
    QString keptPrice;
    bool stayedOpen = false;
    // Everything is read inside the answer, since the quick dialog exists only during the click
    // that opened it. The outcome is kept in local variables and checked after it has closed.
    answerDialogs({ [&](QWidget* quick) {
        auto* form = qobject_cast<QuickServiceDialog*>(quick);
        form->nameField()->setText(QStringLiteral("Nappe"));
        form->priceField()->setText(QStringLiteral("abc"));
        form->createButton()->click();
        stayedOpen = form->isVisible();
        keptPrice = form->priceField()->text();
        refusal = noticeText();
        // A refused creation leaves the dialog open, so it has to be closed here or the outer
        // click would not return.
        form->reject();
    } });
    dialog->quickProductButton()->click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(refusal, QStringLiteral("Prix ou taxe invalide."));
    EXPECT_EQ(keptPrice, QStringLiteral("abc"));
    EXPECT_FALSE(db().products().selectOne(QStringLiteral("name = 'Nappe'")).has_value());
}

TEST_F(LaundryScreensTest, AQuickArticlesNameStopsAtItsColumnsLength)
{
    LaundryOrderDialog* dialog = openNewDeposit();
    ASSERT_TRUE(dialog->quickProductButton());
    // Starts at a length no text can have, so the test fails if the dialog did not open.
    int kept = -1;
    answerDialogs({ [&kept](QWidget* quick) {
        auto* form = qobject_cast<QuickServiceDialog*>(quick);
        ASSERT_TRUE(form);
        // insert() adds text as typing does and respects the field's maximum length: of 201
        // letters, 200 are kept.
        form->nameField()->insert(QString(201, QLatin1Char('a')));
        kept = static_cast<int>(form->nameField()->text().size());
        quick->close();
    } });
    dialog->quickProductButton()->click();
    EXPECT_EQ(kept, 200);
}

} // namespace

namespace {

// A day at the counter by keyboard and scanner: a deposit taken from « Nouveau dépôt », its tag
// scanned back into the search, every piece ready and the deposit handed over. After every
// dialog the keyboard is back in the search, the last code selected for the next scan.
TEST_F(LaundryScreensTest, ADayAtTheCounterEndsEachDialogWithTheKeyboardInTheScanField)
{
    auto* page = showPage(new LaundryPage(context()));
    ASSERT_NE(page->newButton(), nullptr);
    QLineEdit* scan = page->searchField();
    // Where the keys go once the window is active again: offscreen, closing a dialog does not
    // always give the activation back as a window manager does.
    const auto keyboardInScan = [&] { return scan->window()->focusWidget() == scan; };

    QString shown;
    // The three answers follow the sale: the form, the payment, then the detail of the new
    // deposit. The pieces are typed as keys and the save is triggered with the space bar, which
    // acts on the button that has the focus.
    answerDialogs({ [this](QWidget* opened) {
                       auto* form = qobject_cast<LaundryOrderDialog*>(opened);
                       ASSERT_NE(form, nullptr);
                       form->chooseCustomer(m_awa);
                       setLine(form->lines()[0], QStringLiteral("Chemise"), QString());
                       QTest::keyClicks(form->lines()[0].pieces, QStringLiteral("2"));
                       form->saveButton()->setFocus();
                       QTest::keyClick(form->saveButton(), Qt::Key_Space);
                   },
                    pay(m_cash, QStringLiteral("2000")), noteOpened(shown) });
    page->newButton()->setFocus();
    QTest::keyClick(page->newButton(), Qt::Key_Space);
    // The key press returned only after all three dialogs had closed, so the deposit is already
    // recorded and needs no waiting.
    ASSERT_EQ(db().laundryOrders().select().size(), 1u);
    EXPECT_TRUE(keyboardInScan());

    // The first tag scanned: the detail opens; every piece ready, then handed over, paid already.
    const QString tag = db().laundryItems().select(QStringLiteral("1"), {}, QStringLiteral("sort_order")).front().tagCode;
    answerDialogs({ [](QWidget* opened) {
        auto* detail = qobject_cast<LaundryOrderDetailDialog*>(opened);
        ASSERT_NE(detail, nullptr);
        detail->allReadyButton()->click();
        // The handover button is offered only for a ready deposit, so the view must catch up
        // before it is used.
        ASSERT_TRUE(waitUntil([&] { return detail->view() && detail->view()->order.status == LaundryStatus::ready; }));
        // One answer is enough: the 2000 paid at drop-off covers both shirts, so only the name
        // prompt opens.
        answerDialogs({ press("okButton") });
        detail->deliverButton()->click();
        ASSERT_TRUE(waitUntil([&] { return detail->view()->order.status == LaundryStatus::delivered; }));
        // Escape closes the detail from the keyboard, which ends its modal loop and lets the Enter
        // key press below return.
        QTest::keyClick(detail, Qt::Key_Escape);
    } });
    scan->setFocus();
    QTest::keyClicks(scan, tag);
    QTest::keyClick(scan, Qt::Key_Return);
    EXPECT_EQ(db().laundryOrders().select().front().status, LaundryStatus::delivered);
    EXPECT_TRUE(keyboardInScan());
    // The scanned code is still in the field but selected, so the next scan replaces it and is not
    // added to its end.
    EXPECT_EQ(scan->selectedText(), tag);
    clearNotices();
}

} // namespace
