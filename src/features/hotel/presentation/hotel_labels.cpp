/*
 * Turns the status codes of rooms and reservations, and numbers of nights, into the French words
 * and colours the screens show. Each lookup compares the code with the known ones in turn and ends
 * on a fallback, so an unexpected code still appears, under its raw text. The chip and the colour
 * helper go through these lookups, which keeps them in step with the labels.
 */
#include "features/hotel/presentation/hotel_labels.h"

#include "features/hotel/domain/hotel_models.h"

#include "core/i18n/translation.h"
#include "shared/widgets/status_chip.h"

HotelStatusLook roomStatusLook(const QString& status)
{
    if (status == HotelRoomStatus::clean)
        return { QStringLiteral("Propre"), HotelColors::green };
    if (status == HotelRoomStatus::dirty)
        return { QStringLiteral("À nettoyer"), HotelColors::amber };
    if (status == HotelRoomStatus::maintenance)
        return { QStringLiteral("Maintenance"), HotelColors::red };
    if (status == HotelRoomStatus::inactive)
        return { QStringLiteral("Retirée"), HotelColors::grey };
    return { status, HotelColors::grey };
}

QColor roomStatusColor(const QString& status)
{
    return roomStatusLook(status).color;
}

HotelStatusLook reservationStatusLook(const QString& status)
{
    if (status == HotelReservationStatus::confirmed)
        return { QStringLiteral("Confirmée"), HotelColors::blue };
    if (status == HotelReservationStatus::checkedIn)
        return { QStringLiteral("En séjour"), HotelColors::orange };
    if (status == HotelReservationStatus::checkedOut)
        return { QStringLiteral("Partie"), HotelColors::grey };
    if (status == HotelReservationStatus::cancelled)
        return { QStringLiteral("Annulée"), HotelColors::red };
    if (status == HotelReservationStatus::noShow)
        return { QStringLiteral("Non présentée"), HotelColors::purple };
    // An unknown code takes the red of a cancelled reservation, not grey as for rooms; the label
    // is what tells the two apart.
    return { status, HotelColors::red };
}

StatusChip* reservationChip(const QString& status, QWidget* parent)
{
    const HotelStatusLook look = reservationStatusLook(status);
    return new StatusChip(look.label, look.color, parent);
}

QString nightsLabel(int nights)
{
    return ::tr(nights < 2 ? QStringLiteral("{a} nuit") : QStringLiteral("{a} nuits"), { { QStringLiteral("a"), nights } });
}
