// Pictures for review, in French and in English, with data: the reservation dialog in each mode,
// the reservation screen of a confirmed reservation, of a guest in house and after check-out,
// and the dialog of each flow.

#include "hotel_reservation_ui_test.h"

#include "features/hotel/presentation/pages/reservation_page.h"
#include "features/hotel/presentation/widgets/cancel_reservation_dialog.h"
#include "features/hotel/presentation/widgets/charge_dialog.h"
#include "features/hotel/presentation/widgets/deposit_dialog.h"
#include "features/hotel/presentation/widgets/move_rate_dialog.h"
#include "features/hotel/presentation/widgets/reservation_dialog.h"
#include "features/hotel/presentation/widgets/room_choice_dialog.h"

#include "features/sales/data/sales_service.h"
#include "features/sales/presentation/widgets/payment_dialog.h"

#include <QListWidget>
#include <QRadioButton>

namespace {

// Saves pictures of the reservation dialogs and pages, each test running once in French and once
// in English. SetUp switches the language and picks the file suffix, the tests bring a reservation
// to the wanted state through the hotel service, and shoot() saves the widget under its name and
// that suffix. The pictures are not compared with anything here: a test fails on a wait that runs
// out or a step that breaks, not on how a screen looks.
class ReservationScreenshotsTest : public HotelReservationUiTest, public ::testing::WithParamInterface<AppLanguage>
{
protected:
    void SetUp() override
    {
        HotelReservationUiTest::SetUp();
        // The language is global; the base TearDown sets it back to French, so the English run
        // does not affect the tests after it. The product names below are data and stay French in
        // both runs.
        I18n::setCurrent(GetParam());
        m_suffix = GetParam() == AppLanguage::en ? QStringLiteral("_en.png") : QStringLiteral("_fr.png");
        addProduct(QStringLiteral("Minibar"), 2500);
        addProduct(QStringLiteral("Blanchisserie"), 4000);
        addProduct(QStringLiteral("Petit déjeuner"), 5000);
    }

    void shoot(QWidget* widget, const QString& name) { saveScreenshot(widget, name + m_suffix); }

    void shootDialog(ReservationDialog& dialog, const QString& name)
    {
        dialog.show();
        // The customers and rooms must be loaded before the second wait, which then looks for a
        // quote if a room is chosen; without a room there is no price to wait for. A failed ASSERT
        // leaves this helper without a picture, but the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return dialog.customersLoaded() && !dialog.loadingRooms(); }));
        ASSERT_TRUE(waitUntil([&] { return !dialog.roomId() || dialog.quote().has_value(); }));
        shoot(&dialog, name);
    }

    // Abel in 101 since today with a charge and a card deposit.
    HotelReservation guestWithCharges()
    {
        const HotelReservation guest = inHouse(m_101, 3, m_abel);
        // Found by the name given in SetUp, which must have added the product first, since the
        // result is dereferenced unchecked.
        const QString minibar = db().products().selectOne(QStringLiteral("name = 'Minibar'"))->id;
        hotel().addCharge(session(), guest.id, minibar, 2000, 2500);
        hotel().addDeposit(session(), guest.id, 20000, m_card, QString());
        return guest;
    }

