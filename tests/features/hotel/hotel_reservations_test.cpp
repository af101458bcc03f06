// Reservations: availability, creation and change with each refusal in its order, the arrival,
// the watched lists with their search, and today's movements.

#include "hotel_test.h"

#include "core/database/watched_query.h"

#include "support/folded_search.h"
#include "support/wait.h"

#include <functional>

namespace {

// Keeps the order of the views, so comparing the result with a QStringList checks the sorting as
// well as which reservations came back.
QStringList numbersOf(const std::vector<ReservationView>& views)
{
    QStringList numbers;
    for (const ReservationView& view : views)
        numbers << view.reservation.reservationNumber;
    return numbers;
}

// Also keeps the order it is given. The availability test relies on that to check that rooms come
// back sorted by number.
QStringList roomNumbersOf(const std::vector<HotelRoom>& rooms)
{
    QStringList numbers;
    for (const HotelRoom& room : rooms)
        numbers << room.roomNumber;
    return numbers;
}

} // namespace

// Two ways of making a reservation serve these tests. book() goes through the service and meets
// its checks, while addReservation() sets up stays in a chosen status, with a chosen number or
// with an arrival already past. Today is 2026-06-19 until a test moves the clock. The refusal
// tests take a snapshot of the database after their setup, provoke the refusals, then compare,
// which shows that a refused action leaves nothing behind. Nights are half-open: a stay from the
// 20th to the 21st holds the night of the 20th and frees the room on the 21st.
class HotelReservations : public HotelTest
{
protected:
    // Books through the service with the default customer and persons of draft(). A refusal comes
    // out as an exception, so the tests can wrap the call in businessRefusalOf().
    HotelReservation book(const QString& roomId, const QString& checkIn, const QString& checkOut)
    {
        return m_service->createReservation(m_session, draft(roomId, checkIn, checkOut));
    }

    // A draft and the refusal it meets.
    struct RefusedDraft {
        // May break several rules at once; the refusal beside it then shows which rule is checked
        // first.
        ReservationDraft draft;
        // Compared as a whole, so the room number, the dates and the reservation number inside the
        // message count too.
        QString refusal;
    };

    // Takes the base by value and changes that copy, so the cases of a table start from the same
    // draft and cannot affect one another. std::function accepts both the plain lambdas and those
    // that capture a room id.
    static ReservationDraft with(ReservationDraft base, const std::function<void(ReservationDraft&)>& change)
    {
        change(base);
        return base;
    }
};

