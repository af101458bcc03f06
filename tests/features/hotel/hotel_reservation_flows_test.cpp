// The flows of the reservation screen on the real hotel service and sale engine: the charge
// dialog, the deposit, the check-out with its payment (refused over the open dialog) or its
// confirmation, the cancellation and the no-show, and the room move with its rate choices, each
// with its texts and its refusals.

#include "hotel_reservation_ui_test.h"

#include "features/hotel/application/stay_flows.h"
#include "features/hotel/presentation/widgets/cancel_reservation_dialog.h"
#include "features/hotel/presentation/widgets/charge_dialog.h"
#include "features/hotel/presentation/widgets/deposit_dialog.h"
#include "features/hotel/presentation/widgets/move_rate_dialog.h"
#include "features/hotel/presentation/widgets/room_choice_dialog.h"

#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "support/database_snapshot.h"
#include "support/paid_by.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Runs each reservation flow against the real service and database, answering the dialogs it opens
// as a user would. A test puts a guest or a booking in place, registers an answer with
// answerNextDialog, calls the flow with a freshly read folio, then checks the notice, the stored
// rows and the statuses. The answer has to be registered first, because the flow returns only once
// its dialog has been dealt with. For refusals, a database snapshot taken just before the flow is
// compared with one taken after it, and what the dialog held is copied into locals before it is
// cancelled. The charge dialog is the exception: its tests build and show it themselves.
class StayFlowsTest : public HotelReservationUiTest
{
protected:
    // Reads the folio from the service again at each call, so a test sees the state after a flow
    // and not the one it passed in. The id must belong to an existing reservation, since the
    // result is dereferenced directly.
    StayFolio folioOf(const QString& id) { return *hotel().folio(id); }

    // Finds a button by its exact caption, at whatever depth it sits in the dialog, for
    // confirmation boxes that have no accessor of their own. A changed caption gives null.
    static QPushButton* button(QWidget* dialog, const QString& text)
    {
        for (QPushButton* candidate : dialog->findChildren<QPushButton*>())
            if (candidate->text() == text)
                return candidate;
        return nullptr;
    }

    // Collects the text of the labels at every depth. A contains() on the result compares whole
    // labels, so the expected message must be the full text of one label and not a part of it.
    static QStringList labels(QWidget* dialog)
    {
        QStringList texts;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    // Looks among the application's top-level windows because the flows do not hand the sale
    // detail back. The visibility test matters: a dialog that was closed but not yet destroyed is
    // still listed there.
    static SaleDetailDialog* openSaleDetail()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* detail = qobject_cast<SaleDetailDialog*>(top); detail && detail->isVisible())
                return detail;
        return nullptr;
    }

    // Counts the deposits of one reservation still in the 'held' status; those used, refunded or
    // retained have left it.
    int held(const QString& reservationId)
    {
        return count(QStringLiteral("hotel_deposits"), QStringLiteral("reservation_id = ? AND status = 'held'"), { reservationId });
    }
};

