// A reservation changing room: before arrival the reservation takes the new room (and a new rate
// when asked); in house a move row says from which night the guest sleeps in the new room and
// how the following nights are priced, the nights already spent staying billed where they were.

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <algorithm>

// Checks the new room, then follows one of two paths by status. Before arrival the reservation
// itself changes, with its rate plan unless the rate is kept; in house a move row is added and the
// reservation's own rate plan stays. Every refusal comes before the first write, and the writes
// share one transaction. expectedAmount is a forecast here: checkOut plans the nights again and
// overwrites it.
void HotelService::moveRoom(const AppSession& session, const QString& reservationId, const QString& targetRoomId,
                            bool keepRate, const std::optional<qint64>& negotiatedRate)
{
    session.require(QStringLiteral("hotel.validate"));
    if (negotiatedRate && *negotiatedRate < 0)
        throw ValidationException(tr(QStringLiteral("Tarif invalide.")));
    // A kept rate has no rate after the move.
    const std::optional<qint64> rateAfter = keepRate ? std::nullopt : negotiatedRate;
    m_database.transaction([&] {
        const HotelReservation current = reservation(session.establishment.id, reservationId);
        if (current.status != HotelReservationStatus::confirmed && current.status != HotelReservationStatus::checkedIn)
            throw BusinessException(tr(QStringLiteral("Cette réservation est clôturée.")));
        // The same room ends the call with nothing written or logged, even if a new rate was
        // passed.
        if (targetRoomId == current.roomId)
            return;
        const HotelRoom former = room(session.establishment.id, current.roomId);
        const HotelRoom target = room(session.establishment.id, targetRoomId);
        checkRoomUsable(target, int(current.adults + current.children));

        const bool inHouseNow = current.status == HotelReservationStatus::checkedIn;
        const QString day = today();
        QString from = current.checkIn;
        QString to = current.checkOut;
        // In house, the new room is needed from tonight. A guest due out on the 12th and still
        // there on the 12th gets the 13th as end, so the range checked holds at least one night.
        if (inHouseNow) {
            from = day;
            if (to <= day)
                to = HotelDay::add(day, 1);
        }
        ensureAvailable(target, from, to, current.id);
        // Asked only for a guest who moves in now; before arrival, whoever occupies the room today
        // may have left by then.
        if (inHouseNow && inHouse(target.id))
            throw BusinessException(tr(QStringLiteral("La chambre {a} est occupée."), { { QStringLiteral("a"), target.roomNumber } }));

        HotelReservation moved = current;
        moved.roomId = target.id;
        HotelReservationsCompanion changes;
        changes.roomId = target.id;
        if (inHouseNow) {
            // The move never starts before the booked arrival: today the 9th with checkIn on the
            // 10th gives the 10th.
            HotelRoomMovesCompanion move = HotelRoomMovesCompanion::insert(
                newId(), current.id, former.id, target.id, std::max(day, current.checkIn), session.user.id);
            move.keepRate = keepRate;
            move.rateAfter = rateAfter;
            const QDateTime now = m_clock.now();
            move.createdAt = now;
            move.updatedAt = now;
            m_writes.insert(m_database.hotelRoomMoves(), move, session.deviceId, HotelEntity::roomMove);
            // The move row has to be written first, since the plan is drawn from the room moves
            // too.
            changes.expectedAmount = sum(planFor(moved, HotelDay::nights(current.checkIn, to)));
        } else if (!keepRate) {
            // Without a negotiated rate the reservation returns to standard pricing, even if it
            // had a fixed rate before.
            moved.ratePlan = rateAfter ? HotelRatePlan::fixed : HotelRatePlan::standard;
            if (rateAfter)
                moved.nightlyRate = *rateAfter;
            const std::vector<NightSegment> segments = planFor(moved, HotelDay::nights(current.checkIn, current.checkOut));
            changes.ratePlan = moved.ratePlan;
            // Under standard pricing the stored rate is that of the first segment, so the plan
            // must hold at least one.
            changes.nightlyRate = rateAfter ? *rateAfter : segments.front().rate;
            changes.expectedAmount = sum(segments);
        }
        m_writes.update(m_database.hotelReservations(), current.id, changes, session.deviceId, HotelEntity::reservation);

        // Before arrival the guest has not used the former room, so its status is left alone.
        if (inHouseNow) {
            HotelRoomsCompanion dirty;
            dirty.status = HotelRoomStatus::dirty;
            m_writes.update(m_database.hotelRooms(), former.id, dirty, session.deviceId, HotelEntity::room);
        }
        m_logger.log(session, QStringLiteral("move_room"), HotelEntity::reservation,
                     { .entityId = current.id,
                       .oldValues = nlohmann::ordered_json { { "room", former.roomNumber.toStdString() } },
                       .newValues = nlohmann::ordered_json {
                           { "room", target.roomNumber.toStdString() },
                           { "keep_rate", keepRate },
                           { "rate_after", rateAfter ? nlohmann::ordered_json(*rateAfter) : nlohmann::ordered_json() } } });
    });
}
