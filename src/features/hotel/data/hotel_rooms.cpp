// Rooms and housekeeping: the sellable rooms, their creation and change, the housekeeping
// status with its permission rules, the room board and the customers a reservation can name.

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

#include <QHash>

namespace {

// Sets up the service and looks after its rooms, from creation to the board that shows who is in
// each. room(), inHouse() and checkRoomUsable() are also the building blocks of the reservation
// code, which fetches a room first and then asks whether it can be used. Changes to a room check
// the permission, then read, write and log in one transaction. The status has its own path,
// setRoomStatus(), because its rules depend on the guests present and expected.
const QString roomOrder = QStringLiteral("room_number, rowid");

} // namespace

// A SalesService is created only when the caller passes none; a passed one stays the caller's to
// delete. m_ownSales has to be declared before m_sales in the class, since members are initialised
// in declaration order and m_sales is taken from it.
HotelService::HotelService(AppDatabase& database, SystemClock clock, SalesService* sales)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_numbering(database)
    , m_cash(database, clock)
    , m_held(database, clock)
    , m_ownSales(sales ? nullptr : std::make_unique<SalesService>(database, clock))
    , m_sales(sales ? *sales : *m_ownSales)
{
}

// Defined here, where SalesService is a complete type, as the unique_ptr needs to delete it.
HotelService::~HotelService() = default;

// Asks the clock at each call, so a method that compares several days should take the value once
// and reuse it.
QString HotelService::today() const
{
    return HotelDay::fromDate(m_clock.today());
}

// Rooms in maintenance are included, unlike in availableRooms(): they stay on the board although
// they cannot be booked.
std::vector<HotelRoom> HotelService::rooms(const QString& establishmentId)
{
    return m_database.hotelRooms().select(
        QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND status <> 'inactive'"), { establishmentId },
        roomOrder);
}

// Inactive rooms are listed here too, unlike in rooms().
WatchedQuery* HotelService::watchRooms(const QString& establishmentId, QObject* parent)
{
    return m_database.watch(QStringLiteral("SELECT * FROM hotel_rooms WHERE establishment_id = ? AND deleted_at IS NULL "
                                           "ORDER BY room_number, rowid"),
                            { establishmentId }, parent);
}

std::vector<HotelRoom> HotelService::roomsOf(const WatchedQuery& query)
{
    return watchedRows<HotelRoom>(query);
}

// Finds deleted and inactive rooms as well, within the establishment. A caller that wants to put a
// guest in the room must follow with checkRoomUsable().
HotelRoom HotelService::room(const QString& establishmentId, const QString& id)
{
    std::optional<HotelRoom> found =
        m_database.hotelRooms().selectOne(QStringLiteral("id = ? AND establishment_id = ?"), { id, establishmentId });
    if (!found)
        unknownRow(QStringLiteral("hotel_rooms"), id);
    return *found;
}

// No day is tested: a guest past the planned departure still occupies the room until the status
// changes.
std::optional<HotelReservation> HotelService::inHouse(const QString& roomId)
{
    return m_database.hotelReservations().selectOne(
        QStringLiteral("room_id = ? AND status = 'checked_in' AND deleted_at IS NULL"), { roomId });
}

// Clean and dirty rooms both pass, so housekeeping does not hold back a booking or an arrival.
// deletedAt is tested because room() also returns deleted rows. A room of capacity 2 accepts 2
// persons and refuses 3.
void HotelService::checkRoomUsable(const HotelRoom& room, int persons)
{
    const TranslationArguments number { { QStringLiteral("a"), room.roomNumber } };
    if (room.status == HotelRoomStatus::inactive || room.deletedAt)
        throw BusinessException(tr(QStringLiteral("La chambre {a} est retirée de la vente."), number));
    if (room.status == HotelRoomStatus::maintenance)
        throw BusinessException(tr(QStringLiteral("La chambre {a} est en maintenance."), number));
    if (room.capacity < persons)
        throw ValidationException(tr(QStringLiteral("La chambre {a} accueille au plus {b} personne(s)."),
                                     { { QStringLiteral("a"), room.roomNumber },
                                       { QStringLiteral("b"), QString::number(room.capacity) } }));
}