TEST_F(StayFlowsTest, TheChargeDialogOffersNoNightProductAndKeepsTheTypedPrice)
{
    const HotelReservation guest = inHouse(m_101, 2, m_abel);
    addProduct(QStringLiteral("Nuitée — Double"), 0, QStringLiteral("NUIT-DOUBLE"));
    addProduct(QStringLiteral("Taxe de séjour"), 0, QStringLiteral("TAXE-SEJOUR"));
    const QString minibar = addProduct(QStringLiteral("Minibar"), 2500, QStringLiteral("MINI"));
    addProduct(QStringLiteral("Repas"), 6000);
    ChargeDialog dialog(context(), guest.id, window());
    dialog.show();
    QStringList names;
    for (const Product& product : dialog.products())
        names << product.name;
    // Sorted so that the comparison does not depend on the order in which the dialog lists its
    // products. The night product is missing from the expected names while the tourist tax stays,
    // though both were added at a price of 0.
    names.sort();
    EXPECT_EQ(names, (QStringList { QStringLiteral("Minibar"), QStringLiteral("Repas"), QStringLiteral("Taxe de séjour") }));
    EXPECT_EQ(dialog.addButton()->text(), QStringLiteral("Ajouter"));
    EXPECT_FALSE(dialog.addButton()->isEnabled());

    QTest::keyClicks(dialog.searchField(), QStringLiteral("mini"));
    // Stops the test here if the search leaves anything but one product, since the next step picks
    // row 0 and counts on it being the minibar.
    ASSERT_EQ(dialog.products().size(), 1u);
    dialog.productList()->setCurrentRow(0);
    // Choosing a product fills in its catalogue price. The button shows quantity times price, here
    // 2500, so the quantity starts at one.
    EXPECT_EQ(dialog.priceField()->text(), QStringLiteral("2500"));
    EXPECT_EQ(dialog.addButton()->text(), QStringLiteral("Ajouter ") + money(2500));
    dialog.quantityField()->setText(QStringLiteral("0"));
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    // The decimal comma is accepted and the typed price replaces the catalogue one: 0,5 × 3000
    // gives 1500 on the button, where the catalogue price would have given 1250.
    dialog.quantityField()->setText(QStringLiteral("0,5"));
    dialog.priceField()->setText(QStringLiteral("3000"));
    EXPECT_EQ(dialog.addButton()->text(), QStringLiteral("Ajouter ") + money(1500));
    dialog.addButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    const HotelCharge charge = *db().hotelCharges().selectOne(QStringLiteral("product_id = ?"), { minibar });
    // Quantities are stored in thousandths, so 0,5 becomes 500. The unit price kept is the typed
    // 3000, not the product's 2500.
    EXPECT_EQ(charge.quantity, 500);
    EXPECT_EQ(charge.unitPrice, 3000);
    // One night so far (checked in today) and the charge.
    EXPECT_EQ(folioOf(guest.id).total, 30000 + 1500);
}

TEST_F(StayFlowsTest, AnUnreadablePriceIsRefusedOverTheChargeDialogAndNeverChargedAsFree)
{
    const HotelReservation guest = inHouse(m_101, 2, m_abel);
    addProduct(QStringLiteral("Minibar"), 2500);
    ChargeDialog dialog(context(), guest.id, window());
    dialog.show();
    dialog.productList()->setCurrentRow(0);
    // The first text has two letters O in place of zeros, the second is empty. Both show an amount
    // of 0 on the button, which stays clickable, so the refusal has to come from the click. The
    // same dialog serves both rounds because a refusal leaves it open with its text.
    for (const QString& typed : { QStringLiteral("25OO"), QString() }) {
        dialog.priceField()->setText(typed);
        EXPECT_EQ(dialog.addButton()->text(), QStringLiteral("Ajouter ") + money(0));
        dialog.addButton()->click();
        EXPECT_EQ(noticeText(), QStringLiteral("Prix invalide.")) << typed.toStdString();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.priceField()->text(), typed);
        EXPECT_EQ(count(QStringLiteral("hotel_charges")), 0);
    }
    // A price of 0 typed as such is a free charge.
    dialog.priceField()->setText(QStringLiteral("0"));
    dialog.addButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    // A count of exactly one also shows that the two refused attempts left no row behind.
    EXPECT_EQ(count(QStringLiteral("hotel_charges")), 1);
}

TEST_F(StayFlowsTest, AChargeForAGuestNotInHouseIsRefusedInTheDialog)
{
    // The stay starts tomorrow and nobody has checked in. The dialog still opens and lets a
    // product be chosen; the refusal comes when the charge is added.
    const HotelReservation booked = reserve(m_101, day(1), 2, m_abel);
    addProduct(QStringLiteral("Minibar"), 2500);
    ChargeDialog dialog(context(), booked.id, window());
    dialog.show();
    dialog.productList()->setCurrentRow(0);
    dialog.addButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Le client n'est pas en séjour."));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(count(QStringLiteral("hotel_charges")), 0);
}

