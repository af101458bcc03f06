#pragma once

// What the reception screen shows of the room board, apart from any widget: the five counters
// of the summary, the floor groups, and each room card's texts, chips and tap. Counts run over
// the board's entries, that is over the rooms on sale; they overlap (a free dirty room counts as
// free and as to be cleaned).

#include "features/hotel/domain/hotel_models.h"
#include "features/hotel/presentation/hotel_labels.h"

#include <QString>

#include <optional>
#include <vector>

struct ReceptionCounts {
    int free = 0;        // no guest in house and not in maintenance
    int occupied = 0;    // a guest in house
    int arrivals = 0;    // a confirmed reservation arriving today
    int dirty = 0;       // status "dirty"
    int maintenance = 0; // status "maintenance"

    bool operator==(const ReceptionCounts&) const = default;
};
ReceptionCounts receptionCounts(const std::vector<RoomBoardEntry>& board);

// The label and colour of an occupancy: "Libre" green, "Arrivée attendue" blue, "Occupée"
// orange, "Départ aujourd'hui" deep orange, "Départ dépassé" red.
HotelStatusLook occupancyLook(RoomOccupancy occupancy);

// The rooms grouped by floor in the order floors first occur on the board, each group with its
// heading ("Étage {a}", or "Sans étage" for rooms without a floor, translated) when at least one
// room has a floor; without any floor, one group without heading.
struct FloorGroup {
    std::optional<QString> heading;
    std::vector<std::size_t> entries; // indexes into the board

    bool operator==(const FloorGroup&) const = default;
};
std::vector<FloorGroup> floorGroups(const std::vector<RoomBoardEntry>& board);

// What a tap on a card does.
enum class CardTap { none, openReservation, newReservation };

// One room card's content for `today`; `canCreate`: the session grants "hotel.create".
struct RoomCardContent {
    RoomOccupancy occupancy = RoomOccupancy::free;
    QString statusTip;                  // "Entretien : {a}", translated
    QString details;                    // "{a} · {b} pers.", translated
    std::optional<QString> guest;       // the in-house guest, else the arrival's
    std::optional<QString> until;       // "jusqu'au {a}" with the card reservation's departure
    HotelStatusLook chip;               // the occupancy, or "Maintenance" for a room in maintenance
    std::optional<HotelStatusLook> dirtyChip; // "À nettoyer" for a dirty room without a guest in house
    std::optional<QString> reservationId;     // the in-house reservation, else the arrival
    CardTap tap = CardTap::none;

    bool operator==(const RoomCardContent&) const = default;
};
RoomCardContent roomCardContent(const RoomBoardEntry& entry, const QString& today, bool canCreate);

// One item of the housekeeping menu: "clean", "dirty", "maintenance" in this order ("inactive"
// belongs to the rooms dialog). The room's own status is disabled, and "maintenance" needs
// "hotel.update" (`canUpdate`).
struct HousekeepingChoice {
    QString status;
    HotelStatusLook look;
    bool enabled = true;

    bool operator==(const HousekeepingChoice&) const = default;
};
std::vector<HousekeepingChoice> housekeepingChoices(const QString& currentStatus, bool canUpdate);

// The second line of a movement in today's panel. An arrival: the nights of the stay, then
// " — prévue le {a}" when it was due before `today`. A departure: "Départ dépassé (prévu le {a})"
// when it was due before `today`, else "Départ aujourd'hui". Translated.
QString arrivalLine(const HotelReservation& reservation, const QString& today);
QString departureLine(const HotelReservation& reservation, const QString& today);
