// The sale detail dialog: which actions each right and status offers, a later payment and a
// cancellation made from it, the hook's automatic printing, and a sale it may not show.

#include "sales_screens_test.h"

#include "support/database_snapshot.h"
#include "support/screenshots.h"

#include "features/messaging/send_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/providers/enabled_modules.h"
#include "shared/widgets/status_chip.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

// Object names of the buttons that count as actions. Other buttons of the dialog, such as
// closeButton, are left out so that the sets compared in the tests hold actions only.
const std::set<QString> allActions { QStringLiteral("paySaleButton"),   QStringLiteral("receiptButton"),
                                     QStringLiteral("invoiceButton"),   QStringLiteral("whatsAppButton"),
                                     QStringLiteral("emailButton"),     QStringLiteral("returnButton"),
                                     QStringLiteral("cancelSaleButton") };

class SaleDetailDialogTest : public SalesScreensTest
{
protected:
    // Opens the dialog as a caller would, from the sale's id alone, so that it reads the sale by
    // itself. It has no parent, which leaves the returned pointer as its sole owner.
    std::unique_ptr<SaleDetailDialog> open(const Sale& sale, qint64 change = 0, bool printOnOpen = false,
                                           SaleDetailDialog::ActionHook hook = {})
    {
        auto dialog = std::make_unique<SaleDetailDialog>(context(), sale.id, change, printOnOpen, nullptr);
        // An empty hook is not installed, so the dialog keeps its own actions. The hook goes in
        // before show() so that an automatic print on opening finds it.
        if (hook)
            dialog->setActionHook(std::move(hook));
        dialog->setModal(false);
        dialog->show();
        // Lets the show and whatever was queued on opening run before the test looks at the
        // widgets.
        QCoreApplication::processEvents();
        return dialog;
    }

    // Tells which actions exist in the dialog, at any depth. It goes by presence, so an action
    // that is not offered must be absent, not merely disabled.
    static std::set<QString> actions(const SaleDetailDialog& dialog)
    {
        std::set<QString> names;
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (allActions.contains(button->objectName()))
                names.insert(button->objectName());
        }
        return names;
    }

    // Gives an empty text when the label does not exist. A missing label and a blank one look the
    // same here, so tests that need the absence itself call findChild and compare with nullptr.
    static QString label(const SaleDetailDialog& dialog, const QString& name)
    {
        auto* found = dialog.findChild<QLabel*>(name);
        return found ? found->text() : QString();
    }

    static QString chip(const SaleDetailDialog& dialog)
    {
        auto* found = dialog.findChild<StatusChip*>(QStringLiteral("saleStatusChip"));
        return found ? found->text() : QString();
    }
};

// For tests where a hook must be installed but what it is told does not matter.
const SaleDetailDialog::ActionHook noOpHook = [](SaleDetailAction, const SaleDetail&, qint64, QWidget*) { return false; };

