// The watched reservation lists: by day range, statuses and search text, each row joined with its
// room and its customer; today's arrivals and departures; one reservation's view.

#include "features/hotel/data/hotel_service.h"

#include "core/database/watched_query.h"
#include "core/utils/text_fold.h"

#include <algorithm>

namespace {

const QString reservationAlias = QStringLiteral("r");
const QString roomAlias = QStringLiteral("rm");
const QString customerAlias = QStringLiteral("c");
// The total of the sale that billed the reservation's stay, read per row of the few shown.
const QString invoicedColumn = QStringLiteral(
    "(SELECT sa.total_amount FROM hotel_stays st JOIN standing_sales sa ON sa.id = st.sale_id "
    "WHERE st.reservation_id = r.id AND st.deleted_at IS NULL) AS invoiced_total");

ReservationView viewOf(const SqlRow& row)
{
    return { .reservation = HotelReservation::fromRow(row, reservationAlias),
             .room = HotelRoom::fromRow(row, roomAlias),
             .customer = Customer::fromRow(row, customerAlias),
             .invoiced = row.value(QStringLiteral("invoiced_total")).isNull()
                 ? std::nullopt
                 : std::optional<qint64>(row.value(QStringLiteral("invoiced_total")).toLongLong()) };
}

} // namespace

WatchedQuery* HotelService::watchReservations(const QString& establishmentId,
                                              const std::optional<QStringList>& statuses,
                                              const std::optional<QString>& from, const std::optional<QString>& to,
                                              const QString& search, QObject* parent, std::optional<int> rows)
{
    QString sql = QStringLiteral("SELECT %1, %2, %3, %5 FROM hotel_reservations r%4 "
                                 "JOIN hotel_rooms rm ON rm.id = r.room_id "
                                 "JOIN customers c ON c.id = r.customer_id "
                                 "WHERE r.establishment_id = ? AND r.deleted_at IS NULL")
                      .arg(m_database.hotelReservations().prefixedColumns(reservationAlias),
                           m_database.hotelRooms().prefixedColumns(roomAlias),
                           m_database.customers().prefixedColumns(customerAlias),
                           // A search reads every reservation's number: one pass over the table
                           // beats any of its indexes (the live reservations' one by arrival day
                           // included) and a lookup of the row for each entry.
                           search.trimmed().isEmpty() ? QString() : QStringLiteral(" NOT INDEXED"), invoicedColumn);
    SqlParams params { establishmentId };
    if (from) {
        sql += QStringLiteral(" AND r.check_out > ?");
        params << *from;
    }
    if (to) {
        sql += QStringLiteral(" AND r.check_in < ?");
        params << *to;
    }
    if (statuses) {
        sql += QStringLiteral(" AND r.status IN (%1)").arg(statuses->isEmpty() ? QStringLiteral("NULL") : boundMarkers(statuses->size()));
        for (const QString& status : *statuses)
            params << status;
    }
    // The typed text is a bound pattern: never part of the statement, its "%" and "_" still
    // match any run or any one character. Names and rooms are compared folded (the search fold);
    // phones and reservation numbers as stored, LIKE ignoring the case of their ASCII letters. The
    // customers and rooms that match are gathered first, so that the reservations are scanned
    // without a join per row.
    const QString text = search.trimmed();
    if (!text.isEmpty()) {
        const QString pattern = foldedContainsPattern(text);
        sql += QStringLiteral(" AND (r.customer_id IN (SELECT id FROM customers WHERE establishment_id = ? "
                              "AND (fold(full_name) LIKE ? OR phone LIKE ?)) "
                              "OR r.room_id IN (SELECT id FROM hotel_rooms WHERE establishment_id = ? "
                              "AND fold(room_number) LIKE ?) "
                              "OR r.reservation_number LIKE ?)");
        params << establishmentId << pattern << pattern << establishmentId << pattern << pattern;
    }
    // The establishment's reading index by arrival day gives the first key of the order: with a
    // window, only the first arrival days are read and sorted by room number.
    sql += QStringLiteral(" ORDER BY r.check_in, rm.room_number, r.rowid LIMIT ?");
    // A negative limit reads every row.
    params << (rows ? std::max(*rows, 0) : -1);
    return m_database.watch(sql, params, parent);
}

std::vector<ReservationView> HotelService::reservationsOf(const WatchedQuery& query)
{
    std::vector<ReservationView> views;
    views.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        views.push_back(viewOf(row));
    return views;
}

WatchedQuery* HotelService::watchTodayMovements(const QString& establishmentId, QObject* parent)
{
    // Every open reservation: today is taken at each read, so a desk left open past midnight
    // lists the new day's arrivals and departures from the same watch.
    return watchReservations(establishmentId, QStringList { HotelReservationStatus::confirmed, HotelReservationStatus::checkedIn },
                             std::nullopt, std::nullopt, QString(), parent);
}

std::vector<ReservationView> HotelService::todayMovementsOf(const WatchedQuery& query) const
{
    return dueMovements(reservationsOf(query), today());
}

std::optional<ReservationView> HotelService::reservationView(const QString& reservationId)
{
    const SqlRows rows = m_database.customSelect(
        QStringLiteral("SELECT %1, %2, %3, %4 FROM hotel_reservations r "
                       "JOIN hotel_rooms rm ON rm.id = r.room_id "
                       "JOIN customers c ON c.id = r.customer_id WHERE r.id = ?")
            .arg(m_database.hotelReservations().prefixedColumns(reservationAlias),
                 m_database.hotelRooms().prefixedColumns(roomAlias),
                 m_database.customers().prefixedColumns(customerAlias), invoicedColumn),
        { reservationId });
    if (rows.empty())
        return std::nullopt;
    return viewOf(rows.front());
}
