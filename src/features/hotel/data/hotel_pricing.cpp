// The night plan: each night priced by a negotiated rate, a season of the room's type, a season
// of every type or the room's own price, room moves replayed night by night, equal nights merged
// into segments; the seasons with their no-overlap rule and the tourist tax setting.

#include "features/hotel/data/hotel_service.h"
#include "features/hotel/data/hotel_entities.h"

#include "core/database/app_settings.h"
#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"
#include "core/utils/text.h"

#include <QHash>

#include <algorithm>

namespace {

// Prices a stay night by night and keeps the seasons and the tourist tax amount. quote() and
// planFor() both end in plan(), which reads the active seasons once, asks seasonRate() about
// nights that have no rate in force, and returns segments for sum() to total. Days are text
// compared with < and <=, so the code relies on text order being calendar order. saveSeason() and
// setSeasonActive() share checkSeasonOverlap(), which is what lets seasonRate() stop at the first
// season of a type.
const QString touristTaxKey = QStringLiteral("hotel_tourist_tax");

} // namespace

// Keeps two rooms apart: currentRoom, where the guest sleeps, and pricingRoom, whose type and
// price set the rate. Moves must come sorted by effectiveDay, since the cursor only goes forward.
// Example without seasons: three nights from room A at 100, with a keepRate move to B on the
// second day, give A for 1 night at 100, then B for 2 nights at 100.
std::vector<NightSegment> HotelService::plan(const QString& arrival, const QString& establishmentId, int nights,
                                             const QString& startRoomId, const std::optional<qint64>& fixedRate,
                                             const std::vector<HotelRoomMove>& moves, const HotelRoom* knownRoom)
{
    const std::vector<HotelSeason> active = seasons(establishmentId);
    QHash<QString, HotelRoom> roomsById;
    // The caller's copy goes in first, so its type and price are used instead of the stored row's.
    if (knownRoom)
        roomsById.insert(knownRoom->id, *knownRoom);
    // Loads a room at its first use. A later insertion may move the hash's entries, so a returned
    // reference must not outlive the next call: pricing is read before roomOf(currentRoom) runs.
    const auto roomOf = [&](const QString& id) -> const HotelRoom& {
        auto found = roomsById.find(id);
        if (found == roomsById.end())
            found = roomsById.insert(id, m_database.hotelRooms().existingById(id));
        return *found;
    };

    QString currentRoom = startRoomId;
    QString pricingRoom = startRoomId;
    std::optional<qint64> rate = fixedRate;
    auto cursor = moves.cbegin();
    std::vector<NightSegment> segments;
    // At least one night is planned even for a count of 0, so callers may read the first segment.
    for (int night = 0; night < std::max(nights, 1); ++night) {
        const QString day = HotelDay::add(arrival, night);
        // Moves dated before the arrival apply to the first night. With several on one day, the
        // last one decides.
        for (; cursor != moves.cend() && cursor->effectiveDay <= day; ++cursor) {
            currentRoom = cursor->toRoomId;
            // With keepRate the old room's pricing goes on, seasons of its type included.
            // Otherwise the new room sets the price and rateAfter replaces the rate in force, even
            // a fixed one.
            if (!cursor->keepRate) {
                pricingRoom = cursor->toRoomId;
                rate = cursor->rateAfter;
            }
        }
        const HotelRoom& pricing = roomOf(pricingRoom);
        const qint64 price = rate ? *rate : seasonRate(active, pricing.roomType, day).value_or(pricing.pricePerNight);
        // Only the last segment is compared: A, B, then A again at one price makes three segments.
        if (!segments.empty() && segments.back().room.id == currentRoom && segments.back().rate == price)
            ++segments.back().nights;
        else
            segments.push_back({ .room = roomOf(currentRoom), .from = day, .nights = 1, .rate = price });
    }
    return segments;
}