    QString m_suffix;
};

TEST_P(ReservationScreenshotsTest, ReservationDialogInEachMode)
{
    {
        ReservationDialog create(context(), std::nullopt, m_201, std::nullopt, window());
        // The room is passed to the constructor and the customer chosen afterwards, so the picture
        // shows a filled form with a price.
        create.chooseCustomer(*db().customers().selectOne(QStringLiteral("id = ?"), { m_abel }));
        shootDialog(create, QStringLiteral("reservation_dialog_create"));
    }
    // The rate of 22 000 puts this reservation on the fixed plan, so the edit picture shows a
    // negotiated price where the other two use the standard one.
    const HotelReservation booked = reserve(m_102, day(2), 3, m_brice, 22000);
    {
        ReservationDialog edit(context(), *hotel().reservationView(booked.id), std::nullopt, std::nullopt, window());
        shootDialog(edit, QStringLiteral("reservation_dialog_edit"));
    }
    const HotelReservation guest = inHouse(m_101, 2, m_abel);
    ReservationDialog inHouseEdit(context(), *hotel().reservationView(guest.id), std::nullopt, std::nullopt, window());
    shootDialog(inHouseEdit, QStringLiteral("reservation_dialog_in_house"));
}

TEST_P(ReservationScreenshotsTest, ReservationScreenInEachState)
{
    const HotelReservation booked = reserve(m_102, day(1), 3, m_brice);
    hotel().addDeposit(session(), booked.id, 15000, m_card, QStringLiteral("Virement"));
    shoot(showPage(new ReservationPage(context(), booked.id)), QStringLiteral("reservation_screen_confirmed"));

    const HotelReservation guest = guestWithCharges();
    shoot(showPage(new ReservationPage(context(), guest.id)), QStringLiteral("reservation_screen_in_house"));

    // The payment settles the folio exactly: one night at 30 000 and two minibar items at 2 500
    // make 35 000, less the 20 000 deposit leaves 15 000.
    hotel().checkOut(session(), guest.id, { PaymentInput { .paymentMethodId = m_card, .amount = 15000 } });
    shoot(showPage(new ReservationPage(context(), guest.id)), QStringLiteral("reservation_screen_checked_out"));
}

TEST_P(ReservationScreenshotsTest, FlowDialogs)
{
    const HotelReservation guest = guestWithCharges();
    {
        ChargeDialog charge(context(), guest.id, window());
        charge.show();
        // Selects the first product, so that the picture shows the dialog with a choice made.
        charge.productList()->setCurrentRow(0);
        shoot(&charge, QStringLiteral("charge_dialog"));
    }
    {
        DepositDialog deposit(::tr(QStringLiteral("Acompte")), context().service<SalesService>().paymentMethods(m_shop),
                              money(hotel().folio(guest.id)->total), QStringLiteral("FCFA"), window());
        deposit.show();
        shoot(&deposit, QStringLiteral("deposit_dialog"));
    }
    // One dialog serves both flows; the flag tells a no-show from a cancellation and also picks
    // the file name.
    for (const bool noShow : { false, true }) {
        CancelReservationDialog cancel(noShow, money(15000), window());
        cancel.show();
        shoot(&cancel, noShow ? QStringLiteral("no_show_dialog") : QStringLiteral("cancel_dialog"));
    }
    {
        // The rooms are those free over the guest's own stay, from 19 to 22 June. The dialog gets
        // its price format as a function, because money() needs the session.
        RoomChoiceDialog rooms(hotel().availableRooms(m_shop, today(), day(3), guest.id),
                               [this](qint64 price) { return money(price); }, window());
        rooms.show();
        shoot(&rooms, QStringLiteral("move_room_list"));
    }
    {
        // The check-out's payment of the balance.
        PaymentDialog payment(context(), hotel().folio(guest.id)->balance(), context().service<SalesService>().paymentMethods(m_shop),
                              true, ::tr(QStringLiteral("Valider le départ")), window());
        payment.show();
        shoot(&payment, QStringLiteral("check_out_payment_dialog"));
    }
    // These values are written by hand to match a move from room 101 at 30 000 to room 201 at 60
    // 000; no move is made in the database.
    MoveRateDialog rate({ .roomNumber = QStringLiteral("201"),
                          .currentRate = money(30000),
                          .roomPrice = money(60000),
                          .currencySymbol = QStringLiteral("FCFA"),
                          .inHouse = true },
                        window());
    rate.show();
    rate.rateChoice()->click();
    shoot(&rate, QStringLiteral("move_rate_dialog"));
}

// The last argument names each run after its language, so a report reads "/fr" or "/en" where
// GoogleTest would otherwise put an index.
INSTANTIATE_TEST_SUITE_P(Languages, ReservationScreenshotsTest, ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return info.param == AppLanguage::en ? std::string("en") : std::string("fr"); });

} // namespace
