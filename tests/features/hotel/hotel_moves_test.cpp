// Room moves: in house (a move row from today, the nights before staying where they were, the
// former room to clean) and before arrival (the reservation takes the room and, when asked, a
// new rate), the period checked for an overdue guest, the own room, and every refusal.

#include "hotel_stay_test.h"

namespace {

// Helpers to add rooms and to read back what a move leaves behind: its move rows and its latest
// audit entry.
class HotelMovesTest : public HotelStayTest
{
protected:
    // Returns the id of the new room. Capacity comes last here, so that rooms for two can leave it
    // out.
    QString addRoom(const QString& number, const QString& type, qint64 price, int capacity = 2)
    {
        return m_hotel->createRoom(m_session, capacity, std::nullopt, number, price, type).id;
    }

    // Ordering by rowid returns the moves as they were inserted.
    std::vector<HotelRoomMove> movesOf(const QString& reservationId)
    {
        return m_database->hotelRoomMoves().select(QStringLiteral("reservation_id = ?"), { reservationId },
                                                   QStringLiteral("rowid"));
    }

    // The column name is put into the SQL text because a name can't be bound as a value, so pass a
    // fixed column name. The latest row by rowid belongs to the move just made.
    QString lastAudit(const char* column)
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT %1 FROM audit_logs WHERE action = 'move_room' ORDER BY rowid DESC LIMIT 1")
                             .arg(QLatin1String(column)))
            .toString();
    }
};

TEST_F(HotelMovesTest, AGuestInHouseSleepsInTheNewRoomFromTodayPricedAsChosen)
{
    // The three stays cover the same nights, so every case needs a former room and a new room of
    // its own. The former rooms cost 20000 and the new ones 50000.
    const QString room103 = addRoom(QStringLiteral("103"), QStringLiteral("Double"), 20000);
    const QString room202 = addRoom(QStringLiteral("202"), QStringLiteral("Suite"), 50000, 3);
    const QString room203 = addRoom(QStringLiteral("203"), QStringLiteral("Suite"), 50000, 3);
    struct Case {
        const char* choice;
        QString from;
        QString to;
        bool keepRate;
        // The rate passed to moveRoom. With keepRate set it must be ignored, which the "keep" case
        // shows by passing 15000.
        std::optional<qint64> rate;
        qint64 nightsAfter;  // price of each night from the move on
        QString audit;
    };
    // The three ways to price the nights after a move: 20000 as before, 50000 as the new room
    // costs, or the 15000 given. The audit of "keep" has a null rate_after although a rate was
    // passed.
    const Case cases[] = {
        { "keep", m_room101, m_room201, true, 15000, 20000, QStringLiteral(R"({"room":"201","keep_rate":true,"rate_after":null})") },
        { "room", m_room102, room202, false, std::nullopt, 50000,
          QStringLiteral(R"({"room":"202","keep_rate":false,"rate_after":null})") },
        { "rate", room103, room203, false, 15000, 15000, QStringLiteral(R"({"room":"203","keep_rate":false,"rate_after":15000})") },
    };
    std::vector<QString> ids;
    // All guests check in on their arrival day, before the date moves on, and ids follows the
    // order of cases so that one index serves both.
    for (const Case& c : cases)
        ids.push_back(checkedIn(c.from, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-14")));
    // Two nights, the 10th and the 11th, are now behind the guests, and two are left.
    setToday(QStringLiteral("2026-06-12"));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Case& c = cases[i];
        m_hotel->moveRoom(m_session, ids[i], c.to, c.keepRate, c.rate);
        const std::vector<HotelRoomMove> moves = movesOf(ids[i]);
        ASSERT_EQ(moves.size(), 1u) << c.choice;
        EXPECT_EQ(moves[0].fromRoomId, c.from) << c.choice;
        EXPECT_EQ(moves[0].toRoomId, c.to) << c.choice;
        EXPECT_EQ(moves[0].effectiveDay, QStringLiteral("2026-06-12")) << c.choice;
        EXPECT_EQ(moves[0].keepRate, c.keepRate) << c.choice;
        // The stored rate is empty when the old one is kept, and otherwise exactly what was
        // passed, including nothing for the new room's own price.
        EXPECT_EQ(moves[0].rateAfter, c.keepRate ? std::nullopt : c.rate) << c.choice;
        const HotelReservation moved = reservation(ids[i]);
        EXPECT_EQ(moved.roomId, c.to) << c.choice;
        EXPECT_EQ(moved.checkOut, QStringLiteral("2026-06-14")) << c.choice;
        EXPECT_EQ(moved.ratePlan, HotelRatePlan::standard) << c.choice;
        // Plan and rate on the reservation still describe the nights before the move. The change
        // is held by the move row, so rewriting them here would reprice nights already slept.
        EXPECT_EQ(moved.nightlyRate, 20000) << c.choice;
        // Two nights at 20000 plus two at the new price: 80000 for "keep", 140000 for "room" and
        // 70000 for "rate".
        EXPECT_EQ(moved.expectedAmount, 2 * 20000 + 2 * c.nightsAfter) << c.choice;
        // The guest slept there, so the room must be cleaned before it is let again.
        EXPECT_EQ(room(c.from).status, HotelRoomStatus::dirty) << c.choice;
        EXPECT_EQ(lastAudit("old_values"), QStringLiteral(R"({"room":"%1"})").arg(room(c.from).roomNumber)) << c.choice;
        EXPECT_EQ(lastAudit("new_values"), c.audit) << c.choice;
    }

    // On the departure day the folio bills the first nights in the former room.
    setToday(QStringLiteral("2026-06-14"));
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const StayFolio read = folio(ids[i]);
        ASSERT_EQ(read.segments.size(), 2u) << cases[i].choice;
        // The whole segment is compared, room row included. The expected room is read again here
        // because the move changed its status.
        EXPECT_EQ(read.segments[0], (NightSegment { .room = room(cases[i].from), .from = QStringLiteral("2026-06-10"),
                                                    .nights = 2, .rate = 20000 }))
            << cases[i].choice;
        EXPECT_EQ(read.segments[1].room.id, cases[i].to) << cases[i].choice;
        EXPECT_EQ(read.segments[1].nights, 2) << cases[i].choice;
        EXPECT_EQ(read.segments[1].rate, cases[i].nightsAfter) << cases[i].choice;
        // The current rate is that of the nights after the move, not the one stored on the
        // reservation.
        EXPECT_EQ(read.currentRate(), cases[i].nightsAfter) << cases[i].choice;
    }
}

