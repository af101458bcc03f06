/*
 * Finds bookings that overlap on one dining table, hotel room or staff member and keeps one notice
 * per pair in sync_conflicts. Once a pulled booking is written, afterWrite runs its kind's `meets`
 * query on the stored rows, sorts each pair into earlier and later made, and passes it to tell,
 * which inserts, refreshes or reopens the notice. finishPull answers settlePairNotices with the
 * same query, so opening and closing a notice rest on one test. Nothing is kept in memory between
 * calls: the state is in the bookings and the notices themselves.
 */
#include "core/synchronization/rules/booking_clashes.h"

#include "core/database/app_database.h"
#include "core/database/date_time_codec.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/row_codec.h"
#include "core/database/table.h"
#include "core/i18n/translation.h"
#include "core/synchronization/rules/take_back_rows.h"
#include "core/utils/ids.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace {

// The key of a notice's local version that names the other booking of the pair.
const QString clashKey = QStringLiteral("_clash_with");

// Picks the sentence in reasonOf, and with it how a booking's start and end are read: as days for
// a room, as an instant and minutes for the other two.
enum class Place { table, room, staff };

// One kind of booking: its table and entity, the columns whose change may make or end a clash,
// and the statements that find and describe the bookings it meets.
struct BookingKind {
    Place place;
    QString table;
    QString entity;
    // Has to name the columns that `meets` filters or compares on, apart from the ids and
    // created_at: a column missing here would let a pulled change to it pass without a new check.
    QStringList watched;
    // The other live, open bookings `o` that the live, open booking ?1 meets, with 1 when `o`
    // was made after it (later created, the greater id on a tie). ?2, when not null, keeps only
    // that one.
    QString meets;
    // Of one booking: the place's name, who booked, the start as stored, the end (a day, or the
    // minutes the slot lasts).
    QString describes;
};

// Expects the aliases `n` and `o` of the `meets` queries. julianday compares instants rather than
// texts, and the tie on ids makes the answer flip when the two bookings swap roles, so both
// computers name the same one as later.
const QString madeAfter = QStringLiteral(
    "CASE WHEN julianday(o.created_at) > julianday(n.created_at) OR (julianday(o.created_at) = julianday(n.created_at) "
    "AND o.id > n.id) THEN 1 ELSE 0 END");

