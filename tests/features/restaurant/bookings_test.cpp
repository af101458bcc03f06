// Table bookings: the overlap rule through the service's own message, durations and capacity,
// closing and seating, every refusal leaving the database as it was, and the bookings of a day,
// a daylight-saving day included.

#include "restaurant_test.h"

#include "core/database/watched_query.h"

#include <ctime>

namespace {

// Drives table bookings through the service with a clock the tests move by hand, because slots,
// questions and seating times depend on the current time. Tests build a draft, save it, then edit,
// close or seat it, and seating turns the booking into an order. Two kinds of answer are kept
// apart: a refusal stops the write, while a question is only returned for the user to confirm and
// the write itself goes through. Refusals are checked against a database snapshot.
class BookingsTest : public RestaurantTest
{
protected:
    // The bookings are taken in the morning, before any of them begins.
    void SetUp() override
    {
        // The base set-up runs first because m_now is read on the next line. Only the clock moves
        // to 08:00; m_now keeps its value and serves the tests mainly as the date.
        RestaurantTest::SetUp();
        m_clock.fixAt(QDateTime(m_now.date(), QTime(8, 0)));
    }

    // Leaving the table out means T1, not "no table"; a test that wants none must reset tableId
    // afterwards. The end of the slot is the start plus the duration in minutes.
    TableBookingDraft draft(const QTime& at, int duration = 120, std::optional<QString> table = std::nullopt, int covers = 2) const
    {
        // The spaces around the name and phone and the blank notes are deliberate: they show what
        // the service trims and what it turns into null.
        return { .customerName = QStringLiteral("  Mme Ngo "), .phone = QStringLiteral(" 677 00 11 22 "), .covers = covers,
                 .reservedAt = QDateTime(m_now.date(), at), .tableId = table ? table : std::optional<QString>(m_t1),
                 .durationMinutes = duration, .notes = QStringLiteral("   ") };
    }

