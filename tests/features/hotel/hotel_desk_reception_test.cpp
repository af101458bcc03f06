// The reception screen on the real hotel service: the summary's overlapping counts, the floor
// groups, the cards' chips and taps, today's movements, the housekeeping menu by right, the
// buttons by right, the empty board, a board that cannot be read and the new day at midnight.

#include "hotel_desk_ui_test.h"

#include "features/hotel/presentation/pages/reception_page.h"
#include "features/hotel/presentation/widgets/room_card.h"

#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace {

// Checks the reception page on one board whose rooms each stand for a different situation on 19
// June 2026: occupied, free, dirty, in maintenance, overdue or withdrawn. Most tests fill that
// board, open the page and compare its counts, cards and movement lists with values worked out
// from the dates. Navigation and booking requests are recorded rather than followed, so a tap can
// be judged by what it asked for. Rights are changed before a page is opened, and a test that
// compares several sets of rights opens a new page for each.
class ReceptionTest : public HotelDeskUiTest
{
protected:
    // 101 (floor 1): a guest leaving today and a new one arriving today; 102 (floor 1): an
    // arrival due yesterday, not checked in; 103 (no floor): free and dirty; 201 (floor 2): free,
    // in maintenance; 202 (floor 2): a dirty room whose guest should have left yesterday; 301:
    // withdrawn.
    void addBoard()
    {
        m_abel = addCustomer(QStringLiteral("ABEL Martin"));
        m_chantal = addCustomer(QStringLiteral("Chantal Ngo"));
        m_paul = addCustomer(QStringLiteral("Paul Biya"));
        m_lea = addCustomer(QStringLiteral("Léa Fotso"));
        m_101 = addRoom(QStringLiteral("101"), QStringLiteral("Double"), 20000, QStringLiteral("1"));
        m_102 = addRoom(QStringLiteral("102"), QStringLiteral("Double"), 20000, QStringLiteral("1"));
        m_103 = addRoom(QStringLiteral("103"), QStringLiteral("Simple"), 15000, std::nullopt, QStringLiteral("dirty"), 1);
        m_201 = addRoom(QStringLiteral("201"), QStringLiteral("Suite"), 45000, QStringLiteral("2"), QStringLiteral("maintenance"), 4);
        m_202 = addRoom(QStringLiteral("202"), QStringLiteral("Suite"), 45000, QStringLiteral("2"), QStringLiteral("dirty"), 4);
        addRoom(QStringLiteral("301"), QStringLiteral("Suite"), 45000, QStringLiteral("3"), QStringLiteral("inactive"));
        // This stay and the next meet on the 19th in the same room: one leaves the day the other
        // arrives, which puts 101 among both the departures and the arrivals.
        m_leaving = addReservation(m_101, m_abel, QStringLiteral("2026-06-16"), QStringLiteral("2026-06-19"), QStringLiteral("checked_in"));
        m_arriving = addReservation(m_101, m_chantal, QStringLiteral("2026-06-19"), QStringLiteral("2026-06-21"));
        m_late = addReservation(m_102, m_paul, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-21"));
        m_overdue = addReservation(m_202, m_lea, QStringLiteral("2026-06-15"), QStringLiteral("2026-06-18"), QStringLiteral("checked_in"));
        // Due tomorrow, so it is absent from today's lists and counts; it becomes an arrival of
        // the day once the clock passes midnight.
        addReservation(m_103, m_chantal, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"));
    }

    ReceptionPage* openPage() { return showPage(new ReceptionPage(context())); }

    QString m_abel, m_chantal, m_paul, m_lea;
    QString m_101, m_102, m_103, m_201, m_202;
    QString m_leaving, m_arriving, m_late, m_overdue;
};

TEST_F(ReceptionTest, TheSummaryCountsOverlapAndTheSubtitleCountsTheOccupiedRooms)
{
    addBoard();
    ReceptionPage* page = openPage();

    // The counts add up to 8 for five rooms because one room can fall under several. Free is 102
    // and 103, occupied is 101 and 202, and dirty is 103 and 202. The arrival due yesterday in 102
    // isn't among the expected ones: only the one due today in 101 is.
    EXPECT_EQ(page->counts(), (ReceptionCounts { .free = 2, .occupied = 2, .arrivals = 1, .dirty = 2, .maintenance = 1 }));
    EXPECT_EQ(page->summaryTexts(), (QStringList { QStringLiteral("2 Libres"), QStringLiteral("2 Occupées"),
                                                   QStringLiteral("1 Arrivées attendues"), QStringLiteral("2 À nettoyer"),
                                                   QStringLiteral("1 Maintenance") }));
    // The total is 5 because the withdrawn 301 is left out; its floor 3 has no heading either.
    EXPECT_EQ(page->subtitle(), QStringLiteral("ven. 19 juin — 2 chambre(s) occupée(s) sur 5"));
    // The headings come in the order of the room numbers, 101, 103, 201, so the rooms without a
    // floor stand between floors 1 and 2 rather than at the end.
    EXPECT_EQ(page->floorHeadings(), (QStringList { QStringLiteral("Étage 1"), QStringLiteral("Sans étage"), QStringLiteral("Étage 2") }));
}

TEST_F(ReceptionTest, CardsShowTheirGuestChipsAndTapsByOccupancy)
{
    addBoard();
    ReceptionPage* page = openPage();
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> booked;
    QObject::connect(page, &ReceptionPage::newReservationRequested, page,
                     [&](const std::optional<QString>& room, const std::optional<QString>& day) { booked.emplace_back(room, day); });

    // A card describes who is in the room now: 101 shows the guest leaving, not the one arriving,
    // and 102 stays free although its guest is late. The separate dirty chip appears on the free
    // 103 but not on 202, which is dirty as well but occupied.
    const struct {
        QString number;
        QString chip;
        std::optional<QString> dirtyChip;
        std::optional<QString> guest;
        std::optional<QString> until;
        CardTap tap;
    } cases[] = {
        { QStringLiteral("101"), QStringLiteral("Départ aujourd'hui"), std::nullopt, QStringLiteral("ABEL Martin"),
          QStringLiteral("jusqu'au 19 juin"), CardTap::openReservation },
        { QStringLiteral("102"), QStringLiteral("Libre"), std::nullopt, std::nullopt, std::nullopt, CardTap::newReservation },
        { QStringLiteral("103"), QStringLiteral("Libre"), QStringLiteral("À nettoyer"), std::nullopt, std::nullopt, CardTap::newReservation },
        { QStringLiteral("201"), QStringLiteral("Maintenance"), std::nullopt, std::nullopt, std::nullopt, CardTap::none },
        { QStringLiteral("202"), QStringLiteral("Départ dépassé"), std::nullopt, QStringLiteral("Léa Fotso"),
          QStringLiteral("jusqu'au 18 juin"), CardTap::openReservation },
    };
    ASSERT_EQ(page->cards().size(), 5);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.number.toStdString());
        RoomCard* card = page->cardOf(item.number);
        ASSERT_TRUE(card);
        const RoomCardContent& content = card->content();
        EXPECT_EQ(content.chip.label, item.chip);
        // Reduces the optional chip to an optional label, so that a missing chip and a wrong label
        // both fail the same comparison.
        EXPECT_EQ(content.dirtyChip ? std::optional<QString>(content.dirtyChip->label) : std::nullopt, item.dirtyChip);
        EXPECT_EQ(content.guest, item.guest);
        EXPECT_EQ(content.until, item.until);
        EXPECT_EQ(content.tap, item.tap);
        // Booking opens the reservation dialog: dismissed here, nothing is booked.
        if (item.tap == CardTap::newReservation)
            answerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
        // Called for each card, including 201 whose tap is none: the exact lists checked after the
        // loop prove that it neither navigates nor books.
        page->tap(card);
    }
    // The overdue chip is red, which sets it apart from a departure due today.
    EXPECT_EQ(page->cardOf(QStringLiteral("202"))->content().chip.color, QColor(0xF2, 0x23, 0x1F));
    EXPECT_EQ(m_locations, (QStringList { QStringLiteral("/hotel/reservation/") + m_leaving,
                                          QStringLiteral("/hotel/reservation/") + m_overdue }));
    const std::optional<QString> today = QStringLiteral("2026-06-19");
    // The request carries today's date even for 102, whose late reservation began on the 18th.
    EXPECT_EQ(booked, (std::vector<std::pair<std::optional<QString>, std::optional<QString>>> {
                          { m_102, today }, { m_103, today } }));
}

