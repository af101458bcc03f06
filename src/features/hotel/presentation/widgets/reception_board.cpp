/*
 * Derives what the reception screen shows from the board's entries, the current day and the
 * session's rights, without changing any of them. Each function builds its result afresh and
 * shares no state with the others; roomCardContent takes its chip from occupancyLook. Days are
 * compared as text, so they must be in a form whose text order is the calendar order.
 */
#include "features/hotel/presentation/widgets/reception_board.h"

#include "core/i18n/translation.h"

ReceptionCounts receptionCounts(const std::vector<RoomBoardEntry>& board)
{
    ReceptionCounts counts;
    for (const RoomBoardEntry& entry : board) {
        const QString& status = entry.room.status;
        // A guest in house counts as occupied even when the room is in maintenance. The tests
        // below are independent: a dirty, empty room with an arrival raises free, arrivals and
        // dirty by one each.
        if (entry.inHouse)
            ++counts.occupied;
        else if (status != HotelRoomStatus::maintenance)
            ++counts.free;
        if (entry.arrival)
            ++counts.arrivals;
        if (status == HotelRoomStatus::dirty)
            ++counts.dirty;
        if (status == HotelRoomStatus::maintenance)
            ++counts.maintenance;
    }
    return counts;
}

// The labels are returned untranslated, so the code that shows a look has to pass them through
// ::tr.
HotelStatusLook occupancyLook(RoomOccupancy occupancy)
{
    switch (occupancy) {
    case RoomOccupancy::free:
        return { QStringLiteral("Libre"), HotelColors::green };
    case RoomOccupancy::arriving:
        return { QStringLiteral("Arrivée attendue"), HotelColors::blue };
    case RoomOccupancy::occupied:
        return { QStringLiteral("Occupée"), HotelColors::orange };
    case RoomOccupancy::departing:
        return { QStringLiteral("Départ aujourd'hui"), HotelColors::deepOrange };
    case RoomOccupancy::overdue:
        return { QStringLiteral("Départ dépassé"), HotelColors::red };
    }
    // Reached only by a value that is none of the enumerators above.
    return { QString(), HotelColors::grey };
}

std::vector<FloorGroup> floorGroups(const std::vector<RoomBoardEntry>& board)
{
    std::vector<QString> keys;
    std::vector<FloorGroup> groups;
    bool anyFloor = false;
    for (std::size_t index = 0; index < board.size(); ++index) {
        // A missing floor and an empty one give the same key and so share a group.
        const QString key = board[index].room.floor.value_or(QString());
        anyFloor = anyFloor || !key.isEmpty();
        std::size_t group = 0;
        // `keys` and `groups` grow together, so one index serves both. Floors 2, 1, 2 give the
        // group of floor 2 with entries 0 and 2, then that of floor 1 with entry 1.
        while (group < keys.size() && keys[group] != key)
            ++group;
        if (group == keys.size()) {
            keys.push_back(key);
            groups.push_back({});
        }
        groups[group].entries.push_back(index);
    }
    // Here all entries share the empty key, so there is at most one group, and none for an empty
    // board.
    if (!anyFloor) {
        if (groups.empty())
            return {};
        return { groups.front() };
    }
    for (std::size_t group = 0; group < groups.size(); ++group)
        groups[group].heading = keys[group].isEmpty()
            ? ::tr(QStringLiteral("Sans étage"))
            : ::tr(QStringLiteral("Étage {a}"), { { QStringLiteral("a"), keys[group] } });
    return groups;
}

RoomCardContent roomCardContent(const RoomBoardEntry& entry, const QString& today, bool canCreate)
{
    RoomCardContent card;
    const QString& status = entry.room.status;
    card.occupancy = entry.occupancy(today);
    card.statusTip = ::tr(QStringLiteral("Entretien : {a}"), { { QStringLiteral("a"), ::tr(roomStatusLook(status).label) } });
    card.details = ::tr(QStringLiteral("{a} · {b} pers."),
                        { { QStringLiteral("a"), entry.room.roomType }, { QStringLiteral("b"), entry.room.capacity } });
    // The guest in house comes before the arrival, and the name on the next line must follow the
    // same choice, or the card would pair one guest with another's reservation.
    const std::optional<HotelReservation>& reservation = entry.inHouse ? entry.inHouse : entry.arrival;
    card.guest = entry.inHouse ? entry.inHouseGuest : entry.arrivalGuest;
    if (reservation) {
        card.reservationId = reservation->id;
        card.until = ::tr(QStringLiteral("jusqu'au {a}"),
                          { { QStringLiteral("a"), HotelDay::shortLabel(reservation->checkOut) } });
    }
    const bool maintenance = status == HotelRoomStatus::maintenance;
    // Maintenance hides the occupancy on the chip only; `occupancy` itself keeps its value.
    card.chip = maintenance ? HotelStatusLook { QStringLiteral("Maintenance"), HotelColors::red } : occupancyLook(card.occupancy);
    if (status == HotelRoomStatus::dirty && !entry.inHouse)
        card.dirtyChip = HotelStatusLook { QStringLiteral("À nettoyer"), HotelColors::amber };
    // The reservation is tested first, so a room in maintenance that has one still opens it.
    if (reservation)
        card.tap = CardTap::openReservation;
    else if (!maintenance && canCreate)
        card.tap = CardTap::newReservation;
    return card;
}

std::vector<HousekeepingChoice> housekeepingChoices(const QString& currentStatus, bool canUpdate)
{
    std::vector<HousekeepingChoice> choices;
    for (const QString& status : { HotelRoomStatus::clean, HotelRoomStatus::dirty, HotelRoomStatus::maintenance }) {
        // For a dirty room without the right to update, only "clean" stays enabled.
        const bool allowed = status != HotelRoomStatus::maintenance || canUpdate;
        choices.push_back({ status, roomStatusLook(status), allowed && status != currentStatus });
    }
    return choices;
}

QString arrivalLine(const HotelReservation& reservation, const QString& today)
{
    QString text = nightsLabel(HotelDay::nights(reservation.checkIn, reservation.checkOut));
    if (reservation.checkIn < today)
        text += ::tr(QStringLiteral(" — prévue le {a}"), { { QStringLiteral("a"), HotelDay::shortLabel(reservation.checkIn) } });
    return text;
}

QString departureLine(const HotelReservation& reservation, const QString& today)
{
    // A day after `today` would also read as leaving today, so callers should pass departures due
    // by then.
    if (reservation.checkOut < today)
        return ::tr(QStringLiteral("Départ dépassé (prévu le {a})"),
                    { { QStringLiteral("a"), HotelDay::shortLabel(reservation.checkOut) } });
    return ::tr(QStringLiteral("Départ aujourd'hui"));
}
