/*
 * Fills a copy of the benchmark database with a hotel's rooms, guests and bookings in one pass.
 * seedHotel() first reads the shop's currency and up to 20,000 existing sale ids, then writes
 * everything in a single transaction, each row after the rows it refers to. Small lambdas write
 * one kind of row each and pass back the ids the next one needs: a reservation, then its stay,
 * charges, room move and deposits. The running reservation number picks the guest, the sale and
 * the optional extras, while Draw supplies lengths, outcomes and gaps. Dates are offsets from
 * today, so the pattern of bookings moves with the day it is run.
 */
#include "bench/support/hotel_bench_data.h"

#include "features/hotel/domain/hotel_models.h"

#include "core/database/date_time_codec.h"
#include "core/utils/clock.h"
#include "core/utils/ids.h"

#include <QStringList>

#include <cstdint>

namespace {

// Reservation k belongs to guest k % 5,000, so guest 0 holds reservations 0, 5,000, 10,000 and so
// on.
constexpr int customerCount = 5'000;
// The rooms at the end of the list that the yearly loop leaves free. The showcase finds its first
// room with a literal rooms - 3, so the two numbers have to change together.
constexpr int showcaseRooms = 3;

// A fixed sequence, so that every build of the data holds the same stays.
class Draw
{
public:
    // A number from 0 to bound - 1; the bound must be above zero. The state wraps modulo 2^64,
    // which is well defined for unsigned integers, and the shift keeps the upper 31 bits, so the
    // result fits an int.
    int below(int bound)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % std::uint64_t(bound));
    }

private:
    // The fixed start value makes the sequence repeat; changing it, or adding a draw anywhere in
    // the loop, changes every later booking.
    std::uint64_t m_state = 20260619;
};

// What a room's position decides: its type name, its price per night and its capacity.
struct RoomKind {
    const char* type;
    qint64 price;
    int capacity;
};

// Types repeat every ten rooms: slots 0 to 5 are Standard, 6 to 8 Double, 9 Suite. Room index 27
// has slot 7 and is a Double at 30,000. Reservations call this again for their nightly rate, so it
// must give the same answer as when the room was inserted.
const RoomKind& kindOf(int index)
{
    static const RoomKind standard { "Standard", 20000, 2 };
    static const RoomKind twin { "Double", 30000, 3 };
    static const RoomKind suite { "Suite", 60000, 4 };
    const int slot = index % 10;
    return slot < 6 ? standard : slot < 9 ? twin : suite;
}

} // namespace

AppSession hotelSession(const AppSession& session)
{
    // The rights go into a copy; the caller's session keeps the ones it had.
    AppSession hotel = session;
    for (const char* code : { "hotel.view", "hotel.create", "hotel.update", "hotel.validate", "hotel.cancel", "sales.create",
                              "cash.create", "settings.update" })
        hotel.permissions.insert(QString::fromLatin1(code));
    return hotel;
}