TEST_F(StayFlowsTest, TheDepositFlowStartsOnANonCashMethodAndCollects)
{
    const HotelReservation booked = reserve(m_101, day(1), 2, m_abel);
    answerNextDialog([&](QWidget* dialog) {
        auto* deposit = qobject_cast<DepositDialog*>(dialog);
        ASSERT_NE(deposit, nullptr);
        // The title follows the state of the stay: "Arrhes" here, before the arrival, against
        // "Acompte" for a guest already in the room.
        EXPECT_EQ(deposit->windowTitle(), QStringLiteral("Arrhes"));
        EXPECT_EQ(deposit->methodChoice()->currentText(), QStringLiteral("Carte"));
        // Before the arrival the note counts the whole booking: 2 nights × 30000 = 60000. A guest
        // who checked in today is charged one night so far, 30000.
        EXPECT_EQ(deposit->totalLabel()->text(), QStringLiteral("Note actuelle : ") + money(60000));
        deposit->methodChoice()->setCurrentIndex(deposit->methodChoice()->findText(QStringLiteral("Espèces")));
        // The space between the thousands is accepted: the text is read as 20000.
        QTest::keyClicks(deposit->amountField(), QStringLiteral("20 000"));
        deposit->collectButton()->click();
    });
    addDepositFlow(window(), context(), folioOf(booked.id));
    EXPECT_EQ(noticeText(), QStringLiteral("Arrhes de ") + money(20000) + QStringLiteral(" encaissé(es)."));
    EXPECT_EQ(folioOf(booked.id).heldDeposits(), 20000);
    // The deposit was taken in cash, so it must also appear in the till as one movement.
    EXPECT_EQ(count(QStringLiteral("cash_transactions"), QStringLiteral("reference_type = 'hotel_deposit'")), 1);

    // A refused deposit is refused over the dialog: it stays open with what was typed and
    // nothing is written.
    const struct {
        const char* name;
        QString method;
        QString amount;
        // Closes the cash session before the attempt. Nothing opens it again, so a case that sets
        // this has to come after those that need the till open.
        bool tillClosed;
        QString message;
    } refusals[] = {
        { "empty amount", QStringLiteral("Carte"), QString(), false, QStringLiteral("Montant invalide.") },
        { "cash with the till closed", QStringLiteral("Espèces"), QStringLiteral("5000"), true,
          QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.") },
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.name);
        // Drops the notice of the successful deposit or of the previous round, so that a message
        // found later belongs to this refusal.
        clearNotices();
        if (c.tillClosed) {
            // The extra right is there for the closing alone; the deposit is then tried with the
            // usual rights, so that the closed till is what refuses it.
            narrowSessionTo(allRights() + QSet<QString> { QStringLiteral("cash.validate") });
            context().service<CashService>().close(session(), 120000);
            narrowSessionTo(allRights());
        }
        // Taken after the till is closed, otherwise the closing itself would show up as a
        // difference.
        const DatabaseSnapshot before = databaseSnapshot(db());
        std::optional<QString> refusal;
        QString method;
        QString amount;
        QString reference;
        answerNextDialog([&](QWidget* dialog) {
            auto* deposit = qobject_cast<DepositDialog*>(dialog);
            deposit->methodChoice()->setCurrentIndex(deposit->methodChoice()->findText(c.method));
            QTest::keyClicks(deposit->amountField(), c.amount);
            QTest::keyClicks(deposit->referenceField(), QStringLiteral("Ticket 12"));
            deposit->collectButton()->click();
            // The fields are read after the click and before cancelIfRefused closes the dialog, to
            // show that the refusal kept the method, the amount and the reference as typed.
            method = deposit->methodChoice()->currentText();
            amount = deposit->amountField()->text();
            reference = deposit->referenceField()->text();
            refusal = cancelIfRefused(dialog);
        });
        addDepositFlow(window(), context(), folioOf(booked.id));
        EXPECT_EQ(refusal, c.message);
        EXPECT_EQ(method, c.method);
        EXPECT_EQ(amount, c.amount);
        EXPECT_EQ(reference, QStringLiteral("Ticket 12"));
        EXPECT_EQ(databaseSnapshot(db()), before);
        EXPECT_EQ(count(QStringLiteral("hotel_deposits")), 1);
    }
}

