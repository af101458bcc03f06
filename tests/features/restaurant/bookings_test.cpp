// Table bookings: the overlap rule through the service's own message, durations and capacity,
// closing and seating, every refusal leaving the database as it was, and the bookings of a day,
// a daylight-saving day included.

#include "restaurant_test.h"

#include "core/database/watched_query.h"

#include <ctime>

namespace {

class BookingsTest : public RestaurantTest
{
protected:
    // The bookings are taken in the morning, before any of them begins.
    void SetUp() override
    {
        RestaurantTest::SetUp();
        m_clock.fixAt(QDateTime(m_now.date(), QTime(8, 0)));
    }

    TableBookingDraft draft(const QTime& at, int duration = 120, std::optional<QString> table = std::nullopt, int covers = 2) const
    {
        return { .customerName = QStringLiteral("  Mme Ngo "), .phone = QStringLiteral(" 677 00 11 22 "), .covers = covers,
                 .reservedAt = QDateTime(m_now.date(), at), .tableId = table ? table : std::optional<QString>(m_t1),
                 .durationMinutes = duration, .notes = QStringLiteral("   ") };
    }

    std::vector<TableBookingView> day(const QDate& date)
    {
        std::unique_ptr<WatchedQuery> query(m_service->watchBookings(m_shop, date, nullptr));
        return RestaurantService::bookingsOf(*query);
    }
};

TEST_F(BookingsTest, CreatingStoresTheNormalisedValues)
{
    const RestaurantReservation booking = m_service->createBooking(m_session, draft(QTime(20, 0)));
    EXPECT_EQ(booking.customerName, QStringLiteral("Mme Ngo"));
    EXPECT_EQ(booking.phone, std::optional<QString>(QStringLiteral("677 00 11 22")));
    EXPECT_EQ(booking.notes, std::nullopt);
    EXPECT_EQ(booking.status, QStringLiteral("booked"));
    EXPECT_EQ(booking.userId, m_session.user.id);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'create' AND entity_type = 'restaurant_reservation'")), 1);
}

// An existing booking of T1 at 20:00 for 120 minutes, against a second one.
TEST_F(BookingsTest, OverlappingSlotsOfATableAreRefused)
{
    const RestaurantReservation existing = m_service->createBooking(m_session, draft(QTime(20, 0)));
    const QString seatedOne = m_service->createBooking(m_session, draft(QTime(12, 0))).id;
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
    const std::vector<Case> cases {
        { "touching after", QTime(22, 0), 120, m_t1, true },
        { "one minute inside", QTime(21, 59), 120, m_t1, false },
        { "ends inside", QTime(19, 0), 90, m_t1, false },
        { "ends as it starts", QTime(18, 30), 90, m_t1, true },
        { "another table", QTime(20, 30), 120, m_t2, true },
        { "over a seated party whose order is closed", QTime(12, 30), 60, m_t1, false },
        { "over a cancelled booking", QTime(16, 0), 60, m_t1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DatabaseSnapshot before = snapshot();
        const QString refusal = businessRefusalOf([&] {
            const RestaurantReservation made = m_service->createBooking(m_session, draft(c.at, c.duration, c.table));
            // Keep the slots free for the next case.
            m_database->customStatement(QStringLiteral("UPDATE restaurant_reservations SET status = 'cancelled' WHERE id = ?"),
                                        { made.id });
        });
        EXPECT_EQ(refusal, c.accepted ? QString() : QStringLiteral("Cette table est déjà réservée sur ce créneau."));
        if (!c.accepted) {
            EXPECT_EQ(snapshot(), before);
        }
    }
    // A booking without table never clashes; an edit never clashes with itself.
    TableBookingDraft loose = draft(QTime(20, 30));
    loose.tableId.reset();
    m_service->createBooking(m_session, loose);
    TableBookingDraft edited = draft(QTime(20, 0));
    edited.covers = 3;
    EXPECT_EQ(m_service->updateBooking(m_session, existing.id, edited).covers, 3);
}

// The party of 19:00 seated at T2: its slot stays taken for a later booking while its order is
// open and once it is billed, and « Installer » of a booking is never left to find the table busy.
TEST_F(BookingsTest, ASeatedPartyKeepsItsSlot)
{
    const QString first = m_service->createBooking(m_session, draft(QTime(19, 0), 120, m_t2)).id;
    const RestaurantOrder order = m_service->seatBooking(m_session, first, std::nullopt);
    const QString over = QStringLiteral("Cette table est déjà réservée sur ce créneau.");
    EXPECT_EQ(businessRefusalOf([&] { m_service->createBooking(m_session, draft(QTime(20, 0), 120, m_t2)); }), over);
    const QString later = m_service->createBooking(m_session, draft(QTime(21, 0), 60, m_t2)).id;
    EXPECT_EQ(businessRefusalOf([&] {
                  TableBookingDraft moved = draft(QTime(20, 30), 60, m_t2);
                  m_service->updateBooking(m_session, later, moved);
              }),
              over);
    m_service->addItem(m_session, order.id, m_bread);
    m_service->bill(m_session, order.id, std::nullopt, { card(500) });
    EXPECT_EQ(m_database->restaurantOrders().findById(order.id)->status, QStringLiteral("billed"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->createBooking(m_session, draft(QTime(20, 30), 30, m_t2)); }), over);
}

// A booking is taken for a time to come: at 20:22, 19:00 the same day is refused and writes
// nothing; the current minute is accepted; a late party's booking may still be edited as long
// as its time is left as it was.
TEST_F(BookingsTest, ABookingThatStartsInThePastIsRefused)
{
    const QString late = m_service->createBooking(m_session, draft(QTime(19, 0), 120, m_t1)).id;
    m_clock.fixAt(QDateTime(m_now.date(), QTime(20, 22, 40)));
    const QString past = QStringLiteral("La réservation ne peut pas commencer dans le passé.");
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        std::function<void()> write;
        QString refusal;
    };
    const Case cases[] = {
        { "19:00 today", [&] { m_service->createBooking(m_session, draft(QTime(19, 0), 120, m_t2)); }, past },
        { "yesterday", [&] {
              TableBookingDraft yesterday = draft(QTime(21, 0), 120, m_t2);
              yesterday.reservedAt = yesterday.reservedAt.addDays(-1);
              m_service->createBooking(m_session, yesterday);
          }, past },
        { "the late party moved to 20:00", [&] { m_service->updateBooking(m_session, late, draft(QTime(20, 0), 120, m_t1)); }, past },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString refusal;
        try {
            c.write();
        } catch (const ValidationException& failure) {
            refusal = failure.message();
        }
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(m_service->createBooking(m_session, draft(QTime(20, 22), 60, m_t2)).reservedAt, QDateTime(m_now.date(), QTime(20, 22)));
    TableBookingDraft renamed = draft(QTime(19, 0), 120, m_t1);
    renamed.customerName = QStringLiteral("Mme Ngo Bella");
    EXPECT_EQ(m_service->updateBooking(m_session, late, renamed).customerName, QStringLiteral("Mme Ngo Bella"));
}

TEST_F(BookingsTest, DurationsCapacityAndClosedBookingsAreRefused)
{
    const RestaurantReservation booking = m_service->createBooking(m_session, draft(QTime(12, 0)));
    const QString noShow = m_service->createBooking(m_session, draft(QTime(9, 0), 60)).id;
    m_service->closeBooking(m_session, noShow, QStringLiteral("  Pas venu "), QStringLiteral("no_show"));
    EXPECT_EQ(m_database->restaurantReservations().findById(noShow)->cancelReason, std::optional<QString>(QStringLiteral("Pas venu")));
    TableBookingDraft blank = draft(QTime(14, 0));
    blank.customerName = QStringLiteral("   ");
    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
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
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf(c.action), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    for (const int duration : { 15, 720 }) {
        TableBookingDraft loose = draft(QTime(8, 0), duration);
        loose.tableId.reset();
        EXPECT_EQ(m_service->createBooking(m_session, loose).durationMinutes, duration);
    }
    // Six people without a table may be seated at a table of four.
    TableBookingDraft party = draft(QTime(13, 0), 120, std::nullopt, 6);
    party.tableId.reset();
    const RestaurantReservation large = m_service->createBooking(m_session, party);
    const RestaurantOrder order = m_service->seatBooking(m_session, large.id, m_t2);
    EXPECT_EQ(order.covers, 6);
    EXPECT_EQ(order.notes, std::optional<QString>(QStringLiteral("Réservation Mme Ngo")));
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
    m_service->openOrder(m_session, 2, m_t1);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->seatBooking(m_session, booking.id, std::nullopt); }),
              QStringLiteral("La table T1 a déjà une commande en cours."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->seatBooking(m_session, without.id, std::nullopt); }),
              QStringLiteral("Choisissez une table."));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(m_database->restaurantReservations().findById(booking.id)->status, QStringLiteral("booked"));
}