HotelBenchData seedHotel(AppDatabase& database, const AppSession& session, int rooms)
{
    HotelBenchData data;
    const QString shop = session.establishment.id;
    const QString user = session.user.id;
    const QDateTime now = SystemClock().now();
    const QString stamp = DateTimeCodec::toSql(now);
    const QString today = HotelDay::fromDate(now.date());
    // Taken from the first organization row, so the database must already hold one.
    const QString currency =
        database.customSelect(QStringLiteral("SELECT currency_code FROM organizations LIMIT 1")).front().value(
            QStringLiteral("currency_code")).toString();
    // Existing sales stand in as the bills of past stays. With no sales in the database the list
    // stays empty and every sale_id below is written as NULL.
    QStringList saleIds;
    for (const SqlRow& row : database.customSelect(QStringLiteral("SELECT id FROM sales LIMIT 20000")))
        saleIds << row.value(QStringLiteral("id")).toString();
    // A given hour of a hotel day in the database's date format, used to place events in a
    // plausible order within the day: payments at 9, departures at 11, arrivals at 14, charges at
    // 20.
    const auto at = [](const QString& day, int hour) {
        return DateTimeCodec::toSql(QDateTime(HotelDay::toDate(day), QTime(hour, 0)));
    };
    Draw draw;

    // One transaction for all the rows, which spares a commit per statement and keeps a
    // half-written hotel out of the database if a statement throws.
    database.transaction([&] {
        for (int i = 0; i < customerCount; ++i) {
            data.customerIds.push_back(newId());
            database.customStatement(QStringLiteral("INSERT INTO customers (id, establishment_id, full_name, phone) VALUES (?, ?, ?, ?)"),
                                     { data.customerIds.back(), shop, QStringLiteral("Hôte %1").arg(i, 5, 10, QLatin1Char('0')),
                                       QStringLiteral("677%1").arg(i, 6, 10, QLatin1Char('0')) });
        }
        // Twenty rooms to a floor: index 25 gives floor 25 / 20 + 1 = 2 and position 25 % 20 + 1 =
        // 6, hence "206". Maintenance is tested before dirty, so index 116, which meets both
        // conditions, is under maintenance.
        for (int i = 0; i < rooms; ++i) {
            const RoomKind& kind = kindOf(i);
            data.roomIds.push_back(newId());
            database.customStatement(
                QStringLiteral("INSERT INTO hotel_rooms (id, establishment_id, room_number, room_type, capacity, "
                               "price_per_night, floor, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { data.roomIds.back(), shop, QStringLiteral("%1%2").arg(i / 20 + 1).arg(i % 20 + 1, 2, 10, QLatin1Char('0')),
                  QString::fromLatin1(kind.type), kind.capacity, kind.price, QString::number(i / 20 + 1),
                  i % 37 == 5 ? QStringLiteral("maintenance") : i % 4 == 0 ? QStringLiteral("dirty") : QStringLiteral("clean") });
        }
        // The product and the payment method are created before any booking, because the charge
        // and payment lambdas refer to their ids.
        data.minibarId = newId();
        database.customStatement(QStringLiteral("INSERT INTO products (id, establishment_id, name, sale_price, tax_rate_bp, "
                                                "is_stockable, product_type) VALUES (?, ?, 'Minibar', 2500, 0, 0, 'service')"),
                                 { data.minibarId, shop });
        data.cardMethodId = newId();
        database.customStatement(QStringLiteral("INSERT INTO payment_methods (id, establishment_id, name, code, affects_cash) "
                                                "VALUES (?, ?, 'Carte', 'card', 0)"),
                                 { data.cardMethodId, shop });
        // Bounds are days counted from today. The Festival, from -9 to -5, lies inside the
        // showcase stay that begins at -10, so that stay crosses a season's start and end.
        const struct {
            const char* name;
            int from;
            int to;
            qint64 price;
        } seasons[] = { { "Saison d'été", -120, -60, 35000 }, { "Festival", -9, -5, 40000 }, { "Printemps", 30, 90, 25000 } };
        for (const auto& season : seasons)
            database.customStatement(
                QStringLiteral("INSERT INTO hotel_seasons (id, establishment_id, name, start_day, end_day, price_per_night) "
                               "VALUES (?, ?, ?, ?, ?, ?)"),
                { newId(), shop, QString::fromUtf8(season.name), HotelDay::add(today, season.from),
                  HotelDay::add(today, season.to), season.price });

        // Writes one card payment and returns its id, which a deposit stores as its payment or its
        // refund.
        const auto payment = [&](const QString& customerId, qint64 amount, const QString& direction,
                                 const QString& reference, const QString& day) {
            const QString id = newId();
            database.customStatement(
                QStringLiteral("INSERT INTO payments (id, establishment_id, payment_method_id, amount, currency_code, "
                               "transaction_reference, payment_date, direction, party_type, party_id) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'customer', ?)"),
                { id, shop, data.cardMethodId, amount, currency, reference, at(day, 9), direction, customerId });
            return id;
        };
        // A refunded deposit makes two payments of the same amount on the same day, one in and one
        // out. For any other status the refund stays a null QVariant and refund_payment_id is
        // NULL.
        const auto deposit = [&](const QString& reservationId, const QString& customerId, const QString& number,
                                 const QString& status, const QVariant& saleId, const QString& day) {
            const QString paymentId = payment(customerId, 20000, QStringLiteral("in"), QStringLiteral("Arrhes ") + number, day);
            QVariant refund;
            if (status == HotelDepositStatus::refunded)
                refund = payment(customerId, 20000, QStringLiteral("out"), QStringLiteral("Remboursement arrhes ") + number, day);
            database.customStatement(
                QStringLiteral("INSERT INTO hotel_deposits (id, reservation_id, payment_id, amount, status, sale_id, "
                               "refund_payment_id, user_id) VALUES (?, ?, ?, 20000, ?, ?, ?, ?)"),
                { newId(), reservationId, paymentId, status, saleId, refund, user });
        };
        // A null saleId leaves the charge open on the stay; a sale id marks it as billed.
        const auto charge = [&](const QString& stayId, const QString& day, const QVariant& saleId) {
            database.customStatement(
                QStringLiteral("INSERT INTO hotel_charges (id, stay_id, product_id, description, quantity, unit_price, "
                               "charge_date, user_id, sale_id) VALUES (?, ?, ?, 'Minibar', 1000, 2500, ?, ?, ?)"),
                { newId(), stayId, data.minibarId, at(day, 20), user, saleId });
        };
        // An open stay has a NULL actual_check_out, and checkOut is then not read, which is why
        // the showcase can pass an empty string.
        const auto stay = [&](const QString& reservationId, const QString& checkIn, const QString& checkOut, bool closed,
                              const QVariant& saleId) {
            const QString id = newId();
            database.customStatement(
                QStringLiteral("INSERT INTO hotel_stays (id, establishment_id, reservation_id, actual_check_in, "
                               "actual_check_out, status, sale_id, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                { id, shop, reservationId, at(checkIn, 14), closed ? QVariant(at(checkOut, 11)) : QVariant(),
                  closed ? HotelStayStatus::checkedOut : HotelStayStatus::inHouse, saleId, user });
            return id;
        };
        // Numbers, inserts and returns one reservation. The expected amount is the room's plain
        // price times the nights, seasons left out: a Double for three nights gives 3 × 30,000 =
        // 90,000. The counter k starts at 0 while the printed number starts at 1, so k = 0 is
        // "…-000001". k is returned because the caller derives the sale, the room move and the
        // deposit from it.
        const auto reservation = [&](int roomIndex, const QString& checkIn, const QString& checkOut,
                                     const QString& status) {
            const int k = data.reservations++;
            const QString id = newId();
            const QString number = QStringLiteral("RES-2026-B01-%1").arg(k + 1, 6, 10, QLatin1Char('0'));
            const QString customerId = data.customerIds[std::size_t(k % customerCount)];
            const qint64 price = kindOf(roomIndex).price;
            const bool cancelled = status == HotelReservationStatus::cancelled || status == HotelReservationStatus::noShow;
            database.customStatement(
                QStringLiteral("INSERT INTO hotel_reservations (id, establishment_id, reservation_number, customer_id, "
                               "room_id, check_in, check_out, adults, nightly_rate, rate_plan, expected_amount, status, "
                               "source, user_id, cancel_reason, cancelled_at, created_at, updated_at) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'standard', ?, ?, 'Comptoir', ?, ?, ?, ?, ?)"),
                { id, shop, number, customerId, data.roomIds[std::size_t(roomIndex)], checkIn, checkOut, 1 + k % 2, price,
                  price * HotelDay::nights(checkIn, checkOut), status, user,
                  cancelled ? QVariant(QStringLiteral("Client empêché")) : QVariant(),
                  cancelled ? QVariant(at(checkIn, 18)) : QVariant(), at(HotelDay::add(checkIn, -10), 10),
                  at(HotelDay::add(checkIn, -10), 10) });
            return std::make_tuple(id, number, customerId, k);
        };

        // Days are compared as text here and below, which relies on their format sorting in date
        // order.
        const QString first = HotelDay::add(today, -365);
        const QString last = HotelDay::add(today, 60);
        for (int room = 0; room < rooms - showcaseRooms; ++room) {
            // Rooms start zero, one or two days into the period, so their bookings don't all begin
            // on the same day.
            QString cursor = HotelDay::add(first, room % 3);
            while (cursor < last) {
                const QString checkIn = cursor;
                // One to five nights. Each booking takes three draws: this one, the roll and the
                // gap. The roll is drawn even for a guest in house, who doesn't use it, so the
                // sequence doesn't depend on the status.
                const QString checkOut = HotelDay::add(checkIn, 1 + draw.below(5));
                const int roll = draw.below(100);
                QString status = HotelReservationStatus::confirmed;
                // A departure today already counts as past, and an arrival today as in house. Past
                // bookings split by roll into 0 to 5 cancelled, 6 to 9 no-show and the rest
                // checked out. For example, a check-in two days ago for three nights ends tomorrow
                // and is in house.
                if (checkOut <= today)
                    status = roll < 6    ? HotelReservationStatus::cancelled
                             : roll < 10 ? HotelReservationStatus::noShow
                                         : HotelReservationStatus::checkedOut;
                else if (checkIn <= today)
                    status = HotelReservationStatus::checkedIn;
                else if (roll < 5)
                    status = HotelReservationStatus::cancelled;
                const auto [id, number, customerId, k] = reservation(room, checkIn, checkOut, status);
                const bool closed = status == HotelReservationStatus::checkedOut;
                // The same k picks the same sale for the stay, its charges and its applied
                // deposit, so they all point to one bill.
                const QVariant saleId = closed && !saleIds.isEmpty() ? QVariant(saleIds[k % saleIds.size()]) : QVariant();
                if (closed || status == HotelReservationStatus::checkedIn) {
                    const QString stayId = stay(id, checkIn, checkOut, closed, saleId);
                    for (int c = 0; c < 2; ++c)
                        charge(stayId, checkIn, saleId);
                    // A move needs a night on each side of it, so one-night stays are skipped. The
                    // reservation keeps the room the guest ended in, and the move names the next
                    // one as the origin. That index is valid even for the last room of the loop,
                    // where it is the first showcase room.
                    if (closed && k % 100 == 0 && HotelDay::nights(checkIn, checkOut) > 1) {
                        // The guest slept the first night next door.
                        database.customStatement(
                            QStringLiteral("INSERT INTO hotel_room_moves (id, reservation_id, from_room_id, to_room_id, "
                                           "effective_day, keep_rate, user_id) VALUES (?, ?, ?, ?, ?, 1, ?)"),
                            { newId(), id, data.roomIds[std::size_t(room + 1)], data.roomIds[std::size_t(room)],
                              HotelDay::add(checkIn, 1), user });
                    }
                }
                // The deposit follows the booking's outcome, and held covers both guests in house
                // and confirmed arrivals. Only applied and retained deposits carry a sale.
                if (k % 3 == 0) {
                    const QString depositStatus = closed ? HotelDepositStatus::applied
                                                  : status == HotelReservationStatus::cancelled
                                                      ? HotelDepositStatus::refunded
                                                  : status == HotelReservationStatus::noShow ? HotelDepositStatus::retained
                                                                                           : HotelDepositStatus::held;
                    const bool billed = depositStatus == HotelDepositStatus::applied
                                        || depositStatus == HotelDepositStatus::retained;
                    deposit(id, customerId, number, depositStatus,
                            billed && !saleIds.isEmpty() ? QVariant(saleIds[k % saleIds.size()]) : QVariant(),
                            HotelDay::add(checkIn, -5));
                }
                // One time in three the room stays empty for a night; otherwise the next guest
                // arrives on the day of departure. The cursor moves at least one night each turn,
                // so the loop ends.
                cursor = HotelDay::add(checkOut, draw.below(3) == 0 ? 1 : 0);
            }
        }

        // The showcase: in the first of the last three rooms ten days ago, then the second, then
        // the third (priced by the third room from then on).
        const int a = rooms - 3;
        const QString checkIn = HotelDay::add(today, -10);
        // Booked under the last room, where the guest ends up. With 200 rooms that is index 199, a
        // Suite, so the expected amount is 14 × 60,000 = 840,000. The function needs at least
        // three rooms for these indexes to exist.
        const auto [id, number, customerId, k] =
            reservation(a + 2, checkIn, HotelDay::add(today, 4), HotelReservationStatus::checkedIn);
        Q_UNUSED(k);
        data.showcaseReservationId = id;
        database.customStatement(QStringLiteral("INSERT INTO hotel_room_moves (id, reservation_id, from_room_id, to_room_id, "
                                                "effective_day, keep_rate, user_id, created_at) VALUES (?, ?, ?, ?, ?, 1, ?, ?)"),
                                 { newId(), id, data.roomIds[std::size_t(a)], data.roomIds[std::size_t(a + 1)],
                                   HotelDay::add(today, -7), user, at(HotelDay::add(today, -7), 12) });
        // The second move has keep_rate 0 where the first has 1. The 14 nights divide into three
        // in the first room (days -10 to -8), four in the second (-7 to -4) and seven in the third
        // (-3 to 3).
        database.customStatement(QStringLiteral("INSERT INTO hotel_room_moves (id, reservation_id, from_room_id, to_room_id, "
                                                "effective_day, keep_rate, user_id, created_at) VALUES (?, ?, ?, ?, ?, 0, ?, ?)"),
                                 { newId(), id, data.roomIds[std::size_t(a + 1)], data.roomIds[std::size_t(a + 2)],
                                   HotelDay::add(today, -3), user, at(HotelDay::add(today, -3), 12) });
        const QString stayId = stay(id, checkIn, QString(), false, QVariant());
        // Three charges a day, as c / 3 runs from 0 to 9: the first falls on the arrival day, the
        // last on yesterday.
        for (int c = 0; c < 30; ++c)
            charge(stayId, HotelDay::add(checkIn, c / 3), QVariant());
        // One deposit is paid on the arrival day and one the day before.
        for (int d = 0; d < 2; ++d)
            deposit(id, customerId, number, HotelDepositStatus::held, QVariant(), HotelDay::add(checkIn, -d));
    });
    return data;
}
