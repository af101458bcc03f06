// The reservation dialog on the real hotel service: how it opens in each mode, the rooms and the
// quote that follow the dates (stale answers dropped), the plan and the expected amount, the
// check-in box, the refusals of the form, a customer created on the spot, and what saving writes,
// the immediate check-in and its refusal included.

#include "hotel_reservation_ui_test.h"

#include "features/hotel/presentation/widgets/reservation_dialog.h"
#include "features/hotel/presentation/widgets/stepper.h"

#include "features/customers/presentation/widgets/customer_picker.h"

#include "shared/widgets/period_picker_dialog.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Each test opens a real dialog through open or edit, drives its widgets, then reads back both the
// dialog's state and the stored rows. Rooms and quotes arrive asynchronously, so both helpers go
// through settle before handing the dialog over. After a later change of dates, a test must wait
// again before it reads anything that depends on the rooms or the quote.
class ReservationDialogTest : public HotelReservationUiTest
{
protected:
    // Opens the dialog in creation mode, which the empty first optional selects. Room and arrival
    // are only proposals: the dialog may replace a past day or a room that is not free.
    std::unique_ptr<ReservationDialog> open(std::optional<QString> room = std::nullopt, std::optional<QString> arrival = std::nullopt)
    {
        auto dialog = std::make_unique<ReservationDialog>(context(), std::nullopt, room, arrival, window());
        dialog->show();
        settle(*dialog);
        return dialog;
    }

    // Opens the dialog on a stored reservation. The view is dereferenced unchecked, so the id must
    // belong to an existing reservation.
    std::unique_ptr<ReservationDialog> edit(const QString& reservationId)
    {
        auto dialog = std::make_unique<ReservationDialog>(context(), *hotel().reservationView(reservationId), std::nullopt,
                                                          std::nullopt, window());
        dialog->show();
        settle(*dialog);
        return dialog;
    }

    // Waits for the customers, the rooms and the quote of the current room.
    static void settle(ReservationDialog& dialog)
    {
        // ASSERT macros need a function returning void, and they leave only this function. After a
        // timeout the test is marked failed but still receives its dialog and carries on.
        ASSERT_TRUE(waitUntil([&] { return dialog.customersLoaded() && !dialog.loadingRooms(); }));
        // With no free room none is chosen, and waiting for a quote would then only run into the
        // timeout.
        if (dialog.roomId()) {
            ASSERT_TRUE(waitUntil([&] { return dialog.quote().has_value(); }));
        }
        QCoreApplication::processEvents();
    }

    // The row is dereferenced unchecked, so the id must be one that is in the database.
    Customer customer(const QString& id) { return *db().customers().selectOne(QStringLiteral("id = ?"), { id }); }

    // Keeps the dialog's own order, so comparing the result with a list checks the sorting as well
    // as the content.
    static QStringList roomNumbers(const ReservationDialog& dialog)
    {
        QStringList numbers;
        for (const HotelRoom& room : dialog.rooms())
            numbers << room.roomNumber;
        return numbers;
    }
};

