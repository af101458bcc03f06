// The planning on the real hotel service: the window from yesterday, week navigation, bars
// shown and tapped, bookable cells by day, room and right, and tonight's occupancy rate, also on
// a screen left open past midnight.

#include "hotel_desk_ui_test.h"

#include "features/hotel/presentation/pages/planning_page.h"
#include "features/hotel/presentation/widgets/planning_geometry.h"

#include <QDialog>

#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Drives the planning page against a real service and database with the clock standing at 19 June
// 2026, so the 14-day window runs from 18 June to 1 July. Tests add rooms and reservations first,
// open the page, then read its rows, tap its cells or change data underneath it. Changes made
// while the page is open reach it later, which is why those tests wait for the new value before
// checking the rest. Expected rates follow from the eight rooms on sale and the one stay the
// fixture puts in 101.
class PlanningTest : public HotelDeskUiTest
{
protected:
    // Eight rooms on sale (108 in maintenance) and one withdrawn; Chantal in 101 tonight
    // (arrived on the 17th, leaving on the 21st).
    void addRooms()
    {
        m_chantal = addCustomer(QStringLiteral("Chantal Ngo"));
        for (int number = 101; number <= 108; ++number)
            m_rooms << addRoom(QString::number(number), QStringLiteral("Double"), 20000, std::nullopt,
                               number == 108 ? QStringLiteral("maintenance") : QStringLiteral("clean"));
        // Left out of m_rooms, so that list lines up with the grid's rows: index 0 is 101 and
        // index 7 is 108.
        addRoom(QStringLiteral("109"), QStringLiteral("Double"), 20000, std::nullopt, QStringLiteral("inactive"));
        m_tonight = addReservation(m_rooms[0], m_chantal, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-21"),
                                   QStringLiteral("checked_in"));
    }

    PlanningPage* openPage()
    {
        PlanningPage* page = showPage(new PlanningPage(context()));
        return page;
    }

    // These hold database ids, not the names or room numbers shown on screen.
    QString m_chantal;
    QStringList m_rooms;
    QString m_tonight;
};

TEST_F(PlanningTest, OpensOnYesterdayAndCountsTonightsRateWhateverTheWeekShown)
{
    // One stay over eight rooms is 12.5 %, shown as 13. The room in maintenance counts in the
    // total and the withdrawn one doesn't; with seven rooms the rate would be 14.
    addRooms();
    // A stay that left this morning and one arriving next month: neither is in force tonight.
    addReservation(m_rooms[1], m_chantal, QStringLiteral("2026-06-15"), QStringLiteral("2026-06-19"), QStringLiteral("checked_out"));
    addReservation(m_rooms[2], m_chantal, QStringLiteral("2026-07-20"), QStringLiteral("2026-07-22"));
    PlanningPage* page = openPage();

    EXPECT_EQ(page->firstDay(), QDate(2026, 6, 18));
    EXPECT_EQ(page->grid()->rows().size(), 8u);
    EXPECT_EQ(page->subtitle(), QStringLiteral("18 juin — 1 juil.  ·  taux d'occupation ce soir : 13 %"));

    // Each click moves the window by seven days: 18 June plus 35 days is 23 July. The rate must
    // stay at 13, because it belongs to tonight and not to the days on show.
    for (int week = 0; week < 5; ++week)
        page->nextButton()->click();
    EXPECT_EQ(page->firstDay(), QDate(2026, 7, 23));
    EXPECT_EQ(page->tonightRate(), 13);
    page->previousButton()->click();
    EXPECT_EQ(page->firstDay(), QDate(2026, 7, 16));
    page->todayButton()->click();
    EXPECT_EQ(page->firstDay(), QDate(2026, 6, 18));
}

