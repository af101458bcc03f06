/*
 * Maps an appointment status code to a label, a colour and an optional icon by exact string
 * comparison, and builds the status chip from the label and colour of that same mapping, so the
 * two cannot drift apart.
 */
#include "features/beauty/presentation/widgets/appointment_chip.h"

AppointmentStatusLook appointmentStatusLook(const QString& status)
{
    const QColor blue(0xFF0A7CFF);
    const QColor grey(0xFF9E9E9E);
    if (status == QStringLiteral("in_service"))
        return { QStringLiteral("En cours"), QColor(0xFFFF8A00), AppIconKind::scissors };
    if (status == QStringLiteral("done"))
        return { QStringLiteral("Terminé"), QColor(0xFF3CB80F), AppIconKind::checkCircle };
    if (status == QStringLiteral("cancelled"))
        return { QStringLiteral("Annulé"), grey, AppIconKind::eventBusy };
    if (status == QStringLiteral("no_show"))
        return { QStringLiteral("Absent"), grey, AppIconKind::eventBusy };
    if (status == QStringLiteral("booked"))
        return { QStringLiteral("Réservé"), blue, std::nullopt };
    // A status not listed above still gets a visible look: "paused" would come back labelled
    // "paused", in blue.
    return { status, blue, std::nullopt };
}

StatusChip* appointmentChip(const QString& status, QWidget* parent)
{
    const AppointmentStatusLook look = appointmentStatusLook(status);
    return new StatusChip(look.label, look.color, parent);
}