TEST_F(ReservationDialogTest, OpensOnTodayOrTheProposedDayWithAFreeRoom)
{
    // Two nights from today take the nights of day 0 and day 1. The departure day itself is free
    // again, which is why the last case can still get 101 from day(2).
    reserve(m_101, today(), 2, m_brice);
    const struct {
        std::optional<QString> room;
        std::optional<QString> arrival;
        QString expectedArrival;
        QString expectedRoom;
    } cases[] = {
        { std::nullopt, std::nullopt, today(), m_102 },
        // A past day gives today and tomorrow.
        { m_201, day(-3), today(), m_201 },
        { m_201, day(5), day(5), m_201 },
        // 101 is not free tonight: the first free room in room-number order instead.
        { m_101, std::nullopt, today(), m_102 },
        { m_101, day(2), day(2), m_101 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedArrival.toStdString());
        const auto dialog = open(c.room, c.arrival);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Nouvelle réservation"));
        EXPECT_EQ(dialog->arrival(), c.expectedArrival);
        // Without a given departure the stay is one night, so the departure moves with the
        // corrected arrival: a proposed day(-3) gives today and day(1).
        EXPECT_EQ(dialog->departure(), HotelDay::add(c.expectedArrival, 1));
        EXPECT_EQ(dialog->roomId(), c.expectedRoom);
        EXPECT_EQ(dialog->source(), QStringLiteral("Comptoir"));
        EXPECT_EQ(dialog->roomHint()->text(),
                  QString::number(dialog->rooms().size()) + QStringLiteral(" chambre(s) libre(s) sur la période"));
    }
    const auto dialog = open();
    // 101 is taken tonight, so the two other rooms remain, in room-number order.
    EXPECT_EQ(roomNumbers(*dialog), (QStringList { QStringLiteral("102"), QStringLiteral("201") }));
    EXPECT_EQ(dialog->roomChoice()->currentText(), QStringLiteral("102 — Double — 2 pers. — ") + money(25000));
    // The literal text holds only while the test clock stands on 19 June 2026.
    EXPECT_EQ(dialog->datesButton()->text(), QStringLiteral("Du ven. 19 juin au sam. 20 juin  ·  1 nuit"));
}

TEST_F(ReservationDialogTest, WithoutAFreeRoomNothingIsChosenAndSavingAsksForIt)
{
    // One night in each of the three rooms leaves nothing free tonight, so even the proposed 101
    // must not end up chosen.
    for (const QString& room : { m_101, m_102, m_201 })
        reserve(room, today(), 1, m_brice);
    const auto dialog = open(m_101);
    EXPECT_FALSE(dialog->roomId().has_value());
    EXPECT_EQ(dialog->roomHint()->text(), QStringLiteral("Aucune chambre libre sur ces dates."));
    // With the customer filled in, the room is the entry left missing, so the refusal can be put
    // down to it.
    dialog->chooseCustomer(customer(m_abel));
    dialog->save();
    EXPECT_EQ(noticeText(), QStringLiteral("Client, chambre et tarif sont obligatoires."));
    EXPECT_TRUE(dialog->isVisible());
    // The three rows are the ones reserved above; the refused save added none.
    EXPECT_EQ(count(QStringLiteral("hotel_reservations")), 3);
}

TEST_F(ReservationDialogTest, TheStandardPlanShowsTheQuoteAndTheNegotiatedOneNightsTimesTheRate)
{
    // A season on the Double rooms from the second night: 2 × 30 000 then 40 000.
    HotelSeasonsCompanion season = HotelSeasonsCompanion::insert(newId(), m_shop, QStringLiteral("Fête"), day(1), day(1), 40000);
    // The season begins and ends on day(1), so in a stay of nights 0, 1 and 2 it touches only the
    // middle one: 30000 + 40000 + 30000 = 100000.
    season.roomType = QStringLiteral("Double");
    db().hotelSeasons().insertReturning(season);
    const auto dialog = open(m_101);
    dialog->applyRange(today(), day(3));
    // Waits for the exact amount and not just for any quote, since the dialog already had a
    // one-night quote before the range changed.
    ASSERT_TRUE(waitUntil([&] { return !dialog->loadingRooms() && dialog->quote() == 30000 + 40000 + 30000; }));
    // The field shows the room's nightly rate, not an average of the stay; the seasonal night
    // appears only in the amount.
    EXPECT_EQ(dialog->rateField()->text(), QStringLiteral("30000"));
    EXPECT_FALSE(dialog->rateField()->isEnabled());
    EXPECT_EQ(dialog->rateCaption()->text(), QStringLiteral("Tarif standard"));
    EXPECT_EQ(dialog->amountLabel()->text(), money(100000));

    // Switching to the negotiated plan starts from the room's rate and leaves the season out: 3
    // nights × 30000 = 90000, against 100000 on the standard plan.
    dialog->negotiatedSwitch()->click();
    EXPECT_TRUE(dialog->rateField()->isEnabled());
    EXPECT_EQ(dialog->rateCaption()->text(), QStringLiteral("Tarif négocié par nuit *"));
    EXPECT_EQ(dialog->rateField()->text(), QStringLiteral("30000"));
    EXPECT_EQ(dialog->amountLabel()->text(), money(90000));
    dialog->rateField()->clear();
    // The rate is typed with a grouping space, which the form must accept: 3 × 28000 = 84000.
    QTest::keyClicks(dialog->rateField(), QStringLiteral("28 000"));
    EXPECT_EQ(dialog->expectedAmount(), 84000);
    // Changing the party asks for no quote and changes no amount.
    dialog->adultsStepper()->plusButton()->click();
    EXPECT_EQ(dialog->adults(), 2);
    EXPECT_EQ(dialog->expectedAmount(), 84000);
}

