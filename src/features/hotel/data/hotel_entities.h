#pragma once

// The synchronisation entity names of the hotel's rows and small helpers shared by the parts of
// HotelService.

#include "core/database/watched_query.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace HotelEntity {
inline const QString room = QStringLiteral("hotel_room");
inline const QString reservation = QStringLiteral("hotel_reservation");
inline const QString stay = QStringLiteral("hotel_stay");
inline const QString season = QStringLiteral("hotel_season");
inline const QString charge = QStringLiteral("hotel_charge");
inline const QString deposit = QStringLiteral("hotel_deposit");
inline const QString roomMove = QStringLiteral("hotel_room_move");
inline const QString product = QStringLiteral("product");
inline const QString payment = QStringLiteral("payment");
} // namespace HotelEntity

// Every row of a watched "SELECT *" of one table.
template <typename Row>
std::vector<Row> watchedRows(const WatchedQuery& query)
{
    std::vector<Row> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back(Row::fromRow(row));
    return rows;
}

// A row read by id that is missing, or belongs to another establishment: a programming error,
// worded as the tracked writes word it.
[[noreturn]] inline void unknownRow(const QString& table, const QString& id)
{
    throw std::runtime_error(QStringLiteral("%1 %2 introuvable").arg(table, id).toStdString());
}