TEST_F(StayFlowsTest, TheDepositFlowOpensNothingWithoutAPaymentMethod)
{
    const HotelReservation booked = reserve(m_101, day(1), 2, m_abel);
    // Only the field set in the companion is written, so every payment method of the shop becomes
    // inactive and keeps its other values. No answer is registered, as no dialog is expected.
    PaymentMethodsCompanion inactive;
    inactive.isActive = false;
    db().paymentMethods().update(inactive, QStringLiteral("establishment_id = ?"), { m_shop });
    addDepositFlow(window(), context(), folioOf(booked.id));
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<DepositDialog*>(top), nullptr);
    EXPECT_EQ(count(QStringLiteral("hotel_deposits")), 0);
    // The dialog's own rule, when every method affects cash: the first one.
    PaymentMethod cash;
    cash.affectsCash = true;
    PaymentMethod card;
    card.affectsCash = false;
    // The result is an index into the list: with cash then card it is 1, the first method that
    // does not affect cash; with two cash methods it falls back to 0.
    EXPECT_EQ(DepositDialog::firstChoice({ cash, card }), 1u);
    EXPECT_EQ(DepositDialog::firstChoice({ cash, cash }), 0u);
}

TEST_F(StayFlowsTest, CheckOutWithABalancePaysThroughThePaymentDialogAndShowsTheSale)
{
    const HotelReservation guest = inHouse(m_101, 2, m_abel);
    // One night at 30000 less this deposit leaves the 20000 paid below.
    hotel().addDeposit(session(), guest.id, 10000, m_card, QString());
    PaidBy paid;
    answerNextDialog([&](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_NE(payment, nullptr);
        EXPECT_EQ(payment->confirmButton()->text(), QStringLiteral("Valider le départ"));
        // The balance typed in the card field alone: the cash pre-filled drops to nothing.
        paid = payWholeBy(payment, "card", 20000);
    });
    checkOutFlow(window(), context(), folioOf(guest.id));
    EXPECT_EQ(paid.cashLeft, QString());
    EXPECT_EQ(paid.change, QString());
    // A single payment line must come out: the emptied cash field adds no line of zero.
    ASSERT_EQ(paid.inputs.size(), 1U);
    EXPECT_EQ(paid.inputs.front().paymentMethodId, m_card);
    const StayFolio after = folioOf(guest.id);
    ASSERT_TRUE(after.sale.has_value());
    EXPECT_EQ(after.view.reservation.status, HotelReservationStatus::checkedOut);
    EXPECT_EQ(after.sale->status, QStringLiteral("paid"));
    // The sale detail is still open once the flow has returned, so it does not hold the flow up.
    EXPECT_NE(openSaleDetail(), nullptr);
    EXPECT_EQ(db().hotelRooms().selectOne(QStringLiteral("id = ?"), { m_101 })->status, HotelRoomStatus::dirty);
}

