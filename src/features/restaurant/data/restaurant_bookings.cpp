// Table bookings: creating, editing, closing and seating them, and the bookings of one day.

#include "features/restaurant/data/restaurant_service.h"
#include "features/restaurant/data/restaurant_entities.h"

#include "core/database/database_error.h"
#include "core/database/date_time_conditions.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

#include <stdexcept>

namespace {

// Writes table bookings, turns them into orders and lists one day of them. Each write checks the
// session's permission first, then does its work in one transaction, where the row is changed
// through m_writes and logged through m_logger, so a failure undoes both. Editing, closing and
// seating re-read the booking inside that transaction with openBooking, which lets only a booked
// one through. A clash of two bookings is not searched for here: the database refuses it and
// guardOverlap rewords the error. For the list, watchBookings builds the query and bookingsOf
// decodes its rows by the same "b" and "t" prefixes.
const QString bookingEntity = QStringLiteral("restaurant_reservation");

nlohmann::ordered_json rowJson(const RestaurantReservation& booking) { return booking.toJson(); }

} // namespace

// Runs before the transaction is opened, so a bad draft costs no database work. The first failing
// check decides the message. The start time is not looked at; startsInThePast answers that
// question separately.
void RestaurantService::validateBooking(const TableBookingDraft& draft)
{
    if (draft.customerName.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom du client est obligatoire.")));
    if (draft.covers < 1)
        throw ValidationException(tr(QStringLiteral("Le nombre de couverts doit être positif.")));
    // Both limits are accepted: 15 and 720 minutes pass, 14 and 721 are refused.
    if (draft.durationMinutes < 15 || draft.durationMinutes > 720)
        throw ValidationException(tr(QStringLiteral("Durée invalide.")));
}

// Compares with the start of the current minute, so a booking for right now is not late. At
// 14:30:45 the limit is 14:30:00: a start at 14:30 is accepted as present, one at 14:29 is past.
bool RestaurantService::startsInThePast(const QDateTime& start) const
{
    QDateTime minute = m_clock.now();
    // QTime built from hour and minute alone has zero seconds and milliseconds, which is what does
    // the rounding down.
    minute.setTime(QTime(minute.time().hour(), minute.time().minute()));
    return start < minute;
}

// An exact fit passes: a table of 4 takes 4 covers and refuses 5.
void RestaurantService::requireSeats(const RestaurantTable& table, qint64 covers)
{
    if (table.capacity < covers)
        throw BusinessException(tr(QStringLiteral("La table {a} compte {b} places."),
                                   { { QStringLiteral("a"), table.tableNumber }, { QStringLiteral("b"), table.capacity } }));
}

// A booking may be taken without a table, and then there is nothing to check; seatBooking insists
// on one later. Called inside the caller's transaction, so the table is read in the same unit of
// work that writes the booking.
void RestaurantService::checkBookingTable(const AppSession& session, const TableBookingDraft& draft)
{
    if (!draft.tableId)
        return;
    const std::optional<RestaurantTable> table = activeTable(session, *draft.tableId);
    if (!table)
        throw BusinessException(tr(QStringLiteral("Table indisponible.")));
    requireSeats(*table, draft.covers);
}

// Has to wrap the whole transaction, not sit inside it: the error leaves the transaction first,
// which rolls it back, and is reworded only afterwards.
RestaurantReservation RestaurantService::guardOverlap(const std::function<RestaurantReservation()>& action)
{
    try {
        return action();
    } catch (const DatabaseError& failure) {
        // The match is on the text of the database message, so the name "table_overlap" in the
        // schema and this string must change together.
        if (failure.message().contains(QStringLiteral("table_overlap")))
            throw BusinessException(tr(QStringLiteral("Cette table est déjà réservée sur ce créneau.")));
        // The bare throw passes on the same exception, so other database errors reach the caller
        // unchanged.
        throw;
    }
}

// The gate for each change to an existing booking. The status is read at the moment of the call,
// so callers use it inside their transaction; the returned row also serves as the state before the
// change.
RestaurantReservation RestaurantService::openBooking(const QString& bookingId)
{
    const RestaurantReservation booking = m_database.restaurantReservations().existingById(bookingId);
    if (booking.status != BookingStatus::booked)
        throw BusinessException(tr(QStringLiteral("Cette réservation est clôturée.")));
    return booking;
}

RestaurantReservation RestaurantService::createBooking(const AppSession& session, const TableBookingDraft& draft)
{
    session.require(QStringLiteral("restaurant.create"));
    validateBooking(draft);
    return guardOverlap([&] {
        return m_database.transaction([&] {
            checkBookingTable(session, draft);
            // One clock reading for both timestamps, so a new booking has equal creation and
            // update times.
            const QDateTime now = m_clock.now();
            RestaurantReservationsCompanion values = RestaurantReservationsCompanion::insert(
                newId(), session.establishment.id, draft.customerName.trimmed(), draft.reservedAt, session.user.id);
            values.tableId = draft.tableId;
            values.phone = trimmedOrAbsent(draft.phone);
            values.covers = draft.covers;
            values.durationMinutes = draft.durationMinutes;
            values.notes = trimmedOrAbsent(draft.notes);
            values.createdAt = now;
            values.updatedAt = now;
            const RestaurantReservation booking =
                m_writes.insert(m_database.restaurantReservations(), values, session.deviceId, bookingEntity);
            // The log takes the row that the insert returned, not the draft, so it shows the
            // trimmed name and the generated id.
            m_logger.log(session, QStringLiteral("create"), bookingEntity,
                         { .entityId = booking.id, .newValues = rowJson(booking) });
            return booking;
        });
    });
}

// Overwrites the draft's fields and leaves the status, the order link and the cancel reason out of
// the change. A new time, duration or table can clash with another booking, hence the same guard
// as for creation.
RestaurantReservation RestaurantService::updateBooking(const AppSession& session, const QString& bookingId,
                                                       const TableBookingDraft& draft)
{
    session.require(QStringLiteral("restaurant.create"));
    validateBooking(draft);
    return guardOverlap([&] {
        return m_database.transaction([&] {
            // Read before the update, both to refuse a closed booking and to keep the old values
            // for the log.
            const RestaurantReservation before = openBooking(bookingId);
            checkBookingTable(session, draft);
            RestaurantReservationsCompanion change;
            change.tableId = draft.tableId;
            change.customerName = draft.customerName.trimmed();
            change.phone = trimmedOrAbsent(draft.phone);
            change.covers = draft.covers;
            change.reservedAt = draft.reservedAt;
            change.durationMinutes = draft.durationMinutes;
            change.notes = trimmedOrAbsent(draft.notes);
            const RestaurantReservation after =
                m_writes.update(m_database.restaurantReservations(), bookingId, change, session.deviceId, bookingEntity);
            m_logger.log(session, QStringLiteral("update"), bookingEntity,
                         { .entityId = bookingId, .oldValues = rowJson(before), .newValues = rowJson(after) });
            return after;
        });
    });
}

// Ends a booking without seating it, either as cancelled or as a no-show. A cancellation must
// carry a reason, while a no-show may go without one.
void RestaurantService::closeBooking(const AppSession& session, const QString& bookingId,
                                     const std::optional<QString>& reason, const QString& status)
{
    session.require(QStringLiteral("restaurant.create"));
    // A wrong status is a mistake of the calling code, not of the user, so it raises a plain C++
    // exception with no translated message.
    if (status != BookingStatus::cancelled && status != BookingStatus::noShow)
        throw std::invalid_argument("status");
    const std::optional<QString> normalised = trimmedOrAbsent(reason);
    if (status == BookingStatus::cancelled && !normalised)
        throw ValidationException(tr(QStringLiteral("Le motif d'annulation est obligatoire.")));
    m_database.transaction([&] {
        // Called for its check alone: it throws when the booking is already closed or seated, so a
        // second closing cannot replace the first reason.
        openBooking(bookingId);
        RestaurantReservationsCompanion change;
        change.status = status;
        change.cancelReason = normalised;
        m_writes.update(m_database.restaurantReservations(), bookingId, change, session.deviceId, bookingEntity);
        // The status doubles as the logged action. A no-show without a reason is logged with a
        // null reason.
        m_logger.log(session, status, bookingEntity,
                     { .entityId = bookingId, .newValues = nlohmann::ordered_json { { "reason", jsonText(normalised) } } });
    });
}

// Opens an order for the party and ties the booking to it in one transaction, so that a failed
// booking update does not leave the order behind.
RestaurantOrder RestaurantService::seatBooking(const AppSession& session, const QString& bookingId,
                                               const std::optional<QString>& tableId)
{
    session.require(QStringLiteral("restaurant.create"));
    return m_database.transaction([&] {
        const RestaurantReservation booking = openBooking(bookingId);
        // The table passed in wins over the booked one: booked on A and seated with B gives B, and
        // the booking row is moved to B below. Without either, seating is refused.
        const std::optional<QString> table = tableId ? tableId : booking.tableId;
        if (!table)
            throw ValidationException(tr(QStringLiteral("Choisissez une table.")));
        const RestaurantOrder order =
            openOrder(session, int(booking.covers), table, QStringLiteral("Réservation ") + booking.customerName);
        RestaurantReservationsCompanion change;
        change.tableId = table;
        change.status = BookingStatus::seated;
        change.orderId = std::optional<QString>(order.id);
        m_writes.update(m_database.restaurantReservations(), bookingId, change, session.deviceId, bookingEntity);
        m_logger.log(session, QStringLiteral("seat"), bookingEntity,
                     { .entityId = bookingId,
                       .newValues = nlohmann::ordered_json { { "order", order.orderNumber.toStdString() } } });
        return order;
    });
}

// Bookings of each status are returned, closed ones included, and the left join keeps those
// without a table.
WatchedQuery* RestaurantService::watchBookings(const QString& establishmentId, const QDate& day, QObject* parent)
{
    // Midnight to the next midnight of the calendar, local time: 23 or 25 hours on the days the
    // clocks change.
    const SqlCondition window = dateTimeWithin(QStringLiteral("b.reserved_at"), QDateTime(day, QTime(0, 0)),
                                               QDateTime(day.addDays(1), QTime(0, 0)));
    // The establishment comes first because its marker stands before the window's markers in the
    // SQL; the two orders must stay in step.
    SqlParams params { establishmentId };
    params.append(window.params);
    return m_database.watch(QStringLiteral("SELECT %1, %2 FROM restaurant_reservations b "
                                           "LEFT JOIN restaurant_tables t ON t.id = b.table_id "
                                           "WHERE b.establishment_id = ? AND %3 ORDER BY julianday(b.reserved_at), b.rowid")
                                .arg(m_database.restaurantReservations().prefixedColumns(QStringLiteral("b")),
                                     m_database.restaurantTables().prefixedColumns(QStringLiteral("t")), window.sql),
                            params, parent);
}

std::vector<TableBookingView> RestaurantService::bookingsOf(const WatchedQuery& query)
{
    std::vector<TableBookingView> views;
    for (const SqlRow& row : query.rows()) {
        TableBookingView view { .booking = RestaurantReservation::fromRow(row, QStringLiteral("b")) };
        // A null table id means that the left join found no table, so view.table stays empty
        // instead of being decoded from null columns.
        if (!row.value(QStringLiteral("t.id")).isNull())
            view.table = RestaurantTable::fromRow(row, QStringLiteral("t"));
        views.push_back(view);
    }
    return views;
}