TEST_F(ReservationDialogTest, TheExpectedAmountCarriesTheTouristTaxOfEachAdultAndNight)
{
    // The tax is set before the dialog opens, so the dialog finds it when it loads its data.
    hotel().setTouristTax(session(), 2000);
    const auto dialog = open(m_102);
    dialog->applyRange(today(), day(3));
    ASSERT_TRUE(waitUntil([&] { return !dialog->loadingRooms() && dialog->quote() == 75000; }));
    // The tax is waited for apart from the quote, because the quote can be in place before the
    // amount includes it. One adult for 3 nights at 2000 adds 6000 to 3 × 25000.
    ASSERT_TRUE(waitUntil([&] { return dialog->expectedAmount() == 75000 + 6000; }));
    EXPECT_EQ(dialog->amountLabel()->text(), money(81000));
    // A second adult doubles the tax to 2 × 3 × 2000 = 12000, while the price of the room stays at
    // 75000.
    dialog->adultsStepper()->plusButton()->click();
    EXPECT_EQ(dialog->amountLabel()->text(), money(75000 + 12000));
    dialog->negotiatedSwitch()->click();
    dialog->rateField()->clear();
    QTest::keyClicks(dialog->rateField(), QStringLiteral("20000"));
    // The tax is added to a negotiated price too: 3 × 20000 = 60000, plus 12000 for two adults.
    EXPECT_EQ(dialog->expectedAmount(), 60000 + 12000);
}

TEST_F(ReservationDialogTest, ADepartureOnTheArrivalDayIsRefusedInThePickerWhichStaysOpen)
{
    const auto dialog = open(m_102);
    // Picks a range in the period picker and returns its refusal, or nullopt when the range was
    // accepted. The answer is registered before the click because the picker is dealt with while
    // the click is still running; outcome is therefore filled in by the time it is returned.
    const auto pickDays = [&](const QString& first, const QString& last) {
        RefusedPress outcome;
        answerNextDialog([&](QWidget* shown) {
            auto* picker = qobject_cast<PeriodPickerDialog*>(shown);
            ASSERT_NE(picker, nullptr);
            picker->firstCalendar()->setSelectedDate(HotelDay::toDate(first));
            picker->lastCalendar()->setSelectedDate(HotelDay::toDate(last));
            outcome = pressExpectingRefusal(
                shown, [&] { picker->findChild<QPushButton*>(QStringLiteral("applyButton"))->click(); });
        });
        dialog->datesButton()->click();
        return outcome.refusal;
    };
    // The picker is stricter than applyRange, which turns a range of a single day into one night.
    EXPECT_EQ(pickDays(day(2), day(2)), std::optional<QString>(QStringLiteral("« Départ » doit venir après « Arrivée ».")));
    // Refused, the stay keeps its range: nothing was silently changed.
    EXPECT_EQ(dialog->arrival(), today());
    EXPECT_EQ(dialog->departure(), day(1));
    // An accepted range gives no refusal and reaches the dialog whole, both ends included.
    EXPECT_EQ(pickDays(day(2), day(4)), std::nullopt);
    EXPECT_EQ(dialog->arrival(), day(2));
    EXPECT_EQ(dialog->departure(), day(4));
}

