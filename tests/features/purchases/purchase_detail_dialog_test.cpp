// The purchase detail dialog: which actions each status and right offers, the receipt, the
// payment dialog's suggestions and refusals, and the screenshots.

#include "purchases_ui_test.h"

#include "support/screenshots.h"
#include "support/widget_test.h"

#include "features/purchases/application/purchase_hooks.h"
#include "features/purchases/presentation/widgets/purchase_detail_dialog.h"

#include "core/database/generated/organization_tables.h"
#include "core/database/generated/purchase_tables.h"
#include "core/providers/enabled_modules.h"
#include "core/utils/ids.h"
#include "shared/widgets/session_money.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Keeps the order in which the dialog hands out its buttons, so comparing the lists checks their
// sequence as well as their presence.
QStringList buttonNames(const PurchaseDetailDialog& dialog)
{
    QStringList names;
    for (QPushButton* button : dialog.actionButtons())
        names << button->objectName();
    return names;
}

class PurchaseDetailDialogTest : public PurchasesUiTest
{
protected:
    // The dialog has both a Qt parent and an owning pointer. The caller must let the pointer go
    // before m_window is destroyed; deleting the dialog first detaches it from its parent, so it
    // is deleted once.
    std::unique_ptr<PurchaseDetailDialog> open(const QString& purchaseId)
    {
        auto dialog = std::make_unique<PurchaseDetailDialog>(context(), purchaseId, m_window.get());
        dialog->show();
        return dialog;
    }
};

TEST_F(PurchaseDetailDialogTest, ActionsFollowStatusAmountsAndRights)
{
    // The purchases are prepared here, before the loop narrows the session's rights, because
    // cancelling and paying need rights that some cases take away.
    const QString ordered = orderOfTenThousand().id;
    const QString received = orderOfTenThousand(true).id;
    const QString cancelled = orderOfTenThousand().id;
    purchases().cancel(session(), cancelled, QStringLiteral("Erreur"));
    const QString advance = orderOfTenThousand().id;
    // Pays 2000 of the 10 000 while nothing has been received, which makes it an advance.
    purchases().pay(session(), advance, 2000, m_transfer, QString());

    const QSet<QString> all { QStringLiteral("purchases.update"), QStringLiteral("purchases.validate"),
                              QStringLiteral("purchases.cancel") };
    struct Case {
        QString purchase;
        QSet<QString> rights;
        QStringList buttons;
    };
    // The first rows hold the rights constant and vary the state of the purchase; the last two
    // reuse the ordered and received purchases with a single right. With purchases.update alone
    // only payment remains, and with purchases.validate alone a received purchase offers nothing
    // but closing.
    const Case cases[] = {
        { ordered, all, { "cancelOrderButton", "payButton", "receiveButton", "closeButton" } },
        { received, all, { "returnButton", "payButton", "closeButton" } },
        { cancelled, all, { "closeButton" } },
        // Paid in advance: no cancellation; goods not received: a refund of the advance.
        { advance, all, { "refundButton", "payButton", "receiveButton", "closeButton" } },
        { ordered, { QStringLiteral("purchases.update") }, { "payButton", "closeButton" } },
        { received, { QStringLiteral("purchases.validate") }, { "closeButton" } },
    };
    for (const Case& c : cases) {
        // The rights are narrowed before the dialog opens, so its buttons are built for this case
        // and not for the one before.
        narrowSessionTo(c.rights);
        const auto dialog = open(c.purchase);
        SCOPED_TRACE(dialog->detail()->purchase.status.toStdString());
        EXPECT_EQ(buttonNames(*dialog), c.buttons);
    }
}

