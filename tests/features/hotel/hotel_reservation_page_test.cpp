// The reservation screen on the real hotel service: its actions by status, right and day, the
// details card, the folio's lines and totals before and after billing, a folio that cannot be
// read, the dirty-room question,
// the charge cancellation and the reservation message (the chat link captured, never opened).

#include "hotel_reservation_ui_test.h"

#include "support/database_snapshot.h"

#include "features/hotel/presentation/pages/reservation_details.h"
#include "features/hotel/presentation/pages/reservation_folio.h"
#include "features/hotel/presentation/pages/reservation_page.h"

#include "features/messaging/send_dialog.h"

#include "shared/widgets/status_chip.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Builds reservations through the hotel service, opens the reservation page on them and compares
// what it shows with exact French texts and amounts. The tests share the rooms, customers and
// session set up by the base fixture, whose clock stands at 19 June 2026; today() and day() are
// counted from that date even when a test moves the clock. Writes made while a page is open reach
// it through its own refresh, so most tests wait with waitUntil before reading it again. Dialogs
// are answered by a handler registered before the call that opens them, and the database is then
// read to see what was written.
class ReservationPageTest : public HotelReservationUiTest
{
protected:
    ReservationPage* page(const QString& id) { return showPage(new ReservationPage(context(), id)); }

    // The texts of the header's buttons, in order (the more menu as "⋮").
    static QStringList actions(const ReservationPage& shown)
    {
        // A button the page does not offer is a null pointer and is skipped, so the list tells
        // both presence and order. The casts give the mixed button types one common pointer type.
        // Anything that is not a QToolButton must be a QPushButton, since the second cast is
        // dereferenced unchecked.
        QStringList texts;
        for (QWidget* child : { static_cast<QWidget*>(shown.whatsAppButton()), static_cast<QWidget*>(shown.editButton()),
                                static_cast<QWidget*>(shown.checkInButton()), static_cast<QWidget*>(shown.checkOutButton()),
                                static_cast<QWidget*>(shown.moreButton()) })
            if (child)
                texts << (qobject_cast<QToolButton*>(child) ? QStringLiteral("⋮") : qobject_cast<QPushButton*>(child)->text());
        return texts;
    }

    static QStringList menu(const ReservationPage& shown)
    {
        // A page without a more menu and a menu without entries both give an empty list. Disabled
        // entries stay in the list with " (off)", so a test can tell an action switched off from
        // one left out.
        QStringList entries;
        if (shown.moreMenu())
            for (const QAction* action : shown.moreMenu()->actions())
                entries << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        return entries;
    }
};

