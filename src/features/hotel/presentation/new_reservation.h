#pragma once

// Booking from the hotel's screens: the reservation dialog, with a room and an arrival day (a
// hotel day "YYYY-MM-DD") preset when given, then the new reservation's screen once it is saved.

#include <QString>

#include <optional>

class AppContext;
class QWidget;

void newReservation(AppContext& context, QWidget* place, const std::optional<QString>& roomId = std::nullopt,
                    const std::optional<QString>& checkIn = std::nullopt);