// Slots meet when the start of `n` minus the start of `o`, in minutes, lies strictly between minus
// the length of `n` and the length of `o`. With `n` at 20:00 for 120 minutes, an `o` at 21:30 for
// 90 gives -90 and meets it; an `o` at 22:00 gives -120 and does not. round removes the fraction
// julianday's floating days leave, which could turn back-to-back slots into a clash. Room nights
// compare days strictly, so leaving on the 14th and arriving on the 14th do not meet.
const std::vector<BookingKind>& kinds()
{
    // Built once and never changed, so the pointers that kindOf and kindOfEntity return into it
    // stay valid.
    static const std::vector<BookingKind> all {
        { Place::table, QStringLiteral("restaurant_reservations"), QStringLiteral("restaurant_reservation"),
          { QStringLiteral("table_id"), QStringLiteral("reserved_at"), QStringLiteral("duration_minutes"),
            QStringLiteral("status"), QStringLiteral("deleted_at") },
          QStringLiteral("SELECT o.id, %1 FROM restaurant_reservations n JOIN restaurant_reservations o "
                         "ON o.table_id = n.table_id AND o.id <> n.id AND o.deleted_at IS NULL "
                         "AND o.status = 'booked' "
                         "AND round((julianday(n.reserved_at) - julianday(o.reserved_at)) * 1440) > -n.duration_minutes "
                         "AND round((julianday(n.reserved_at) - julianday(o.reserved_at)) * 1440) < o.duration_minutes "
                         "WHERE n.id = ?1 AND n.deleted_at IS NULL AND n.table_id IS NOT NULL "
                         "AND n.status = 'booked' AND (?2 IS NULL OR o.id = ?2) ORDER BY o.id")
              .arg(madeAfter),
          QStringLiteral("SELECT t.table_number, r.customer_name, r.reserved_at, r.duration_minutes FROM "
                         "restaurant_reservations r LEFT JOIN restaurant_tables t ON t.id = r.table_id WHERE r.id = ?") },
        { Place::room, QStringLiteral("hotel_reservations"), QStringLiteral("hotel_reservation"),
          { QStringLiteral("room_id"), QStringLiteral("check_in"), QStringLiteral("check_out"), QStringLiteral("status"),
            QStringLiteral("deleted_at") },
          QStringLiteral("SELECT o.id, %1 FROM hotel_reservations n JOIN hotel_reservations o "
                         "ON o.room_id = n.room_id AND o.id <> n.id AND o.deleted_at IS NULL "
                         "AND o.status IN ('confirmed', 'checked_in') AND o.check_in < n.check_out AND o.check_out > n.check_in "
                         "WHERE n.id = ?1 AND n.deleted_at IS NULL AND n.status IN ('confirmed', 'checked_in') "
                         "AND (?2 IS NULL OR o.id = ?2) ORDER BY o.id")
              .arg(madeAfter),
          QStringLiteral("SELECT m.room_number, r.reservation_number || ' (' || COALESCE(c.full_name, '') || ')', r.check_in, "
                         "r.check_out FROM hotel_reservations r LEFT JOIN hotel_rooms m ON m.id = r.room_id "
                         "LEFT JOIN customers c ON c.id = r.customer_id WHERE r.id = ?") },
        { Place::staff, QStringLiteral("beauty_appointments"), QStringLiteral("beauty_appointment"),
          { QStringLiteral("staff_id"), QStringLiteral("start_at"), QStringLiteral("duration_minutes"), QStringLiteral("status"),
            QStringLiteral("deleted_at") },
          QStringLiteral("SELECT o.id, %1 FROM beauty_appointments n JOIN beauty_appointments o "
                         "ON o.staff_id = n.staff_id AND o.id <> n.id AND o.deleted_at IS NULL "
                         "AND o.status IN ('booked', 'in_service') "
                         "AND round((julianday(n.start_at) - julianday(o.start_at)) * 1440) > -n.duration_minutes "
                         "AND round((julianday(n.start_at) - julianday(o.start_at)) * 1440) < o.duration_minutes "
                         "WHERE n.id = ?1 AND n.deleted_at IS NULL AND n.status IN ('booked', 'in_service') "
                         "AND (?2 IS NULL OR o.id = ?2) ORDER BY o.id")
              .arg(madeAfter),
          QStringLiteral("SELECT s.full_name, a.customer_name, a.start_at, a.duration_minutes FROM beauty_appointments a "
                         "LEFT JOIN beauty_staff s ON s.id = a.staff_id WHERE a.id = ?") },
    };
    return all;
}

// Null for a table that holds no bookings; concerns relies on that to turn the table away.
const BookingKind* kindOf(const QString& table)
{
    for (const BookingKind& kind : kinds()) {
        if (kind.table == table)
            return &kind;
    }
    return nullptr;
}

// The same lookup for a notice, which records the entity rather than the table.
const BookingKind* kindOfEntity(const QString& entity)
{
    for (const BookingKind& kind : kinds()) {
        if (kind.entity == entity)
            return &kind;
    }
    return nullptr;
}

// The notice of one pair, the same on every computer: from its two ids, in their order.
QString noticeIdOf(const BookingKind& kind, const QString& one, const QString& other)
{
    // Sorting the ids makes the order of the arguments irrelevant: "b7" with "a2" and "a2" with
    // "b7" both give "restaurant_reservations/a2/b7". The table's name keeps pairs of different
    // kinds apart.
    return stableId(QStringLiteral("booking_clash"), kind.table + u'/' + std::min(one, other) + u'/' + std::max(one, other));
}

// The fields follow the column order of `describes`, which describe reads by position; the two
// have to change together.
struct Booking {
    QString place;
    QString who;
    QString start;  // as stored
    QVariant end;   // a day, or the minutes the slot lasts
};