TEST_F(SaleDetailDialogTest, OffersEachActionByRightStatusAndHook)
{
    // The module codes may not be there yet, hence the check before they are read; without them
    // retail counts as off.
    const bool retailOn = context().enabledModules().codes() && context().enabledModules().codes()->contains(QStringLiteral("retail"));
    // One sale for each state: nothing paid and a customer who owes 10000, fully paid, and paid
    // then cancelled. They are made here, while the session still has all its rights, because the
    // rows below narrow it.
    const Sale credit = sell(now, 10000, {}, true);
    const Sale paid = sell(now, 5000, { cash(5000) });
    const Sale cancelled = sell(now, 3000, { cash(3000) });
    sales().cancel(session(), cancelled.id, QStringLiteral("Erreur de caisse"));
    // A copy of the full rights, taken before the first narrowing. Each row starts from it, so
    // what one row removes does not carry over to the next.
    const QSet<QString> everything = session().permissions;
    const auto without = [&](std::initializer_list<const char*> codes) {
        QSet<QString> rights = everything;
        for (const char* code : codes)
            rights.remove(QString::fromLatin1(code));
        return rights;
    };
    const auto withReturn = [&](std::set<QString> names) {
        if (retailOn)
            names.insert(QStringLiteral("returnButton"));
        return names;
    };

    // The rows point to the sales above, which therefore have to outlive the table.
    struct Case {
        const char* name;
        const Sale* sale;
        QSet<QString> rights;
        bool hook;
        std::set<QString> expected;
    };
    // The last row removes four rights and expects three buttons to stay: receipt, invoice and
    // WhatsApp remain without sales.print, while payment, e-mail, return and cancellation go. The
    // fourth row expects the same set as the first, so the hook's presence does not decide what is
    // offered.
    const Case cases[] = {
        { "credit sale, every right", &credit, everything, true, withReturn(allActions) },
        { "paid sale: nothing to collect", &paid, everything, true,
          withReturn({ QStringLiteral("receiptButton"), QStringLiteral("invoiceButton"), QStringLiteral("whatsAppButton"),
                       QStringLiteral("emailButton"), QStringLiteral("cancelSaleButton") }) },
        { "cancelled sale: neither return nor cancellation", &cancelled, everything, true,
          { QStringLiteral("receiptButton"), QStringLiteral("invoiceButton"), QStringLiteral("whatsAppButton"),
            QStringLiteral("emailButton") } },
        { "no hook of the caller: the sale documents' own actions", &credit, everything, false, withReturn(allActions) },
        { "without sales.print, sales.create, sales.cancel, retail.validate", &credit,
          without({ "sales.print", "sales.create", "sales.cancel", "retail.validate" }), true,
          { QStringLiteral("receiptButton"), QStringLiteral("invoiceButton"), QStringLiteral("whatsAppButton") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rights are set before the dialog is built, and each row opens a new one, so no row
        // sees buttons left by another.
        narrowSession(context(), c.rights);
        const auto dialog = open(*c.sale, 0, false, c.hook ? noOpHook : SaleDetailDialog::ActionHook {});
        EXPECT_EQ(actions(*dialog), c.expected);
    }

    // The last row left the session without retail.validate. Giving every right back first makes
    // the module the one possible reason for the missing button.
    if (retailOn) {
        // With the retail module off, no return whatever the rights.
        narrowSession(context(), everything);
        database().customStatement(QStringLiteral("UPDATE establishment_modules SET is_enabled = 0 WHERE module_id IN (SELECT id FROM modules WHERE code = 'retail')"));
        // The statement above changes the table, while the dialog goes by the context's set of
        // codes. Opening it before that set has followed could still show the return.
        waitUntil([&] { return !context().enabledModules().codes()->contains(QStringLiteral("retail")); });
        const auto dialog = open(credit, 0, false, noOpHook);
        EXPECT_FALSE(actions(*dialog).contains(QStringLiteral("returnButton")));
    }
}

TEST_F(SaleDetailDialogTest, ShowsTheSaleAsAReceipt)
{
    // The card pays 4000 of 12000, which leaves the 8000 expected below as balance.
    const Sale sale = sell(now, 12000, { card(4000) }, true);
    // The change of 2000 comes from this argument and not from the sale, whose one payment is by
    // card.
    const auto dialog = open(sale, 2000, false, noOpHook);
    EXPECT_EQ(label(*dialog, QStringLiteral("saleNumber")), sale.invoiceNumber);
    EXPECT_EQ(chip(*dialog), QStringLiteral("Partiel"));
    EXPECT_EQ(label(*dialog, QStringLiteral("saleDate")), QStringLiteral("20/03/2026 10:00"));
    EXPECT_EQ(label(*dialog, QStringLiteral("saleCustomer")), QStringLiteral("Client : Jean Mbarga"));
    // Amounts are grouped with U+202F and have U+00A0 before the currency. Plain spaces in the
    // expected text would look identical and fail.
    EXPECT_EQ(label(*dialog, QStringLiteral("totalAmount")), QStringLiteral("12\u202F000\u00A0FCFA"));
    EXPECT_EQ(label(*dialog, QStringLiteral("paymentAmount0")), QStringLiteral("4\u202F000\u00A0FCFA"));
    EXPECT_EQ(label(*dialog, QStringLiteral("changeAmount")), QStringLiteral("2\u202F000\u00A0FCFA"));
    EXPECT_EQ(label(*dialog, QStringLiteral("balanceDueAmount")), QStringLiteral("8\u202F000\u00A0FCFA"));
    saveScreenshot(dialog.get(), QStringLiteral("sale-detail-fr.png"));

    // The language is switched before the second dialog is built, so its texts are made in
    // English. The date keeps its day-first form in both.
    I18n::setCurrent(AppLanguage::en);
    const auto english = open(sale, 2000, false, noOpHook);
    EXPECT_EQ(label(*english, QStringLiteral("saleCustomer")), QStringLiteral("Customer: Jean Mbarga"));
    EXPECT_EQ(label(*english, QStringLiteral("saleDate")), QStringLiteral("20/03/2026 10:00"));
    saveScreenshot(english.get(), QStringLiteral("sale-detail-en.png"));
}

TEST_F(SaleDetailDialogTest, CollectsALaterPaymentAndShowsTheSaleAgain)
{
    const Sale sale = sell(now, 10000, {}, true);
    const auto dialog = open(sale);
    // The answer is set up before the click, because the click opens the payment dialog and the
    // test only goes on once that dialog has been dealt with.
    answerNextDialog([this](QWidget* payment) {
        auto* amount = payment->findChild<QLineEdit*>(QStringLiteral("laterPaymentAmount"));
        auto* method = payment->findChild<QComboBox*>(QStringLiteral("laterPaymentMethod"));
        // The whole balance is proposed, as bare digits without grouping or currency.
        EXPECT_EQ(amount->text(), QStringLiteral("10000"));
        // A text that is not an amount keeps the dialog open with its message.
        amount->setText(QStringLiteral("abc"));
        QTest::mouseClick(payment->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
        EXPECT_TRUE(payment->isVisible());
        EXPECT_EQ(payment->findChild<QLabel*>(QStringLiteral("laterPaymentError"))->text(), QStringLiteral("Montant invalide."));
        // A grouped amount typed with a plain space must be read as 4000, which leaves 10000 −
        // 4000 = 6000.
        amount->setText(QStringLiteral("4 000"));
        // The method is chosen by its id, so the test depends neither on the order of the list nor
        // on its wording.
        method->setCurrentIndex(method->findData(m_card));
        QTest::mouseClick(payment->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    });
    dialog->findChild<QPushButton*>(QStringLiteral("paySaleButton"))->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Paiement enregistré."));
    // Read again from the database, since the local copy still holds the values from before the
    // payment. The checks on the dialog that follow show that it was refreshed too.
    EXPECT_EQ(reread(sale).balanceDue, 6000);
    EXPECT_EQ(reread(sale).status, QStringLiteral("partially_paid"));
    EXPECT_EQ(chip(*dialog), QStringLiteral("Partiel"));
    EXPECT_EQ(label(*dialog, QStringLiteral("balanceDueAmount")), QStringLiteral("6\u202F000\u00A0FCFA"));
    EXPECT_EQ(label(*dialog, QStringLiteral("paymentAmount0")), QStringLiteral("4\u202F000\u00A0FCFA"));
    // Without this, the next noticeText() could be satisfied by the message of the step before.
    clearNotices();

    // More than the balance: the engine's refusal, and nothing changes.
    answerNextDialog([](QWidget* payment) {
        payment->findChild<QLineEdit*>(QStringLiteral("laterPaymentAmount"))->setText(QStringLiteral("7000"));
        QTest::mouseClick(payment->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    });
    // The button is looked up again for each click: showing the sale anew may replace the widgets,
    // and a pointer kept from before would then dangle.
    dialog->findChild<QPushButton*>(QStringLiteral("paySaleButton"))->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Le montant dépasse le reste dû."));
    EXPECT_EQ(reread(sale).balanceDue, 6000);
    clearNotices();

    // The rest in cash pays the sale off: nothing left to collect.
    answerNextDialog([](QWidget* payment) {
        // Nothing is typed: the proposed amount is now the remaining 6000, and confirming it as it
        // stands must be enough to pay the sale off.
        QTest::mouseClick(payment->findChild<QPushButton*>(QStringLiteral("confirmButton")), Qt::LeftButton);
    });
    dialog->findChild<QPushButton*>(QStringLiteral("paySaleButton"))->click();
    EXPECT_EQ(reread(sale).status, QStringLiteral("paid"));
    EXPECT_EQ(chip(*dialog), QStringLiteral("Payée"));
    // Compared with nullptr rather than through label(), because the row has to be gone and not
    // just blank.
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("balanceDueAmount")), nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("paySaleButton")), nullptr);
}

TEST_F(SaleDetailDialogTest, CancelsWithAReasonAndShowsTheRefund)
{
    const Sale sale = sell(now, 10000, { cash(10000) });
    const auto dialog = open(sale);
    // This pointer serves for three clicks. It holds because the first two leave the sale as it
    // was; after the third the button no longer exists, and it is not used again.
    QPushButton* cancelSale = dialog->findChild<QPushButton*>(QStringLiteral("cancelSaleButton"));

    // Closing the form does nothing; a blank reason is refused over the form, which stays open
    // with what was typed, and nothing is written.
    answerNextDialog([](QWidget* form) { qobject_cast<QDialog*>(form)->reject(); });
    cancelSale->click();
    EXPECT_EQ(noticeText(), QString());
    // Taken after the closed form and before the refused one, so that comparing the whole database
    // shows the refusal left no trace in any table.
    const auto before = databaseSnapshot(context().database());
    RefusedPress blank;
    // This flag and the refusal are kept outside the callback, because the form and its notice are
    // gone by the time the checks run.
    bool overTheForm = false;
    answerNextDialog([&](QWidget* form) {
        auto* reason = form->findChild<QLineEdit*>(QStringLiteral("cancelReasonField"));
        ASSERT_NE(reason, nullptr);
        // The field has the focus as soon as the form opens, so a reason can be typed without a
        // click first.
        EXPECT_EQ(QApplication::focusWidget(), reason);
        QTest::keyClicks(reason, QStringLiteral("   "));
        // The second callback looks at the notice while it is displayed: its window must be the
        // form itself, or the message would appear behind it on the detail dialog.
        blank = pressExpectingRefusal(form, [&] { QTest::keyClick(reason, Qt::Key_Return); },
                                      [&] { overTheForm = Notices::current() && Notices::current()->window() == form; });
    });
    cancelSale->click();
    // The optional keeps "no refusal at all" apart from a refusal with an empty text.
    EXPECT_EQ(blank.refusal, std::optional<QString>(QStringLiteral("Le motif d'annulation est obligatoire.")));
    EXPECT_TRUE(overTheForm);
    // The three spaces are still in the field: the reason is judged blank without being trimmed
    // under the user's eyes.
    EXPECT_EQ(blank.kept, QStringList { QStringLiteral("   ") });
    EXPECT_EQ(databaseSnapshot(context().database()), before);
    EXPECT_TRUE(dialog->isVisible());

    answerNextDialog([](QWidget* form) {
        QTest::keyClicks(form->findChild<QLineEdit*>(QStringLiteral("cancelReasonField")), QStringLiteral("Client parti"));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
    });
    cancelSale->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Vente annulée : stock et paiements compensés."));
    EXPECT_EQ(reread(sale).status, QStringLiteral("cancelled"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(chip(*dialog), QStringLiteral("Annulée"));
    // The first payment row stays and the refund comes as a second one, negative. Cancelling
    // compensates the payment and does not erase it.
    EXPECT_EQ(label(*dialog, QStringLiteral("paymentAmount1")), QStringLiteral("− 10\u202F000\u00A0FCFA"));
    // The refund's caption is searched for by its text among all the labels, so its place in the
    // dialog is free.
    bool refundRow = false;
    for (QLabel* text : dialog->findChildren<QLabel*>())
        refundRow = refundRow || text->text() == QStringLiteral("Remboursement — Espèces");
    EXPECT_TRUE(refundRow);
    // Only the end is compared, which leaves open what the label shows before the cancellation
    // note.
    EXPECT_TRUE(label(*dialog, QStringLiteral("saleNotes")).endsWith(QStringLiteral("Annulée : Client parti")));
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("balanceDueAmount")), nullptr);
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("cancelSaleButton")), nullptr);
}

