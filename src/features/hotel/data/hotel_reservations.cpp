// Reservations: creation and change with every check in its order, the availability rule
// (open reservations block the nights of [arrival, departure)), and the arrival that opens a stay.

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/keyed_id.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"


namespace {

// Takes a reservation from draft to arrival while guarding the nights of its room. Creation,
// change and arrival each check the permission first, then read, test, price, write and log inside
// one transaction, so the availability test and the write belong together. conflicts() and
// availableRooms() share this status list and must agree on what blocks a night. Amounts come from
// plan() or planFor() and are stored on the reservation, so a change of dates, room or rate has to
// compute them again.
const QString openStatuses = QStringLiteral("('confirmed', 'checked_in')");

// Needs no room, so it runs before the transaction; the capacity is compared later by
// checkRoomUsable().
void checkPersons(const ReservationDraft& draft)
{
    if (draft.adults < 1 || draft.children < 0)
        throw ValidationException(tr(QStringLiteral("Nombre de personnes invalide.")));
}

// Zero is accepted: a night may be free.
void checkRate(qint64 rate)
{
    if (rate < 0)
        throw ValidationException(tr(QStringLiteral("Tarif invalide.")));
}

[[noreturn]] void pastArrival()
{
    throw ValidationException(tr(QStringLiteral("L'arrivée ne peut pas être dans le passé.")));
}

} // namespace

// Validity comes first, because comparing the two texts means something only for well-formed days.
// Equal days are refused, as they hold no night.
void HotelService::validateDates(const QString& arrival, const QString& departure)
{
    if (!HotelDay::isValid(arrival) || !HotelDay::isValid(departure))
        throw ValidationException(tr(QStringLiteral("Dates invalides.")));
    if (departure <= arrival)
        throw ValidationException(tr(QStringLiteral("Le départ doit être postérieur à l'arrivée (au moins une nuit).")));
}

// An id that belongs to another establishment is treated as unknown. The status is not looked at,
// so callers test it themselves.
HotelReservation HotelService::reservation(const QString& establishmentId, const QString& id)
{
    std::optional<HotelReservation> found = m_database.hotelReservations().selectOne(
        QStringLiteral("id = ? AND establishment_id = ?"), { id, establishmentId });
    if (!found)
        unknownRow(QStringLiteral("hotel_reservations"), id);
    return *found;
}

Customer HotelService::customer(const QString& establishmentId, const QString& id)
{
    std::optional<Customer> found =
        m_database.customers().selectOne(QStringLiteral("id = ? AND establishment_id = ?"), { id, establishmentId });
    if (!found)
        unknownRow(QStringLiteral("customers"), id);
    return *found;
}

// Two stays clash when each begins before the other ends; the departure day itself is free. With a
// booking from day 10 to 12, a request from 12 to 14 passes since 12 > 12 is false, while one from
// 11 to 13 clashes since 10 < 13 and 12 > 11.
std::vector<HotelReservation> HotelService::conflicts(const QString& roomId, const QString& arrival,
                                                      const QString& departure, const std::optional<QString>& except)
{
    QString where = QStringLiteral("room_id = ? AND deleted_at IS NULL AND status IN %1 AND check_in < ? "
                                   "AND check_out > ?")
                        .arg(openStatuses);
    // The order follows the markers: check_in is held against the departure and check_out against
    // the arrival.
    SqlParams params { roomId, departure, arrival };
    // A reservation being changed would otherwise clash with its own stored nights.
    if (except) {
        where += QStringLiteral(" AND id <> ?");
        params << *except;
    }
    return m_database.hotelReservations().select(where, params);
}