// The reservation may be a changed copy not yet saved, as updateReservation() and checkIn() pass;
// its stored moves are found by its id.
std::vector<NightSegment> HotelService::planFor(const HotelReservation& reservation, int nights,
                                               const HotelRoom* knownRoom)
{
    // plan() needs this order. Moves of one day go by creation instant, then by rowid.
    const std::vector<HotelRoomMove> moves = m_database.hotelRoomMoves().select(
        QStringLiteral("reservation_id = ? AND deleted_at IS NULL"), { reservation.id },
        QStringLiteral("effective_day, julianday(created_at), rowid"));
    // Once there are moves, the stay began in the room that the first of them left.
    const QString startRoom = moves.empty() ? reservation.roomId : moves.front().fromRoomId;
    const std::optional<qint64> fixedRate =
        reservation.ratePlan == HotelRatePlan::fixed ? std::optional<qint64>(reservation.nightlyRate) : std::nullopt;
    return plan(reservation.checkIn, reservation.establishmentId, nights, startRoom, fixedRate, moves, knownRoom);
}

// Both season bounds are included, and a season of the type wins over one of every type whatever
// their order. Example: every type at 80 for days 1 to 10 and one type at 150 for days 5 to 8 give
// that type 150 on day 6 and 80 on day 9.
std::optional<qint64> HotelService::seasonRate(const std::vector<HotelSeason>& activeSeasons, const QString& roomType,
                                               const QString& day)
{
    std::optional<qint64> everyType;
    for (const HotelSeason& season : activeSeasons) {
        if (season.startDay > day || season.endDay < day)
            continue;
        if (season.roomType == roomType)
            return season.pricePerNight;
        if (!season.roomType && !everyType)
            everyType = season.pricePerNight;
    }
    return everyType;
}

qint64 HotelService::sum(const std::vector<NightSegment>& segments)
{
    qint64 total = 0;
    for (const NightSegment& segment : segments)
        total += segment.nights * segment.rate;
    return total;
}

std::vector<NightSegment> HotelService::quote(const QString& establishmentId, const QString& roomId,
                                              const QString& arrival, const QString& departure)
{
    return plan(arrival, establishmentId, HotelDay::nights(arrival, departure), roomId, std::nullopt);
}

std::vector<HotelSeason> HotelService::seasons(const QString& establishmentId)
{
    return m_database.hotelSeasons().select(
        QStringLiteral("establishment_id = ? AND is_active = 1 AND deleted_at IS NULL"), { establishmentId },
        QStringLiteral("start_day, rowid"));
}

// Switched-off seasons are listed too, unlike in seasons().
WatchedQuery* HotelService::watchSeasons(const QString& establishmentId, QObject* parent)
{
    return m_database.watch(QStringLiteral("SELECT * FROM hotel_seasons WHERE establishment_id = ? "
                                           "AND deleted_at IS NULL ORDER BY start_day, rowid"),
                            { establishmentId }, parent);
}

std::vector<HotelSeason> HotelService::seasonsOf(const WatchedQuery& query)
{
    return watchedRows<HotelSeason>(query);
}

// Compares only with active seasons of exactly the same type, two absent types being equal. A
// season of one type may therefore lie over one of every type. Bounds are inclusive: days 1 to 10
// and 10 to 15 clash on day 10.
void HotelService::checkSeasonOverlap(const QString& establishmentId, const std::optional<QString>& except,
                                      const std::optional<QString>& roomType, const QString& startDay,
                                      const QString& endDay)
{
    for (const HotelSeason& other : seasons(establishmentId)) {
        if (other.id == except || other.roomType != roomType)
            continue;
        if (other.startDay <= endDay && startDay <= other.endDay)
            throw BusinessException(
                tr(QStringLiteral("Cette période recouvre la saison « {a} »."), { { QStringLiteral("a"), other.name } }));
    }
}