TEST_F(StayFlowsTest, ARefusedCheckOutKeepsThePaymentDialogOpenWithTheAmounts)
{
    const HotelReservation guest = inHouse(m_101, 2, m_abel);
    CustomersCompanion limit;
    // The night costs 30000 and the card pays 20000, which leaves 10000 for the account, well
    // above this limit of 1000.
    limit.creditLimit = 1000;
    db().customers().update(limit, QStringLiteral("id = ?"), { m_abel });
    // A part paid by card leaves more on the account than the customer's limit allows.
    const DatabaseSnapshot before = databaseSnapshot(db());
    std::optional<QString> refusal;
    QString kept;
    answerNextDialog([&](QWidget* dialog) {
        auto* payment = qobject_cast<PaymentDialog*>(dialog);
        ASSERT_NE(payment, nullptr);
        // The cash field comes pre-filled. Left as it is, it would add to the card amount and
        // nothing would be left for the account, so the limit would not be reached.
        for (QLineEdit* field : payment->findChildren<QLineEdit*>())
            if (field->objectName().startsWith(QStringLiteral("paymentField_")))
                field->clear();
        payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"))->setText(QStringLiteral("20000"));
        payment->confirmButton()->click();
        kept = payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"))->text();
        // Compared while the dialog is still open, to show that the refused check-out itself left
        // nothing half written, before any cancelling.
        EXPECT_EQ(databaseSnapshot(db()), before);
        refusal = cancelIfRefused(payment);
    });
    checkOutFlow(window(), context(), folioOf(guest.id));
    EXPECT_EQ(refusal, QStringLiteral("Plafond de crédit dépassé pour Abel Mbarga."));
    EXPECT_EQ(kept, QStringLiteral("20000"));
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_EQ(folioOf(guest.id).view.reservation.status, HotelReservationStatus::checkedIn);
    EXPECT_EQ(openSaleDetail(), nullptr);
}

TEST_F(StayFlowsTest, CheckOutCoveredByDepositsAsksToConfirm)
{
    // The note is 30000 in both cases: a deposit of 50000 exceeds it by 20000, one of 30000 covers
    // it exactly. Neither leaves a balance, so a confirmation takes the place of the payment
    // dialog.
    const struct {
        const char* name;
        qint64 deposit;
        QString message;
    } cases[] = {
        { "surplus", 50000, QStringLiteral("Les arrhes dépassent la note de ") + money(20000) + QStringLiteral(" : l'excédent sera remboursé.") },
        { "exactly covered", 30000, QStringLiteral("La note de ") + money(30000) + QStringLiteral(" est entièrement couverte par les arrhes.") },
    };
    const QString rooms[] = { m_101, m_102 };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own room, since the first guest's departure leaves 101 to be cleaned.
        // The 30000 is given explicitly because 102 normally costs 25000, and the expected
        // messages count on the same note.
        const HotelReservation guest = inHouse(rooms[i++], 2, m_abel, 30000);
        hotel().addDeposit(session(), guest.id, c.deposit, m_card, QString());
        answerNextDialog([&](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Départ de Abel Mbarga"));
            EXPECT_TRUE(labels(dialog).contains(c.message)) << labels(dialog).join(QStringLiteral(" | ")).toStdString();
            // Declining first shows that the confirmation really decides: the guest stays checked
            // in, and the same departure is then asked for again and accepted.
            qobject_cast<QDialog*>(dialog)->reject();
        });
        checkOutFlow(window(), context(), folioOf(guest.id));
        EXPECT_EQ(folioOf(guest.id).view.reservation.status, HotelReservationStatus::checkedIn);
        answerNextDialog([](QWidget* dialog) { button(dialog, QStringLiteral("Valider le départ"))->click(); });
        checkOutFlow(window(), context(), folioOf(guest.id));
        EXPECT_EQ(folioOf(guest.id).view.reservation.status, HotelReservationStatus::checkedOut);
        // Whether it was used up by the note or partly paid back, no deposit may stay held after
        // the departure.
        EXPECT_EQ(held(guest.id), 0);
        // Closes the detail before the next round, so that it does not stay on screen beside the
        // next guest's dialogs.
        if (SaleDetailDialog* detail = openSaleDetail())
            detail->reject();
    }
}