// Returns silently when the room is free. With several conflicts, only the first one returned is
// named.
void HotelService::ensureAvailable(const HotelRoom& room, const QString& arrival, const QString& departure,
                                   const std::optional<QString>& except)
{
    const std::vector<HotelReservation> found = conflicts(room.id, arrival, departure, except);
    if (found.empty())
        return;
    const HotelReservation& first = found.front();
    throw BusinessException(tr(QStringLiteral("La chambre {a} est déjà réservée du {b} au {c} ({d})."),
                               { { QStringLiteral("a"), room.roomNumber },
                                 { QStringLiteral("b"), HotelDay::display(first.checkIn) },
                                 { QStringLiteral("c"), HotelDay::display(first.checkOut) },
                                 { QStringLiteral("d"), first.reservationNumber } }));
}

std::vector<HotelRoom> HotelService::availableRooms(const QString& establishmentId, const QString& arrival,
                                                    const QString& departure, const std::optional<QString>& except)
{
    // The sellable rooms less those in maintenance and those with a conflicting reservation, in
    // one statement; the conflict test is the one of conflicts().
    const QString sql = QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND status NOT IN ('inactive', "
                                       "'maintenance') AND NOT EXISTS (SELECT 1 FROM hotel_reservations x "
                                       "WHERE x.room_id = hotel_rooms.id AND x.deleted_at IS NULL AND x.status IN %1 "
                                       "AND x.check_in < ? AND x.check_out > ? AND x.id IS NOT ?)")
                            .arg(openStatuses);
    // A null exception still works because SQLite's IS NOT treats null as a value, so it is true
    // for each real id. With <> the comparison would be null, no conflict would be found and
    // booked rooms would be listed as free.
    return m_database.hotelRooms().select(sql, { establishmentId, departure, arrival, except ? QVariant(*except) : QVariant() },
                                          QStringLiteral("room_number, rowid"));
}

// Books a room for a new stay. Under the fixed plan the rate comes from the draft or the room;
// under the standard plan a rate typed in the draft is ignored and the seasons decide.
HotelReservation HotelService::createReservation(const AppSession& session, const ReservationDraft& draft)
{
    session.require(QStringLiteral("hotel.create"));
    validateDates(draft.checkIn, draft.checkOut);
    // Arriving today is allowed.
    if (draft.checkIn < today())
        pastArrival();
    checkPersons(draft);
    return m_database.transaction([&] {
        const HotelRoom chosen = room(session.establishment.id, draft.roomId);
        // Children count as much as adults: 2 adults and 2 children need a capacity of 4.
        checkRoomUsable(chosen, draft.adults + draft.children);
        // Called only for its exception when the customer is unknown; the result is not used.
        customer(session.establishment.id, draft.customerId);
        ensureAvailable(chosen, draft.checkIn, draft.checkOut, std::nullopt);
        const bool fixed = draft.ratePlan == HotelRatePlan::fixed;
        // A fixed plan with no rate typed freezes the room's own price, not a season's.
        const std::optional<qint64> fixedRate =
            fixed ? std::optional<qint64>(draft.nightlyRate.value_or(chosen.pricePerNight)) : std::nullopt;
        const std::vector<NightSegment> segments = plan(draft.checkIn, session.establishment.id,
                                                        HotelDay::nights(draft.checkIn, draft.checkOut), chosen.id,
                                                        fixedRate);
        // Under the standard plan this is only the first night's rate, while the expected amount
        // covers all nights. Two nights at 80 and one at 100 store 80 here and 260 as the total.
        const qint64 nightlyRate = fixed ? *fixedRate : segments.front().rate;
        checkRate(nightlyRate);

        const QDateTime now = m_clock.now();
        // The number is drawn after the checks, so a refused draft never gets this far.
        const QString number = m_numbering.next(now, session.deviceShortCode, QStringLiteral("hotel_reservation"),
                                                session.establishment.id);
        HotelReservationsCompanion values = HotelReservationsCompanion::insert(
            newId(), session.establishment.id, number, draft.customerId, chosen.id, draft.checkIn, draft.checkOut,
            nightlyRate, sum(segments), session.user.id);
        values.adults = draft.adults;
        values.children = draft.children;
        values.ratePlan = draft.ratePlan;
        values.source = trimmedOrAbsent(draft.source);
        values.notes = trimmedOrAbsent(draft.notes);
        values.createdAt = now;
        values.updatedAt = now;
        const HotelReservation created =
            m_writes.insert(m_database.hotelReservations(), values, session.deviceId, HotelEntity::reservation);
        m_logger.log(session, QStringLiteral("create"), HotelEntity::reservation,
                     { .entityId = created.id, .newValues = created.toJson() });
        return created;
    });
}