// Empty when the booking is not stored here. The names come through left joins, so a missing
// table, room, staff member or customer leaves a blank in the sentence but does not hide the
// booking.
std::optional<Booking> describe(AppDatabase& database, const BookingKind& kind, const QString& id)
{
    const SqlRows rows = database.customSelect(kind.describes, { id });
    if (rows.empty())
        return std::nullopt;
    const SqlRow& row = rows.front();
    return Booking { row.at(0).toString(), row.at(1).toString(), row.at(2).toString(), row.at(3) };
}

// A text that is not an ISO day gives an empty string, since an invalid QDate formats to nothing.
QString day(const QString& stored)
{
    return QDate::fromString(stored, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
}

// "le 14/03/2025 de 20:00 à 22:00": a slot from its stored start and its minutes, in local time.
QString slot(const Booking& booking)
{
    const QDateTime start = DateTimeCodec::fromSql(booking.start).toLocalTime();
    // Minutes become seconds for addSecs: 120 minutes add 7200 seconds, so 20:00 ends at 22:00.
    const QDateTime end = start.addSecs(booking.end.toLongLong() * 60);
    return tr(QStringLiteral("le {a} de {b} à {c}"),
              { { QStringLiteral("a"), start.toString(QStringLiteral("dd/MM/yyyy")) },
                { QStringLiteral("b"), start.toString(QStringLiteral("HH:mm")) },
                { QStringLiteral("c"), end.toString(QStringLiteral("HH:mm")) } });
}

// The sentence of the notice: the place, the booking held (`kept`) and the one to move.
QString reasonOf(const BookingKind& kind, const Booking& kept, const Booking& moved)
{
    // Each sentence names the later made booking twice, once with its time and once as the last
    // taken, so swapping `kept` and `moved` would point the person to the wrong one.
    switch (kind.place) {
    case Place::table:
        return tr(QStringLiteral("Table {a} réservée deux fois sur un même créneau, sur deux postes : « {b} » {c} et « {d} » {e}. "
                                 "Les deux réservations sont gardées : déplacez ou annulez l'une d'elles (la dernière prise est "
                                 "« {d} »)."),
                  { { QStringLiteral("a"), kept.place }, { QStringLiteral("b"), kept.who }, { QStringLiteral("c"), slot(kept) },
                    { QStringLiteral("d"), moved.who }, { QStringLiteral("e"), slot(moved) } });
    case Place::room:
        return tr(QStringLiteral("Chambre {a} réservée deux fois pour les mêmes nuits, sur deux postes : {b} du {c} au {d} et {e} du "
                                 "{f} au {g}. Les deux réservations sont gardées : changez l'une d'elles de chambre ou de dates, ou "
                                 "annulez-la (la dernière prise est {e})."),
                  { { QStringLiteral("a"), kept.place }, { QStringLiteral("b"), kept.who }, { QStringLiteral("c"), day(kept.start) },
                    { QStringLiteral("d"), day(kept.end.toString()) }, { QStringLiteral("e"), moved.who },
                    { QStringLiteral("f"), day(moved.start) }, { QStringLiteral("g"), day(moved.end.toString()) } });
    case Place::staff:
        return tr(QStringLiteral("{a} a deux rendez-vous sur un même créneau, pris sur deux postes : « {b} » {c} et « {d} » {e}. "
                                 "Les deux sont gardés : déplacez ou annulez l'un d'eux (le dernier pris est « {d} »)."),
                  { { QStringLiteral("a"), kept.place }, { QStringLiteral("b"), kept.who }, { QStringLiteral("c"), slot(kept) },
                    { QStringLiteral("d"), moved.who }, { QStringLiteral("e"), slot(moved) } });
    }
    // The three places return above; this only gives the function a value on the path after the
    // switch.
    return {};
}

// Writes, or opens again, the notice of the pair: `moved` is the booking made later.
void tell(AppDatabase& database, const QDateTime& now, const BookingKind& kind, const QString& kept, const QString& moved)
{
    const std::optional<Booking> keptBooking = describe(database, kind, kept);
    const std::optional<Booking> movedBooking = describe(database, kind, moved);
    const SqlRows row = database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(kind.table), { moved });
    // A notice needs both bookings to be described and the later one's full row; if one is missing
    // nothing is written, and a notice already there stays as it is.
    if (!keptBooking || !movedBooking || row.empty())
        return;
    const QString id = noticeIdOf(kind, kept, moved);
    // The notice is filed under the later booking, and clashKey records the earlier one. Together
    // they give finishPull the two ids it needs to test the pair again.
    const NoticeSides sides = noticeSides(row.front(), reasonOf(kind, *keptBooking, *movedBooking), clashKey, kept);
    // The derived id decides between three cases: no notice yet, one still open, or one already
    // closed. Inserting without this look would collide with the earlier notice of the same pair.
    const SqlRows known = database.customSelect(QStringLiteral("SELECT resolution_status FROM sync_conflicts WHERE id = ?"), { id });
    if (known.empty()) {
        SyncConflictsCompanion notice = SyncConflictsCompanion::insert(id, kind.entity, moved, sides.local, sides.remote);
        notice.createdAt = now;
        database.syncConflicts().insert(notice);
    } else if (known.front().at(0).toString() == u"open") {
        // Still meeting after one of them changed elsewhere: the sentence says how they stand now.
        database.customStatement(QStringLiteral("UPDATE sync_conflicts SET entity_id = ?, local_payload = ?, remote_payload = ? "
                                                "WHERE id = ?"),
                                 { moved, sides.local, sides.remote, id });
    } else {
        // The two met, were told, parted or were seen, and meet again.
        database.customStatement(QStringLiteral("UPDATE sync_conflicts SET resolution_status = 'open', resolved_at = NULL, "
                                                "resolved_by = NULL, entity_id = ?, local_payload = ?, remote_payload = ?, "
                                                "created_at = ? WHERE id = ?"),
                                 { moved, sides.local, sides.remote, row_codec::toSql(now), id });
    }
}

} // namespace