TEST_F(HotelMovesTest, AReservationNotYetArrivedTakesTheRoomAndTheChosenRate)
{
    const QString room103 = addRoom(QStringLiteral("103"), QStringLiteral("Double"), 20000);
    const QString room202 = addRoom(QStringLiteral("202"), QStringLiteral("Suite"), 50000, 3);
    const QString room203 = addRoom(QStringLiteral("203"), QStringLiteral("Suite"), 50000, 3);
    const QString keep = reserve(m_room101, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-14"));
    // This one starts with a negotiated 18000, to show that choosing the new room's price drops
    // the negotiated plan.
    const QString byRoom = reserve(m_room102, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-14"), HotelRatePlan::fixed, 18000);
    const QString byRate = reserve(room103, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-14"));

    m_hotel->moveRoom(m_session, keep, m_room201, true, std::nullopt);
    m_hotel->moveRoom(m_session, byRoom, room202, false, std::nullopt);
    m_hotel->moveRoom(m_session, byRate, room203, false, 15000);

    struct Expected {
        QString id;
        QString room;
        QString plan;
        qint64 rate;
        qint64 amount;
    };
    // Over two nights, the second goes from fixed 18000 to standard at 50000, which is 100000, and
    // the third from standard to fixed at 15000, which is 30000.
    const Expected expected[] = {
        { keep, m_room201, HotelRatePlan::standard, 20000, 40000 },  // as stored before the move
        { byRoom, room202, HotelRatePlan::standard, 50000, 100000 },
        { byRate, room203, HotelRatePlan::fixed, 15000, 30000 },
    };
    for (const Expected& e : expected) {
        const HotelReservation moved = reservation(e.id);
        EXPECT_EQ(moved.roomId, e.room);
        EXPECT_EQ(moved.ratePlan, e.plan);
        EXPECT_EQ(moved.nightlyRate, e.rate);
        EXPECT_EQ(moved.expectedAmount, e.amount);
        // No night was slept in the former room, so there is nothing to replay and no move row.
        // The reservation itself is changed instead.
        EXPECT_TRUE(movesOf(e.id).empty());
    }
    // The kept standard plan is priced by the new room from now on.
    EXPECT_EQ(folio(keep).total, 100000);
    // Nobody used the room, so unlike after a move in house it doesn't need cleaning.
    EXPECT_EQ(room(m_room101).status, HotelRoomStatus::clean);
    // The audit is written for every one of the three moves, even where there is no move row.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'move_room'")), 3);
}

TEST_F(HotelMovesTest, AnOverdueGuestNeedsTheNewRoomFreeUntilTomorrow)
{
    const QString room202 = addRoom(QStringLiteral("202"), QStringLiteral("Suite"), 50000, 3);
    const QString guest = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"));
    // This is the second reservation created, which gives the number ending in 000002 in the
    // refusal below. Adding one before it would change that message.
    reserve(m_room201, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-13"));
    reserve(room202, QStringLiteral("2026-06-13"), QStringLiteral("2026-06-15"));
    // The guest was due to leave on the 11th, so the remaining period is empty and the night from
    // the 12th to the 13th is checked instead.
    setToday(QStringLiteral("2026-06-12"));

    EXPECT_EQ(refusedUnchanged([&] { m_hotel->moveRoom(m_session, guest, m_room201, true, std::nullopt); }),
              QStringLiteral("La chambre 201 est déjà réservée du 12/06/2026 au 13/06/2026 (RES-2026-P01-000002)."));
    // Room 202 is booked from the 13th, the day on which the checked night ends. Touching periods
    // don't overlap, so the move is accepted.
    m_hotel->moveRoom(m_session, guest, room202, true, std::nullopt);
    const HotelReservation moved = reservation(guest);
    EXPECT_EQ(moved.roomId, room202);
    // The move doesn't extend the booked departure, even though it has passed.
    EXPECT_EQ(moved.checkOut, QStringLiteral("2026-06-11"));
    // Three nights at the kept rate: the 10th, the 11th and the current night of the 12th.
    EXPECT_EQ(moved.expectedAmount, 3 * 20000);
}

TEST_F(HotelMovesTest, MovingToItsOwnRoomWritesNothing)
{
    const QString guest = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    const DatabaseSnapshot before = snapshot();
    // A new rate is asked for as well, to show that the room being the same settles it: the rate
    // change is dropped too, without an error.
    m_hotel->moveRoom(m_session, guest, m_room101, false, 10000);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(HotelMovesTest, EveryRefusalOfAMoveLeavesTheDatabaseAsItWas)
{
    const QString repair = addRoom(QStringLiteral("103"), QStringLiteral("Double"), 20000);
    m_hotel->setRoomStatus(m_session, repair, HotelRoomStatus::maintenance);
    const QString withdrawn = addRoom(QStringLiteral("104"), QStringLiteral("Double"), 20000);
    m_hotel->setRoomStatus(m_session, withdrawn, HotelRoomStatus::inactive);
    const QString family = addRoom(QStringLiteral("202"), QStringLiteral("Suite"), 50000, 3);
    const QString spare = addRoom(QStringLiteral("203"), QStringLiteral("Suite"), 50000, 3);

    // This guest stays past the 11th and still holds room 102 on the 12th. No booking covers that
    // day any more, so the refusal has to come from the room being occupied.
    const QString overdue = checkedIn(m_room102, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"));
    const QString mover = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-14"));
    const QString left = checkedIn(spare, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"));
    // Checking out gives a closed reservation and also leaves room 203 without a guest.
    m_hotel->checkOut(m_session, left, { card(50000) });
    // The fourth reservation created, hence the number ending in 000004 in the "room booked" case.
    // Keep the order of these lines in step with that message.
    reserve(m_room201, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-13"));
    // Three persons fit room 202 but not room 101, which takes two.
    const QString three = reserve(family, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"), HotelRatePlan::standard,
                                  std::nullopt, 3);
    // The date changes after the check-ins. The mover now has the nights from the 12th to the 14th
    // left, and the first of them collides with the booking of room 201.
    setToday(QStringLiteral("2026-06-12"));
    // The id isn't needed: what counts is that the guest is in room 102.
    Q_UNUSED(overdue);

    struct Case {
        const char* what;
        std::function<void()> action;
        QString message;
    };
    // Apart from the spoiled condition, a case uses values that would pass. The missing right, for
    // instance, is tried with a target room that is neither booked nor occupied.
    const Case cases[] = {
        { "without the right", [&] { m_hotel->moveRoom(without(QStringLiteral("hotel.validate")), mover, spare, true, {}); },
          QStringLiteral("Action non autorisée (hotel.validate).") },
        { "negative rate", [&] { m_hotel->moveRoom(m_session, mover, spare, false, -1); }, QStringLiteral("Tarif invalide.") },
        { "checked out", [&] { m_hotel->moveRoom(m_session, left, m_room201, true, {}); },
          QStringLiteral("Cette réservation est clôturée.") },
        { "withdrawn room", [&] { m_hotel->moveRoom(m_session, mover, withdrawn, true, {}); },
          QStringLiteral("La chambre 104 est retirée de la vente.") },
        { "room in maintenance", [&] { m_hotel->moveRoom(m_session, mover, repair, true, {}); },
          QStringLiteral("La chambre 103 est en maintenance.") },
        { "room too small", [&] { m_hotel->moveRoom(m_session, three, m_room101, true, {}); },
          QStringLiteral("La chambre 101 accueille au plus 2 personne(s).") },
        { "room booked", [&] { m_hotel->moveRoom(m_session, mover, m_room201, true, {}); },
          QStringLiteral("La chambre 201 est déjà réservée du 12/06/2026 au 13/06/2026 (RES-2026-P01-000004).") },
        { "room occupied", [&] { m_hotel->moveRoom(m_session, mover, m_room102, true, {}); },
          QStringLiteral("La chambre 102 est occupée.") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusedUnchanged(c.action), c.message) << c.what;
}

} // namespace