TEST_F(ReceptionTest, TodaysPanelListsLateArrivalsAndOverdueDepartures)
{
    addBoard();
    ReceptionPage* page = openPage();

    // The panel counts two arrivals where the summary counts one, because it also lists the guest
    // expected yesterday.
    EXPECT_EQ(page->panelHeadings(), (QStringList { QStringLiteral("Arrivées (2)"), QStringLiteral("Départs (2)") }));
    // Earlier dates come first, so late guests lead the list. Only a late arrival carries its
    // planned date; nights are counted from the booked dates, the 18th to the 21st being 3.
    EXPECT_EQ(page->arrivalTexts(), (QStringList { QStringLiteral("Paul Biya | 3 nuits — prévue le 18 juin | 102"),
                                                   QStringLiteral("Chantal Ngo | 2 nuits | 101") }));
    EXPECT_EQ(page->departureTexts(), (QStringList { QStringLiteral("Léa Fotso | Départ dépassé (prévu le 18 juin) | 202"),
                                                     QStringLiteral("ABEL Martin | Départ aujourd'hui | 101") }));
}

TEST_F(ReceptionTest, TheHousekeepingMenuFollowsTheRightsAndItsRefusalsReachTheUser)
{
    addBoard();
    {
        ReceptionPage* page = openPage();
        RoomCard* clean = page->cardOf(QStringLiteral("102"));
        ASSERT_TRUE(clean->hasMenu());
        // Built without a parent, the menu belongs to the caller, and the unique_ptr frees it.
        std::unique_ptr<QMenu> menu(clean->buildMenu(nullptr));
        QStringList items;
        for (const QAction* action : menu->actions())
            items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        // The entry matching the room's current status is disabled, here because 102 is clean.
        EXPECT_EQ(items, (QStringList { QStringLiteral("Propre (off)"), QStringLiteral("À nettoyer"), QStringLiteral("Maintenance") }));

        // An occupied room can't go into maintenance. The refusal must reach the user as a notice
        // and leave the stored status as it was.
        page->setStatus(m_101, QStringLiteral("maintenance"));
        EXPECT_EQ(noticeText(), QStringLiteral("La chambre 101 est occupée."));
        EXPECT_EQ(db().hotelRooms().findById(m_101)->status, QStringLiteral("clean"));

        page->setStatus(m_103, QStringLiteral("clean"));
        // The count falls from 2 to 1 and not to 0, since 202 is still dirty. The board redraws
        // after the change, hence the wait before looking at the card.
        ASSERT_TRUE(waitUntil([&] { return page->counts().dirty == 1; }));
        EXPECT_FALSE(page->cardOf(QStringLiteral("103"))->content().dirtyChip);
    }
    narrowSessionTo({ QStringLiteral("hotel.view"), QStringLiteral("hotel.validate") });
    ReceptionPage* validator = openPage();
    std::unique_ptr<QMenu> menu(validator->cardOf(QStringLiteral("102"))->buildMenu(nullptr));
    // Position 2 is the maintenance entry, as in the list above. The right to validate gives
    // access to the menu but not to that entry; the right to create gives no menu at all.
    EXPECT_FALSE(menu->actions().at(2)->isEnabled());
    narrowSessionTo({ QStringLiteral("hotel.view"), QStringLiteral("hotel.create") });
    EXPECT_FALSE(openPage()->cardOf(QStringLiteral("102"))->hasMenu());
}