// Two stays that share a day fit in the same room, and a third that overlaps both is refused in
// the name of the earlier one.
TEST_F(HotelReservations, TouchingStaysDoNotConflictAndTheRefusalNamesTheFirstConflict)
{
    // Holds the single night of the 20th. The second stay arrives on the 21st, the day this one
    // leaves, and must be accepted.
    const HotelReservation first = book(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-21"));
    const HotelReservation second = book(m_101, QStringLiteral("2026-06-21"), QStringLiteral("2026-06-23"));
    // The sequence at the end moves on by one with each of the two creations.
    EXPECT_EQ(first.reservationNumber, QStringLiteral("RES-2026-P01-000001"));
    EXPECT_EQ(second.reservationNumber, QStringLiteral("RES-2026-P01-000002"));
    // Taken after the two accepted bookings, so the comparison below concerns the refused one
    // alone.
    const DatabaseSnapshot before = snapshot();
    // The 20th to the 22nd meets the first stay on the night of the 20th and the second on the
    // night of the 21st. The message names just the first, with its dates written day first.
    EXPECT_EQ(businessRefusalOf([&] { book(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22")); }),
              QStringLiteral("La chambre 101 est déjà réservée du 20/06/2026 au 21/06/2026 (RES-2026-P01-000001)."));
    EXPECT_EQ(snapshot(), before);
}

// Each round puts one stay in the room, asks for five ranges with and without that stay excluded,
// then soft-deletes it so that the next status starts with a free room.
TEST_F(HotelReservations, OnlyOpenReservationsBlockTheirNights)
{
    // Stays of room 101 in every status over 2026-06-25 → 2026-06-28.
    struct Case {
        const char* status;
        // True for the two statuses of a stay that is still expected or under way; the three
        // closed ones release their nights.
        bool blocks;
    };
    const Case cases[] = {
        { "confirmed", true },    { "checked_in", true }, { "checked_out", false },
        { "cancelled", false },   { "no_show", false },
    };
    for (const Case& c : cases) {
        // The id is needed twice: to leave the stay out of its own conflict search, and to remove
        // it at the end of the round.
        const QString id = addReservation(m_101, QStringLiteral("2026-06-25"), QStringLiteral("2026-06-28"),
                                          QString::fromLatin1(c.status));
        // Names the status in a failure, because the message further down gives just the start of
        // the range.
        SCOPED_TRACE(c.status);
        struct Range {
            const char* from;
            const char* to;
            // Whether the range shares a night with the stay, whatever its status: it must start
            // before the 28th and end after the 25th.
            bool meets;
        };
        // For example 27 to 29 shares the night of the 27th, since 27 is before 28 and 29 is after
        // 25. The range 24 to 25 does not meet the stay, as 25 is not after 25.
        const Range ranges[] = {
            { "2026-06-24", "2026-06-25", false },  // leaves on its arrival day
            { "2026-06-28", "2026-06-30", false },  // arrives on its departure day
            { "2026-06-27", "2026-06-29", true },
            { "2026-06-24", "2026-06-30", true },
            { "2026-06-26", "2026-06-27", true },
        };
        for (const Range& range : ranges) {
            const auto found = m_service->conflicts(m_101, QString::fromLatin1(range.from), QString::fromLatin1(range.to));
            // A conflict needs both an open status and a shared night. A confirmed stay gives 0
            // for 24 to 25, and a cancelled one gives 0 even for 26 to 27, which lies inside it.
            EXPECT_EQ(found.size(), c.blocks && range.meets ? 1U : 0U) << range.from;
            // With its own id excluded the stay is not in its own way, which is what lets a
            // reservation be changed over the nights it already holds.
            EXPECT_TRUE(m_service->conflicts(m_101, QString::fromLatin1(range.from), QString::fromLatin1(range.to), id)
                            .empty());
        }
        // Without this the confirmed stay would still be there in the checked_in round, and a
        // range that meets both would give 2 conflicts instead of 1.
        m_database->customStatement(QStringLiteral("UPDATE hotel_reservations SET deleted_at = created_at WHERE id = ?"),
                                    { id });
    }
    // A soft-deleted reservation blocks nothing either.
    EXPECT_TRUE(m_service->conflicts(m_101, QStringLiteral("2026-06-24"), QStringLiteral("2026-06-30")).empty());
}

// The order is tested by giving a draft a second fault that is checked later: the message must be
// that of the earlier check.
TEST_F(HotelReservations, CreationRefusalsComeInTheirOrderAndWriteNothing)
{
    // Rooms 301 and 302 hold 2 persons. The drafts that use them ask for 5, so the room's status
    // must be looked at before its capacity.
    const QString withdrawn = addRoom(QStringLiteral("301"), QStringLiteral("Double"), 20000, 2, std::nullopt,
                                      QStringLiteral("inactive"));
    const QString repaired = addRoom(QStringLiteral("302"), QStringLiteral("Double"), 20000, 2, std::nullopt,
                                     QStringLiteral("maintenance"));
    // Given a fixed number of its own so that the conflict message can be written out in full in
    // the table below.
    addReservation(m_102, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"), QStringLiteral("confirmed"), {},
                   QStringLiteral("RES-2026-P09-000007"));
    // Names a free room and future dates; each case spoils its own copy.
    const ReservationDraft base = draft(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"));
    // The rows follow the order of the checks. The first has a day that does not exist, 30
    // February, and no adults, and must be refused for its dates; the fourth keeps just the
    // missing adults and gets the message about persons. In the capacity row, 2 adults and 1 child
    // make 3 for a room of 2, although room 102 is also booked on those nights.
    const std::vector<RefusedDraft> cases = {
        { with(base, [](ReservationDraft& d) { d.checkIn = QStringLiteral("2025-02-30"); d.adults = 0; }),
          QStringLiteral("Dates invalides.") },
        { with(base, [](ReservationDraft& d) { d.checkOut = d.checkIn; d.adults = 0; }),
          QStringLiteral("Le départ doit être postérieur à l'arrivée (au moins une nuit).") },
        { with(base, [](ReservationDraft& d) { d.checkIn = QStringLiteral("2026-06-18"); d.adults = 0; }),
          QStringLiteral("L'arrivée ne peut pas être dans le passé.") },
        { with(base, [](ReservationDraft& d) { d.adults = 0; }), QStringLiteral("Nombre de personnes invalide.") },
        { with(base, [](ReservationDraft& d) { d.children = -1; }), QStringLiteral("Nombre de personnes invalide.") },
        { with(base, [&](ReservationDraft& d) { d.roomId = withdrawn; d.adults = 5; }),
          QStringLiteral("La chambre 301 est retirée de la vente.") },
        { with(base, [&](ReservationDraft& d) { d.roomId = repaired; d.adults = 5; }),
          QStringLiteral("La chambre 302 est en maintenance.") },
        { with(base, [&](ReservationDraft& d) { d.roomId = m_102; d.adults = 2; d.children = 1; }),
          QStringLiteral("La chambre 102 accueille au plus 2 personne(s).") },
        { with(base, [&](ReservationDraft& d) { d.roomId = m_102; }),
          QStringLiteral("La chambre 102 est déjà réservée du 20/06/2026 au 22/06/2026 (RES-2026-P09-000007).") },
        { with(base, [](ReservationDraft& d) { d.ratePlan = QStringLiteral("fixed"); d.nightlyRate = -1; }),
          QStringLiteral("Tarif invalide.") },
    };
    // Taken once the two rooms and the existing stay are in place, since those are meant to
    // remain.
    const DatabaseSnapshot before = snapshot();
    // The draft also has an impossible date, yet the refusal is about the right, so rights are
    // checked before the draft is. The right hotel.validate does not stand in for hotel.create.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->createReservation(withRights({ QStringLiteral("hotel.validate") }), cases[0].draft); }),
              QStringLiteral("Action non autorisée (hotel.create)."));
    for (const RefusedDraft& c : cases)
        EXPECT_EQ(businessRefusalOf([&] { m_service->createReservation(m_session, c.draft); }), c.refusal);
    // One comparison covers the missing right and the whole table of refusals.
    EXPECT_EQ(snapshot(), before);
    // Arriving today is allowed, and persons may fill the room.
    EXPECT_NO_THROW(book(m_101, QStringLiteral("2026-06-19"), QStringLiteral("2026-06-20")));
    // Starts on the 22nd, the day the stay already in room 102 leaves, so the two merely touch.
    // The child brings the party to the limit of 2, which is still accepted.
    ReservationDraft full = draft(m_102, QStringLiteral("2026-06-22"), QStringLiteral("2026-06-23"));
    full.children = 1;
    EXPECT_NO_THROW(m_service->createReservation(m_session, full));
}

// An id from another shop ends in a state error rather than in a message for the desk. Each
// attempt below has one foreign element, so it is clear which one was turned down.
TEST_F(HotelReservations, AnotherShopsRoomOrCustomerIsUnknown)
{
    const AppSession other = inOtherShop();
    // Bears the same number as a room of this shop, so the two differ by their id and shop, not by
    // what the desk would read.
    const QString foreignRoom = addRoom(QStringLiteral("101"), QStringLiteral("Double"), 20000, 2, std::nullopt,
                                        QStringLiteral("clean"), other.establishment.id);
    const QString foreignGuest = addCustomer(QStringLiteral("Ailleurs"), std::nullopt, other.establishment.id);
    // This booking succeeds under the other shop's session, which shows that the room and the
    // guest are valid there. What fails below is their use from this shop.
    const QString foreignBooking = m_service
                                       ->createReservation(other, draft(foreignRoom, QStringLiteral("2026-06-20"),
                                                                        QStringLiteral("2026-06-22"), foreignGuest))
                                       .id;
    // Comes after the foreign booking, which must stay as it is through the refused attempts.
    const DatabaseSnapshot before = snapshot();
    EXPECT_TRUE(isStateError([&] {
        m_service->createReservation(m_session, draft(foreignRoom, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22")));
    }));
    // The room is this shop's own here; the guest is the foreign part.
    EXPECT_TRUE(isStateError([&] {
        m_service->createReservation(m_session,
                                     draft(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"), foreignGuest));
    }));
    // The draft is entirely this shop's; the reservation to change is the foreign part.
    EXPECT_TRUE(isStateError([&] {
        m_service->updateReservation(m_session, foreignBooking,
                                     draft(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22")));
    }));
    // Moves to the planned arrival day. On the 19th the arrival would also be too early, which has
    // a refusal of its own, and the test would not show that the shop is what counts.
    setToday(QStringLiteral("2026-06-20"));
    EXPECT_TRUE(isStateError([&] { m_service->checkIn(m_session, foreignBooking); }));
    EXPECT_EQ(snapshot(), before);
}

// Follows three stays around the start of a season to show which price is stored as the nightly
// rate and how the amount is made up.
TEST_F(HotelReservations, StoresTheRateAndAmountOfItsPlan)
{
    // Applies to rooms 102 and 201 alike: the second costs 45000 a night outside the season, but
    // 26000 in the last case below.
    addSeason(QStringLiteral("Été"), std::nullopt, QStringLiteral("2026-07-01"), QStringLiteral("2026-07-31"), 26000);
    // Fixed plan without a rate: the room's own price for every night.
    ReservationDraft fixed = draft(m_101, QStringLiteral("2026-06-29"), QStringLiteral("2026-07-02"));
    fixed.ratePlan = QStringLiteral("fixed");
    // Surrounding blanks are cut from the source, and notes made of blanks alone are stored as no
    // notes.
    fixed.source = QStringLiteral("  Téléphone ");
    fixed.notes = QStringLiteral("   ");
    const HotelReservation a = m_service->createReservation(m_session, fixed);
    // Three nights at 20000 make 60000. The night of 1 July is inside the season, but a fixed plan
    // does not follow it.
    EXPECT_EQ(a.nightlyRate, 20000);
    EXPECT_EQ(a.expectedAmount, 60000);
    EXPECT_EQ(a.ratePlan, QStringLiteral("fixed"));
    EXPECT_EQ(a.status, QStringLiteral("confirmed"));
    EXPECT_EQ(a.source, QStringLiteral("Téléphone"));
    EXPECT_EQ(a.notes, std::nullopt);
    // The author of the reservation comes from the session, not from the draft.
    EXPECT_EQ(a.userId, m_session.user.id);
    // Standard plan: the first night's price and the sum of the nights (two at the room's price,
    // one in the season).
    const HotelReservation b =
        m_service->createReservation(m_session, draft(m_102, QStringLiteral("2026-06-29"), QStringLiteral("2026-07-02")));
    // Under the standard plan the rate is that of the first night alone, so rate times nights need
    // not give the amount: 3 x 20000 is 60000, while the stay costs 66000.
    EXPECT_EQ(b.nightlyRate, 20000);
    EXPECT_EQ(b.expectedAmount, 20000 * 2 + 26000);
    const HotelReservation c =
        m_service->createReservation(m_session, draft(m_201, QStringLiteral("2026-07-05"), QStringLiteral("2026-07-07")));
    // Here the first night is already in the season, so rate and amount agree: 2 x 26000 is 52000.
    EXPECT_EQ(c.nightlyRate, 26000);
    EXPECT_EQ(c.expectedAmount, 52000);
    // Three creations leave three audit entries and three queued changes, one of each per
    // reservation.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'create' AND entity_type = 'hotel_reservation'")),
              3);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'hotel_reservation'")), 3);
}

// Changes one reservation several times in a row, so each step starts from the values the last
// accepted change stored.
TEST_F(HotelReservations, AConfirmedReservationChangesWithinItsRules)
{
    // Set up without the service's creation, which would refuse an arrival on the 17th when today
    // is the 19th.
    const QString past = addReservation(m_101, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-20"));
    // Keeping a past arrival is allowed; moving it to another past day is not.
    ReservationDraft kept = draft(m_201, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-21"));
    // Three persons fit in room 201, which takes up to 4, as the refusal further down confirms.
    kept.adults = 3;
    const HotelReservation changed = m_service->updateReservation(m_session, past, kept);
    EXPECT_EQ(changed.roomId, m_201);
    // The customer of a confirmed reservation follows the draft. This is not so for a guest
    // already in house, as a later test shows.
    EXPECT_EQ(changed.customerId, m_abel);
    EXPECT_EQ(changed.checkOut, QStringLiteral("2026-06-21"));
    // The 17th to the 21st is four nights, now at the price of the new room: 180000.
    EXPECT_EQ(changed.expectedAmount, 4 * 45000);
    EXPECT_EQ(changed.nightlyRate, 45000);
    EXPECT_EQ(changed.reservationNumber, reservationRow(past).reservationNumber);
    // Taken after the accepted change, so that the two refusals below are measured against it.
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] {
                  m_service->updateReservation(m_session, past,
                                               draft(m_201, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-21")));
              }),
              QStringLiteral("L'arrivée ne peut pas être dans le passé."));
    // A fixed plan without a rate keeps the stored rate.
    ReservationDraft fixed = draft(m_201, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-21"));
    fixed.ratePlan = QStringLiteral("fixed");
    // Five persons are one more than the room takes, so the change of plan is refused along with
    // them.
    fixed.adults = 5;
    EXPECT_EQ(businessRefusalOf([&] { m_service->updateReservation(m_session, past, fixed); }),
              QStringLiteral("La chambre 201 accueille au plus 4 personne(s)."));
    EXPECT_EQ(snapshot(), before);
    // With the persons put right the same draft passes, which shows that they were the one
    // obstacle.
    fixed.adults = 2;
    const HotelReservation negotiated = m_service->updateReservation(m_session, past, fixed);
    // Going from the standard to the fixed plan changes the plan but leaves the rate where it was.
    EXPECT_EQ(negotiated.nightlyRate, 45000);
    EXPECT_EQ(negotiated.ratePlan, QStringLiteral("fixed"));
    // Its own nights never conflict with itself.
    EXPECT_EQ(m_service->conflicts(m_201, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-21"), past).size(), 0U);
}

// The order differs from creation in one place: the number of persons is checked before the past
// arrival, whereas a new reservation is refused for its past arrival first.
TEST_F(HotelReservations, ChangeRefusalsComeInTheirOrderAndWriteNothing)
{
    const QString booked = addReservation(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-23"));
    // Shares the night of the 22nd with the dates of the base draft, so moving the booking to room
    // 102 must fail.
    addReservation(m_102, QStringLiteral("2026-06-22"), QStringLiteral("2026-06-24"), QStringLiteral("confirmed"), {},
                   QStringLiteral("RES-2026-P09-000003"));
    // Repeats the room and dates already stored, so what a case changes is what gets refused.
    const ReservationDraft base = draft(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-23"));
    // The first date is refused for its form: 2026-6-23 lacks the zero of the month. The third row
    // has no adults and a past arrival, and persons win. The last row keeps room 101 and its own
    // nights, which do not count as a conflict, so the check reaches the negative rate.
    const std::vector<RefusedDraft> cases = {
        { with(base, [](ReservationDraft& d) { d.checkOut = QStringLiteral("2026-6-23"); d.adults = 0; }),
          QStringLiteral("Dates invalides.") },
        { with(base, [](ReservationDraft& d) { d.checkOut = QStringLiteral("2026-06-19"); d.adults = 0; }),
          QStringLiteral("Le départ doit être postérieur à l'arrivée (au moins une nuit).") },
        { with(base, [](ReservationDraft& d) { d.adults = 0; d.checkIn = QStringLiteral("2026-06-18"); }),
          QStringLiteral("Nombre de personnes invalide.") },
        { with(base, [](ReservationDraft& d) { d.checkIn = QStringLiteral("2026-06-18"); d.adults = 3; }),
          QStringLiteral("L'arrivée ne peut pas être dans le passé.") },
        { with(base, [&](ReservationDraft& d) { d.roomId = m_102; d.adults = 3; }),
          QStringLiteral("La chambre 102 accueille au plus 2 personne(s).") },
        { with(base, [&](ReservationDraft& d) { d.roomId = m_102; d.ratePlan = QStringLiteral("fixed"); d.nightlyRate = -5; }),
          QStringLiteral("La chambre 102 est déjà réservée du 22/06/2026 au 24/06/2026 (RES-2026-P09-000003).") },
        { with(base, [](ReservationDraft& d) { d.ratePlan = QStringLiteral("fixed"); d.nightlyRate = -5; }),
          QStringLiteral("Tarif invalide.") },
    };
    const DatabaseSnapshot before = snapshot();
    // Changing a reservation asks for hotel.create; hotel.update is not enough. The draft also has
    // a bad date, so the right is looked at first.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] {
                  m_service->updateReservation(withRights({ QStringLiteral("hotel.update") }), booked, cases[0].draft);
              }),
              QStringLiteral("Action non autorisée (hotel.create)."));
    for (const RefusedDraft& c : cases)
        EXPECT_EQ(businessRefusalOf([&] { m_service->updateReservation(m_session, booked, c.draft); }), c.refusal);
    EXPECT_EQ(snapshot(), before);
}

// A guest who changed rooms during the stay has nights at two prices. Extending the stay must
// price each night by the room it was spent in.
TEST_F(HotelReservations, AChangeKeepsPricingTheRecordedMoves)
{
    const QString staying = addReservation(m_201, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-21"),
                                           QStringLiteral("checked_in"));
    // Two nights in 101 before the move into the suite, priced by the suite from then on.
    HotelRoomMovesCompanion move = HotelRoomMovesCompanion::insert(newId(), staying, m_101, m_201,
                                                                   QStringLiteral("2026-06-19"), m_session.user.id);
    // Makes the new room's price apply from the day of the move, the 19th. The nights before it
    // stay at the price of room 101.
    move.keepRate = false;
    // Written straight to the table, so the test sets the day of the move and the choice of rate
    // itself.
    m_database->hotelRoomMoves().insertReturning(move);
    // Names room 201, where the guest is now, and moves the departure from the 21st to the 22nd,
    // which adds one night.
    const HotelReservation longer = m_service->updateReservation(
        m_session, staying, draft(m_201, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-22")));
    // The 17th and 18th at 20000 make 40000, the 19th to the 21st at 45000 make 135000: 175000 in
    // all.
    EXPECT_EQ(longer.expectedAmount, 2 * 20000 + 3 * 45000);
    EXPECT_EQ(longer.nightlyRate, 20000);  // the stored rate of a guest in house stays
}

// Tries one forbidden change at a time on a guest in house, then an allowed one, and ends with
// reservations that are closed to any change.
TEST_F(HotelReservations, AnInstalledGuestChangesOnlyDepartureAndPersons)
{
    const QString staying = addReservation(m_101, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-22"),
                                           QStringLiteral("checked_in"));
    // Gives the text of the refusal, or an empty string when the change went through. The draft
    // names another customer on purpose, so each call also tries to replace the guest.
    const auto change = [&](const QString& roomId, const QString& checkIn, const QString& checkOut) {
        return businessRefusalOf([&] {
            m_service->updateReservation(m_session, staying, draft(roomId, checkIn, checkOut, m_abel));
        });
    };
    const DatabaseSnapshot before = snapshot();
    // Room and departure are those already stored, so the arrival alone is at fault.
    EXPECT_EQ(change(m_101, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-22")),
              QStringLiteral("L'arrivée d'un séjour en cours ne peut pas être modifiée."));
    EXPECT_EQ(change(m_102, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-22")),
              QStringLiteral("Utilisez « Changer de chambre » pour un client déjà installé."));
    // The 18th is yesterday. The stay may be shortened, but to today at the earliest.
    EXPECT_EQ(change(m_101, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-18")),
              QStringLiteral("Le départ prévu ne peut pas être dans le passé."));
    EXPECT_EQ(snapshot(), before);
    // Leaving today is allowed; the customer and the stored standard rate stay.
    EXPECT_EQ(change(m_101, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-19")), QString());
    // Read back from the database, because the helper returns the refusal and not the changed
    // reservation.
    const HotelReservation stored = reservationRow(staying);
    EXPECT_EQ(stored.checkOut, QStringLiteral("2026-06-19"));
    // The draft asked for another customer. That part is passed over without a refusal, and the
    // guest stays Chantal.
    EXPECT_EQ(stored.customerId, m_chantal);
    // Shortened from five nights to two, the 17th and 18th, so the amount falls from 100000 to
    // 40000.
    EXPECT_EQ(stored.expectedAmount, 2 * 20000);
    // Closed reservations are refused.
    for (const char* status : { "checked_out", "cancelled", "no_show" }) {
        // The three rounds can use the same room and nights because closed stays do not block
        // them.
        const QString closed =
            addReservation(m_102, QStringLiteral("2026-06-25"), QStringLiteral("2026-06-26"), QString::fromLatin1(status));
        // The draft repeats the stored room and dates, so the status is what the refusal is about.
        EXPECT_EQ(businessRefusalOf([&] {
                      m_service->updateReservation(m_session, closed,
                                                   draft(m_102, QStringLiteral("2026-06-25"), QStringLiteral("2026-06-26")));
                  }),
                  QStringLiteral("Cette réservation est clôturée."));
    }
}

// Walks one reservation through an arrival that is too early, too late, without the right,
// accepted, and then repeated.
TEST_F(HotelReservations, ArrivalOpensTheStayOnItsDays)
{
    const HotelReservation booked = book(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-25"));
    EXPECT_EQ(booked.expectedAmount, 5 * 20000);
    const DatabaseSnapshot before = snapshot();
    // Today is the 19th, one day before the planned arrival.
    EXPECT_EQ(businessRefusalOf([&] { m_service->checkIn(m_session, booked.id); }),
              QStringLiteral("Arrivée prévue le 20/06/2026 : avancez d'abord la date de la réservation."));
    // The day of departure already counts as too late, since no night would be left to stay.
    setToday(QStringLiteral("2026-06-25"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->checkIn(m_session, booked.id); }),
              QStringLiteral("La date de départ est dépassée : modifiez la réservation ou constatez la non-présentation."));
    // The date is still too late at this point, yet the refusal names the right, so the right is
    // checked first. Booking and receiving guests are separate rights.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->checkIn(withRights({ QStringLiteral("hotel.create") }), booked.id); }),
              QStringLiteral("Action non autorisée (hotel.validate)."));
    // The accepted arrival comes after this, so the comparison covers refusals alone.
    EXPECT_EQ(snapshot(), before);

    // Two days late: the arrival moves to today and the two nights leave the amount. A dirty room
    // is accepted.
    setToday(QStringLiteral("2026-06-22"));
    // Set directly in the table, to have the room dirty without going through the service's status
    // rules.
    m_database->customStatement(QStringLiteral("UPDATE hotel_rooms SET status = 'dirty' WHERE id = ?"), { m_101 });
    const HotelStay stay = m_service->checkIn(m_session, booked.id);
    EXPECT_EQ(stay.reservationId, booked.id);
    EXPECT_EQ(stay.status, QStringLiteral("in_house"));
    // The time comes from the fixture's clock, which stands at ten o'clock on the day that was
    // set.
    EXPECT_EQ(stay.actualCheckIn, QDateTime(QDate(2026, 6, 22), QTime(10, 0)));
    const HotelReservation arrived = reservationRow(booked.id);
    EXPECT_EQ(arrived.status, QStringLiteral("checked_in"));
    // The planned arrival itself is rewritten; the actual moment is kept apart, in the stay.
    EXPECT_EQ(arrived.checkIn, QStringLiteral("2026-06-22"));
    // Of the five nights booked, the 20th and 21st are lost and three remain: 60000 instead of
    // 100000.
    EXPECT_EQ(arrived.expectedAmount, 3 * 20000);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'check_in' AND new_values = '{\"room\":\"101\"}'")),
              1);
    // The reservation is now checked_in, so a second arrival is refused instead of opening another
    // stay.
    EXPECT_EQ(businessRefusalOf([&] { m_service->checkIn(m_session, booked.id); }),
              QStringLiteral("Cette réservation n'attend pas d'arrivée."));
}

// Availability goes by planned dates, but an arrival also needs the room to be empty. The two can
// disagree when a guest stays past the planned departure.
TEST_F(HotelReservations, AnOverdueGuestKeepsTheRoomFromTheNextArrival)
{
    // Should have left on the 18th and is still checked_in on the 19th.
    addReservation(m_101, QStringLiteral("2026-06-15"), QStringLiteral("2026-06-18"), QStringLiteral("checked_in"), {},
                   QStringLiteral("RES-2026-P01-000900"));
    // Accepted although the room is still occupied, because the planned nights of the two stays do
    // not overlap.
    const HotelReservation next = book(m_101, QStringLiteral("2026-06-19"), QStringLiteral("2026-06-21"));
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->checkIn(m_session, next.id); }),
              QStringLiteral("La chambre 101 est encore occupée (RES-2026-P01-000900)."));
    EXPECT_EQ(snapshot(), before);
    // Once the overdue guest has left, the arrival on its own day keeps its nights.
    m_database->customStatement(QStringLiteral("UPDATE hotel_reservations SET status = 'checked_out' "
                                               "WHERE reservation_number = 'RES-2026-P01-000900'"));
    // The same call now passes. It takes place on the planned day, so both nights remain in the
    // amount.
    m_service->checkIn(m_session, next.id);
    EXPECT_EQ(reservationRow(next.id).checkIn, QStringLiteral("2026-06-19"));
    EXPECT_EQ(reservationRow(next.id).expectedAmount, 2 * 20000);
}

// A room is left out for its status or for an open reservation over the range, and those left come
// back by number.
TEST_F(HotelReservations, OffersTheFreeSellableRoomsOfARange)
{
    // Would head the list by its number if withdrawn rooms were not left out. Room 103 is left out
    // for maintenance, while room 104 is offered although it is dirty.
    addRoom(QStringLiteral("100"), QStringLiteral("Double"), 1, 2, std::nullopt, QStringLiteral("inactive"));
    addRoom(QStringLiteral("103"), QStringLiteral("Double"), 1, 2, std::nullopt, QStringLiteral("maintenance"));
    addRoom(QStringLiteral("104"), QStringLiteral("Double"), 1, 2, std::nullopt, QStringLiteral("dirty"));
    // Holds the night of the 22nd, the last of the range asked for, which is enough to take room
    // 102 off the list.
    const QString held = addReservation(m_102, QStringLiteral("2026-06-22"), QStringLiteral("2026-06-24"));
    // Covers the same days, but is cancelled, so room 201 remains on offer.
    addReservation(m_201, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"), QStringLiteral("cancelled"));
    EXPECT_EQ(roomNumbersOf(m_service->availableRooms(m_shop, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-23"))),
              QStringList({ QStringLiteral("101"), QStringLiteral("104"), QStringLiteral("201") }));
    // With the reservation that holds it excluded, room 102 comes back. This is the choice of
    // rooms to offer when that reservation is being changed.
    EXPECT_EQ(roomNumbersOf(m_service->availableRooms(m_shop, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-23"), held)),
              QStringList({ QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("104"), QStringLiteral("201") }));
    // The range starts on the day the held reservation leaves, so room 102 is free again and the
    // four sellable rooms come back.
    EXPECT_EQ(roomNumbersOf(m_service->availableRooms(m_shop, QStringLiteral("2026-06-24"), QStringLiteral("2026-06-25"))).size(),
              4);
}

// Four reservations are listed under one filter at a time, or two, and the expected numbers are
// given in the order of the list.
TEST_F(HotelReservations, ListsFilterByRangeStatusAndBoundSearchText)
{
    // Named so that a short search can hit a room and, through ABEL, a customer at the same time.
    const QString ab = addRoom(QStringLiteral("Suite AB"), QStringLiteral("Suite"), 50000);
    // The percent sign is a wildcard of LIKE and the quote ends a text in SQL, so this name shows
    // how both are handled in a search.
    const QString percent = addCustomer(QStringLiteral("Salle 100% d'Or"));
    addReservation(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"), QStringLiteral("confirmed"), m_abel,
                   QStringLiteral("RES-A"));
    addReservation(ab, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-21"), QStringLiteral("checked_in"), m_chantal,
                   QStringLiteral("RES-B"));
    addReservation(m_102, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-23"), QStringLiteral("cancelled"), percent,
                   QStringLiteral("RES-C"));
    addReservation(m_201, QStringLiteral("2026-06-25"), QStringLiteral("2026-06-27"), QStringLiteral("confirmed"), m_chantal,
                   QStringLiteral("RES-D"));
    // Opens a new query for each case and reads it straight away. The query belongs to the
    // unique_ptr and is gone when the call returns, so cases do not mix.
    const auto list = [&](const std::optional<QStringList>& statuses, const std::optional<QString>& from,
                          const std::optional<QString>& to, const QString& search) {
        std::unique_ptr<WatchedQuery> query(m_service->watchReservations(m_shop, statuses, from, to, search, nullptr));
        return numbersOf(HotelService::reservationsOf(*query));
    };
    struct Case {
        std::optional<QStringList> statuses;
        std::optional<QString> from;
        std::optional<QString> to;
        QString search;
        QStringList expected;
    };
    // RES-A and RES-C arrive the same day, so rooms 101 and 102 settle their order. From the 21st
    // to the 25th, RES-B is out because it leaves on the 21st and RES-D because it arrives on the
    // 25th. In a_el the underscore stands for the B of ABEL, and in 100%d' the percent sign covers
    // the characters between 100 and d.
    const std::vector<Case> cases = {
        // By arrival, then room number.
        { std::nullopt, std::nullopt, std::nullopt, {}, { "RES-B", "RES-A", "RES-C", "RES-D" } },
        { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("   "), { "RES-B", "RES-A", "RES-C", "RES-D" } },
        // Customer ABEL and room "Suite AB", whatever the case.
        { std::nullopt, std::nullopt, std::nullopt, QStringLiteral(" ab "), { "RES-B", "RES-A" } },
        { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("6778"), { "RES-B", "RES-D" } },
        { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("res-d"), { "RES-D" } },
        // Typed wildcards stay wildcards; a quote is only text.
        { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("a_el"), { "RES-A" } },
        { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("100%d'"), { "RES-C" } },
        { std::nullopt, std::nullopt, std::nullopt, QStringLiteral("x' OR '1'='1"), {} },
        // Stays overlapping [from, to).
        { std::nullopt, QStringLiteral("2026-06-21"), QStringLiteral("2026-06-25"), {}, { "RES-A", "RES-C" } },
        { std::nullopt, QStringLiteral("2026-06-23"), std::nullopt, {}, { "RES-D" } },
        { reservationStatusesFor(QStringLiteral("active")), std::nullopt, std::nullopt, {}, { "RES-B", "RES-A", "RES-D" } },
        { reservationStatusesFor(QStringLiteral("cancelled")), std::nullopt, std::nullopt, {}, { "RES-C" } },
        { reservationStatusesFor(QStringLiteral("all")), std::nullopt, QStringLiteral("2026-06-19"), {}, { "RES-B" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(list(c.statuses, c.from, c.to, c.search), c.expected) << c.search.toStdString();

    std::unique_ptr<WatchedQuery> query(m_service->watchReservations(m_shop, std::nullopt, std::nullopt, std::nullopt, {}, nullptr));
    // Each view carries the reservation with its room and its customer, so a row can be shown
    // without further reads. The first is RES-B, the earliest arrival.
    const std::vector<ReservationView> views = HotelService::reservationsOf(*query);
    EXPECT_EQ(views[0].room.roomNumber, QStringLiteral("Suite AB"));
    EXPECT_EQ(views[0].customer.fullName, QStringLiteral("Chantal Ngo"));
    // One reservation read alone gives the same view; an unknown id none.
    EXPECT_EQ(m_service->reservationView(views[0].reservation.id), views[0]);
    EXPECT_EQ(m_service->reservationView(newId()), std::nullopt);
}

// Found by the guest's name or by the room, both folded on both sides.
TEST_F(HotelReservations, TheListSearchFoldsCapitalsAndAccents)
{
    // The guest shared by the reservations whose room carries the name being searched for.
    const QString plain = addCustomer(QStringLiteral("Bob Kuo"));
    // Gives each name a night of its own. Room 101 is then free for each guest in turn, and the
    // list, sorted by arrival, keeps the order of the names.
    int day = 1;
    for (const QString& name : foldedSearchNames()) {
        // The day is padded to two digits, so 1 gives 2026-07-01, the form the service's dates
        // take.
        const QString checkIn = QStringLiteral("2026-07-%1").arg(day, 2, 10, QLatin1Char('0'));
        const QString checkOut = QStringLiteral("2026-07-%1").arg(day + 1, 2, 10, QLatin1Char('0'));
        // Makes two reservations per name: G- has the name on the guest, R- has it on the room.
        addReservation(m_101, checkIn, checkOut, QStringLiteral("confirmed"), addCustomer(name), QStringLiteral("G-") + name);
        addReservation(addRoom(name, QStringLiteral("Suite"), 50000), checkIn, checkOut, QStringLiteral("confirmed"), plain,
                       QStringLiteral("R-") + name);
        ++day;
    }
    // One search can bring back reservations of both kinds. Keeping one prefix at a time checks
    // the guest's name and the room separately.
    for (const QString& prefix : { QStringLiteral("G-"), QStringLiteral("R-") }) {
        SCOPED_TRACE(prefix.toStdString());
        // The lambda is the search under test: it takes the typed text and gives back the names it
        // found.
        expectFoldedSearches([&](const QString& typed) {
            std::unique_ptr<WatchedQuery> query(
                m_service->watchReservations(m_shop, std::nullopt, std::nullopt, std::nullopt, typed, nullptr));
            QStringList names;
            // Cuts the two characters of the prefix off the reservation number, which leaves the
            // name it was built from.
            for (const ReservationView& view : HotelService::reservationsOf(*query))
                if (view.reservation.reservationNumber.startsWith(prefix))
                    names << view.reservation.reservationNumber.mid(2);
            return names;
        });
    }
}

// The reservation numbers are used as labels here, so the expected lists read as a description of
// the movements.
TEST_F(HotelReservations, TodaysMovementsTakeTodayAtEachRun)
{
    // Was due on the 18th and is still confirmed on the 19th, so the arrival is still awaited.
    addReservation(m_101, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-20"), QStringLiteral("confirmed"), {},
                   QStringLiteral("late arrival"));
    addReservation(m_102, QStringLiteral("2026-06-17"), QStringLiteral("2026-06-19"), QStringLiteral("checked_in"), {},
                   QStringLiteral("leaving today"));
    addReservation(m_201, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-21"), QStringLiteral("confirmed"), {},
                   QStringLiteral("arriving tomorrow"));
    // Has a guest leaving on the 20th and also an old no_show, which must stay out of both lists.
    const QString r103 = addRoom(QStringLiteral("103"), QStringLiteral("Double"), 20000);
    addReservation(r103, QStringLiteral("2026-06-18"), QStringLiteral("2026-06-20"), QStringLiteral("checked_in"), {},
                   QStringLiteral("leaving tomorrow"));
    addReservation(r103, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"), QStringLiteral("no_show"), {},
                   QStringLiteral("closed"));
    // Opened while today is the 19th and kept for both reads; the second one depends on this same
    // query.
    std::unique_ptr<WatchedQuery> query(m_service->watchTodayMovements(m_shop, nullptr));
    // Late arrivals count along with those of the day. The order is by planned arrival, the 17th
    // before the 18th, not by kind of movement.
    EXPECT_EQ(numbersOf(m_service->todayMovementsOf(*query)),
              QStringList({ QStringLiteral("leaving today"), QStringLiteral("late arrival") }));
    // The desk left open past midnight lists the new day's movements.
    m_clock.fixAt(QDateTime(QDate(2026, 6, 20), QTime(0, 5)));
    // No table has changed between the reads, just the clock. The guest due out on the 19th is
    // still in house, so that movement stays on the list along with those of the 20th.
    EXPECT_EQ(numbersOf(m_service->todayMovementsOf(*query)),
              QStringList({ QStringLiteral("leaving today"), QStringLiteral("late arrival"),
                            QStringLiteral("leaving tomorrow"), QStringLiteral("arriving tomorrow") }));
}

// Changes a customer and expects the list of reservations to notice, although no reservation was
// touched.
TEST_F(HotelReservations, ListsFollowChangesOfReservationsRoomsAndCustomers)
{
    addReservation(m_101, QStringLiteral("2026-06-20"), QStringLiteral("2026-06-22"), QStringLiteral("confirmed"), m_abel,
                   QStringLiteral("RES-A"));
    std::unique_ptr<WatchedQuery> query(
        m_service->watchReservations(m_shop, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("martin"), nullptr));
    // Makes sure that the search finds the reservation first; otherwise the wait for an empty list
    // would prove nothing.
    EXPECT_EQ(HotelService::reservationsOf(*query).size(), 1U);
    // Takes away the word the search looks for. The reservation itself stays as it was.
    m_database->customStatement(QStringLiteral("UPDATE customers SET full_name = 'ABEL Paul' WHERE id = ?"), { m_abel });
    // The list catches up some time after the write, so the test waits for the result instead of
    // reading it once.
    EXPECT_TRUE(waitUntil([&] { return HotelService::reservationsOf(*query).empty(); }));
}
