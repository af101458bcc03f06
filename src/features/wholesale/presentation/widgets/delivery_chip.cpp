/*
 * Maps a delivery note's status code to a label and colour, and builds the chip from that pair.
 */
#include "features/wholesale/presentation/widgets/delivery_chip.h"

#include "shared/widgets/status_chip.h"

DeliveryStatusLook deliveryStatusLook(const QString& status)
{
    if (status == QStringLiteral("prepared"))
        return { QStringLiteral("Préparé"), QColor(0xFFFF8A00) };
    if (status == QStringLiteral("delivered"))
        return { QStringLiteral("Livré"), QColor(0xFF3CB80F) };
    if (status == QStringLiteral("cancelled"))
        return { QStringLiteral("Annulé"), QColor(0xFF9E9E9E) };
    // A status not listed above is shown as its raw code, in the grey of a cancelled note.
    return { status, QColor(0xFF9E9E9E) };
}

StatusChip* deliveryChip(const QString& status, QWidget* parent)
{
    const DeliveryStatusLook look = deliveryStatusLook(status);
    return new StatusChip(look.label, look.color, parent);
}