HotelSeason HotelService::saveSeason(const AppSession& session, const std::optional<QString>& seasonId,
                                     const QString& name, const std::optional<QString>& roomType,
                                     const QString& startDay, const QString& endDay, qint64 price)
{
    session.require(QStringLiteral("hotel.update"));
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom de la saison est obligatoire.")));
    if (!HotelDay::isValid(startDay) || !HotelDay::isValid(endDay))
        throw ValidationException(tr(QStringLiteral("Dates invalides.")));
    if (endDay < startDay)
        throw ValidationException(tr(QStringLiteral("La fin de saison précède son début.")));
    if (price < 0)
        throw ValidationException(tr(QStringLiteral("Prix invalide.")));
    // The same cleaned type serves the overlap check and the stored row, so both see one value.
    const std::optional<QString> type = trimmedOrAbsent(roomType);
    return m_database.transaction([&] {
        std::optional<HotelSeason> old;
        if (seasonId) {
            old = m_database.hotelSeasons().selectOne(QStringLiteral("id = ? AND establishment_id = ?"),
                                                      { *seasonId, session.establishment.id });
            if (!old)
                unknownRow(QStringLiteral("hotel_seasons"), *seasonId);
        }
        // A new season is active; a switched-off one overlaps freely until it is switched on.
        if (!old || old->isActive)
            checkSeasonOverlap(session.establishment.id, seasonId, type, startDay, endDay);
        HotelSeason saved;
        if (old) {
            HotelSeasonsCompanion change;
            change.name = trimmedName;
            change.roomType = type;
            change.startDay = startDay;
            change.endDay = endDay;
            change.pricePerNight = price;
            saved = m_writes.update(m_database.hotelSeasons(), old->id, change, session.deviceId, HotelEntity::season);
        } else {
            const QDateTime now = m_clock.now();
            HotelSeasonsCompanion values = HotelSeasonsCompanion::insert(newId(), session.establishment.id, trimmedName,
                                                                         startDay, endDay, price);
            values.roomType = type;
            values.createdAt = now;
            values.updatedAt = now;
            saved = m_writes.insert(m_database.hotelSeasons(), values, session.deviceId, HotelEntity::season);
        }
        m_logger.log(session, old ? QStringLiteral("update") : QStringLiteral("create"), HotelEntity::season,
                     { .entityId = saved.id, .newValues = saved.toJson() });
        return saved;
    });
}

// Switching on repeats the overlap check, because the dates could be changed freely while the
// season was off. The season's own id is left out, so switching on an active one does not clash
// with itself.
void HotelService::setSeasonActive(const AppSession& session, const QString& seasonId, bool active)
{
    session.require(QStringLiteral("hotel.update"));
    m_database.transaction([&] {
        const std::optional<HotelSeason> season = m_database.hotelSeasons().selectOne(
            QStringLiteral("id = ? AND establishment_id = ?"), { seasonId, session.establishment.id });
        if (!season)
            unknownRow(QStringLiteral("hotel_seasons"), seasonId);
        if (active)
            checkSeasonOverlap(session.establishment.id, seasonId, season->roomType, season->startDay, season->endDay);
        HotelSeasonsCompanion change;
        change.isActive = active;
        m_writes.update(m_database.hotelSeasons(), seasonId, change, session.deviceId, HotelEntity::season);
        m_logger.log(session, active ? QStringLiteral("enable") : QStringLiteral("disable"), HotelEntity::season,
                     { .entityId = seasonId });
    });
}

// A missing, unreadable or negative setting counts as no tax: "250" gives 250, "2,5" gives 0.
qint64 HotelService::touristTax(const QString& establishmentId)
{
    const std::optional<QString> stored = AppSettings(m_database).read(touristTaxKey, establishmentId);
    if (!stored)
        return 0;
    bool ok = false;
    const qint64 amount = stored->trimmed().toLongLong(&ok);
    return ok && amount > 0 ? amount : 0;
}

void HotelService::setTouristTax(const AppSession& session, qint64 amount)
{
    session.require(QStringLiteral("settings.update"));
    if (amount < 0)
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    m_database.transaction([&] {
        // Read before the write, or the log would show the new amount as the old one.
        const qint64 previous = touristTax(session.establishment.id);
        AppSettings(m_database).write(touristTaxKey, QString::number(amount), session.establishment.id);
        m_logger.log(session, QStringLiteral("tourist_tax"), QStringLiteral("establishment"),
                     { .entityId = session.establishment.id,
                       .oldValues = nlohmann::ordered_json { { "amount", previous } },
                       .newValues = nlohmann::ordered_json { { "amount", amount } } });
    });
}