TEST_F(ReceptionTest, ButtonsShowWithTheirRights)
{
    addBoard();
    // The three buttons depend on separate rights: "settings.update" brings the rates button
    // without the rooms one, and "hotel.create" brings booking alone.
    const struct {
        QSet<QString> rights;
        bool rooms;
        bool rates;
        bool book;
    } cases[] = {
        { allRights(), true, true, true },
        { { QStringLiteral("hotel.view"), QStringLiteral("settings.update") }, false, true, false },
        { { QStringLiteral("hotel.view"), QStringLiteral("hotel.create") }, false, false, true },
        { { QStringLiteral("hotel.view") }, false, false, false },
    };
    for (const auto& item : cases) {
        // Each call replaces the session's rights rather than reducing them further: the third row
        // regains "hotel.create", which the second row lacked.
        narrowSessionTo(item.rights);
        ReceptionPage* page = openPage();
        EXPECT_EQ(page->roomsButton() != nullptr, item.rooms);
        EXPECT_EQ(page->ratesButton() != nullptr, item.rates);
        EXPECT_EQ(page->newButton() != nullptr, item.book);
        // Without "hotel.create" a free room's card opens nothing.
        EXPECT_EQ(page->cardOf(QStringLiteral("102"))->content().tap, item.book ? CardTap::newReservation : CardTap::none);
    }
}

