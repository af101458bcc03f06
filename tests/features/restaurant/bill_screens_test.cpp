// The bill screens: the split dialog (starting shares, buttons by selection), the equal-shares
// rows, the guest list, the whole flow from an order to its sales or to a room, and the
// screenshots in French and English.

#include "restaurant_ui_test.h"

#include "features/restaurant/application/bill_order.h"
#include "features/restaurant/presentation/widgets/equal_shares_dialog.h"
#include "features/restaurant/presentation/widgets/guest_list_dialog.h"
#include "features/restaurant/presentation/widgets/split_dialog.h"

#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/i18n/app_language.h"
#include "core/providers/navigation_requests.h"
#include "shared/widgets/session_money.h"

#include "support/database_snapshot.h"
#include "support/paid_by.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the billing of a restaurant order, first one dialog at a time and then through billOrder,
// which opens the split dialog and the payment or guest dialog in turn. Tests of the whole flow
// prepare their answers before calling it, nesting the answer to the second dialog inside the
// answer to the first, and check the order, the sales, the charges and the navigation once it
// returns. Most tests share one small order of 6 500: steak 5 000, soda 1 000 and bread 500.
// Dialogs built directly are never run modally: their buttons are clicked and their result is
// read.
class BillScreensTest : public RestaurantUiTest
{
protected:
    // A completed bill leaves its sale detail open, and a failed test may leave other dialogs
    // behind. They are rejected before the base class takes down what they were opened over. The
    // language is reset for the tests that follow.
    void TearDown() override
    {
        I18n::setCurrent(AppLanguage::fr);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                dialog->reject();
        RestaurantUiTest::TearDown();
    }

    // T1 with `covers`: steak, soda and bread.
    OrderDetail threeLines(int covers = 2)
    {
        // The order is opened on table T1 and its lines are added one by one, then it is read
        // again so that the detail holds all three. Tests rely on the order of the items: 0 is the
        // steak, 1 the soda, 2 the bread.
        const RestaurantOrder order = service().openOrder(session(), covers, m_t1);
        for (const QString& product : { m_steak, m_soda, m_bread })
            service().addItem(session(), order.id, product);
        return *service().orderDetail(order.id);
    }

    QString money(qint64 amount) { return formatMoney(&session(), amount); }

    // Pays the payment dialog's whole amount by card, typed in the card field alone as a waiter
    // does: the cash pre-filled drops to nothing and no change is owed.
    static void payByCard(QWidget* dialog, qint64 amount)
    {
        // A failed ASSERT returns from this helper only, so the calling test carries on and its
        // later checks fail too.
        ASSERT_NE(qobject_cast<PaymentDialog*>(dialog), nullptr);
        const PaidBy paid = payWholeBy(dialog, "card", amount);
        ASSERT_TRUE(paid.opened);
        EXPECT_EQ(paid.error, QString());
        EXPECT_EQ(paid.cashLeft, QString());
        EXPECT_EQ(paid.change, QString());
        EXPECT_EQ(paid.inputs.size(), 1U);
    }

    // Looks only at visible dialogs, so a detail that has been closed is not found again. Returns
    // null when none is open, which the refused bill uses to show that no sale was presented.
    static SaleDetailDialog* openSaleDetail()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* detail = qobject_cast<SaleDetailDialog*>(top); detail && detail->isVisible())
                return detail;
        return nullptr;
    }
};