TEST_F(StayFlowsTest, CancellationOffersTheDepositChoiceOnlyWhenDepositsAreHeld)
{
    const HotelReservation plain = reserve(m_101, day(1), 2, m_abel);
    const DatabaseSnapshot before = databaseSnapshot(db());
    std::optional<QString> refusal;
    QString reason;
    answerNextDialog([&](QWidget* dialog) {
        auto* cancel = qobject_cast<CancelReservationDialog*>(dialog);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->windowTitle(), QStringLiteral("Annuler la réservation"));
        // With no deposit held there is nothing to refund or keep, so the choice is absent
        // altogether, not merely disabled.
        EXPECT_EQ(cancel->refundChoice(), nullptr);
        EXPECT_TRUE(cancel->reasonField()->text().isEmpty());
        // A blank reason reaches the service, which refuses it over the dialog, left open.
        QTest::keyClicks(cancel->reasonField(), QStringLiteral("   "));
        cancel->confirmButton()->click();
        reason = cancel->reasonField()->text();
        refusal = cancelIfRefused(dialog);
    });
    // The last argument picks the kind of ending: false for a cancellation by the guest, true for
    // a no-show. It changes the title, the proposed reason and the default fate of the deposits.
    cancelFlow(window(), context(), folioOf(plain.id), false);
    EXPECT_EQ(refusal, QStringLiteral("Le motif est obligatoire."));
    EXPECT_EQ(reason, QStringLiteral("   "));
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_EQ(folioOf(plain.id).view.reservation.status, HotelReservationStatus::confirmed);

    const HotelReservation paid = reserve(m_102, day(1), 2, m_abel);
    hotel().addDeposit(session(), paid.id, 15000, m_card, QString());
    answerNextDialog([&](QWidget* dialog) {
        auto* cancel = qobject_cast<CancelReservationDialog*>(dialog);
        EXPECT_TRUE(labels(dialog).contains(QStringLiteral("Arrhes versées : ") + money(15000)));
        // Refunding is the default for a cancellation, and the test confirms without touching it,
        // so the 'refunded' status below comes from that default.
        EXPECT_TRUE(cancel->refundChoice()->isChecked());
        cancel->reasonField()->setText(QStringLiteral("Voyage annulé"));
        cancel->confirmButton()->click();
    });
    cancelFlow(window(), context(), folioOf(paid.id), false);
    EXPECT_EQ(noticeText(), QStringLiteral("Réservation annulée."));
    const StayFolio after = folioOf(paid.id);
    EXPECT_EQ(after.view.reservation.status, HotelReservationStatus::cancelled);
    EXPECT_EQ(after.deposits.front().deposit.status, HotelDepositStatus::refunded);
}

TEST_F(StayFlowsTest, ANoShowKeepsTheDepositsByDefault)
{
    // The arrival is today, unlike the bookings for tomorrow used for the cancellations: the guest
    // is expected and has not come.
    const HotelReservation booked = reserve(m_101, today(), 2, m_abel);
    hotel().addDeposit(session(), booked.id, 15000, m_card, QString());
    answerNextDialog([](QWidget* dialog) {
        auto* cancel = qobject_cast<CancelReservationDialog*>(dialog);
        EXPECT_EQ(cancel->windowTitle(), QStringLiteral("Non-présentation"));
        // A blank reason is refused for a cancellation; here the dialog proposes one, so the
        // no-show can be confirmed without typing.
        EXPECT_EQ(cancel->reasonField()->text(), QStringLiteral("Client non présenté"));
        EXPECT_TRUE(cancel->keepChoice()->isChecked());
        EXPECT_EQ(cancel->confirmButton()->text(), QStringLiteral("Constater"));
        cancel->confirmButton()->click();
    });
    cancelFlow(window(), context(), folioOf(booked.id), true);
    EXPECT_EQ(noticeText(), QStringLiteral("Non-présentation enregistrée."));
    const StayFolio after = folioOf(booked.id);
    EXPECT_EQ(after.view.reservation.status, HotelReservationStatus::noShow);
    EXPECT_EQ(after.deposits.front().deposit.status, HotelDepositStatus::retained);
}

