// A guest's whole stay through the screens, on the real hotel service, sale engine and cash
// session: from the reception, a new reservation for a new customer checked in at once (the
// reservation dialog filled with the keyboard alone), a charge and a cash deposit on the
// reservation screen, the departure with its invoice shown "Payée", and the room to be cleaned on
// the reception's board. A refused immediate check-in lands on the reservation screen too.

#include "hotel_reservation_ui_test.h"

#include "features/hotel/presentation/pages/reception_page.h"
#include "features/hotel/presentation/pages/reservation_folio.h"
#include "features/hotel/presentation/pages/reservation_page.h"
#include "features/hotel/presentation/widgets/charge_dialog.h"
#include "features/hotel/presentation/widgets/deposit_dialog.h"
#include "features/hotel/presentation/widgets/reservation_dialog.h"
#include "features/hotel/presentation/widgets/room_card.h"

#include "features/customers/presentation/widgets/customer_picker.h"
#include "features/sales/presentation/widgets/payment_dialog.h"
#include "features/sales/presentation/widgets/sale_detail_dialog.h"

#include "core/providers/navigation_requests.h"
#include "shared/widgets/status_chip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class ReservationEndToEndTest : public HotelReservationUiTest
{
protected:
    void SetUp() override
    {
        HotelReservationUiTest::SetUp();
        QObject::connect(&context().navigation(), &NavigationRequests::requested,
                         [this](const QString& location) { m_locations << location; });
        m_water = addProduct(QStringLiteral("Eau minérale"), 1500);
    }

    // The reservation the last navigation asked for.
    QString reservationAskedFor() const
    {
        const QString prefix = QStringLiteral("/hotel/reservation/");
        return !m_locations.isEmpty() && m_locations.last().startsWith(prefix) ? m_locations.last().mid(prefix.size()) : QString();
    }

    static SaleDetailDialog* openSaleDetail()
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* detail = qobject_cast<SaleDetailDialog*>(top); detail && detail->isVisible())
                return detail;
        return nullptr;
    }

    QStringList m_locations;
    QString m_water;
};