TEST_F(BillScreensTest, SharesStartFromTheCovers)
{
    // The number of parts starts at the covers but not under 2: one cover gives 2 parts with the
    // fewer button off. At 40 the more button is off, and 8 lies between with both usable.
    const struct {
        int covers;
        int parts;
        bool fewer;
        bool more;
    } cases[] = { { 1, 2, false, true }, { 8, 8, true, true }, { 40, 40, true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.covers);
        OrderDetail detail = threeLines(c.covers);
        SplitDialog dialog(detail, false, &session(), m_window.get());
        EXPECT_EQ(dialog.parts(), c.parts);
        EXPECT_EQ(dialog.sharesButton()->text(), QStringLiteral("%1 parts égales").arg(c.parts));
        EXPECT_EQ(dialog.fewerButton()->isEnabled(), c.fewer);
        EXPECT_EQ(dialog.moreButton()->isEnabled(), c.more);
        // Each pass opens its order on the same table, so this one is cancelled before the next is
        // opened.
        service().cancelOrder(session(), detail.order.id, QStringLiteral("Essai"));
    }
    // From 3, the first click gives 2 and disables the button. The second click then does nothing,
    // since a disabled button ignores click().
    SplitDialog dialog(threeLines(3), false, &session(), m_window.get());
    dialog.fewerButton()->click();
    dialog.fewerButton()->click();
    EXPECT_EQ(dialog.parts(), 2);
    EXPECT_FALSE(dialog.fewerButton()->isEnabled());
}