// Changes an open reservation under two sets of rules. Before arrival the customer, room and dates
// may change; once the guest is installed the arrival, room and customer stay, and only the
// departure, persons, rate, source and notes can move.
HotelReservation HotelService::updateReservation(const AppSession& session, const QString& reservationId,
                                                 const ReservationDraft& draft)
{
    session.require(QStringLiteral("hotel.create"));
    validateDates(draft.checkIn, draft.checkOut);
    checkPersons(draft);
    return m_database.transaction([&] {
        const HotelReservation old = reservation(session.establishment.id, reservationId);
        if (!HotelReservationStatus::isOpen(old.status))
            throw BusinessException(tr(QStringLiteral("Cette réservation est clôturée.")));
        const bool installed = old.status == HotelReservationStatus::checkedIn;
        // Taken once, so the comparisons below agree even if midnight passes meanwhile.
        const QString day = today();
        if (installed) {
            if (draft.checkIn != old.checkIn)
                throw ValidationException(tr(QStringLiteral("L'arrivée d'un séjour en cours ne peut pas être modifiée.")));
            if (draft.roomId != old.roomId)
                throw ValidationException(
                    tr(QStringLiteral("Utilisez « Changer de chambre » pour un client déjà installé.")));
            // Leaving today is still accepted for an installed guest.
            if (draft.checkOut < day)
                throw ValidationException(tr(QStringLiteral("Le départ prévu ne peut pas être dans le passé.")));
        } else if (draft.checkIn < day && draft.checkIn != old.checkIn) {
            pastArrival();
        }
        const HotelRoom chosen = room(session.establishment.id, draft.roomId);
        checkRoomUsable(chosen, draft.adults + draft.children);
        // For an installed guest the draft's customer is neither checked nor written.
        if (!installed)
            customer(session.establishment.id, draft.customerId);
        ensureAvailable(chosen, draft.checkIn, draft.checkOut, reservationId);
        // A draft without a rate keeps the stored one.
        const qint64 fixedRate = draft.nightlyRate.value_or(old.nightlyRate);
        checkRate(fixedRate);

        // planFor() reads the dates, room and rate from the reservation it is given, so the draft
        // is laid over a copy to price the change before it is written.
        HotelReservation planned = old;
        planned.roomId = chosen.id;
        planned.checkIn = draft.checkIn;
        planned.checkOut = draft.checkOut;
        planned.ratePlan = draft.ratePlan;
        planned.nightlyRate = fixedRate;
        const std::vector<NightSegment> segments =
            planFor(planned, HotelDay::nights(draft.checkIn, draft.checkOut));
        // Only here does the first night's rate replace nightlyRate. For an installed guest that
        // field keeps the typed or stored rate, while the expected amount is still computed from
        // the segments.
        const bool repriced = draft.ratePlan == HotelRatePlan::standard && !installed;

        HotelReservationsCompanion change;
        if (!installed)
            change.customerId = draft.customerId;
        change.roomId = chosen.id;
        change.checkIn = draft.checkIn;
        change.checkOut = draft.checkOut;
        change.adults = draft.adults;
        change.children = draft.children;
        change.nightlyRate = repriced ? segments.front().rate : fixedRate;
        change.ratePlan = draft.ratePlan;
        change.expectedAmount = sum(segments);
        change.source = trimmedOrAbsent(draft.source);
        change.notes = trimmedOrAbsent(draft.notes);
        const HotelReservation updated = m_writes.update(m_database.hotelReservations(), reservationId, change,
                                                         session.deviceId, HotelEntity::reservation);
        m_logger.log(session, QStringLiteral("update"), HotelEntity::reservation,
                     { .entityId = reservationId, .oldValues = old.toJson(), .newValues = updated.toJson() });
        return updated;
    });
}