    // Reads the bookings of one day through the same watched query that a live view would use.
    std::vector<TableBookingView> day(const QDate& date)
    {
        // The null last argument leaves the query to the unique_ptr, which frees it once the views
        // have been read.
        std::unique_ptr<WatchedQuery> query(m_service->watchBookings(m_shop, date, nullptr));
        return RestaurantService::bookingsOf(*query);
    }
};

TEST_F(BookingsTest, CreatingStoresTheNormalisedValues)
{
    const RestaurantReservation booking = m_service->createBooking(m_session, draft(QTime(20, 0)));
    EXPECT_EQ(booking.customerName, QStringLiteral("Mme Ngo"));
    EXPECT_EQ(booking.phone, std::optional<QString>(QStringLiteral("677 00 11 22")));
    // Notes made only of spaces are stored as null, not as an empty string.
    EXPECT_EQ(booking.notes, std::nullopt);
    EXPECT_EQ(booking.status, QStringLiteral("booked"));
    EXPECT_EQ(booking.userId, m_session.user.id);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'create' AND entity_type = 'restaurant_reservation'")), 1);
}

// An existing booking of T1 at 20:00 for 120 minutes, against a second one.
TEST_F(BookingsTest, OverlappingSlotsOfATableAreRefused)
{
    // Takes T1 from 20:00 to 22:00, the slot the cases below are measured against.
    const RestaurantReservation existing = m_service->createBooking(m_session, draft(QTime(20, 0)));
    const QString seatedOne = m_service->createBooking(m_session, draft(QTime(12, 0))).id;
    // Without a table argument the party sits at the table of its booking. Its order is then
    // cancelled, so the booking stays seated while T1 has no open order.
    m_service->seatBooking(m_session, seatedOne, std::nullopt);
    m_service->cancelOrder(m_session, *m_database->restaurantReservations().findById(seatedOne)->orderId, QStringLiteral("Test"));
    const QString cancelledOne = m_service->createBooking(m_session, draft(QTime(16, 0))).id;
    m_service->closeBooking(m_session, cancelledOne, QStringLiteral("Annulé par téléphone"), QStringLiteral("cancelled"));
    struct Case {
        const char* name;
        QTime at;
        int duration;
        std::optional<QString> table;
        bool accepted;
    };
    // A slot includes its start and excludes its end. From 19:00, 90 minutes end at 20:30 and
    // clash with 20:00; from 18:30 they end at 20:00 exactly and pass. Likewise 22:00 passes and
    // 21:59 does not.
    const std::vector<Case> cases {
        { "touching after", QTime(22, 0), 120, m_t1, true },
        { "one minute inside", QTime(21, 59), 120, m_t1, false },
        { "ends inside", QTime(19, 0), 90, m_t1, false },
        { "ends as it starts", QTime(18, 30), 90, m_t1, true },
        { "another table", QTime(20, 30), 120, m_t2, true },
        { "over a seated party whose order is closed", QTime(12, 30), 60, m_t1, true },
        { "over a cancelled booking", QTime(16, 0), 60, m_t1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot is taken again for each case because an accepted case leaves its cancelled
        // booking behind.
        const DatabaseSnapshot before = snapshot();
        const QString refusal = businessRefusalOf([&] {
            // If the creation is refused, the exception leaves the lambda before the update runs,
            // so a refused case touches nothing.
            const RestaurantReservation made = m_service->createBooking(m_session, draft(c.at, c.duration, c.table));
            // Keep the slots free for the next case.
            m_database->customStatement(QStringLiteral("UPDATE restaurant_reservations SET status = 'cancelled' WHERE id = ?"),
                                        { made.id });
        });
        // An accepted case throws nothing, and the helper then gives an empty text.
        EXPECT_EQ(refusal, c.accepted ? QString() : QStringLiteral("Cette table est déjà réservée sur ce créneau."));
        if (!c.accepted) {
            EXPECT_EQ(snapshot(), before);
        }
    }
    // A booking without table never clashes; an edit never clashes with itself.
    TableBookingDraft loose = draft(QTime(20, 30));
    // The reset is what frees this booking from the rule: at 20:30 on T1 it would fall inside the
    // 20:00 to 22:00 slot.
    loose.tableId.reset();
    m_service->createBooking(m_session, loose);
    TableBookingDraft edited = draft(QTime(20, 0));
    edited.covers = 3;
    // The edit keeps the same table and hours, so it would clash with its own stored row if that
    // row were not left out.
    EXPECT_EQ(m_service->updateBooking(m_session, existing.id, edited).covers, 3);
}

// The party of 19:00 seated at T2 takes no part in the slot rule: a booking over its slot is
// saved, after a question naming the party while its order is open, with none once it is billed.
// A booked booking of the table still blocks its slot.
TEST_F(BookingsTest, ASeatedPartyIsAskedAboutNotRefused)
{
    const QString first = m_service->createBooking(m_session, draft(QTime(19, 0), 120, m_t2)).id;
    // The clock moves before the seating because the question quotes the time at which the party
    // sat down, 19:05.
    m_clock.fixAt(QDateTime(m_now.date(), QTime(19, 5)));
    const RestaurantOrder order = m_service->seatBooking(m_session, first, std::nullopt);
    const QString party = QStringLiteral("La table T2 est occupée par Mme Ngo (installé à 19:05, commande en cours) : "
                                         "enregistrer la réservation quand même ?");
    struct Case {
        const char* name;
        QTime at;
        int duration;
        QStringList questions;
    };
    // The party's slot runs from the booked 19:00 to 21:00. Counted from the seating at 19:05 it
    // would end at 21:05, and the second case would ask a question too.
    const Case cases[] = {
        { "inside the party's slot", QTime(20, 0), 120, { party } },
        { "after the party's slot", QTime(21, 0), 60, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_service->bookingQuestions(m_session, draft(c.at, c.duration, m_t2)), c.questions);
    }
    EXPECT_EQ(m_service->bookingQuestions(m_session, draft(QTime(20, 0), 120, m_t1)), QStringList());
    // The service saves this booking although the same start has just raised a question: asking is
    // left to the caller. It holds T2 from 20:00 to 21:00, which is why 20:30 is refused next.
    const QString over = m_service->createBooking(m_session, draft(QTime(20, 0), 60, m_t2)).id;
    EXPECT_EQ(businessRefusalOf([&] { m_service->createBooking(m_session, draft(QTime(20, 30), 60, m_t2)); }),
              QStringLiteral("Cette table est déjà réservée sur ce créneau."));
    // Edited, the booking is asked about again, never about itself.
    EXPECT_EQ(m_service->bookingQuestions(m_session, draft(QTime(20, 0), 90, m_t2), over), QStringList { party });
    m_service->addItem(m_session, order.id, m_bread);
    // The bread is the only line, so paying its 500 closes the order and the party no longer
    // raises a question.
    m_service->bill(m_session, order.id, std::nullopt, { card(500) });
    EXPECT_EQ(m_service->bookingQuestions(m_session, draft(QTime(19, 30), 30, m_t2)), QStringList());
    // From 19:30, 30 minutes end at 20:00, just as the booking saved above begins, so the slot
    // rule accepts it.
    EXPECT_EQ(m_service->createBooking(m_session, draft(QTime(19, 30), 30, m_t2)).status, QStringLiteral("booked"));
}

// A booking that starts before now is saved after a question: at 20:22, 19:00 the same day and
// yesterday are asked about, the current minute is not; a late party's booking edited with its
// time left as it was asks nothing, moved it asks again.
TEST_F(BookingsTest, ABookingThatStartsInThePastIsAskedAbout)
{
    // Saved while the clock still says 08:00, so the booking was in the future when it was made.
    const QString late = m_service->createBooking(m_session, draft(QTime(19, 0), 120, m_t1)).id;
    // The 40 seconds matter: 20:22:00 is already behind the clock, yet the current minute must not
    // count as past.
    m_clock.fixAt(QDateTime(m_now.date(), QTime(20, 22, 40)));
    const QString today = m_now.date().toString(QStringLiteral("dd/MM/yyyy"));
    const auto past = [](const QString& day, const QString& time) {
        return QStringLiteral("La réservation de Mme Ngo du %1 à %2 commence avant maintenant : l'enregistrer quand même ?").arg(day, time);
    };
    TableBookingDraft yesterday = draft(QTime(21, 0), 120, m_t2);
    // 21:00 is later in the day than 20:22, so this case fails if only the times are compared and
    // not the dates.
    yesterday.reservedAt = yesterday.reservedAt.addDays(-1);
    // Same start as the stored booking with another name: an edit that does not touch the time
    // must not ask about it.
    TableBookingDraft renamed = draft(QTime(19, 0), 120, m_t1);
    renamed.customerName = QStringLiteral("Mme Ngo Bella");
    struct Case {
        const char* name;
        TableBookingDraft values;
        std::optional<QString> booking;
        QStringList questions;
    };
    // The third value is the booking being edited, null for a new one. Moving the late party from
    // 19:00 to 20:00 asks again because the new start is still before 20:22.
    const Case cases[] = {
        { "19:00 today", draft(QTime(19, 0), 120, m_t2), std::nullopt, { past(today, QStringLiteral("19:00")) } },
        { "yesterday", yesterday, std::nullopt, { past(m_now.date().addDays(-1).toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("21:00")) } },
        { "the current minute", draft(QTime(20, 22), 60, m_t2), std::nullopt, {} },
        { "the late party moved to 20:00", draft(QTime(20, 0), 120, m_t1), late, { past(today, QStringLiteral("20:00")) } },
        { "the late party's time kept", renamed, late, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_service->bookingQuestions(m_session, c.values, c.booking), c.questions);
    }
    // What was asked is saved as it stands.
    EXPECT_EQ(m_service->createBooking(m_session, draft(QTime(19, 0), 120, m_t2)).reservedAt, QDateTime(m_now.date(), QTime(19, 0)));
    // Going back over the past start is not refused on an edit either; the new time is stored as
    // given.
    EXPECT_EQ(m_service->updateBooking(m_session, late, draft(QTime(20, 0), 120, m_t1)).reservedAt, QDateTime(m_now.date(), QTime(20, 0)));
}

// Before a party sits, moves or changes its covers: more covers than seats, and for a seating or
// a transfer the table's bookings within the party's stay, named.
TEST_F(BookingsTest, ThePartyQuestionsBeforeSeatsCoversAndTables)
{
    m_clock.fixAt(QDateTime(m_now.date(), QTime(14, 0)));
    // T2 (4 seats) is booked at 15:30 for Mme Ngo; a party of 6 awaits a table at 14:00.
    m_service->createBooking(m_session, draft(QTime(15, 30), 120, m_t2));
    TableBookingDraft large = draft(QTime(14, 0), 120, std::nullopt, 6);
    // Six covers with a four-seat table would be refused at booking, so the party is saved without
    // one and meets the seat count only when it sits down.
    large.tableId.reset();
    large.customerName = QStringLiteral("Famille Eto");
    const QString family = m_service->createBooking(m_session, large).id;
    // Opened at 14:00, which later decides how far this party's stay reaches when it is moved.
    const RestaurantOrder walkIn = m_service->openOrder(m_session, 2, m_t1);
    // The transfer and the seating share this beginning and differ only in the closing question.
    const QString booked = QStringLiteral("La table T2 est réservée à 15:30 pour Mme Ngo (2 couvert(s)) : ");
    struct Case {
        const char* name;
        PartyMove move;
        QStringList questions;
    };
    // Opening T2 for four asks nothing, although the table is booked at 15:30: only a transfer or
    // a seating looks at later bookings. When both questions apply, the seats come before the
    // booking. For T1 only the seats are asked about, although the walk-in is sitting there.
    const Case cases[] = {
        { "a walk-in of 5 at 4 seats", { .kind = PartyMoveKind::open, .tableId = m_t2, .covers = 5 },
          { QStringLiteral("La table T2 compte 4 places : ouvrir pour 5 couverts ?") } },
        { "a walk-in of 4 at 4 seats, booked later", { .kind = PartyMoveKind::open, .tableId = m_t2, .covers = 4 }, {} },
        { "covers of the walk-in raised to 6", { .kind = PartyMoveKind::covers, .covers = 6, .orderId = walkIn.id },
          { QStringLiteral("La table T1 compte 4 places : passer à 6 couverts ?") } },
        { "covers of the walk-in at 4", { .kind = PartyMoveKind::covers, .covers = 4, .orderId = walkIn.id }, {} },
        { "the walk-in moved to T2, its stay reaching 15:30", { .kind = PartyMoveKind::transfer, .tableId = m_t2, .orderId = walkIn.id },
          { booked + QStringLiteral("y transférer la commande quand même ?") } },
        { "the family seated at T2", { .kind = PartyMoveKind::seat, .tableId = m_t2, .bookingId = family },
          { QStringLiteral("La table T2 compte 4 places : y installer 6 couverts ?"),
            booked + QStringLiteral("y installer Famille Eto quand même ?") } },
        { "the family seated at T1", { .kind = PartyMoveKind::seat, .tableId = m_t1, .bookingId = family },
          { QStringLiteral("La table T1 compte 4 places : y installer 6 couverts ?") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_service->partyQuestions(m_session, c.move), c.questions);
    }
    // A stay that ends as the booking starts meets nothing; the writes take what was asked.
    m_clock.fixAt(QDateTime(m_now.date(), QTime(14, 0)).addSecs(-30 * 60));
    // This order takes no table, since T1 already has the walk-in's order. What counts is its
    // opening time, 13:30.
    const RestaurantOrder early = m_service->openOrder(m_session, 2, std::nullopt);
    m_clock.fixAt(QDateTime(m_now.date(), QTime(14, 0)));
    // The stay is counted from the opening of the order, not from the move: 13:30 plus 120 minutes
    // ends at 15:30, just as the booking starts. The walk-in opened at 14:00 would stay until
    // 16:00 and was asked about.
    EXPECT_EQ(m_service->partyQuestions(m_session, { .kind = PartyMoveKind::transfer, .tableId = m_t2, .orderId = early.id }),
              QStringList());
    // Six covers at four seats are accepted here and in the seating below: once past the question,
    // capacity is no bar to either write.
    EXPECT_EQ(m_service->setCovers(m_session, walkIn.id, 6).covers, 6);
    EXPECT_EQ(m_service->seatBooking(m_session, family, m_t2).covers, 6);
}

TEST_F(BookingsTest, DurationsCapacityAndClosedBookingsAreRefused)
{
    const RestaurantReservation booking = m_service->createBooking(m_session, draft(QTime(12, 0)));
    const QString noShow = m_service->createBooking(m_session, draft(QTime(9, 0), 60)).id;
    // The reason comes before the new status. It is trimmed like the other texts, as the stored
    // value shows.
    m_service->closeBooking(m_session, noShow, QStringLiteral("  Pas venu "), QStringLiteral("no_show"));
    EXPECT_EQ(m_database->restaurantReservations().findById(noShow)->cancelReason, std::optional<QString>(QStringLiteral("Pas venu")));
    TableBookingDraft blank = draft(QTime(14, 0));
    blank.customerName = QStringLiteral("   ");
    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
    // The drafts at 14:00 on T1 start as the 12:00 booking ends, and the others on T2 meet no
    // booking, so the slot rule cannot hide the refusal under test. Too many covers is a refusal
    // here, where a table is being reserved, and not a question as it is at seating.
    const std::vector<Case> cases {
        { "blank name", [&] { m_service->createBooking(m_session, blank); }, QStringLiteral("Le nom du client est obligatoire.") },
        { "no covers", [&] { m_service->createBooking(m_session, draft(QTime(14, 0), 120, m_t2, 0)); },
          QStringLiteral("Le nombre de couverts doit être positif.") },
        { "14 minutes", [&] { m_service->createBooking(m_session, draft(QTime(14, 0), 14, m_t2)); }, QStringLiteral("Durée invalide.") },
        { "721 minutes", [&] { m_service->createBooking(m_session, draft(QTime(14, 0), 721, m_t2)); }, QStringLiteral("Durée invalide.") },
        { "six at four", [&] { m_service->createBooking(m_session, draft(QTime(14, 0), 120, m_t2, 6)); },
          QStringLiteral("La table T2 compte 4 places.") },
        { "inactive table", [&] { m_service->createBooking(m_session, draft(QTime(14, 0), 120, m_t3)); }, QStringLiteral("Table indisponible.") },
        { "update a closed one", [&] { m_service->updateBooking(m_session, noShow, draft(QTime(9, 0), 60)); },
          QStringLiteral("Cette réservation est clôturée.") },
        { "cancel a closed one", [&] { m_service->closeBooking(m_session, noShow, QStringLiteral("x"), QStringLiteral("cancelled")); },
          QStringLiteral("Cette réservation est clôturée.") },
        { "seat a closed one", [&] { m_service->seatBooking(m_session, noShow, std::nullopt); }, QStringLiteral("Cette réservation est clôturée.") },
        { "cancel without reason", [&] { m_service->closeBooking(m_session, booking.id, QStringLiteral("  "), QStringLiteral("cancelled")); },
          QStringLiteral("Le motif d'annulation est obligatoire.") },
        { "no right", [&] { m_service->createBooking(withRights({ QStringLiteral("restaurant.view") }), draft(QTime(14, 0))); },
          QStringLiteral("Action non autorisée (restaurant.create).") },
    };
    // Both set-up bookings and the closing are already written, so whatever differs later comes
    // from a refused case.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf(c.action), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // The two limits are accepted, while 14 and 721 were refused above: the range of 15 to 720
    // minutes includes both ends.
    for (const int duration : { 15, 720 }) {
        TableBookingDraft loose = draft(QTime(8, 0), duration);
        // Without the reset, 720 minutes from 08:00 would run to 20:00 on T1 and clash with the
        // booking at 12:00.
        loose.tableId.reset();
        EXPECT_EQ(m_service->createBooking(m_session, loose).durationMinutes, duration);
    }
    // Six people without a table may be seated at a table of four.
    TableBookingDraft party = draft(QTime(13, 0), 120, std::nullopt, 6);
    party.tableId.reset();
    const RestaurantReservation large = m_service->createBooking(m_session, party);
    // The table is given at seating because the booking has none; without it the service would ask
    // for one.
    const RestaurantOrder order = m_service->seatBooking(m_session, large.id, m_t2);
    EXPECT_EQ(order.covers, 6);
    EXPECT_EQ(order.notes, std::optional<QString>(QStringLiteral("Réservation Mme Ngo")));
    // Read again from the database: the value returned at creation does not follow the seating.
    // The row must now hold the status, the chosen table and the order together.
    const RestaurantReservation seated = *m_database->restaurantReservations().findById(large.id);
    EXPECT_EQ(seated.status, QStringLiteral("seated"));
    EXPECT_EQ(seated.tableId, std::optional<QString>(m_t2));
    EXPECT_EQ(seated.orderId, std::optional<QString>(order.id));
}

TEST_F(BookingsTest, ARefusedSeatingLeavesTheBookingBookedAndNoOrder)
{
    const RestaurantReservation booking = m_service->createBooking(m_session, draft(QTime(21, 0)));
    TableBookingDraft loose = draft(QTime(21, 0));
    loose.tableId.reset();
    const RestaurantReservation without = m_service->createBooking(m_session, loose);
    // Opened after the bookings were saved: a booking does not keep a walk-in from taking the
    // table, and it is the open order that blocks the seating.
    m_service->openOrder(m_session, 2, m_t1);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->seatBooking(m_session, booking.id, std::nullopt); }),
              QStringLiteral("La table T1 a déjà une commande en cours."));
    // This booking has no table and the call gives none, so there is nowhere to open the order.
    EXPECT_EQ(businessRefusalOf([&] { m_service->seatBooking(m_session, without.id, std::nullopt); }),
              QStringLiteral("Choisissez une table."));
    // Seating writes both an order and the booking, so a refusal must leave neither half behind.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(m_database->restaurantReservations().findById(booking.id)->status, QStringLiteral("booked"));
}