BookingClashes::BookingClashes(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
{
}

// The same lookup as in afterWrite, so the tables announced and the tables handled cannot differ.
bool BookingClashes::concerns(const Table& table) const { return kindOf(table.actualTableName()) != nullptr; }

void BookingClashes::afterWrite(PulledPage&, PulledRow& row)
{
    const BookingKind* kind = kindOf(row.table.actualTableName());
    if (!kind)
        return;
    // A change that touches none of the watched columns, such as a customer's name, cannot make
    // two bookings meet. Without a list of changed columns the check runs in full.
    if (row.changed && std::none_of(row.changed->begin(), row.changed->end(),
                                    [&](const auto& column) { return kind->watched.contains(column.first); }))
        return;
    const QString& id = row.change.entityId;
    // The null second parameter asks for all the bookings met. One pulled booking can overlap
    // several, and each pair gets its own notice. The query reads the pulled booking from its
    // table, so it has to be written before this runs.
    for (const SqlRow& other : m_database.customSelect(kind->meets, { id, QVariant() })) {
        const QString otherId = other.at(0).toString();
        const bool otherLater = other.at(1).toInt() == 1;
        // tell takes the earlier booking first. If the other was made later, the pulled one is
        // kept and the other is named as the one to move; otherwise the roles are reversed.
        tell(m_database, m_clock.now(), *kind, otherLater ? id : otherId, otherLater ? otherId : id);
    }
}

void BookingClashes::finishPull(const QDateTime& now)
{
    settlePairNotices(m_database, now, clashKey, [&](const QString& entity, const QString& booking, const QString& other) {
        const BookingKind* kind = kindOfEntity(entity);
        // True means the pair still meets. An entity of no known kind also answers true, as this
        // rule cannot judge it. A booking since deleted, cancelled or moved away makes the query
        // empty, which ends the clash.
        return !kind || !m_database.customSelect(kind->meets, { booking, other }).empty();
    });
}
