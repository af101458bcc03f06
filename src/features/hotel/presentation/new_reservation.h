#pragma once

// Booking from the hotel's screens: the reservation dialog, with a room and an arrival day (a
// hotel day "YYYY-MM-DD") preset when given, then the new reservation's screen once it is saved.

#include "features/hotel/presentation/widgets/desk_widgets.h"

#include "core/providers/app_context.h"

#include <QList>
#include <QPushButton>
#include <QString>

#include <optional>

class QWidget;

void newReservation(AppContext& context, QWidget* place, const std::optional<QString>& roomId = std::nullopt,
                    const std::optional<QString>& checkIn = std::nullopt);

// Every request of `page` for a new reservation (its signal `newReservationRequested`) opens the
// reservation dialog; when the session may book, the "Nouvelle réservation" button, which asks
// for one with nothing preset, is added to `actions`. Returns the button, or null.
template <typename Page>
QPushButton* followNewReservations(AppContext& context, Page* page, QList<QWidget*>& actions)
{
    QPushButton* button = newReservationButton(context.currentSession(), page);
    if (button) {
        QObject::connect(button, &QPushButton::clicked, page,
                         [page] { emit page->newReservationRequested(std::nullopt, std::nullopt); });
        actions << button;
    }
    QObject::connect(page, &Page::newReservationRequested, page,
                     [&context, page](const std::optional<QString>& roomId, const std::optional<QString>& checkIn) {
                         newReservation(context, page, roomId, checkIn);
                     });
    return button;
}
