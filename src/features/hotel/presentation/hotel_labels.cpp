#include "features/hotel/presentation/hotel_labels.h"

#include "core/i18n/translation.h"
#include "shared/widgets/status_chip.h"

HotelStatusLook roomStatusLook(const QString& status)
{
    if (status == QLatin1String("clean"))
        return { QStringLiteral("Propre"), HotelColors::green };
    if (status == QLatin1String("dirty"))
        return { QStringLiteral("À nettoyer"), HotelColors::amber };
    if (status == QLatin1String("maintenance"))
        return { QStringLiteral("Maintenance"), HotelColors::red };
    if (status == QLatin1String("inactive"))
        return { QStringLiteral("Retirée"), HotelColors::grey };
    return { status, HotelColors::grey };
}

QColor roomStatusColor(const QString& status)
{
    return roomStatusLook(status).color;
}

HotelStatusLook reservationStatusLook(const QString& status)
{
    if (status == QLatin1String("confirmed"))
        return { QStringLiteral("Confirmée"), HotelColors::blue };
    if (status == QLatin1String("checked_in"))
        return { QStringLiteral("En séjour"), HotelColors::orange };
    if (status == QLatin1String("checked_out"))
        return { QStringLiteral("Partie"), HotelColors::grey };
    if (status == QLatin1String("cancelled"))
        return { QStringLiteral("Annulée"), HotelColors::red };
    if (status == QLatin1String("no_show"))
        return { QStringLiteral("Non présentée"), HotelColors::purple };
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