// Turns a confirmed reservation into a stay: the stay is inserted, then the reservation takes the
// real arrival day, a new expected amount and the checked-in status, all in one transaction.
HotelStay HotelService::checkIn(const AppSession& session, const QString& reservationId)
{
    session.require(QStringLiteral("hotel.validate"));
    return m_database.transaction([&] {
        const HotelReservation booked = reservation(session.establishment.id, reservationId);
        if (booked.status != HotelReservationStatus::confirmed)
            throw BusinessException(tr(QStringLiteral("Cette réservation n'attend pas d'arrivée.")));
        const QString day = today();
        if (day < booked.checkIn)
            throw BusinessException(tr(QStringLiteral("Arrivée prévue le {a} : avancez d'abord la date de la réservation."),
                                       { { QStringLiteral("a"), HotelDay::display(booked.checkIn) } }));
        // Refusing the departure day as well leaves at least one night to price.
        if (day >= booked.checkOut)
            throw BusinessException(tr(QStringLiteral("La date de départ est dépassée : modifiez la réservation ou "
                                                      "constatez la non-présentation.")));
        const HotelRoom bookedRoom = room(session.establishment.id, booked.roomId);
        checkRoomUsable(bookedRoom, int(booked.adults + booked.children));
        // Looks at the status and not the dates. A guest due out on day 12 but still there on day
        // 12 no longer blocks that night in conflicts(), yet the room is not free.
        if (const std::optional<HotelReservation> occupant = inHouse(bookedRoom.id))
            throw BusinessException(tr(QStringLiteral("La chambre {a} est encore occupée ({b})."),
                                       { { QStringLiteral("a"), bookedRoom.roomNumber },
                                         { QStringLiteral("b"), occupant->reservationNumber } }));
        // Two reservations of the room made on two computers apart are both kept until one is
        // moved: the other's guest is named before the schema's rule refuses the arrival.
        ensureAvailable(bookedRoom, day, booked.checkOut, booked.id);

        const QDateTime now = m_clock.now();
        HotelStaysCompanion values =
            HotelStaysCompanion::insert(keyedId(m_database, QStringLiteral("hotel_stays"), { QStringLiteral("reservation_id") }, { booked.id }),
                                        session.establishment.id, booked.id, now, session.user.id);
        values.createdAt = now;
        values.updatedAt = now;
        const HotelStay stay = m_writes.insert(m_database.hotelStays(), values, session.deviceId, HotelEntity::stay);

        // A late arrival gives up the missed nights. Booked from day 10 to 13 at 80 and arriving
        // on day 11, the guest is expected to pay 2 nights, 160 and not 240. The copy carries the
        // new day because planFor() counts from it; with the old one it would price nights 10 and
        // 11 instead of 11 and 12.
        HotelReservation arrived = booked;
        arrived.checkIn = day;
        HotelReservationsCompanion change;
        change.checkIn = day;
        change.expectedAmount = sum(planFor(arrived, HotelDay::nights(day, booked.checkOut)));
        change.status = HotelReservationStatus::checkedIn;
        m_writes.update(m_database.hotelReservations(), booked.id, change, session.deviceId, HotelEntity::reservation);
        m_logger.log(session, QStringLiteral("check_in"), HotelEntity::reservation,
                     { .entityId = booked.id,
                       .newValues = nlohmann::ordered_json { { "room", bookedRoom.roomNumber.toStdString() } } });
        return stay;
    });
}