// A reason of ten thousand characters pasted in one go: the form cuts it where the sale's notes
// end and says so; the detail then draws it wrapped inside its width, with its buttons below.
TEST_F(SaleDetailDialogTest, AVeryLongReasonIsCutWithANoticeAndDrawnWrapped)
{
    const Sale sale = sell(now, 10000, { cash(10000) });
    const auto dialog = open(sale);
    // The limit is asked of the service and not written here, so the test follows it if it
    // changes.
    const qsizetype room = SalesService::cancelReasonLength();
    // The paste must exceed the limit; otherwise nothing would be cut and the rest of the test
    // would prove nothing.
    ASSERT_LT(room, 10000);
    QString cutNotice;
    qsizetype kept = 0;
    answerNextDialog([&](QWidget* form) {
        auto* reason = form->findChild<QLineEdit*>(QStringLiteral("cancelReasonField"));
        QApplication::clipboard()->setText(QString(10000, QLatin1Char('x')));
        // A real Ctrl+V from the clipboard, so that the text arrives in one piece the way a user's
        // paste does.
        QTest::keyClick(reason, Qt::Key_V, Qt::ControlModifier);
        // Events are processed before the notice and the field are read, so that a reaction queued
        // by the paste has taken place.
        QApplication::processEvents();
        cutNotice = noticeText();
        kept = reason->text().size();
        clearNotices();
        QTest::keyClick(reason, Qt::Key_Return);
    });
    dialog->findChild<QPushButton*>(QStringLiteral("cancelSaleButton"))->click();
    EXPECT_EQ(cutNotice, QStringLiteral("Texte coupé à %1 caractères (le maximum).").arg(room));
    EXPECT_EQ(kept, room);
    const Sale cancelled = reread(sale);
    EXPECT_EQ(cancelled.status, QStringLiteral("cancelled"));
    // The room counts the reason alone: the saved notes hold the prefix plus all the characters
    // the form kept, so nothing is cut a second time on saving.
    EXPECT_EQ(cancelled.notes, QStringLiteral("Annulée : ") + QString(room, QLatin1Char('x')));

    auto* notes = dialog->findChild<QLabel*>(QStringLiteral("saleNotes"));
    ASSERT_NE(notes, nullptr);
    // Geometry is only meaningful once the layout has taken in the new text.
    QApplication::processEvents();
    auto* body = dialog->findChild<QWidget*>(QStringLiteral("saleDetailBody"));
    // Both positions are put in the body's coordinates, so this compares the label's right edge
    // with the body's.
    EXPECT_LE(notes->mapTo(body, QPoint()).x() + notes->width(), body->width()) << "the reason runs past the detail";
    // The reason is one word without a single space, so breaking at spaces alone would leave it on
    // one line. More than twenty line heights shows that it is broken inside the word.
    EXPECT_GT(notes->height(), 20 * notes->fontMetrics().height()) << "the reason is not wrapped";
    EXPECT_LE(notes->sizeHint().width(), body->width());
    auto* scroll = dialog->findChild<QScrollArea*>(QStringLiteral("saleDetailScroll"));
    auto* close = dialog->findChild<QPushButton*>(QStringLiteral("closeButton"));
    // The top of the button lies at or below the bottom of the scroll area: the buttons are
    // outside what scrolls and stay in reach however long the notes are.
    EXPECT_GE(close->mapTo(dialog.get(), QPoint()).y(), scroll->mapTo(dialog.get(), QPoint()).y() + scroll->height());
    saveScreenshot(dialog.get(), QStringLiteral("sale-detail-long-reason.png"));
}