// Sets up the conditions one after another and expects the button only when all are met, then
// takes the opener away again to show that it is needed too.
TEST_F(PurchaseDetailDialogTest, TheLotReceiptIsOfferedOnlyWithItsOpenerRightAndModule)
{
    const QString ordered = orderOfTenThousand().id;
    std::vector<QString> opened;
    PurchaseHooks& hooks = context().service<PurchaseHooks>();
    // The lambda keeps a reference to the local list, so the opener must not be called once this
    // test has ended.
    const auto lotReceipt = [&opened](AppContext&, QWidget*, const PurchaseDetail& detail) {
        opened.push_back(detail.purchase.id);
        return true;
    };
    hooks.setLotReceiptOpener(lotReceipt);
    // The installation enables no pharmacy module.
    EXPECT_EQ(open(ordered)->actionButton(QStringLiteral("lotReceiveButton")), nullptr);

    // The module itself is already in the catalogue; what the shop lacks is the row that enables
    // it for the establishment.
    const std::vector<ModuleRecord> pharmacy = db().modules().select(QStringLiteral("code = 'pharmacy'"));
    ASSERT_EQ(pharmacy.size(), 1U);
    EstablishmentModulesCompanion row = EstablishmentModulesCompanion::insert(newId(), session().establishment.id, pharmacy[0].id);
    row.isEnabled = true;
    db().establishmentModules().insert(row);
    // The enabled modules are not known at once after the insert, so the test waits for them to
    // include the new code. Until they are loaded value_or gives an empty set, which simply counts
    // as not yet.
    ASSERT_TRUE(waitUntil(
        [&] { return context().enabledModules().codes().value_or(QSet<QString>()).contains(QStringLiteral("pharmacy")); }));
    // Opener and module are now in place, so the missing pharmacy.create right is what keeps the
    // button away.
    narrowSessionTo({ QStringLiteral("purchases.validate") });
    EXPECT_EQ(open(ordered)->actionButton(QStringLiteral("lotReceiveButton")), nullptr);
    narrowSessionTo({ QStringLiteral("purchases.validate"), QStringLiteral("pharmacy.create") });
    // Held in a variable because the button belongs to the dialog. In the checks for null the
    // dialog may die at the end of the statement, but here the button is still to be clicked.
    const auto dialog = open(ordered);
    QPushButton* button = dialog->actionButton(QStringLiteral("lotReceiveButton"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // Comparing the whole list proves that one click calls the opener exactly once, and with this
    // purchase's id.
    EXPECT_EQ(opened, std::vector<QString> { ordered });

    // Without an opener, module and right are not enough.
    hooks.setLotReceiptOpener({});
    // Module and both rights are still in force, so only the removed opener can explain the
    // missing button.
    EXPECT_EQ(open(ordered)->actionButton(QStringLiteral("lotReceiveButton")), nullptr);
}

TEST_F(PurchaseDetailDialogTest, ReceivingTheSuggestedQuantitiesReceivesEverything)
{
    const Purchase ordered = orderOfTenThousand();
    // One of the four units is received beforehand, so the suggestion has to be the remaining 3
    // and not the ordered 4.
    purchases().receive(session(), ordered.id,
                        { { db().purchaseItems().select(QStringLiteral("purchase_id = ?"), { ordered.id })[0].id, 1000 } });
    const auto dialog = open(ordered.id);
    QStringList prefilled;
    // The answer must be registered before startReceipt, which opens the modal dialog and returns
    // only after it is closed. The handler fills prefilled by reference, so it can be checked once
    // startReceipt has returned.
    answerNextDialog([&](QWidget* modal) {
        auto* quantities = qobject_cast<PurchaseQuantitiesDialog*>(modal);
        // A failed ASSERT inside a lambda leaves the lambda only, not the test; the checks after
        // startReceipt still run.
        ASSERT_NE(quantities, nullptr);
        for (QLineEdit* field : quantities->quantityFields())
            prefilled << field->text();
        // An unreadable quantity keeps the dialog open.
        const QString kept = quantities->quantityFields()[0]->text();
        quantities->quantityFields()[0]->setText(QStringLiteral("abc"));
        quantities->validate();
        EXPECT_TRUE(quantities->isVisible());
        // Puts the suggested quantity back, so the second validation receives exactly what the
        // dialog proposed.
        quantities->quantityFields()[0]->setText(kept);
        quantities->validate();
    });
    dialog->startReceipt();
    EXPECT_EQ(prefilled, QStringList { QStringLiteral("3") });
    EXPECT_EQ(noticeText(), QStringLiteral("Réception enregistrée : stock mis à jour."));
    // The dialog that started the receipt is still the same object, so this and the next check
    // show that it reloads its detail and rebuilds its buttons in place.
    EXPECT_EQ(dialog->detail()->purchase.status, QStringLiteral("received"));
    EXPECT_EQ(dialog->actionButton(QStringLiteral("receiveButton")), nullptr);
}

TEST_F(PurchaseDetailDialogTest, ThePaymentDialogSuggestsRefusesBadAmountsAndPays)
{
    const Purchase ordered = orderOfTenThousand();
    const auto dialog = open(ordered.id);
    // Copied out of the handler because the payment dialog is gone by the time startPayment
    // returns.
    bool stayedOpen = false;
    answerNextDialog([&](QWidget* modal) {
        auto* payment = qobject_cast<PurchasePaymentDialog*>(modal);
        ASSERT_NE(payment, nullptr);
        // Nothing received: the whole order is suggested; the transfer method comes first.
        EXPECT_EQ(payment->amountField()->text(), QStringLiteral("10000"));
        EXPECT_EQ(payment->methodField()->currentText(), QStringLiteral("Virement"));
        payment->amountField()->setText(QStringLiteral("dix mille"));
        payment->confirm();
        stayedOpen = payment->isVisible();
        EXPECT_EQ(payment->errorLabel()->text(), QStringLiteral("Montant invalide."));
        // The space is accepted as a thousands separator: "4 000" is stored as 4000 below.
        payment->amountField()->setText(QStringLiteral("4 000"));
        payment->referenceField()->setText(QStringLiteral("VIR-12"));
        payment->confirm();
    });
    dialog->startPayment(false);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(noticeText(), QStringLiteral("Paiement enregistré."));
    EXPECT_EQ(dialog->detail()->purchase.paidAmount, 4000);
    ASSERT_EQ(dialog->detail()->payments.size(), 1u);
    EXPECT_EQ(dialog->detail()->payments[0].first.transactionReference, QStringLiteral("VIR-12"));
}

// Types each bad value key by key, confirms, and checks three things: the right refusal, the text
// still in the field, and no new movement or payment.
TEST_F(PurchaseDetailDialogTest, HostileFiguresAreRefusedOverTheirDialogWhichKeepsTheTyping)
{
    m_window->resize(1366, 768);
    const Purchase ordered = orderOfTenThousand();
    const auto dialog = open(ordered.id);
    // Thirteen digits, as a barcode reader would type them into whichever field has the focus.
    const QString scan = QStringLiteral("6151100000019");
    struct Case {
        const char* dialog;
        QString typed;
        QString refusal;
    };
    // The same text can fail at different stages. 99999999999 cannot be read as a quantity, yet it
    // reads as an amount and is then refused for exceeding the 10 000 due. The 5 units are
    // readable too, but only 4 were ordered.
    const Case cases[] = {
        { "receipt", QStringLiteral("abc"), QStringLiteral("Quantité invalide.") },
        { "receipt", QStringLiteral("-5"), QStringLiteral("La quantité ne peut pas être négative.") },
        { "receipt", QStringLiteral("99999999999"), QStringLiteral("Quantité invalide.") },
        { "receipt", scan, QStringLiteral("Quantité invalide.") },
        // Read, but more than is left to receive: refused by the purchases over the dialog.
        { "receipt", QStringLiteral("5"), QStringLiteral("Quantité reçue supérieure au reste à recevoir pour « Riz 25 kg ».") },
        { "payment", QStringLiteral("abc"), QStringLiteral("Montant invalide.") },
        { "payment", QStringLiteral("-5"), QStringLiteral("Le montant ne peut pas être négatif.") },
        { "payment", QStringLiteral("99999999999"), QStringLiteral("Le montant dépasse le reste à payer sur cet achat.") },
        { "payment", scan, QStringLiteral("Le montant dépasse le reste à payer sur cet achat.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.dialog) + QLatin1Char(' ') + c.typed).toStdString());
        // Clears what the previous case left, so a refusal found below belongs to this one.
        clearNotices();
        // Counted again for each case, so a write is blamed on the case that made it.
        const int movements = count(QStringLiteral("stock_movements"));
        const int payments = count(QStringLiteral("purchase_payments"));
        // Going through QByteArray compares the characters; comparing two const char pointers
        // would compare addresses.
        const bool receipt = QByteArray(c.dialog) == "receipt";
        RefusedPress outcome;
        QString errorLine;
        answerNextDialog([&](QWidget* modal) {
            auto* field = receipt ? qobject_cast<PurchaseQuantitiesDialog*>(modal)->quantityFields()[0]
                                  : qobject_cast<PurchasePaymentDialog*>(modal)->amountField();
            // Removes the suggested value first, otherwise the typed keys would be added to it.
            field->clear();
            QTest::keyClicks(field, c.typed);
            // The first callback presses the dialog's confirm action. The second looks at the
            // dialog while it still exists, which is where the error line has to be read.
            outcome = pressExpectingRefusal(modal, [&] {
                if (receipt)
                    qobject_cast<PurchaseQuantitiesDialog*>(modal)->validate();
                else
                    qobject_cast<PurchasePaymentDialog*>(modal)->confirm();
            }, [&] {
                if (!receipt)
                    errorLine = qobject_cast<PurchasePaymentDialog*>(modal)->errorLabel()->text();
                // "-5" occurs once for each kind of dialog, so this yields
                // purchase_receipt_refused.png and purchase_payment_refused.png without one
                // overwriting the other.
                if (c.typed == QStringLiteral("-5"))
                    saveScreenshot(modal, QStringLiteral("purchase_%1_refused.png").arg(QString::fromLatin1(c.dialog)));
            });
        });
        if (receipt)
            dialog->startReceipt();
        else
            dialog->startPayment(false);
        EXPECT_TRUE(outcome.refusal.has_value()) << "the dialog stayed open";
        // The refusal must leave the field as typed, so the user can correct it instead of
        // starting again.
        EXPECT_EQ(outcome.kept, outcome.typed);
        EXPECT_TRUE(outcome.typed.contains(c.typed));
        // Refusals surface in two places. Every receipt message and the excess amount come back in
        // outcome.refusal, while an unreadable or negative amount is shown on the payment dialog's
        // own error line.
        if (receipt || c.refusal.startsWith(QStringLiteral("Le montant dépasse")))
            EXPECT_EQ(outcome.refusal.value_or(QString()), c.refusal);
        else
            EXPECT_EQ(errorLine, c.refusal);
        EXPECT_EQ(count(QStringLiteral("stock_movements")), movements);
        EXPECT_EQ(count(QStringLiteral("purchase_payments")), payments);
    }
}

TEST_F(PurchaseDetailDialogTest, WithoutAnActiveMethodThePaymentCannotBeConfirmed)
{
    // Only the field set on the companion is written, and the condition "1" matches every row, so
    // all methods are switched off and nothing else about them changes.
    PaymentMethodsCompanion off;
    off.isActive = false;
    db().paymentMethods().update(off, QStringLiteral("1"));
    const Purchase ordered = orderOfTenThousand(true);
    const auto detail = purchases().detail(session(), ordered.id);
    // Built directly instead of through startPayment, so there is no modal loop to answer and the
    // dialog can be inspected at once.
    PurchasePaymentDialog payment(session(), detail, {}, false, m_window.get());
    EXPECT_FALSE(payment.confirmButton()->isEnabled());
    EXPECT_EQ(payment.errorLabel()->text(),
              QStringLiteral("Aucun moyen de paiement actif : activez-en un dans les paramètres."));
    // The suggestion does not depend on the methods: received in full and unpaid, the purchase
    // still suggests its 10 000.
    EXPECT_EQ(PurchasePaymentDialog::suggestedAmount(detail.purchase, false), 10000);
}

TEST_F(PurchaseDetailDialogTest, ACancelledPurchaseKeepsItsNotesAndScreenshots)
{
    const Purchase received = orderOfTenThousand(true);
    purchases().pay(session(), received.id, 6000, m_transfer, QStringLiteral("VIR-1"));
    const QString line = db().purchaseItems().select(QStringLiteral("purchase_id = ?"), { received.id })[0].id;
    // 2000 is two units at 2500, so goods worth 5000 go back and 5000 remain due against the 6000
    // paid.
    purchases().returnItems(session(), received.id, { { line, 2000 } }, QStringLiteral("Sacs percés"));
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // The language is set before the dialog is opened, so its texts are built in that
        // language.
        I18n::setCurrent(language);
        const auto dialog = open(received.id);
        // Returned 5 000 of 10 000, paid 6 000: the supplier holds 1 000.
        EXPECT_NE(dialog->actionButton(QStringLiteral("refundButton")), nullptr);
        saveScreenshot(dialog.get(), language == AppLanguage::fr ? QStringLiteral("purchase_detail_fr.png")
                                                                  : QStringLiteral("purchase_detail_en.png"));
    }
    // The current language is global. The loop ends in English, and the texts checked below are
    // French.
    I18n::setCurrent(AppLanguage::fr);

    const QString cancelled = orderOfTenThousand().id;
    const auto dialog = open(cancelled);
    // Finds the reason field by type, so it relies on the first line edit in the modal being that
    // field; Return then submits it.
    answerNextDialog([](QWidget* modal) {
        auto* field = modal->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, QStringLiteral("Doublon"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    dialog->startCancellation();
    EXPECT_EQ(noticeText(), QStringLiteral("Commande annulée."));
    EXPECT_EQ(buttonNames(*dialog), QStringList { QStringLiteral("closeButton") });
    // The reason is not kept bare: it reaches the notes behind the prefix "Annulé : ".
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("purchaseNotes"))->text(), QStringLiteral("Annulé : Doublon"));
}

} // namespace