TEST_F(ReservationEndToEndTest, AStayFromTheReceptionToTheInvoice)
{
    ReceptionPage* reception = showPage(new ReceptionPage(context()));
    ASSERT_NE(reception->newButton(), nullptr);

    // The dialog, by keyboard: a new customer through its button, room 102, the check-in box,
    // then Enter on the form.
    answerNextDialog([this](QWidget* opened) {
        auto* dialog = qobject_cast<ReservationDialog*>(opened);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntil([&] { return dialog->customersLoaded() && !dialog->loadingRooms(); }));
        auto* create = dialog->customerPicker()->findChild<QToolButton*>(QStringLiteral("newCustomerButton"));
        answerNextDialog([](QWidget* form) {
            auto* name = form->findChild<QLineEdit*>(QStringLiteral("customerNameField"));
            auto* phone = form->findChild<QLineEdit*>(QStringLiteral("customerPhoneField"));
            QTest::keyClicks(name, QStringLiteral("Chantal Ewodo"));
            QTest::keyClicks(phone, QStringLiteral("677001122"));
            QTest::keyClick(phone, Qt::Key_Return);
            EXPECT_FALSE(form->isVisible());
        });
        create->setFocus();
        QTest::keyClick(create, Qt::Key_Space);
        ASSERT_TRUE(dialog->customer().has_value());
        dialog->roomChoice()->setFocus();
        QTest::keyClick(dialog->roomChoice(), Qt::Key_Down);
        ASSERT_EQ(dialog->roomId(), m_102);
        ASSERT_TRUE(waitUntil([&] { return dialog->quote() == 25000; }));
        dialog->checkInBox()->setFocus();
        QTest::keyClick(dialog->checkInBox(), Qt::Key_Space);
        ASSERT_EQ(dialog->saveButton()->text(), QStringLiteral("Réserver et installer"));
        dialog->notesField()->setFocus();
        QTest::keyClicks(dialog->notesField(), QStringLiteral("Car de 22 h"));
        dialog->checkInBox()->setFocus();
        QTest::keyClick(dialog->checkInBox(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
    });
    reception->newButton()->click();
    const QString id = reservationAskedFor();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(noticeText().isEmpty()) << noticeText().toStdString();

    ReservationPage* page = showPage(new ReservationPage(context(), id));
    EXPECT_EQ(page->title(), QStringLiteral("Chantal Ewodo — chambre 102"));
    ASSERT_NE(page->checkOutButton(), nullptr);

    // A charge of two bottles of water.
    answerNextDialog([this](QWidget* opened) {
        auto* charge = qobject_cast<ChargeDialog*>(opened);
        ASSERT_NE(charge, nullptr);
        QTest::keyClicks(charge->searchField(), QStringLiteral("eau"));
        charge->productList()->setCurrentRow(0);
        charge->quantityField()->setText(QStringLiteral("2"));
        charge->addButton()->click();
    });
    page->folioCard()->chargeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return page->folio() && page->folio()->total == 25000 + 3000; }));

    // A cash deposit of 10 000 into the open till.
    answerNextDialog([](QWidget* opened) {
        auto* deposit = qobject_cast<DepositDialog*>(opened);
        ASSERT_NE(deposit, nullptr);
        EXPECT_EQ(deposit->windowTitle(), QStringLiteral("Acompte"));
        deposit->methodChoice()->setCurrentIndex(deposit->methodChoice()->findText(QStringLiteral("Espèces")));
        deposit->amountField()->setText(QStringLiteral("10000"));
        deposit->collectButton()->click();
    });
    page->folioCard()->depositButton()->click();
    EXPECT_EQ(noticeText(), QStringLiteral("Acompte de ") + money(10000) + QStringLiteral(" encaissé(es)."));
    ASSERT_TRUE(waitUntil([&] { return page->folio() && page->folio()->balance() == 18000; }));

    // The departure: the balance paid by card, the invoice shown.
    answerNextDialog([this](QWidget* opened) {
        auto* payment = qobject_cast<PaymentDialog*>(opened);
        ASSERT_NE(payment, nullptr);
        for (QLineEdit* field : payment->findChildren<QLineEdit*>())
            if (field->objectName().startsWith(QStringLiteral("paymentField_")))
                field->clear();
        payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"))->setText(QStringLiteral("18000"));
        payment->confirmButton()->click();
    });
    page->checkOutButton()->click();
    ASSERT_TRUE(waitUntil([] { return openSaleDetail() != nullptr; }));
    openSaleDetail()->reject();
    ASSERT_TRUE(waitUntil([&] { return page->folio() && page->folio()->sale.has_value(); }));
    ASSERT_NE(page->folioCard()->invoiceButton(), nullptr);
    const auto* chip = page->folioCard()->findChild<StatusChip*>(QStringLiteral("invoiceStatus"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->text(), QStringLiteral("Payée"));
    EXPECT_EQ(page->checkOutButton(), nullptr);
    EXPECT_EQ(page->folioCard()->depositButton(), nullptr);
    // "Voir la facture" opens the sale again.
    page->folioCard()->invoiceButton()->click();
    SaleDetailDialog* invoice = openSaleDetail();
    ASSERT_NE(invoice, nullptr);
    EXPECT_EQ(invoice->objectName(), QStringLiteral("invoiceDetail"));
    invoice->reject();

    // Back at the reception, room 102 waits for housekeeping.
    reception = showPage(new ReceptionPage(context()));
    const RoomCard* card = reception->cardOf(QStringLiteral("102"));
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(card->content().dirtyChip.has_value());
    EXPECT_EQ(card->content().dirtyChip->label, QStringLiteral("À nettoyer"));
}