TEST_F(PlanningTest, OpenPastMidnightTheRateCountsTheNewNight)
{
    addRooms();
    // In force on the night of the 19th but not on the 20th, its departure day, even though its
    // status is still checked in.
    addReservation(m_rooms[2], m_chantal, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-20"), QStringLiteral("checked_in"));
    addReservation(m_rooms[1], m_chantal, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"));
    addReservation(m_rooms[4], m_chantal, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-21"));
    PlanningPage* page = openPage();
    // Rooms 101 and 103 are taken tonight: 2 of 8.
    EXPECT_EQ(page->tonightRate(), 25);

    // The next morning a room changes: the redraw counts the night of the 20th.
    m_clock.fixAt(QDateTime(QDate(2026, 6, 20), QTime(9, 0)));
    // The clock has to move before this change, since the redraw it triggers reads the current
    // day. Turning 107 dirty doesn't alter the rate by itself, so any difference comes from the
    // new date.
    service().setRoomStatus(session(), m_rooms[6], QStringLiteral("dirty"));
    ASSERT_TRUE(waitUntil([&] { return page->tonightRate() != 25; }));
    // On the 20th, 103 drops out while 102 and 105 come in beside 101: 3 of 8 is 37.5, rounded to
    // 38.
    EXPECT_EQ(page->tonightRate(), 38);
}

TEST_F(PlanningTest, AConfirmedGuestNotYetArrivedStillCountsTonight)
{
    addRooms();
    // Due on the 18th and still not checked in on the 19th, the stay holds its room until the
    // 20th, so it counts with 101: 2 of 8.
    addReservation(m_rooms[1], m_chantal, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-20"));
    EXPECT_EQ(openPage()->tonightRate(), 25);
}

TEST_F(PlanningTest, ShowsOnlyTheStaysThatReachIntoTheWindow)
{
    addRooms();
    // Its last night is the 17th, so a departure on the window's first day leaves no bar.
    const QString leftOnFirstDay =
        addReservation(m_rooms[1], m_chantal, QStringLiteral("2026-06-15"), QStringLiteral("2026-06-18"), QStringLiteral("checked_out"));
    // The window ends on 1 July: this arrival is one day too late, while the next one, on 1 July
    // itself, must show.
    const QString afterLastDay = addReservation(m_rooms[2], m_chantal, QStringLiteral("2026-07-02"), QStringLiteral("2026-07-04"));
    const QString lastDay = addReservation(m_rooms[3], m_chantal, QStringLiteral("2026-07-01"), QStringLiteral("2026-07-03"));
    // Its dates lie well inside the window, so only the cancelled status can keep it out.
    addReservation(m_rooms[4], m_chantal, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"), QStringLiteral("cancelled"));
    PlanningPage* page = openPage();

    QStringList shown;
    for (const RoomRow& row : page->grid()->rows())
        for (const PlanningStay& stay : row.stays())
            shown << row.room().number + QLatin1Char(':') + stay.reservationId;
    EXPECT_EQ(shown, (QStringList { QStringLiteral("101:") + m_tonight, QStringLiteral("104:") + lastDay }));
    EXPECT_FALSE(page->grid()->barCentre(leftOnFirstDay));
    EXPECT_FALSE(page->grid()->barCentre(afterLastDay));
}

TEST_F(PlanningTest, BarsOpenTheirReservationAndFreeDaysBookFromTodayOn)
{
    addRooms();
    PlanningPage* page = openPage();
    std::vector<std::pair<std::optional<QString>, std::optional<QString>>> booked;
    // Connected before any click, so that the list records each booking request with the room id
    // and day it carried.
    QObject::connect(page, &PlanningPage::newReservationRequested, page,
                     [&](const std::optional<QString>& room, const std::optional<QString>& day) { booked.emplace_back(room, day); });
    PlanningGrid* grid = page->grid();

    const std::optional<QPoint> bar = grid->barCentre(m_tonight);
    ASSERT_TRUE(bar);
    EXPECT_EQ(grid->tapAt(*bar), RowTap(RowTapBar { m_tonight }));
    // Rows count from 0, so row 1 is 102, row 6 is 107 and row 7 is 108, in maintenance. Yesterday
    // is visible but can't be booked; today can.
    const struct {
        const char* what;
        int row;
        QDate day;
        std::optional<RowTap> tap;
    } cases[] = {
        { "yesterday", 1, QDate(2026, 6, 18), std::nullopt },
        { "today", 1, QDate(2026, 6, 19), RowTapDay { QDate(2026, 6, 19) } },
        { "the last day shown", 6, QDate(2026, 7, 1), RowTapDay { QDate(2026, 7, 1) } },
        { "a room in maintenance", 7, QDate(2026, 6, 25), std::nullopt },
    };
    for (const auto& item : cases)
        EXPECT_EQ(grid->tapAt(grid->cellCentre(item.row, item.day)), item.tap) << item.what;

    QTest::mouseClick(grid, Qt::LeftButton, {}, *bar);
    // Booking opens the reservation dialog: dismissed here, nothing is booked.
    answerNextDialog([](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->reject(); });
    // The dialog's answer is set up before this click because the click is what opens the dialog.
    // Row 2 is 103, hence m_rooms[2] in the request below.
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->cellCentre(2, QDate(2026, 6, 22)));
    // A single entry: tapping the bar navigates to its reservation, while booking from a free cell
    // adds no navigation.
    EXPECT_EQ(m_locations, QStringList { QStringLiteral("/hotel/reservation/") + m_tonight });
    EXPECT_EQ(booked, (std::vector<std::pair<std::optional<QString>, std::optional<QString>>> {
                          { m_rooms[2], QStringLiteral("2026-06-22") } }));
    // The tooltip takes a point relative to its row, so the row's top is subtracted from the
    // grid's y. It gives the stay's full dates, the 17th to the 21st, though the window starts on
    // the 18th.
    EXPECT_EQ(grid->rows().front().toolTipAt(QPointF(bar->x(), bar->y() - grid->rowTop(0))),
              QStringLiteral("Chantal Ngo — RES-0001\ndu 17/06/2026 au 21/06/2026 (4 nuits) — En séjour"));
}

// Two reservations of one room sharing nights, made on two computers apart (the second as the
// synchronisation writes it): each bar on half the row, each opening its own reservation; a bar
// that meets nobody keeps the row.
TEST_F(PlanningTest, TwoReservationsOfOneRoomMadeApartShowOneAboveTheOther)
{
    addRooms();
    const QString here = addReservation(m_rooms[1], m_chantal, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-23"));
    // Written straight to the table instead of through the service, to get a second stay in 102
    // that shares the nights of the 21st and 22nd with the first. The amount is 3 nights at 20000.
    HotelReservationsCompanion pulled = HotelReservationsCompanion::insert(
        newId(), m_shop, QStringLiteral("RES-B-0001"), m_chantal, m_rooms[1], QStringLiteral("2026-06-21"),
        QStringLiteral("2026-06-24"), 20000, 60000, session().user.id);
    pulled.syncStatus = QStringLiteral("synced");
    const QString there = db().hotelReservations().insertReturning(pulled).id;
    PlanningGrid* grid = openPage()->grid();

    const RoomRow& row = grid->rows()[1];
    ASSERT_EQ(row.stays().size(), 2u);
    const QRectF first = row.barRect(row.stays()[0]);
    const QRectF second = row.barRect(row.stays()[1]);
    EXPECT_FALSE(first.intersects(second)) << "both in sight";
    EXPECT_DOUBLE_EQ(first.height(), second.height());
    const RoomRow& alone = grid->rows()[0];
    // Room 101 has a single stay, so its bar sets the full height against which the two halves are
    // measured.
    EXPECT_DOUBLE_EQ(alone.barRect(alone.stays()[0]).height(), first.height() * 2);
    // Tapping each bar's own centre must give its own id; if the two hit areas overlapped, one
    // reservation could hide the other.
    for (const QString& id : { here, there }) {
        const std::optional<QPoint> bar = grid->barCentre(id);
        ASSERT_TRUE(bar);
        EXPECT_EQ(grid->tapAt(*bar), RowTap(RowTapBar { id }));
    }
}

TEST_F(PlanningTest, WithoutTheRightToBookNoCellBooksAndNoButtonShows)
{
    addRooms();
    // Rights are narrowed before the page is opened, so the page is built without the right to
    // book.
    narrowSessionTo({ QStringLiteral("hotel.view") });
    PlanningPage* page = openPage();
    EXPECT_FALSE(page->newButton());
    PlanningGrid* grid = page->grid();
    // The cell of 102 on 22 June is free and in the future, so only the missing right can refuse
    // it. Opening an existing reservation from its bar still works.
    EXPECT_FALSE(grid->tapAt(grid->cellCentre(1, QDate(2026, 6, 22))));
    EXPECT_TRUE(grid->tapAt(*grid->barCentre(m_tonight)));
}

TEST_F(PlanningTest, WithoutRoomsTheSubtitleIsTheDateRangeAlone)
{
    // A withdrawn room alone counts as no room: the empty state shows, and the subtitle drops the
    // rate instead of giving 0 %.
    addRoom(QStringLiteral("109"), QStringLiteral("Double"), 20000, std::nullopt, QStringLiteral("inactive"));
    PlanningPage* page = openPage();
    EXPECT_TRUE(page->showsEmptyState());
    EXPECT_EQ(page->subtitle(), QStringLiteral("18 juin — 1 juil."));
}

} // namespace

namespace {

TEST_F(PlanningTest, ABookingMadeElsewhereShowsWithoutAnyAction)
{
    addRooms();
    PlanningPage* page = openPage();
    // Goes through the service without touching the page, as a booking from another screen would;
    // the wait then shows that the page follows the data by itself.
    const HotelReservation booked = service().createReservation(
        session(), { .customerId = m_chantal, .roomId = m_rooms[2], .checkIn = QStringLiteral("2026-06-22"),
                     .checkOut = QStringLiteral("2026-06-25") });
    ASSERT_TRUE(waitUntil([&] { return page->grid()->barCentre(booked.id).has_value(); }));
    EXPECT_EQ(page->grid()->rows()[2].stays().size(), 1u);
    // The new stay starts on the 22nd, so tonight's rate stays at 1 of 8.
    EXPECT_EQ(page->tonightRate(), 13);
}

} // namespace