// Tests the trimmed texts, and the callers store them trimmed too, so what was checked is what is
// saved. A number of exactly 20 characters passes, and so does a price of 0.
void HotelService::validateRoom(const QString& number, const QString& type, int capacity, qint64 price)
{
    if (number.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le numéro de chambre est obligatoire.")));
    // The stored number's own limit, refused here in words rather than by the row check.
    if (number.trimmed().size() > 20)
        throw ValidationException(tr(QStringLiteral("Le numéro de chambre ne doit pas dépasser 20 caractères.")));
    if (type.trimmed().isEmpty())
        throw ValidationException(tr(QStringLiteral("Le type de chambre est obligatoire.")));
    if (capacity < 1)
        throw ValidationException(tr(QStringLiteral("La capacité doit être d'au moins une personne.")));
    if (price < 0)
        throw ValidationException(tr(QStringLiteral("Le prix de la nuit ne peut pas être négatif.")));
}

// Expects the number already trimmed, as it is compared as given. A deleted room frees its number,
// while an inactive one still holds it. Callers run this inside the transaction of the write, so
// that the test and the write go together.
void HotelService::uniqueRoomNumber(const QString& establishmentId, const QString& number,
                                    const std::optional<QString>& except)
{
    QString where = QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND room_number = ?");
    SqlParams params { establishmentId, number };
    if (except) {
        where += QStringLiteral(" AND id <> ?");
        params << *except;
    }
    if (m_database.hotelRooms().selectOne(where, params))
        throw ValidationException(tr(QStringLiteral("La chambre {a} existe déjà."), { { QStringLiteral("a"), number } }));
}

HotelRoom HotelService::createRoom(const AppSession& session, int capacity, const std::optional<QString>& floor,
                                   const QString& number, qint64 price, const QString& type)
{
    session.require(QStringLiteral("hotel.update"));
    validateRoom(number, type, capacity, price);
    const QString trimmed = number.trimmed();
    // The room's status is not set here, so it starts with whatever the insert gives it.
    return m_database.transaction([&] {
        uniqueRoomNumber(session.establishment.id, trimmed, std::nullopt);
        const QDateTime now = m_clock.now();
        HotelRoomsCompanion values =
            HotelRoomsCompanion::insert(newId(), session.establishment.id, trimmed, type.trimmed(), price);
        values.capacity = capacity;
        values.floor = trimmedOrAbsent(floor);
        values.createdAt = now;
        values.updatedAt = now;
        const HotelRoom created = m_writes.insert(m_database.hotelRooms(), values, session.deviceId, HotelEntity::room);
        m_logger.log(session, QStringLiteral("create"), HotelEntity::room,
                     { .entityId = created.id, .newValues = created.toJson() });
        return created;
    });
}

// Replaces the listed fields as a whole, so an absent floor or note is written as absent and does
// not keep the old value. Only the room's row is written: amounts already stored on reservations
// stay as they are until those are planned again. The status is left to setRoomStatus().
HotelRoom HotelService::updateRoom(const AppSession& session, const QString& roomId, int capacity,
                                   const std::optional<QString>& floor, const std::optional<QString>& notes,
                                   const QString& number, qint64 price, const QString& type)
{
    session.require(QStringLiteral("hotel.update"));
    validateRoom(number, type, capacity, price);
    const QString trimmed = number.trimmed();
    return m_database.transaction([&] {
        const HotelRoom old = room(session.establishment.id, roomId);
        // The room's own id is left out, or saving it with an unchanged number would be refused as
        // a duplicate.
        uniqueRoomNumber(session.establishment.id, trimmed, roomId);
        HotelRoomsCompanion change;
        change.roomNumber = trimmed;
        change.roomType = type.trimmed();
        change.capacity = capacity;
        change.pricePerNight = price;
        change.floor = trimmedOrAbsent(floor);
        change.notes = trimmedOrAbsent(notes);
        const HotelRoom updated =
            m_writes.update(m_database.hotelRooms(), roomId, change, session.deviceId, HotelEntity::room);
        m_logger.log(session, QStringLiteral("update"), HotelEntity::room,
                     { .entityId = roomId, .oldValues = old.toJson(), .newValues = updated.toJson() });
        return updated;
    });
}

// The requested status chooses both the permission and the checks. Clean and dirty are
// housekeeping and can be set while a guest is in the room; maintenance and inactive take the room
// out of service and need it empty.
void HotelService::setRoomStatus(const AppSession& session, const QString& roomId, const QString& status)
{
    const bool housekeeping = status == HotelRoomStatus::clean || status == HotelRoomStatus::dirty;
    const bool outOfService = status == HotelRoomStatus::maintenance || status == HotelRoomStatus::inactive;
    // A status in neither group is refused here, before it could reach the row.
    if (!housekeeping && !outOfService)
        throw ValidationException(tr(QStringLiteral("État de chambre inconnu.")));
    session.require(housekeeping ? QStringLiteral("hotel.validate") : QStringLiteral("hotel.update"));
    m_database.transaction([&] {
        const HotelRoom current = room(session.establishment.id, roomId);
        const TranslationArguments number { { QStringLiteral("a"), current.roomNumber } };
        if (outOfService && inHouse(roomId))
            throw BusinessException(tr(QStringLiteral("La chambre {a} est occupée."), number));
        // An inactive room is refused by checkRoomUsable(), so its confirmed guests could no
        // longer arrive. Maintenance skips this test and may be set with reservations still to
        // come.
        if (status == HotelRoomStatus::inactive) {
            // Counts confirmed reservations whatever their dates. Installed guests were already
            // ruled out above.
            const qint64 upcoming =
                m_database.connection()
                    .selectValue(QStringLiteral("SELECT count(*) FROM hotel_reservations WHERE room_id = ? "
                                                "AND status = 'confirmed' AND deleted_at IS NULL"),
                                 { roomId })
                    .toLongLong();
            if (upcoming > 0)
                throw BusinessException(
                    tr(QStringLiteral("La chambre {a} a {b} réservation(s) à venir : déplacez-les avant de la retirer."),
                       { { QStringLiteral("a"), current.roomNumber }, { QStringLiteral("b"), QString::number(upcoming) } }));
        }
        HotelRoomsCompanion change;
        change.status = status;
        // The log below takes the old status from current, which was read before this write.
        m_writes.update(m_database.hotelRooms(), roomId, change, session.deviceId, HotelEntity::room);
        m_logger.log(session, QStringLiteral("room_status"), HotelEntity::room,
                     { .entityId = roomId,
                       .oldValues = nlohmann::ordered_json { { "status", current.status.toStdString() } },
                       .newValues = nlohmann::ordered_json { { "status", status.toStdString() } } });
    });
}

WatchedQuery* HotelService::watchBoard(const QString& establishmentId, QObject* parent)
{
    // The board is built by boardOf from the three tables it follows.
    Q_UNUSED(establishmentId);
    // Whole tables are followed, so a change in another establishment also wakes this watch. If
    // boardOf() comes to read another table, it must be added here or the board will miss its
    // changes.
    return m_database.watchTables({ QStringLiteral("hotel_rooms"), QStringLiteral("hotel_reservations"), QStringLiteral("customers") },
                                  parent);
}

// Gathers the reservations by room in one query, then lays them over the sellable rooms. The
// result has one entry per sellable room, in the order of rooms(), with or without a guest.
std::vector<RoomBoardEntry> HotelService::boardOf(const QString& establishmentId)
{
    const QString day = today();
    const std::vector<HotelRoom> sellable = rooms(establishmentId);
    QHash<QString, RoomBoardEntry> byRoom;
    // Checked-in guests are taken whatever their dates; confirmed ones only when they arrive
    // today.
    const QString sql = QStringLiteral("SELECT %1, c.full_name AS guest FROM hotel_reservations r "
                                       "JOIN customers c ON c.id = r.customer_id "
                                       "WHERE r.establishment_id = ? AND r.deleted_at IS NULL "
                                       "AND (r.status = 'checked_in' OR (r.status = 'confirmed' AND r.check_in = ?))")
                            .arg(m_database.hotelReservations().prefixedColumns(QStringLiteral("r")));
    for (const SqlRow& row : m_database.customSelect(sql, { establishmentId, day })) {
        const HotelReservation reservation = HotelReservation::fromRow(row, QStringLiteral("r"));
        // The first row for a room creates its entry and a second one completes it. A room that
        // changes hands today thus shows the guest still there and the one arriving in a single
        // entry.
        RoomBoardEntry& entry = byRoom[reservation.roomId];
        const QString guest = row.value(QStringLiteral("guest")).toString();
        if (reservation.status == HotelReservationStatus::checkedIn) {
            entry.inHouse = reservation;
            entry.inHouseGuest = guest;
        } else {
            entry.arrival = reservation;
            entry.arrivalGuest = guest;
        }
    }
    std::vector<RoomBoardEntry> board;
    board.reserve(sellable.size());
    for (const HotelRoom& room : sellable) {
        // A room without a reservation gets an empty entry. Reservations of a room that is not
        // sellable stay in the hash and do not reach the board.
        RoomBoardEntry entry = byRoom.value(room.id);
        entry.room = room;
        board.push_back(entry);
    }
    return board;
}

// Deleted customers are left out, and rowid settles the order of equal names.
std::vector<Customer> HotelService::customers(const QString& establishmentId)
{
    return m_database.customers().select(QStringLiteral("establishment_id = ? AND deleted_at IS NULL"), { establishmentId },
                                         QStringLiteral("full_name, rowid"));
}