TEST_F(SaleDetailDialogTest, PrintsOnceAfterACheckoutAndNeverFromElsewhere)
{
    const Sale sale = sell(now, 8000, { cash(10000) });
    // Keeps the calls in order with the change each one received. It is declared before the
    // dialogs because the hook writes to it by reference for as long as they live.
    std::vector<std::pair<SaleDetailAction, qint64>> calls;
    const auto hook = [&calls](SaleDetailAction action, const SaleDetail&, qint64 change, QWidget*) {
        calls.emplace_back(action, change);
        return false;
    };
    {
        const auto dialog = open(sale, 2000, true, hook);
        // Opening already processed events once. These extra turns give a second automatic print
        // the chance to show up, which the comparison below would catch.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // A receipt asked for by hand must still carry the 2000 of change from the checkout, 10000
        // handed over for 8000.
        dialog->findChild<QPushButton*>(QStringLiteral("receiptButton"))->click();
    }
    const std::vector<std::pair<SaleDetailAction, qint64>> expected {
        { SaleDetailAction::afterCheckout, 2000 }, { SaleDetailAction::receipt, 2000 }
    };
    // The whole list is compared, so an extra call fails as much as a missing one or a wrong
    // order.
    EXPECT_EQ(calls, expected);

    calls.clear();
    // The same sale opened without printOnOpen: the hook is installed, yet opening alone must not
    // call it.
    const auto history = open(sale, 0, false, hook);
    QCoreApplication::processEvents();
    EXPECT_TRUE(calls.empty());
}