TEST_F(BookingsTest, TheDayRunsFromMidnightToMidnightOnADaylightSavingDay)
{
    // Qt's local times follow the zone of the process, and tzset makes the C library read the
    // changed variable again.
    qputenv("TZ", "Europe/Paris");
    tzset();
    const QDate change(2026, 3, 29);  // 02:00 becomes 03:00: a day of 23 hours
    // Proves that the zone has taken effect. On an ordinary day of 24 hours the checks below would
    // pass without testing anything.
    ASSERT_EQ(QDateTime(change, QTime(0, 0)).secsTo(QDateTime(change.addDays(1), QTime(0, 0))), 23 * 3600);
    // Two days ahead of the change, so all four bookings are in the future when they are created.
    m_clock.fixAt(QDateTime(change.addDays(-2), QTime(9, 0)));
    TableBookingDraft loose = draft(QTime(0, 0));
    loose.tableId.reset();
    QStringList ids;
    // The first two instants are the edges of the day; the other two lie just outside it, at the
    // next midnight and one minute before the first.
    for (const QDateTime& at : { QDateTime(change, QTime(0, 0)), QDateTime(change, QTime(23, 59)),
                                 QDateTime(change.addDays(1), QTime(0, 0)), QDateTime(change.addDays(-1), QTime(23, 59)) }) {
        loose.reservedAt = at;
        ids << m_service->createBooking(m_session, loose).id;
    }
    const std::vector<TableBookingView> views = day(change);
    // A day taken as midnight plus 24 hours would end at 01:00 on 30 March and count the booking
    // of the next midnight as a third.
    ASSERT_EQ(views.size(), 2u);
    // The views come in order of start time, here 00:00 and then 23:59.
    EXPECT_EQ(views[0].booking.id, ids[0]);
    EXPECT_EQ(views[1].booking.id, ids[1]);
    // A booking without a table is still listed, with its table left empty.
    EXPECT_EQ(views[0].table, std::nullopt);
    // The booking at midnight belongs to the day it opens, so it is the first of 30 March and is
    // not lost between the two days.
    EXPECT_EQ(day(change.addDays(1)).front().booking.id, ids[2]);
    // The zone belongs to the whole process, so it is dropped and read again before other tests
    // use local times.
    qunsetenv("TZ");
    tzset();
}

} // namespace