TEST_F(ReservationDialogTest, ATypedRateIsKeptWhenTheRoomChanges)
{
    const auto dialog = open(m_101);
    dialog->negotiatedSwitch()->click();
    dialog->rateField()->clear();
    QTest::keyClicks(dialog->rateField(), QStringLiteral("27000"));
    dialog->chooseRoom(m_201);
    // Waiting for the quote of 201 gives the new room's 60000 every chance to overwrite the typed
    // rate before the field is read.
    ASSERT_TRUE(waitUntil([&] { return dialog->quote() == 60000; }));
    EXPECT_EQ(dialog->rateField()->text(), QStringLiteral("27000"));
    // One night at the typed 27000; the quote of 60000 plays no part under the negotiated plan.
    EXPECT_EQ(dialog->expectedAmount(), 27000);

    // Untyped, the field follows the chosen room.
    const auto fresh = open(m_101);
    // The field is read straight after the choice, with no wait: it must follow the room at once,
    // not when the quote arrives.
    fresh->chooseRoom(m_201);
    EXPECT_EQ(fresh->rateField()->text(), QStringLiteral("60000"));
}

TEST_F(ReservationDialogTest, DatesReloadTheRoomsAndOnlyTheLatestAnswerCounts)
{
    // All three rooms are taken on the night of day(10) but free from day(3) to day(5), so the two
    // answers cannot be mistaken for each other.
    reserve(m_101, day(10), 1, m_brice);
    reserve(m_102, day(10), 1, m_brice);
    reserve(m_201, day(10), 1, m_brice);
    const auto dialog = open();
    // Two changes in a row: the answer for the first range (three free rooms) must not win.
    dialog->applyRange(day(3), day(5));
    dialog->applyRange(day(10), day(10));
    // Saving is blocked while rooms are loading, so a room from the previous range cannot be saved
    // with the new dates.
    EXPECT_TRUE(dialog->loadingRooms());
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !dialog->loadingRooms(); }));
    // Keeps the event loop turning after loading has ended, so that a late answer for the first
    // range would be delivered and show up in the checks below.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(dialog->arrival(), day(10));
    // A one-day range gives one night.
    EXPECT_EQ(dialog->departure(), day(11));
    EXPECT_TRUE(dialog->rooms().empty());
    EXPECT_FALSE(dialog->roomId().has_value());
    // The button comes back even with no room to choose; it is save that then refuses the form.
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
}