TEST_F(StayFlowsTest, TheMoveFlowOffersTheFreeRoomsAndAsksForTheNegotiatedRate)
{
    const HotelReservation guest = inHouse(m_101, 3, m_abel);
    // One night booked in the middle of the guest's three is enough to take 201 off the list. Room
    // 102 is free but dirty, and is still offered with its state in the label, so exactly one row
    // is expected.
    reserve(m_201, day(1), 1, m_brice);
    setRoomStatus(m_102, HotelRoomStatus::dirty);

    // A negotiated rate that does not read is asked for again over the rate dialog, left open
    // with the choice and the text; nothing is sent.
    const DatabaseSnapshot before = databaseSnapshot(db());
    std::optional<QString> refusal;
    bool negotiated = false;
    QString typed;
    answerNextDialog([&](QWidget* dialog) {
        auto* list = qobject_cast<RoomChoiceDialog*>(dialog);
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->roomList(), nullptr);
        ASSERT_EQ(list->roomList()->count(), 1);
        EXPECT_TRUE(list->roomList()->item(0)->text().startsWith(QStringLiteral("102 — Double (À nettoyer) — ")));
        // Registered inside the first answer, before the room is chosen, because that choice is
        // what leads to the rate dialog.
        answerNextDialog([&](QWidget* rate) {
            auto* choice = qobject_cast<MoveRateDialog*>(rate);
            ASSERT_NE(choice, nullptr);
            EXPECT_EQ(choice->windowTitle(), QStringLiteral("Chambre 102 — tarif"));
            EXPECT_NE(choice->inHouseNote(), nullptr);
            EXPECT_TRUE(choice->keepChoice()->isChecked());
            // Leaves the default of keeping the rate for the negotiated one, which makes the typed
            // rate count; a word such as "vingt" does not read as an amount.
            choice->rateChoice()->click();
            QTest::keyClicks(choice->rateField(), QStringLiteral("vingt"));
            choice->moveButton()->click();
            negotiated = choice->rateChoice()->isChecked();
            typed = choice->rateField()->text();
            refusal = cancelIfRefused(rate);
        });
        list->choose(0);
    });
    moveRoomFlow(window(), context(), folioOf(guest.id));
    EXPECT_EQ(refusal, QStringLiteral("Saisissez le tarif négocié."));
    EXPECT_TRUE(negotiated);
    EXPECT_EQ(typed, QStringLiteral("vingt"));
    EXPECT_EQ(databaseSnapshot(db()), before);
    EXPECT_EQ(count(QStringLiteral("hotel_room_moves")), 0);

    // The second round accepts the default, so the move is recorded with keep_rate = 1 and no rate
    // is asked for.
    answerNextDialog([](QWidget* dialog) {
        answerNextDialog([](QWidget* rate) { qobject_cast<MoveRateDialog*>(rate)->moveButton()->click(); });
        qobject_cast<RoomChoiceDialog*>(dialog)->choose(0);
    });
    moveRoomFlow(window(), context(), folioOf(guest.id));
    EXPECT_EQ(noticeText(), QStringLiteral("Client déplacé en chambre 102."));
    EXPECT_EQ(count(QStringLiteral("hotel_room_moves"), QStringLiteral("keep_rate = 1")), 1);
    // The guest had already slept in or used 101 as far as the hotel is concerned, so the move
    // sends the room left behind to cleaning.
    EXPECT_EQ(db().hotelRooms().selectOne(QStringLiteral("id = ?"), { m_101 })->status, HotelRoomStatus::dirty);
}

TEST_F(StayFlowsTest, TheMoveListSaysWhenNoRoomIsFree)
{
    const HotelReservation booked = reserve(m_101, day(1), 2, m_abel);
    reserve(m_102, day(1), 2, m_brice);
    // Room 201 is taken for the second of the two nights only. A room has to be free for the whole
    // stay to be offered, so this is enough to rule it out.
    reserve(m_201, day(2), 1, m_brice);
    answerNextDialog([](QWidget* dialog) {
        auto* list = qobject_cast<RoomChoiceDialog*>(dialog);
        // With no room to offer, the list is not created at all and the message stands in its
        // place, so roomList() has to be tested for null before use.
        EXPECT_EQ(list->roomList(), nullptr);
        EXPECT_TRUE(labels(dialog).contains(QStringLiteral("Aucune chambre libre sur la période.")));
        list->reject();
    });
    moveRoomFlow(window(), context(), folioOf(booked.id));
    EXPECT_EQ(folioOf(booked.id).view.reservation.roomId, m_101);
}

} // namespace