TEST_F(SaleDetailDialogTest, SendsTheInvoiceMessageWithOrWithoutACustomer)
{
    // This sale has a customer and a balance of 10000 − 4000 = 6000; the one after it has neither.
    // Between them they cover the greeting with and without a name, the phone number, and the
    // sentence about what is left to pay.
    const Sale credit = sell(now, 10000, { card(4000) }, true);
    const Sale counter = sell(now, 2500, { cash(2500) });
    struct Case {
        const Sale* sale;
        QString phone;
        QString text;
    };
    const Case cases[] {
        { &credit, QStringLiteral("677112233"),
          QStringLiteral("Bonjour Jean Mbarga, merci pour votre achat chez Boutique Awa. Facture ") + credit.invoiceNumber
              + QStringLiteral(" du 20/03/2026 : 10\u202F000\u00A0FCFA. Reste à payer : 6\u202F000\u00A0FCFA. À bientôt !") },
        { &counter, QString(),
          QStringLiteral("Bonjour, merci pour votre achat chez Boutique Awa. Facture ") + counter.invoiceNumber
              + QStringLiteral(" du 20/03/2026 : 2\u202F500\u00A0FCFA. À bientôt !") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sale->invoiceNumber.toStdString());
        // Opened without a hook, so that the click runs the dialog's own action, which must bring
        // up the SendDialog.
        const auto dialog = open(*c.sale);
        QString phone;
        QString message;
        answerNextDialog([&](QWidget* send) {
            auto* sendDialog = qobject_cast<SendDialog*>(send);
            ASSERT_NE(sendDialog, nullptr);
            // Both texts are copied out before the form is rejected, since the checks run after it
            // has closed. Rejecting it leaves what was prefilled as the only thing tested.
            phone = sendDialog->phoneField()->text();
            message = sendDialog->messageField()->toPlainText();
            sendDialog->reject();
        });
        dialog->findChild<QPushButton*>(QStringLiteral("whatsAppButton"))->click();
        EXPECT_EQ(phone, c.phone);
        // The message box gives no-break spaces back as plain ones.
        EXPECT_EQ(message, QString(c.text).replace(QChar(0x00A0), QLatin1Char(' ')));
    }
}

TEST_F(SaleDetailDialogTest, RefusesASaleOfAnotherShop)
{
    // A second shop of the same organization, so that belonging to the organization is not enough
    // to see the sale.
    const QString other = database().establishments().insertReturning(EstablishmentsCompanion::insert(
        newId(), session().organization.id, QStringLiteral("Dépôt Bonabéri"), QStringLiteral("EST02"))).id;
    // Inserted straight into the table under the other shop's id. The sale does exist, so the
    // refusal comes from the shop it belongs to and not from an unknown id.
    const Sale foreign = database().sales().insertReturning(SalesCompanion::insert(
        newId(), other, session().user.id, QStringLiteral("FAC-2026-P02-000001"), now, QStringLiteral("XAF"), 5000, 5000,
        QStringLiteral("validated")));
    const auto dialog = open(foreign);
    EXPECT_EQ(label(*dialog, QStringLiteral("saleDetailFailure")), QStringLiteral("Vente introuvable."));
    // No action may remain on a sale that is not shown, while the close button checked next must
    // still be there to leave the dialog.
    EXPECT_EQ(actions(*dialog), std::set<QString> {});
    EXPECT_NE(dialog->findChild<QPushButton*>(QStringLiteral("closeButton")), nullptr);
}

} // namespace