TEST_F(ReservationPageTest, ActionsFollowTheStatusAndTheDay)
{
    const QString tomorrow = reserve(m_101, day(1), 2, m_abel).id;
    const QString arriving = reserve(m_102, today(), 2, m_abel).id;
    // The reservation runs from 16 to 18 June, so the clock stands on its arrival day while it is
    // made. It is put back to the 19th before the next check-in, which leaves a confirmed stay
    // whose departure is already past.
    FixedClock earlier(QDateTime(QDate(2026, 6, 16), QTime(10, 0)));
    const QString gone = reserve(m_201, day(-3), 2, m_abel).id; // departure passed, never arrived
    earlier.fixAt(QDateTime(QDate(2026, 6, 19), QTime(10, 0)));
    // Room 201 is free again from the 18th, so this stay of 19 to 22 June does not overlap the one
    // above. The cancelled reservation likewise takes room 101 twenty days ahead, well clear of
    // tomorrow's.
    const QString staying = inHouse(m_201, 3, m_brice).id;
    const QString cancelled = reserve(m_101, day(20), 1, m_brice).id;
    hotel().cancelReservation(session(), cancelled, false, QStringLiteral("Plus de voyage"), false);

    const QStringList all = { QStringLiteral("Changer de chambre"), QStringLiteral("Non-présentation"),
                              QStringLiteral("Annuler la réservation") };
    // The lists are compared in order. The no-show entry is off while the arrival is still to come
    // and on from the arrival day, even once the departure has passed; the arrival button appears
    // on the arrival day but no longer after the departure.
    const struct {
        const char* name;
        QString id;
        QStringList actions;
        QStringList menu;
    } cases[] = {
        { "arrival tomorrow", tomorrow, { QStringLiteral("WhatsApp"), QStringLiteral("Modifier"), QStringLiteral("⋮") },
          { all[0], all[1] + QStringLiteral(" (off)"), all[2] } },
        { "arrival today", arriving,
          { QStringLiteral("WhatsApp"), QStringLiteral("Modifier"), QStringLiteral("Arrivée"), QStringLiteral("⋮") }, all },
        { "departure passed", gone, { QStringLiteral("WhatsApp"), QStringLiteral("Modifier"), QStringLiteral("⋮") }, all },
        { "in house", staying, { QStringLiteral("Prolonger / modifier"), QStringLiteral("Départ et facture"), QStringLiteral("⋮") },
          { all[0] } },
        { "cancelled", cancelled, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReservationPage* shown = page(c.id);
        EXPECT_EQ(actions(*shown), c.actions);
        EXPECT_EQ(menu(*shown), c.menu);
        // The folio's deposit button is expected exactly where the header has actions, so of these
        // five cases the cancelled one alone goes without it.
        EXPECT_EQ(shown->folioCard()->depositButton() != nullptr, !c.actions.isEmpty());
    }
}

TEST_F(ReservationPageTest, RightsTakeTheirActionsAway)
{
    const QString arriving = reserve(m_102, today(), 2, m_abel).id;
    const QString staying = inHouse(m_201, 2, m_brice).id;
    // Both reservations, and the check-in of the second, are made while the session still holds
    // every right; the reduced rights then apply to the pages opened below.
    withoutRight(QStringLiteral("hotel.validate"));
    ReservationPage* confirmed = page(arriving);
    EXPECT_EQ(confirmed->checkInButton(), nullptr);
    // Without the right the move entry stays in the menu, disabled, whereas the check-in and
    // check-out buttons are gone altogether.
    EXPECT_FALSE(confirmed->moveAction()->isEnabled());
    ReservationPage* guest = page(staying);
    EXPECT_EQ(guest->checkOutButton(), nullptr);
    // The screen follows a change of rights without being rebuilt.
    narrowSessionTo(allRights());
    // There is no waitUntil here: the page must already have its buttons back when narrowSessionTo
    // returns. The button is fetched again each time, as a pointer kept from before the change
    // could be stale.
    EXPECT_NE(guest->checkOutButton(), nullptr);
    // withoutRight starts again from allRights(), so hotel.validate is held here and hotel.create
    // is the one right missing.
    withoutRight(QStringLiteral("hotel.create"));
    EXPECT_EQ(guest->editButton(), nullptr);
    EXPECT_EQ(guest->folioCard()->depositButton(), nullptr);
    EXPECT_EQ(guest->folioCard()->chargeButton(), nullptr);
}

TEST_F(ReservationPageTest, TitleSubtitleAndDetails)
{
    const HotelReservation booked = reserve(m_101, day(1), 3, m_abel);
    ReservationPage* shown = page(booked.id);
    EXPECT_EQ(shown->title(), QStringLiteral("Abel Mbarga — chambre 101"));
    EXPECT_EQ(shown->subtitle(), booked.reservationNumber + QStringLiteral(" — Confirmée — Comptoir"));
    ReservationDetails* details = shown->details();
    EXPECT_EQ(details->value(QStringLiteral("Téléphone")), QStringLiteral("699112233"));
    EXPECT_EQ(details->value(QStringLiteral("Chambre")), QStringLiteral("101 — Double"));
    EXPECT_EQ(details->value(QStringLiteral("Arrivée")), QStringLiteral("sam. 20 juin"));
    // The departure is the day after the last night: three nights from Saturday 20 June, those of
    // the 20th, 21st and 22nd, end on Tuesday the 23rd.
    EXPECT_EQ(details->value(QStringLiteral("Départ prévu")), QStringLiteral("mar. 23 juin"));
    EXPECT_EQ(details->value(QStringLiteral("Nuits")), QStringLiteral("3 nuits"));
    EXPECT_EQ(details->value(QStringLiteral("Personnes")), QStringLiteral("1 adulte(s)"));
    EXPECT_EQ(details->value(QStringLiteral("Tarif")), QStringLiteral("Standard (saisons comprises)"));
    // value() gives an empty optional for a line the card does not show; a guest who has not
    // arrived has no installation date.
    EXPECT_FALSE(details->value(QStringLiteral("Installé le")).has_value());

    const QString missing = showPage(new ReservationPage(context(), QStringLiteral("nobody")))->showsMissing() ? "yes" : "no";
    EXPECT_EQ(missing, QStringLiteral("yes"));
}

TEST_F(ReservationPageTest, AnotherEstablishmentsReservationIsMissing)
{
    // A copy of the signed-in session with another establishment of the same organization. It
    // serves to write the data below, while the page is opened from context(), whose session stays
    // on the first shop.
    AppSession other = session();
    other.establishment = db().establishments().insertReturning(EstablishmentsCompanion::insert(
        newId(), session().organization.id, QStringLiteral("Annexe"), QStringLiteral("EST02")));
    // The room carries the number 101, like one in the first shop, so the number alone cannot tell
    // the two establishments apart.
    const QString room =
        hotel().createRoom(other, 1, std::nullopt, QStringLiteral("101"), 15000, QStringLiteral("Double")).id;
    const QString guest = db().customers()
                              .insertReturning(CustomersCompanion::insert(newId(), other.establishment.id, QStringLiteral("Eto")))
                              .id;
    const QString elsewhere =
        hotel()
            .createReservation(other, { .customerId = guest, .roomId = room, .checkIn = day(1), .checkOut = day(3) })
            .id;

    ReservationPage* shown = page(elsewhere);
    EXPECT_TRUE(shown->showsMissing());
    EXPECT_EQ(shown->title(), QString());
    EXPECT_EQ(shown->checkInButton(), nullptr);
}

TEST_F(ReservationPageTest, AFolioThatCannotBeReadSaysSoAndComesBackWithTheNextChange)
{
    const HotelReservation guest = inHouse(m_101, 2, m_abel);
    ReservationPage* shown = page(guest.id);
    ASSERT_FALSE(shown->showsFailure());

    // With the table renamed, a query on hotel_charges fails. The room write that follows gives
    // the open page a reason to read again, and that reading is the one that must end in the
    // failure text.
    db().connection().execute(QStringLiteral("ALTER TABLE hotel_charges RENAME TO hotel_charges_elsewhere"));
    setRoomStatus(m_102, QStringLiteral("dirty"));
    ASSERT_TRUE(waitUntil([&] { return shown->showsFailure(); }));
    EXPECT_TRUE(shown->failureText().startsWith(QStringLiteral("Erreur : "))) << shown->failureText().toStdString();

    db().connection().execute(QStringLiteral("ALTER TABLE hotel_charges_elsewhere RENAME TO hotel_charges"));
    // The table has its name back before this second write; in the other order the new reading
    // could fail again and the wait would run out.
    setRoomStatus(m_102, QStringLiteral("clean"));
    ASSERT_TRUE(waitUntil([&] { return !shown->showsFailure(); }));
    EXPECT_EQ(shown->title(), QStringLiteral("Abel Mbarga — chambre 101"));
    ASSERT_NE(shown->checkOutButton(), nullptr);
}

TEST_F(ReservationPageTest, TheRateLineFollowsThePlanAndTheStay)
{
    const QString standardBooked = reserve(m_101, day(1), 2, m_abel).id;
    const QString fixedBooked = reserve(m_102, day(1), 2, m_abel, 22000).id;
    const QString standardIn = inHouse(m_201, 2, m_brice).id;
    // Before arrival a standard booking shows no amount, because seasons may still change it. A
    // negotiated rate shows its price from the start, and once the guest is in house the standard
    // plan shows the nightly price, 60 000 for room 201.
    const struct {
        QString id;
        QString rate;
    } cases[] = {
        { standardBooked, QStringLiteral("Standard (saisons comprises)") },
        { fixedBooked, money(22000) + QStringLiteral(" / nuit (négocié)") },
        { standardIn, money(60000) + QStringLiteral(" / nuit") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(page(c.id)->details()->value(QStringLiteral("Tarif")), c.rate);
}

TEST_F(ReservationPageTest, TheFolioListsNightsChargesAndDepositsAndTheBalance)
{
    const HotelReservation guest = inHouse(m_101, 3, m_abel, 30000);
    const QString soda = addProduct(QStringLiteral("Soda"), 1000);
    const QString laundry = addProduct(QStringLiteral("Blanchisserie"), 3000);
    // Quantities are in thousandths: 2000 means 2 units, so 2 × 1 000 gives 2 000, and the 500
    // below means half a unit, so 0.5 × 3 000 gives 1 500.
    hotel().addCharge(session(), guest.id, soda, 2000, 1000);
    const HotelCharge cancelled = hotel().addCharge(session(), guest.id, laundry, 500, 3000);
    hotel().cancelCharge(session(), cancelled.id, QStringLiteral("Erreur"));
    ReservationPage* shown = page(guest.id);
    QList<QPair<QString, QString>> lines = shown->folioCard()->lines();
    // An ASSERT, because the fixed indexes below would read past the end of a shorter list.
    ASSERT_GE(lines.size(), 4);
    // The stay is booked for three nights, but on the arrival day the folio counts one, from the
    // 19th to the 20th.
    EXPECT_EQ(lines[0].first, QStringLiteral("Chambre 101 — 1 nuit × ") + money(30000)
                                  + QStringLiteral(" (du 19/06/2026 au 20/06/2026) — à ce jour"));
    EXPECT_EQ(lines[0].second, money(30000));
    EXPECT_TRUE(lines[1].first.startsWith(QStringLiteral("2 × Soda — 19/06/2026")));
    EXPECT_EQ(lines[1].second, money(2000));
    // A cancelled charge keeps its line and its amount, with the reason at the end, but adds
    // nothing to what is owed.
    EXPECT_TRUE(lines[2].first.endsWith(QStringLiteral(" — annulée : Erreur")));
    EXPECT_EQ(lines[2].second, money(1500));
    // Only the open charge carries the cancel button.
    EXPECT_EQ(shown->folioCard()->cancelButtons().keys().size(), 1);
    // 30 000 for the night and 2 000 for the sodas make 32 000; the cancelled 1 500 is left out.
    EXPECT_EQ(lines.last(), (QPair<QString, QString>(QStringLiteral("RESTE À PAYER"), money(32000))));

    // A deposit larger than the total: "TROP-PERÇU" with a positive amount.
    hotel().addDeposit(session(), guest.id, 50000, m_card, QString());
    // The folio can be absent, hence the check before it is read. Waiting for the held deposits to
    // reach 50 000 makes sure that the lines read next include the new one.
    ASSERT_TRUE(waitUntil([&] { return shown->folio() && shown->folio()->heldDeposits() == 50000; }));
    lines = shown->folioCard()->lines();
    EXPECT_TRUE(lines.contains(QPair<QString, QString>(QStringLiteral("Arrhes et acomptes"), QStringLiteral("− ") + money(50000))));
    // 32 000 less 50 000 is −18 000, shown without its sign under the other label.
    EXPECT_EQ(lines.last(), (QPair<QString, QString>(QStringLiteral("TROP-PERÇU"), money(18000))));
}

TEST_F(ReservationPageTest, AMoveSplitsTheNightsAndOnlyTheLastRunIsToDate)
{
    // In 101 since the 17th, moved to 201 at its own price on the 18th; the folio counts the
    // nights up to today.
    FixedClock earlier(QDateTime(QDate(2026, 6, 17), QTime(12, 0)));
    const HotelReservation guest = reserve(m_101, day(-2), 4, m_abel);
    hotel().checkIn(session(), guest.id);
    earlier.fixAt(QDateTime(QDate(2026, 6, 18), QTime(12, 0)));
    hotel().moveRoom(session(), guest.id, m_201, false, std::nullopt);
    earlier.fixAt(QDateTime(QDate(2026, 6, 19), QTime(10, 0)));
    ReservationPage* shown = page(guest.id);
    const QList<QPair<QString, QString>> lines = shown->folioCard()->lines();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0].first, QStringLiteral("Chambre 101 — 1 nuit × ") + money(30000) + QStringLiteral(" (du 17/06/2026 au 18/06/2026)"));
    // On the 19th the night that begins that day is not counted yet: the 17th to the 18th in 101
    // and the 18th to the 19th in 201 make two nights, 30 000 + 60 000 = 90 000.
    EXPECT_EQ(lines[1].first, QStringLiteral("Chambre 201 — 1 nuit × ") + money(60000)
                                  + QStringLiteral(" (du 18/06/2026 au 19/06/2026) — à ce jour"));
    EXPECT_EQ(lines.last(), (QPair<QString, QString>(QStringLiteral("RESTE À PAYER"), money(90000))));
    EXPECT_EQ(shown->title(), QStringLiteral("Abel Mbarga — chambre 201"));
}

TEST_F(ReservationPageTest, CancellingAChargeAsksForTheReason)
{
    const HotelReservation guest = inHouse(m_101, 2, m_abel);
    const HotelCharge charge = hotel().addCharge(session(), guest.id, addProduct(QStringLiteral("Minibar"), 2500), 1000, 2500);
    ReservationPage* shown = page(guest.id);
    // Dismissing the prompt must leave the charge open, which the row read straight after the call
    // confirms.
    answerNextDialog([](QWidget* prompt) { qobject_cast<QDialog*>(prompt)->reject(); });
    shown->cancelCharge(charge);
    EXPECT_FALSE(db().hotelCharges().selectOne(QStringLiteral("id = ?"), { charge.id })->cancelledAt.has_value());
    // A blank reason is refused over the prompt, which stays open with it; nothing is written.
    const DatabaseSnapshot before = databaseSnapshot(db());
    std::optional<QString> refusal;
    QString kept;
    answerNextDialog([&](QWidget* prompt) {
        QTest::keyClicks(prompt->findChild<QLineEdit*>(), QStringLiteral("  "));
        QTest::keyClick(prompt->findChild<QLineEdit*>(), Qt::Key_Return);
        // The text is read before cancelIfRefused deals with the prompt, while the field still
        // holds what was typed. The refusal stays an empty optional when none was given, which
        // fails the comparison below.
        kept = prompt->findChild<QLineEdit*>()->text();
        refusal = cancelIfRefused(prompt);
    });
    shown->cancelCharge(charge);
    EXPECT_EQ(refusal, QStringLiteral("Le motif est obligatoire."));
    EXPECT_EQ(kept, QStringLiteral("  "));
    EXPECT_EQ(databaseSnapshot(db()), before);
    answerNextDialog([](QWidget* prompt) {
        prompt->findChild<QLineEdit*>()->setText(QStringLiteral("Offert"));
        QTest::keyClick(prompt->findChild<QLineEdit*>(), Qt::Key_Return);
    });
    shown->cancelCharge(charge);
    EXPECT_EQ(db().hotelCharges().selectOne(QStringLiteral("id = ?"), { charge.id })->cancelReason, QStringLiteral("Offert"));
    // The reason is in the database as soon as the call returns, but the page catches up through
    // its refresh, so the button's disappearance is waited for.
    ASSERT_TRUE(waitUntil([&] { return shown->folioCard()->cancelButtons().isEmpty(); }));
}

TEST_F(ReservationPageTest, ADirtyRoomAsksBeforeTheArrival)
{
    const HotelReservation booked = reserve(m_101, today(), 2, m_abel);
    setRoomStatus(m_101, HotelRoomStatus::dirty);
    ReservationPage* shown = page(booked.id);
    ASSERT_NE(shown->checkInButton(), nullptr);
    answerNextDialog([](QWidget* question) {
        EXPECT_TRUE(question->findChildren<QLabel*>().size() > 0);
        qobject_cast<QDialog*>(question)->reject();
    });
    shown->checkInButton()->click();
    // Declining the question leaves the reservation confirmed, so the same button can be clicked
    // again below.
    EXPECT_EQ(db().hotelReservations().selectOne(QStringLiteral("id = ?"), { booked.id })->status, HotelReservationStatus::confirmed);

    answerNextDialog([](QWidget* question) {
        // The text of each label is gathered, so the test does not depend on which one holds the
        // question.
        QStringList texts;
        for (const QLabel* label : question->findChildren<QLabel*>())
            texts << label->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("La chambre 101 est signalée à nettoyer. Installer quand même le client ?")));
        for (QPushButton* button : question->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Installer"))
                button->click();
    });
    shown->checkInButton()->click();
    EXPECT_EQ(db().hotelReservations().selectOne(QStringLiteral("id = ?"), { booked.id })->status, HotelReservationStatus::checkedIn);
    EXPECT_EQ(noticeText(), QStringLiteral("Arrivée enregistrée."));
    // The notice is there as soon as the click returns, whereas the check-out button comes with
    // the page's next refresh.
    ASSERT_TRUE(waitUntil([&] { return shown->checkOutButton() != nullptr; }));
}

