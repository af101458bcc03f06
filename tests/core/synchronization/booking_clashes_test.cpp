// One dining table for one slot, one hotel room for one night, one salon staff member for one
// slot, booked on two computers apart. Each computer refuses a second booking of the place it is
// asked to make; made apart, both bookings stand on every computer, in both orders of
// synchronisation, and every computer that holds both (a third that joins afterwards too) shows
// one notice, the same, naming the two and the later one to move, with nothing to compare. Moving
// one, on a computer that did not make it, is allowed and closes the notice on every computer.

#include "two_computers_fixture.h"

#include "features/beauty/data/beauty_service.h"
#include "features/customers/data/customer_service.h"
#include "features/hotel/data/hotel_service.h"
#include "features/restaurant/data/restaurant_service.h"
#include "features/sync/presentation/conflict_words.h"

#include "core/database/generated/sync_tables.h"
#include "core/errors/failures.h"

#include <functional>

namespace {

// A place of each kind on A, known on both: the one booked twice and another to move to.
struct Places {
    QString booked;
    QString other;
    QString customer;  // the hotel's guest; none elsewhere
    QString service;   // the salon's service; none elsewhere
};

// The day after today, at `hour`:`minute` local time.
QDateTime tomorrowAt(int hour, int minute)
{
    return QDateTime(QDate::currentDate().addDays(1), QTime(hour, minute));
}

QString dayAfter(int days) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); }

struct Kind {
    const char* label;
    const char* table;
    const char* entity;
    std::function<Places(AppDatabase&, const AppSession&)> places;
    // Books the place for tomorrow, `offset` steps later (an hour at a table, a night in a room, half an
    // hour in the salon): two offsets a step apart overlap. Returns the booking's id.
    std::function<QString(AppDatabase&, const AppSession&, const Places&, const QString& place, int offset)> book;
    // Moves the booking `id` to the other place.
    std::function<void(AppDatabase&, const AppSession&, const Places&, const QString& id)> move;
    const char* refusal;  // the start of the screen's message for a booking of a taken place
};

TableBookingDraft tableDraft(const QString& table, int hour)
{
    return { .customerName = QStringLiteral("Famille %1").arg(hour), .covers = 2, .reservedAt = tomorrowAt(hour, 0),
             .tableId = table, .durationMinutes = 120 };
}

ReservationDraft roomDraft(const Places& places, const QString& room, int day)
{
    return { .customerId = places.customer, .roomId = room, .checkIn = dayAfter(day), .checkOut = dayAfter(day + 2) };
}

// From 10:00 tomorrow, `offset` half-hours later, for an hour.
AppointmentDraft appointmentDraft(const Places& places, const QString& staff, int offset)
{
    return { .customerName = QStringLiteral("Mme %1").arg(offset), .staffId = staff, .start = tomorrowAt(10, 30 * offset),
             .lines = { { places.service } } };
}