// The same stay by keyboard alone, from the booking to the departure: after every dialog the
// keyboard is back on the desk, on the button that opened it when the screen still shows it,
// though the reservation screen is drawn anew after each change.
TEST_F(ReservationEndToEndTest, AfterEveryDialogTheKeyboardIsBackOnTheDesk)
{
    const auto press = [](QPushButton* button) {
        ASSERT_NE(button, nullptr);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    };
    // Where the keys go once the desk's window is active again: offscreen, closing a dialog does
    // not always give the activation back as a window manager does.
    const auto keyboard = [this] { return m_window->focusWidget(); };
    const auto focusedName = [&] { return keyboard() ? keyboard()->objectName() : QString(); };

    ReceptionPage* reception = showPage(new ReceptionPage(context()));
    answerNextDialog([this](QWidget* opened) {
        auto* dialog = qobject_cast<ReservationDialog*>(opened);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntil([&] { return dialog->customersLoaded() && !dialog->loadingRooms(); }));
        dialog->chooseCustomer(*db().customers().findById(m_abel));
        dialog->roomChoice()->setFocus();
        QTest::keyClick(dialog->roomChoice(), Qt::Key_Down);
        ASSERT_TRUE(waitUntil([&] { return dialog->quote() == 25000; }));
        dialog->checkInBox()->setFocus();
        QTest::keyClick(dialog->checkInBox(), Qt::Key_Space);
        QTest::keyClick(dialog->checkInBox(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
    });
    press(reception->newButton());
    const QString id = reservationAskedFor();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(keyboard(), reception->newButton());

    ReservationPage* page = showPage(new ReservationPage(context(), id));
    answerNextDialog([](QWidget* opened) {
        auto* charge = qobject_cast<ChargeDialog*>(opened);
        ASSERT_NE(charge, nullptr);
        QTest::keyClicks(charge->searchField(), QStringLiteral("eau"));
        charge->productList()->setCurrentRow(0);
        charge->quantityField()->setFocus();
        charge->quantityField()->selectAll();
        QTest::keyClicks(charge->quantityField(), QStringLiteral("2"));
        QTest::keyClick(charge->quantityField(), Qt::Key_Return);
    });
    press(page->folioCard()->chargeButton());
    ASSERT_TRUE(waitUntil([&] { return page->folio() && page->folio()->total == 25000 + 3000; }));
    // Drawn anew after the change, the screen gives the keyboard back to its new button.
    EXPECT_TRUE(waitUntil([&] { return focusedName() == QStringLiteral("chargeButton") && page->isAncestorOf(keyboard()); }))
        << focusedName().toStdString();

    answerNextDialog([](QWidget* opened) {
        auto* deposit = qobject_cast<DepositDialog*>(opened);
        ASSERT_NE(deposit, nullptr);
        deposit->methodChoice()->setCurrentIndex(deposit->methodChoice()->findText(QStringLiteral("Espèces")));
        deposit->amountField()->setFocus();
        QTest::keyClicks(deposit->amountField(), QStringLiteral("10000"));
        QTest::keyClick(deposit->amountField(), Qt::Key_Return);
    });
    press(page->folioCard()->depositButton());
    ASSERT_TRUE(waitUntil([&] { return page->folio() && page->folio()->balance() == 18000; }));
    // Drawn anew after the change, the screen gives the keyboard back to its new button.
    EXPECT_TRUE(waitUntil([&] { return focusedName() == QStringLiteral("depositButton") && page->isAncestorOf(keyboard()); }))
        << focusedName().toStdString();

    answerNextDialog([](QWidget* opened) {
        auto* payment = qobject_cast<PaymentDialog*>(opened);
        ASSERT_NE(payment, nullptr);
        for (QLineEdit* field : payment->findChildren<QLineEdit*>())
            if (field->objectName().startsWith(QStringLiteral("paymentField_")))
                field->clear();
        QLineEdit* card = payment->findChild<QLineEdit*>(QStringLiteral("paymentField_card"));
        card->setFocus();
        QTest::keyClicks(card, QStringLiteral("18000"));
        QTest::keyClick(card, Qt::Key_Return);
    });
    press(page->checkOutButton());
    ASSERT_TRUE(waitUntil([] { return openSaleDetail() != nullptr; }));
    SaleDetailDialog* invoice = openSaleDetail();
    QTest::keyClick(invoice, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return page->folio() && page->folio()->sale.has_value() && !openSaleDetail(); }));
    // The departure's button is gone with the stay: the keyboard is on the screen's first one.
    EXPECT_TRUE(waitUntil([&] { return page->isAncestorOf(keyboard()); }));
}

TEST_F(ReservationEndToEndTest, ARefusedImmediateCheckInIsShownOnTheReservationScreen)
{
    // Brice was due out of 101 this morning and is still there; 102 and 201 are taken tonight.
    FixedClock earlier(QDateTime(QDate(2026, 6, 17), QTime(12, 0)));
    const HotelReservation overdue = reserve(m_101, day(-2), 2, m_brice);
    hotel().checkIn(session(), overdue.id);
    earlier.fixAt(QDateTime(QDate(2026, 6, 19), QTime(10, 0)));
    reserve(m_102, today(), 1, m_brice);
    reserve(m_201, today(), 1, m_brice);

    ReceptionPage* reception = showPage(new ReceptionPage(context()));
    answerNextDialog([this](QWidget* opened) {
        auto* dialog = qobject_cast<ReservationDialog*>(opened);
        ASSERT_TRUE(waitUntil([&] { return dialog->customersLoaded() && !dialog->loadingRooms(); }));
        ASSERT_EQ(dialog->roomId(), m_101);
        dialog->chooseCustomer(*db().customers().selectOne(QStringLiteral("id = ?"), { m_abel }));
        dialog->checkInBox()->click();
        dialog->saveButton()->click();
    });
    reception->newButton()->click();
    const QString id = reservationAskedFor();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(noticeText().startsWith(QStringLiteral("La chambre 101 est encore occupée"))) << noticeText().toStdString();
    EXPECT_EQ(db().hotelReservations().selectOne(QStringLiteral("id = ?"), { id })->status, HotelReservationStatus::confirmed);
}

} // namespace