TEST_F(ReceptionTest, AnEmptyBoardInvitesToCreateTheRoomsWithTheRightOnly)
{
    // The one room is withdrawn, so the board is empty although the table isn't.
    addRoom(QStringLiteral("301"), QStringLiteral("Suite"), 45000, std::nullopt, QStringLiteral("inactive"));
    ReceptionPage* page = openPage();
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->subtitle(), QStringLiteral("ven. 19 juin"));
    EXPECT_TRUE(page->createRoomsButton());
    narrowSessionTo({ QStringLiteral("hotel.view"), QStringLiteral("hotel.create") });
    // Being allowed to create reservations isn't enough to be offered the creation of rooms.
    EXPECT_FALSE(openPage()->createRoomsButton());
}

TEST_F(ReceptionTest, ABoardThatCannotBeReadSaysSoAndComesBackWithTheNextChange)
{
    addBoard();
    ReceptionPage* page = openPage();
    ASSERT_TRUE(page->failureText().isEmpty());

    // Renaming the table makes the next read of the rooms fail while keeping their rows, so the
    // board can come back complete later.
    db().connection().execute(QStringLiteral("ALTER TABLE hotel_rooms RENAME TO hotel_rooms_elsewhere"));
    // A customer is added because the page needs a change in the data to read again, and the
    // customers can still be written while the rooms can't be found.
    addCustomer(QStringLiteral("Nadia Eto"));
    ASSERT_TRUE(waitUntil([&] { return !page->failureText().isEmpty(); }));
    EXPECT_TRUE(page->failureText().startsWith(QStringLiteral("Erreur : "))) << page->failureText().toStdString();
    // With no rooms read, the subtitle keeps the date and drops the occupied count instead of
    // showing an old or zero figure.
    EXPECT_EQ(page->subtitle(), QStringLiteral("ven. 19 juin"));

    db().connection().execute(QStringLiteral("ALTER TABLE hotel_rooms_elsewhere RENAME TO hotel_rooms"));
    addCustomer(QStringLiteral("Olivier Mba"));
    // The same page recovers without being reopened, and the checks below confirm that cards,
    // subtitle and arrivals are all back, not just that the error has gone.
    ASSERT_TRUE(waitUntil([&] { return page->failureText().isEmpty(); }));
    EXPECT_EQ(page->subtitle(), QStringLiteral("ven. 19 juin — 2 chambre(s) occupée(s) sur 5"));
    EXPECT_EQ(page->cards().size(), 5);
    EXPECT_EQ(page->arrivalTexts().size(), 2);
}

TEST_F(ReceptionTest, ADeskLeftOpenOvernightShowsTheNewDayAtMidnight)
{
    addBoard();
    ReceptionPage* page = openPage();
    ASSERT_TRUE(page->midnightTimer()->isActive());
    // From 10:00 on the test clock to midnight is 14 hours, or 50,400,000 milliseconds. The timer
    // itself runs in real time, so 5 seconds are allowed for the time spent since it started.
    EXPECT_NEAR(page->midnightTimer()->remainingTime(), 14 * 3600 * 1000, 5000);

    m_clock.fixAt(QDateTime(QDate(2026, 6, 20), QTime(0, 0, 1)));
    // Fires the timer's signal by name instead of waiting 14 hours. The clock is moved first
    // because the handler reads the date from it, and the direct connection runs the handler
    // before this call returns, so the checks need no wait.
    QMetaObject::invokeMethod(page->midnightTimer(), "timeout", Qt::DirectConnection);
    EXPECT_EQ(page->today(), QStringLiteral("2026-06-20"));
    EXPECT_TRUE(page->subtitle().startsWith(QStringLiteral("sam. 20 juin")));
    EXPECT_EQ(page->counts().arrivals, 1); // 103's guest, due today now
    // The guest due out on the 19th is still checked in, so the same stay turns from leaving today
    // to overdue with the date alone.
    EXPECT_EQ(page->cardOf(QStringLiteral("101"))->content().chip.label, QStringLiteral("Départ dépassé"));
    // Yesterday's arrival in 101 is now late and gains its planned date, while the booking for the
    // 20th in 103 joins the list as the one due today.
    EXPECT_EQ(page->arrivalTexts(), (QStringList { QStringLiteral("Paul Biya | 3 nuits — prévue le 18 juin | 102"),
                                                   QStringLiteral("Chantal Ngo | 2 nuits — prévue le 19 juin | 101"),
                                                   QStringLiteral("Chantal Ngo | 2 nuits | 103") }));
    EXPECT_EQ(page->departureTexts(), (QStringList { QStringLiteral("Léa Fotso | Départ dépassé (prévu le 18 juin) | 202"),
                                                     QStringLiteral("ABEL Martin | Départ dépassé (prévu le 19 juin) | 101") }));
    EXPECT_TRUE(page->midnightTimer()->isActive());
}

} // namespace