TEST_F(ReservationDialogTest, TheCheckInBoxIsOfferedForAnArrivalTodayWithTheRight)
{
    const struct {
        const char* name;
        QString arrival;
        bool validate;
        bool offered;
    } cases[] = {
        { "today", today(), true, true },
        { "tomorrow", day(1), true, false },
        { "without hotel.validate", today(), false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rights are set anew for each case, since the session outlives the loop's dialogs and
        // a right removed for one case would be missing in the next.
        if (c.validate)
            narrowSessionTo(allRights());
        else
            withoutRight(QStringLiteral("hotel.validate"));
        const auto dialog = open(std::nullopt, c.arrival);
        EXPECT_EQ(dialog->checkInBox()->isVisible(), c.offered);
        EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Réserver"));
    }
    // The last case left the session without hotel.validate, and the box would not be offered
    // without it.
    narrowSessionTo(allRights());
    const auto dialog = open();
    dialog->checkInBox()->click();
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Réserver et installer"));
    // Moving the arrival away from today takes the choice away.
    dialog->applyRange(day(1), day(2));
    ASSERT_TRUE(waitUntil([&] { return !dialog->loadingRooms(); }));
    EXPECT_FALSE(dialog->checkInBox()->isVisible());
    // The box was ticked before the dates moved, so hiding it is not enough: the earlier tick must
    // no longer count when saving.
    EXPECT_FALSE(dialog->checkInCounts());
    EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Réserver"));
}

TEST_F(ReservationDialogTest, TheFormRefusesWhatIsMissingAndKeepsItsInput)
{
    const struct {
        const char* name;
        bool chooseCustomer;
        bool negotiated;
        QString rate;
    } cases[] = {
        { "no customer", false, false, {} },
        { "negotiated rate empty", true, true, QStringLiteral("") },
        { "negotiated rate with letters", true, true, QStringLiteral("12a") },
        { "more decimals than the currency", true, true, QStringLiteral("12,5") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case expects the same message, so one left from the previous case would let this
        // one pass without any refusal.
        clearNotices();
        const auto dialog = open();
        // Typing a name without choosing an option chooses nobody.
        QTest::keyClicks(dialog->customerPicker()->findChild<QLineEdit*>(QStringLiteral("customerField")), QStringLiteral("Abel"));
        if (c.chooseCustomer)
            dialog->chooseCustomer(customer(m_abel));
        if (c.negotiated) {
            dialog->negotiatedSwitch()->click();
            dialog->rateField()->setText(c.rate);
        }
        dialog->notesField()->setPlainText(QStringLiteral("Lit bébé"));
        dialog->save();
        EXPECT_EQ(noticeText(), QStringLiteral("Client, chambre et tarif sont obligatoires."));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->notesField()->toPlainText(), QStringLiteral("Lit bébé"));
    }
    // Covers all four refused saves at once: none of them wrote a row.
    EXPECT_EQ(count(QStringLiteral("hotel_reservations")), 0);

    // A negotiated rate of 0 is the form's to accept.
    const auto dialog = open(m_102);
    // Zero is a rate and empty is a missing one: "0" is saved as a fixed plan at 0, while the
    // empty field above was refused.
    dialog->chooseCustomer(customer(m_abel));
    dialog->negotiatedSwitch()->click();
    dialog->rateField()->setText(QStringLiteral("0"));
    dialog->save();
    ASSERT_TRUE(dialog->savedId().has_value());
    const HotelReservation stored = *db().hotelReservations().selectOne(QStringLiteral("id = ?"), { *dialog->savedId() });
    EXPECT_EQ(stored.ratePlan, HotelRatePlan::fixed);
    EXPECT_EQ(stored.nightlyRate, 0);
}

TEST_F(ReservationDialogTest, SavingCreatesTheReservationAndMayCheckInAtOnce)
{
    const auto dialog = open(m_201);
    dialog->chooseCustomer(customer(m_abel));
    dialog->adultsStepper()->plusButton()->click();
    dialog->childrenStepper()->plusButton()->click();
    // In Qt, setCurrentIndex does not emit activated, which is kept for a choice made by the user.
    // The signal is emitted by hand so the dialog learns of the new source.
    dialog->sourceChoice()->setCurrentIndex(1);
    emit dialog->sourceChoice()->activated(1);
    dialog->notesField()->setPlainText(QStringLiteral("Arrivée tardive"));
    dialog->checkInBox()->click();
    dialog->save();
    ASSERT_TRUE(dialog->savedId().has_value());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(dialog->checkInRefusal().isEmpty());
    const HotelReservation stored = *db().hotelReservations().selectOne(QStringLiteral("id = ?"), { *dialog->savedId() });
    EXPECT_EQ(stored.customerId, m_abel);
    EXPECT_EQ(stored.roomId, m_201);
    // Each stepper was clicked once: adults went from 1 to 2 and children from 0 to 1.
    EXPECT_EQ(stored.adults, 2);
    EXPECT_EQ(stored.children, 1);
    EXPECT_EQ(stored.ratePlan, HotelRatePlan::standard);
    EXPECT_EQ(stored.source, QStringLiteral("Téléphone"));
    EXPECT_EQ(stored.notes, QStringLiteral("Arrivée tardive"));
    EXPECT_EQ(stored.status, HotelReservationStatus::checkedIn);
    EXPECT_TRUE(stored.reservationNumber.startsWith(QStringLiteral("RES-2026-")));
}

// A walk-in installed at once in a room marked to clean is asked the question of every arrival;
// the room list says which room is to clean before it is chosen. Declined, nothing is written and
// the form stays as filled; confirmed, the guest is installed.
TEST_F(ReservationDialogTest, AWalkInIntoARoomToCleanIsAskedFirst)
{
    setRoomStatus(m_201, HotelRoomStatus::dirty);
    const auto dialog = open(m_201);
    QStringList toClean;
    // The mark stands at the end of the entry and the room number before its first dash, so an
    // entry "201 — … — à nettoyer" is reduced to "201".
    for (int i = 0; i < dialog->roomChoice()->count(); ++i)
        if (dialog->roomChoice()->itemText(i).endsWith(QStringLiteral(" — à nettoyer")))
            toClean << dialog->roomChoice()->itemText(i).section(QStringLiteral(" — "), 0, 0);
    EXPECT_EQ(toClean, QStringList { QStringLiteral("201") });
    dialog->chooseCustomer(customer(m_abel));
    dialog->checkInBox()->click();
    const int before = count(QStringLiteral("hotel_reservations"));
    QStringList asked;
    // Prepares the answer to the next question and must be called again before each save. The
    // inner lambda copies install, because it runs after answer has returned, when a reference to
    // the parameter would dangle; asked belongs to the test and can be held by reference.
    const auto answer = [&](bool install) {
        answerNextDialog([&asked, install](QWidget* question) {
            for (const QLabel* label : question->findChildren<QLabel*>())
                asked << label->text();
            for (QPushButton* button : question->findChildren<QPushButton*>())
                if (install && button->text() == QStringLiteral("Installer"))
                    button->click();
            // A question still open here was not accepted, either on purpose or because no
            // "Installer" button was found. Rejecting it keeps the test from hanging on an open
            // dialog.
            if (question->isVisible())
                qobject_cast<QDialog*>(question)->reject();
        });
    };
    answer(false);
    dialog->save();
    EXPECT_TRUE(asked.contains(QStringLiteral("La chambre 201 est signalée à nettoyer. Installer quand même le client ?")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->savedId().has_value());
    EXPECT_EQ(count(QStringLiteral("hotel_reservations")), before);
    EXPECT_EQ(dialog->roomId(), m_201);

    // The same form is saved again without refilling it, which shows that declining kept the
    // customer, the room and the ticked box.
    answer(true);
    dialog->save();
    ASSERT_TRUE(dialog->savedId().has_value());
    EXPECT_EQ(db().hotelReservations().selectOne(QStringLiteral("id = ?"), { *dialog->savedId() })->status,
              HotelReservationStatus::checkedIn);
}

TEST_F(ReservationDialogTest, ARefusedCheckInStillClosesWithTheNewReservation)
{
    // Brice should have left 102 this morning and is still in it: 102 is free from tonight on
    // the books, but nobody can be installed in it yet.
    FixedClock earlier(QDateTime(QDate(2026, 6, 17), QTime(12, 0)));
    const HotelReservation overdue = reserve(m_102, day(-2), 2, m_brice);
    hotel().checkIn(session(), overdue.id);
    earlier.fixAt(QDateTime(QDate(2026, 6, 19), QTime(10, 0)));
    // With 101 and 201 taken, 102 is the only room left for tonight.
    for (const QString& room : { m_101, m_201 })
        reserve(room, today(), 1, m_brice);

    const auto dialog = open(m_102);
    // Stops here if 102 is not offered, since the rest tests a refusal at check-in and not a lack
    // of rooms.
    ASSERT_EQ(dialog->roomId(), m_102);
    dialog->chooseCustomer(customer(m_abel));
    dialog->checkInBox()->click();
    dialog->save();
    // Creating and checking in are two steps: the refusal of the second does not undo the first.
    // The reservation stays confirmed, and the reason is kept in checkInRefusal after the dialog
    // closes.
    ASSERT_TRUE(dialog->savedId().has_value());
    EXPECT_FALSE(dialog->checkInRefusal().isEmpty());
    EXPECT_FALSE(dialog->isVisible());
    const HotelReservation stored = *db().hotelReservations().selectOne(QStringLiteral("id = ?"), { *dialog->savedId() });
    EXPECT_EQ(stored.status, HotelReservationStatus::confirmed);
    EXPECT_EQ(db().hotelReservations().selectOne(QStringLiteral("id = ?"), { overdue.id })->status, HotelReservationStatus::checkedIn);
}

TEST_F(ReservationDialogTest, ACustomerCreatedOnTheSpotIsChosen)
{
    const auto dialog = open();
    answerNextDialog([](QWidget* form) {
        form->findChild<QLineEdit*>(QStringLiteral("customerNameField"))->setText(QStringLiteral("Chantal Ewodo"));
        // The spaces around the number are deliberate: the customer must come back with the phone
        // trimmed.
        form->findChild<QLineEdit*>(QStringLiteral("customerPhoneField"))->setText(QStringLiteral(" 677001122 "));
        form->findChild<QPushButton*>(QStringLiteral("createButton"))->click();
    });
    dialog->customerPicker()->findChild<QToolButton*>(QStringLiteral("newCustomerButton"))->click();
    ASSERT_TRUE(dialog->customer().has_value());
    EXPECT_EQ(dialog->customer()->fullName, QStringLiteral("Chantal Ewodo"));
    EXPECT_EQ(dialog->customer()->phone, QStringLiteral("677001122"));
    EXPECT_EQ(dialog->customerPicker()->findChild<QLineEdit*>(QStringLiteral("customerField"))->text(), QStringLiteral("Chantal Ewodo"));

    // An empty name is refused by the service and leaves the chosen customer as it was.
    answerNextDialog([](QWidget* form) {
        form->findChild<QPushButton*>(QStringLiteral("createButton"))->click();
        EXPECT_EQ(cancelIfRefused(form), QStringLiteral("Le nom est obligatoire."));
    });
    dialog->customerPicker()->findChild<QToolButton*>(QStringLiteral("newCustomerButton"))->click();
    EXPECT_EQ(dialog->customer()->fullName, QStringLiteral("Chantal Ewodo"));
    // Abel, Brice and Chantal make three, so the refused form created nobody.
    EXPECT_EQ(count(QStringLiteral("customers")), 3);
}

TEST_F(ReservationDialogTest, EditingKeepsTheStoredRateAndInHouseOnlyTheDeparture)
{
    FixedClock earlier(QDateTime(QDate(2026, 6, 17), QTime(12, 0)));
    // The last argument is an agreed nightly rate of 27500, below the room's own 30000, so the two
    // cannot be confused in the checks that follow.
    const HotelReservation booked = reserve(m_101, day(-2), 4, m_abel, 27500);
    earlier.fixAt(QDateTime(QDate(2026, 6, 19), QTime(10, 0)));
    {
        // A confirmed reservation whose arrival has passed may keep it.
        const auto dialog = edit(booked.id);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Réservation ") + booked.reservationNumber);
        EXPECT_EQ(dialog->arrival(), day(-2));
        EXPECT_EQ(dialog->roomId(), m_101);
        EXPECT_EQ(dialog->rateField()->text(), QStringLiteral("27500"));
        EXPECT_TRUE(dialog->negotiatedSwitch()->isChecked());
        EXPECT_FALSE(dialog->checkInBox()->isVisible());
        EXPECT_EQ(dialog->saveButton()->text(), QStringLiteral("Enregistrer"));
        // A stored negotiated rate behaves like a typed one: moving to 201, whose rate is 60000,
        // leaves it untouched.
        dialog->chooseRoom(m_201);
        EXPECT_EQ(dialog->rateField()->text(), QStringLiteral("27500"));
        dialog->applyRange(day(-2), day(3));
        ASSERT_TRUE(waitUntil([&] { return !dialog->loadingRooms(); }));
        dialog->save();
        // The saved id is that of the edited reservation, so the row was updated in place and no
        // second one created.
        ASSERT_EQ(dialog->savedId(), booked.id);
        const HotelReservation stored = *db().hotelReservations().selectOne(QStringLiteral("id = ?"), { booked.id });
        EXPECT_EQ(stored.checkOut, day(3));
        EXPECT_EQ(stored.roomId, m_201);
        EXPECT_EQ(stored.nightlyRate, 27500);
    }
    const HotelReservation guest = inHouse(m_102, 2, m_brice);
    const auto dialog = edit(guest.id);
    EXPECT_TRUE(dialog->inHouse());
    EXPECT_EQ(dialog->readOnlyCustomer()->text(), QStringLiteral("Brice Nkolo"));
    EXPECT_FALSE(dialog->roomChoice()->isEnabled());
    // A range starting on another day keeps the arrival.
    dialog->applyRange(day(1), day(4));
    ASSERT_TRUE(waitUntil([&] { return !dialog->loadingRooms(); }));
    EXPECT_EQ(dialog->arrival(), today());
    EXPECT_EQ(dialog->departure(), day(4));
    dialog->save();
    ASSERT_EQ(dialog->savedId(), guest.id);
    EXPECT_EQ(db().hotelReservations().selectOne(QStringLiteral("id = ?"), { guest.id })->checkOut, day(4));
}

TEST_F(ReservationDialogTest, StepperStopsAtItsMinimumOnly)
{
    Stepper stepper(QStringLiteral("Adultes"), 1, 1);
    QList<int> asked;
    // The handler does what an owner of the stepper does: it receives the value asked for and sets
    // it with setValue, so each click starts from the value last accepted.
    QObject::connect(&stepper, &Stepper::stepped, [&asked, &stepper](int value) {
        asked << value;
        stepper.setValue(value);
    });
    EXPECT_FALSE(stepper.minusButton()->isEnabled());
    for (int i = 0; i < 3; ++i)
        stepper.plusButton()->click();
    stepper.minusButton()->click();
    // Three clicks up from 1 ask for 2, 3 and 4, and one click down asks for 3. The minus button,
    // disabled at the minimum of 1, is enabled again there.
    EXPECT_EQ(asked, (QList<int> { 2, 3, 4, 3 }));
    EXPECT_TRUE(stepper.minusButton()->isEnabled());
    EXPECT_EQ(stepper.valueLabel()->text(), QStringLiteral("3"));
}

} // namespace

namespace {

// Enter on a closed drop-down presses the form's main button; in its open list it only chooses.
TEST_F(ReservationDialogTest, EnterOnAClosedDropDownSavesAndInItsOpenListOnlyChooses)
{
    const auto dialog = open(m_201);
    dialog->chooseCustomer(customer(m_abel));
    dialog->roomChoice()->setFocus();
    dialog->roomChoice()->showPopup();
    // The open list takes the keyboard focus, so the keys go to the focused widget and not to the
    // combo box. One step up from 201 lands on 102.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->savedId().has_value());
    EXPECT_EQ(dialog->roomId(), m_102);

    dialog->sourceChoice()->setFocus();
    // This list is closed, so Enter has nothing to choose and goes on to save the form. The stored
    // room must be 102, the one picked in the open list.
    QTest::keyClick(dialog->sourceChoice(), Qt::Key_Return);
    ASSERT_TRUE(dialog->savedId().has_value());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(db().hotelReservations().selectOne(QStringLiteral("id = ?"), { *dialog->savedId() })->roomId, m_102);
}

} // namespace