TEST_F(BookingsTest, TheDayRunsFromMidnightToMidnightOnADaylightSavingDay)
{
    qputenv("TZ", "Europe/Paris");
    tzset();
    const QDate change(2026, 3, 29);  // 02:00 becomes 03:00: a day of 23 hours
    ASSERT_EQ(QDateTime(change, QTime(0, 0)).secsTo(QDateTime(change.addDays(1), QTime(0, 0))), 23 * 3600);
    m_clock.fixAt(QDateTime(change.addDays(-2), QTime(9, 0)));
    TableBookingDraft loose = draft(QTime(0, 0));
    loose.tableId.reset();
    QStringList ids;
    for (const QDateTime& at : { QDateTime(change, QTime(0, 0)), QDateTime(change, QTime(23, 59)),
                                 QDateTime(change.addDays(1), QTime(0, 0)), QDateTime(change.addDays(-1), QTime(23, 59)) }) {
        loose.reservedAt = at;
        ids << m_service->createBooking(m_session, loose).id;
    }
    const std::vector<TableBookingView> views = day(change);
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0].booking.id, ids[0]);
    EXPECT_EQ(views[1].booking.id, ids[1]);
    EXPECT_EQ(views[0].table, std::nullopt);
    EXPECT_EQ(day(change.addDays(1)).front().booking.id, ids[2]);
    qunsetenv("TZ");
    tzset();
}

} // namespace