TEST_F(BillScreensTest, ButtonsFollowTheTickedLines)
{
    const OrderDetail detail = threeLines();
    // The second argument says whether there are guests to charge. With true the room button
    // exists; with false, at the end of this test, it is null and not just disabled.
    SplitDialog dialog(detail, true, &session(), m_window.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Addition — Table T1"));
    EXPECT_EQ(dialog.lineBox(detail.items[0].id)->text(), QStringLiteral("1 × Steak frites"));
    // Each line starts ticked, so the total is the whole order: 5 000 + 1 000 + 500 = 6 500.
    EXPECT_EQ(dialog.totalLabel()->text(), money(6500));
    EXPECT_EQ(dialog.payButton()->text(), QStringLiteral("Tout encaisser"));

    // Unticks the soda: 6 500 - 1 000 = 5 500, and the pay button now speaks of a selection.
    dialog.lineBox(detail.items[1].id)->click();
    EXPECT_EQ(dialog.payButton()->text(), QStringLiteral("Encaisser la sélection"));
    EXPECT_EQ(dialog.totalLabel()->text(), money(5500));
    dialog.lineBox(detail.items[0].id)->click();
    dialog.lineBox(detail.items[2].id)->click();
    // With the last line unticked there is nothing to bill, so none of the three ways of billing
    // may be used.
    for (QPushButton* button : { dialog.roomButton(), dialog.sharesButton(), dialog.payButton() })
        EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();

    // Only the bread is ticked again. The order has 2 covers, so one click on the more button
    // makes 3 parts, and the result must carry that one line with 3 shares.
    dialog.lineBox(detail.items[2].id)->click();
    dialog.moreButton()->click();
    dialog.sharesButton()->click();
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(*dialog.result(), (BillChoice { .itemIds = { detail.items[2].id }, .mode = BillMode::equal, .shares = 3 }));

    SplitDialog withoutGuests(detail, false, &session(), m_window.get());
    EXPECT_EQ(withoutGuests.roomButton(), nullptr);
}

// The buttons of the bill keep their places while the lines are ticked and the parts counted:
// « Tout encaisser » becoming « Encaisser la sélection », 2 parts becoming 12, move nothing.
TEST_F(BillScreensTest, TheButtonsStayInPlace)
{
    const OrderDetail detail = threeLines(3);
    m_window->resize(1366, 768);
    SplitDialog dialog(detail, true, &session(), m_window.get());
    dialog.show();
    // Pending events are processed first so that the layout has settled before it is measured.
    // Positions are taken relative to the dialog, and the buttons are listed in the same order on
    // each call, so two lists can be compared entry by entry.
    const auto places = [&] {
        QCoreApplication::processEvents();
        QList<QRect> rects;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            rects << QRect(button->mapTo(&dialog, QPoint(0, 0)), button->size());
        return rects;
    };
    const QList<QRect> before = places();
    dialog.lineBox(detail.items[1].id)->click();
    // The label must really have changed to the longer text. Without this check, equal places
    // would prove nothing.
    ASSERT_EQ(dialog.payButton()->text(), QStringLiteral("Encaisser la sélection"));
    EXPECT_EQ(places(), before);
    // Three covers start at 3 parts and nine clicks make 12, which puts a second digit in the
    // label of the shares button.
    for (int i = 0; i < 9; ++i)
        dialog.moreButton()->click();
    ASSERT_EQ(dialog.parts(), 12);
    EXPECT_EQ(places(), before);
    saveScreenshot(&dialog, QStringLiteral("split_dialog_1366x768.png"));
}

TEST_F(BillScreensTest, EqualSharesRowsAndTheirPayments)
{
    std::vector<PaymentMethod> methods = context().service<SalesService>().paymentMethods(m_shop);
    ASSERT_FALSE(methods.empty());
    // 10 000 does not divide by 3: three times 3 333 is 9 999, and the unit left over goes to the
    // first share. 3 334 + 3 333 + 3 333 gives back the exact total.
    EqualSharesDialog dialog(10000, 3, methods, &session(), m_window.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("3 parts égales — ") + money(10000));
    EXPECT_EQ(dialog.amountLabel(0)->text(), money(3334));
    EXPECT_EQ(dialog.amountLabel(2)->text(), money(3333));
    // The row is chosen by the method's id, kept as the entry's data, and not by its label.
    // findData returns -1 when the id is missing, hence the check before the index is used.
    const int card = dialog.methodChoice(1)->findData(m_card);
    ASSERT_GE(card, 0);
    dialog.methodChoice(1)->setCurrentIndex(card);
    dialog.confirmButton()->click();
    ASSERT_TRUE(dialog.result().has_value());
    const std::vector<PaymentInput>& payments = *dialog.result();
    ASSERT_EQ(payments.size(), 3u);
    // The first row was not touched, so it keeps the first method of the list, together with that
    // method's own affectsCash.
    EXPECT_EQ(payments[0].paymentMethodId, methods.front().id);
    EXPECT_EQ(payments[0].affectsCash, methods.front().affectsCash);
    // Only the second row was changed to card. Its payment takes affectsCash from the method
    // chosen, not from the one preselected.
    EXPECT_EQ(payments[1], (PaymentInput { .paymentMethodId = m_card, .amount = 3333, .affectsCash = false }));
    EXPECT_EQ(payments[2].amount, 3333);

    // With no methods the dialog still opens, but it warns and cannot be confirmed. The warning is
    // tested with isHidden() because the dialog is never shown, and a child of an unshown window
    // is not visible whatever its own state.
    EqualSharesDialog none(1000, 2, {}, &session(), m_window.get());
    EXPECT_FALSE(none.warningLabel()->isHidden());
    EXPECT_EQ(none.warningLabel()->text(), QStringLiteral("Aucun moyen de paiement actif : activez-en un dans les paramètres."));
    EXPECT_FALSE(none.confirmButton()->isEnabled());
}

TEST_F(BillScreensTest, GuestOptionsInTheirOrder)
{
    GuestListDialog dialog({ { QStringLiteral("s1"), QStringLiteral("101"), QStringLiteral("Mme Eto") },
                             { QStringLiteral("s2"), QStringLiteral("12"), QStringLiteral("M. Kamga") } },
                           m_window.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Porter sur la chambre"));
    ASSERT_EQ(dialog.options().size(), 2u);
    // The guests stay in the order given: room 101 before room 12, which a sort by number would
    // reverse.
    EXPECT_EQ(dialog.options()[0]->text(), QStringLiteral("Chambre 101 — Mme Eto"));
    // Picks the second option, so a dialog that returned the first guest whatever was clicked
    // would fail.
    dialog.options()[1]->click();
    ASSERT_TRUE(dialog.result().has_value());
    EXPECT_EQ(dialog.result()->stayId, QStringLiteral("s2"));
}

TEST_F(BillScreensTest, APartialBillThenTheRestEachMakeASale)
{
    QStringList asked;
    QObject::connect(&context().navigation(), &NavigationRequests::requested, m_window.get(),
                     [&asked](const QString& location) { asked << location; });
    const OrderDetail detail = threeLines();

    // Both answers are in place before they are needed: this one before billOrder is called, the
    // payment's before the click that leads to it.
    answerNextDialog([&](QWidget* dialog) {
        auto* split = qobject_cast<SplitDialog*>(dialog);
        ASSERT_NE(split, nullptr);
        split->lineBox(detail.items[0].id)->click();  // the steak is paid later
        // The steak is unticked, so soda and bread are paid: 1 000 + 500 = 1 500.
        answerNextDialog([](QWidget* payment) { payByCard(payment, 1500); });
        split->payButton()->click();
    });
    billOrder(m_window.get(), context(), detail);
    // The order is read again because the detail in hand dates from before the bill. 6 500 - 1 500
    // leaves 5 000 due, so the order stays open and no change of screen is requested.
    OrderDetail after = *service().orderDetail(detail.order.id);
    EXPECT_EQ(after.order.status, QStringLiteral("open"));
    EXPECT_EQ(after.dueAmount(), 5000);
    EXPECT_TRUE(asked.isEmpty());
    SaleDetailDialog* first = openSaleDetail();
    ASSERT_NE(first, nullptr);
    // Closed so that the search at the end of the test can find only the second sale's detail.
    first->close();

    answerNextDialog([&](QWidget* dialog) {
        auto* split = qobject_cast<SplitDialog*>(dialog);
        ASSERT_NE(split, nullptr);
        // The lines already paid do not count as unticked: with the steak alone left to pay, the
        // button offers to take everything.
        EXPECT_EQ(split->payButton()->text(), QStringLiteral("Tout encaisser"));
        answerNextDialog([](QWidget* payment) { payByCard(payment, 5000); });
        split->payButton()->click();
    });
    // The second bill is given the fresh detail. The first one still describes all three lines as
    // unpaid.
    billOrder(m_window.get(), context(), after);
    after = *service().orderDetail(detail.order.id);
    EXPECT_EQ(after.order.status, QStringLiteral("billed"));
    EXPECT_EQ(count(QStringLiteral("sales")), 2);
    // A single request in the whole test: the return to the restaurant comes with the bill that
    // settles the order, not with the partial one.
    EXPECT_EQ(asked, QStringList { QStringLiteral("/restaurant") });
    EXPECT_NE(openSaleDetail(), nullptr);
}

TEST_F(BillScreensTest, TheWholeOrderOnAGuestsRoom)
{
    // The stay must exist before the bill is opened, as the room button and the guest list depend
    // on it.
    const QString stay = addStay(QStringLiteral("12"), QStringLiteral("M. Kamga"));
    QStringList asked;
    QObject::connect(&context().navigation(), &NavigationRequests::requested, m_window.get(),
                     [&asked](const QString& location) { asked << location; });
    const OrderDetail detail = threeLines();
    answerNextDialog([&](QWidget* dialog) {
        auto* split = qobject_cast<SplitDialog*>(dialog);
        ASSERT_NE(split, nullptr);
        ASSERT_NE(split->roomButton(), nullptr);
        // The guest list takes the place of the payment dialog here, so no payment is prepared.
        // One stay was added, so one option is expected.
        answerNextDialog([](QWidget* list) {
            auto* guests = qobject_cast<GuestListDialog*>(list);
            ASSERT_NE(guests, nullptr);
            ASSERT_EQ(guests->options().size(), 1u);
            guests->options()[0]->click();
        });
        split->roomButton()->click();
    });
    billOrder(m_window.get(), context(), detail);
    EXPECT_EQ(noticeText(), QStringLiteral("Addition portée sur la chambre 12."));
    EXPECT_EQ(service().orderDetail(detail.order.id)->order.status, QStringLiteral("billed"));
    // The order is carried over line by line: three items make three charges on the stay, not one
    // charge for the total.
    EXPECT_EQ(count(QStringLiteral("hotel_charges"), QStringLiteral("stay_id = ?"), { stay }), 3);
    EXPECT_EQ(asked, QStringList { QStringLiteral("/restaurant") });
}

TEST_F(BillScreensTest, ARefusedBillIsToldAndWritesNothing)
{
    const OrderDetail detail = threeLines();
    // The order was cancelled from another screen while the bill was being taken: refused over
    // the payment dialog, left open with the amount typed.
    DatabaseSnapshot before;
    // Left empty until the payment dialog has been answered. If that dialog never opens, the
    // comparison with the message fails instead of passing by accident.
    std::optional<QString> refusal;
    QString kept;
    answerNextDialog([&](QWidget* dialog) {
        auto* split = qobject_cast<SplitDialog*>(dialog);
        ASSERT_NE(split, nullptr);
        // The cancellation falls between the two dialogs: billOrder already holds a detail that
        // says open, and the payment has not yet been taken.
        service().cancelOrder(session(), detail.order.id, QStringLiteral("Erreur"));
        // Taken after the cancellation, which is itself a write. The snapshot then covers only
        // what the bill may do.
        before = databaseSnapshot(db());
        answerNextDialog([&](QWidget* payment) {
            payByCard(payment, 6500);
            // The amount and the database are both checked while the payment dialog is still
            // there, before cancelIfRefused deals with it.
            kept = payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"))->text();
            EXPECT_EQ(databaseSnapshot(db()), before);
            refusal = cancelIfRefused(payment);
        });
        split->payButton()->click();
    });
    billOrder(m_window.get(), context(), detail);
    EXPECT_EQ(refusal, QStringLiteral("Cette commande n'est plus ouverte."));
    EXPECT_EQ(kept, QStringLiteral("6500"));
    // Compared a second time once billOrder has returned, to cover anything written on the way
    // out.
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_EQ(count(QStringLiteral("sales")), 0);
    EXPECT_EQ(openSaleDetail(), nullptr);
}

TEST_F(BillScreensTest, BillDialogScreenshots)
{
    const OrderDetail detail = threeLines(3);
    const std::vector<PaymentMethod> methods = context().service<SalesService>().paymentMethods(m_shop);
    for (const AppLanguage language : { AppLanguage::fr, AppLanguage::en }) {
        // Set before the dialogs are built, as each pass makes new ones to show in that language.
        // They live on the stack, so the French ones are gone before the English pass starts.
        I18n::setCurrent(language);
        const QString suffix = language == AppLanguage::fr ? QStringLiteral("_fr.png") : QStringLiteral("_en.png");
        SplitDialog split(detail, true, &session(), m_window.get());
        // Unticks the bread so that the picture shows a partial selection; the English label
        // checked below depends on it.
        split.lineBox(detail.items[2].id)->click();
        split.show();
        saveScreenshot(&split, QStringLiteral("split_dialog") + suffix);
        EqualSharesDialog shares(6500, 3, methods, &session(), m_window.get());
        shares.show();
        saveScreenshot(&shares, QStringLiteral("equal_shares_dialog") + suffix);
        GuestListDialog guests({ { QStringLiteral("s1"), QStringLiteral("12"), QStringLiteral("M. Kamga") },
                                 { QStringLiteral("s2"), QStringLiteral("101"), QStringLiteral("Mme Eto") } },
                               m_window.get());
        guests.show();
        saveScreenshot(&guests, QStringLiteral("guest_list") + suffix);
        if (language == AppLanguage::en) {
            EXPECT_EQ(split.payButton()->text(), QStringLiteral("Pay the selection"));
            EXPECT_EQ(guests.windowTitle(), QStringLiteral("Charge to the room"));
        }
    }
}

} // namespace