const Kind kinds[] = {
    { "a dining table for one slot", "restaurant_reservations", "restaurant_reservation",
      [](AppDatabase& database, const AppSession& session) {
          RestaurantService service(database);
          return Places { service.createTable(session, QStringLiteral("7"), 4, std::nullopt).id,
                          service.createTable(session, QStringLiteral("8"), 4, std::nullopt).id, {}, {} };
      },
      [](AppDatabase& database, const AppSession& session, const Places&, const QString& place, int hour) {
          return RestaurantService(database).createBooking(session, tableDraft(place, 18 + hour)).id;
      },
      [](AppDatabase& database, const AppSession& session, const Places& places, const QString& id) {
          const RestaurantReservation booking = *database.restaurantReservations().findById(id);
          TableBookingDraft draft = tableDraft(places.other, 0);
          draft.customerName = booking.customerName;
          draft.reservedAt = booking.reservedAt;
          RestaurantService(database).updateBooking(session, id, draft);
      },
      "Cette table est déjà réservée sur ce créneau." },
    { "a hotel room for one night", "hotel_reservations", "hotel_reservation",
      [](AppDatabase& database, const AppSession& session) {
          HotelService service(database);
          const Customer guest = CustomerService(database).create(session, { .fullName = QStringLiteral("Chantal Ngo") });
          return Places { service.createRoom(session, 2, std::nullopt, QStringLiteral("101"), 20000, QStringLiteral("Double")).id,
                          service.createRoom(session, 2, std::nullopt, QStringLiteral("102"), 20000, QStringLiteral("Double")).id,
                          guest.id, {} };
      },
      [](AppDatabase& database, const AppSession& session, const Places& places, const QString& place, int day) {
          return HotelService(database).createReservation(session, roomDraft(places, place, 1 + day)).id;
      },
      [](AppDatabase& database, const AppSession& session, const Places& places, const QString& id) {
          const HotelReservation reservation = *database.hotelReservations().findById(id);
          ReservationDraft draft = roomDraft(places, places.other, 0);
          draft.checkIn = reservation.checkIn;
          draft.checkOut = reservation.checkOut;
          HotelService(database).updateReservation(session, id, draft);
      },
      "La chambre 101 est déjà réservée du " },
    { "a salon staff member for one slot", "beauty_appointments", "beauty_appointment",
      [](AppDatabase& database, const AppSession& session) {
          BeautyService service(database);
          const ServiceView braids =
              service.createService(session, { .name = QStringLiteral("Tresses"), .price = 5000, .durationMinutes = 60 });
          return Places { service.saveStaff(session, { .fullName = QStringLiteral("Awa Mbida") }).id,
                          service.saveStaff(session, { .fullName = QStringLiteral("Binta Sow") }).id, {}, braids.service.id };
      },
      [](AppDatabase& database, const AppSession& session, const Places& places, const QString& place, int hour) {
          return BeautyService(database).book(session, appointmentDraft(places, place, hour)).id;
      },
      [](AppDatabase& database, const AppSession& session, const Places& places, const QString& id) {
          const BeautyAppointment appointment = *database.beautyAppointments().findById(id);
          BeautyService(database).reschedule(session, id, places.other, appointment.startAt);
      },
      "Cet employé a déjà un rendez-vous sur ce créneau." },
};

struct Case {
    const Kind* kind;
    bool bFirst;  // B synchronises first
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.kind->table;
    name += info.param.bFirst ? "_BFirst" : "_AFirst";
    return name;
}

} // namespace

class BookingClashesTest : public LinkedComputersTest, public ::testing::WithParamInterface<Case>
{
protected:
    std::vector<SyncConflict> notices(AppDatabase& database)
    {
        return database.syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
    }

    // The open bookings of the place.
    QStringList bookingsOf(AppDatabase& database, const Kind& kind, const QString& place)
    {
        const QString column = kind.table == QLatin1String("restaurant_reservations") ? QStringLiteral("table_id")
            : kind.table == QLatin1String("hotel_reservations")                      ? QStringLiteral("room_id")
                                                                                     : QStringLiteral("staff_id");
        QStringList ids;
        for (const SqlRow& row : database.customSelect(
                 QStringLiteral("SELECT id FROM %1 WHERE %2 = ? AND deleted_at IS NULL AND status IN ('booked', 'confirmed') "
                                "ORDER BY id")
                     .arg(QString::fromLatin1(kind.table), column),
                 { place }))
            ids.append(row.at(0).toString());
        return ids;
    }
};