TEST_F(ReservationPageTest, TheReservationMessageNamesTheRoomAndTheDays)
{
    const HotelReservation booked = reserve(m_101, day(1), 2, m_abel);
    ReservationPage* shown = page(booked.id);
    answerNextDialog([&](QWidget* dialog) {
        auto* send = qobject_cast<SendDialog*>(dialog);
        // An ASSERT inside a lambda leaves the lambda alone, and the test goes on after the click;
        // the count of opened links below then fails as well.
        ASSERT_NE(send, nullptr);
        EXPECT_EQ(send->phoneField()->text(), QStringLiteral("699112233"));
        const QString text = send->messageField()->toPlainText();
        EXPECT_TRUE(text.contains(QStringLiteral("chambre 101, ") + booked.reservationNumber)) << text.toStdString();
        // Two nights from Saturday 20 June give a departure on Monday the 22nd.
        EXPECT_TRUE(text.contains(QStringLiteral("sam. 20 juin (départ lun. 22 juin)"))) << text.toStdString();
        send->whatsAppButton()->click();
    });
    shown->whatsAppButton()->click();
    // m_opened is filled by the recorder that the base SetUp installs in place of the desktop's
    // "open". The count is asserted first because the next line reads the first entry.
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened[0].host(), QStringLiteral("wa.me"));
}

} // namespace