TEST_P(BookingClashesTest, BothBookingsStandWithOneNoticeOnEveryComputerUntilOneIsMoved)
{
    const Kind& kind = *GetParam().kind;
    const Places places = kind.places(*m_database, m_a);
    converge();

    // Apart: each computer books the place, overlapping the other's.
    const QString onA = kind.book(*m_database, m_a, places, places.booked, 0);
    const QString onB = kind.book(*m_second, m_b, places, places.booked, 1);
    // Each still refuses a second booking of the place made on it.
    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        const QStringList before = bookingsOf(*database, kind, places.booked);
        try {
            kind.book(*database, *session, places, places.booked, 0);
            ADD_FAILURE() << "a second booking of the place was made on one computer";
        } catch (const BusinessException& refusal) {
            EXPECT_TRUE(refusal.message().startsWith(QString::fromUtf8(kind.refusal))) << refusal.message().toStdString();
        }
        EXPECT_EQ(bookingsOf(*database, kind, places.booked), before);
    }
    converge(3, GetParam().bFirst);

    JoinedComputer third = joinComputer(QStringLiteral("Caisse 3"));
    cleanRun(*third.engine);
    const QStringList both = QStringList { onA, onB };
    QStringList sorted = both;
    sorted.sort();
    std::optional<SyncConflict> first;
    for (AppDatabase* database : { m_database.get(), m_second.get(), third.database.get() }) {
        EXPECT_EQ(bookingsOf(*database, kind, places.booked), sorted) << "both bookings stand";
        const std::vector<SyncConflict> open = notices(*database);
        ASSERT_EQ(open.size(), 1u) << "one notice, and no other conflict";
        const SyncConflict& notice = open.front();
        EXPECT_EQ(notice.entityType, QString::fromLatin1(kind.entity));
        EXPECT_TRUE(both.contains(notice.entityId));
        // A notice: « Vu » is offered on it.
        const ConflictWords words = conflictWords(notice, true);
        EXPECT_EQ(words.kind, ConflictWords::Kind::notice) << words.reason.toStdString();
        EXPECT_TRUE(ConflictResolver(*database).diff(notice).empty()) << "nothing to compare";
        if (!first) {
            first = notice;
            continue;
        }
        EXPECT_EQ(notice.id, first->id) << "the same notice on every computer";
        EXPECT_EQ(notice.entityId, first->entityId);
        EXPECT_EQ(words.reason, conflictWords(*first, true).reason);
    }
    ASSERT_TRUE(first.has_value());
    const QString reason = conflictWords(*first, true).reason;
    EXPECT_TRUE(reason.contains(QStringLiteral("deux fois")) || reason.contains(QStringLiteral("deux rendez-vous")))
        << reason.toStdString();
    expectEveryTableAlike();
    expectEveryTableAlike(*m_database, *third.database);

    // The later booking moved to the other place on A, whichever computer made it.
    kind.move(*m_database, m_a, places, first->entityId);
    converge(3, GetParam().bFirst);
    cleanRun(*third.engine);
    for (AppDatabase* database : { m_database.get(), m_second.get(), third.database.get() }) {
        EXPECT_EQ(bookingsOf(*database, kind, places.booked), QStringList { both.at(both.at(0) == first->entityId ? 1 : 0) });
        EXPECT_EQ(bookingsOf(*database, kind, places.other), QStringList { first->entityId });
        EXPECT_EQ(openConflictCount(*database), 0) << "the notice closes once the two no longer meet";
    }
    expectEveryTableAlike();
    expectEveryTableAlike(*m_database, *third.database);
}

INSTANTIATE_TEST_SUITE_P(Places, BookingClashesTest,
                         ::testing::Values(Case { &kinds[0], false }, Case { &kinds[0], true }, Case { &kinds[1], false },
                                           Case { &kinds[1], true }, Case { &kinds[2], false }, Case { &kinds[2], true }),
                         caseName);

// A party seated takes no part in the slot rule: a table booked on B for the slot of a party seated
// on A stands on both computers with no notice, as it would on A alone.
TEST_F(LinkedComputersTest, ATableBookedOverAPartySeatedElsewhereIsNoClash)
{
    RestaurantService onA(*m_database);
    const QString table = onA.createTable(m_a, QStringLiteral("7"), 4, std::nullopt).id;
    const QString seated = onA.createBooking(m_a, tableDraft(table, 19)).id;
    converge();

    onA.seatBooking(m_a, seated, std::nullopt);
    converge();
    RestaurantService(*m_second).createBooking(m_b, tableDraft(table, 20));
    converge(3);

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->restaurantReservations().select(QStringLiteral("deleted_at IS NULL")).size(), 2u);
        EXPECT_EQ(openConflictCount(*database), 0) << "a seated party meets no booking";
    }
    expectEveryTableAlike();
}
