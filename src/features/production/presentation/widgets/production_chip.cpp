/*
 * Maps a stored status code to its label and colour and builds the chip from that pair, so both
 * functions agree on every status.
 */
#include "features/production/presentation/widgets/production_chip.h"

ProductionStatusLook productionStatusLook(const QString& status)
{
    if (status == QStringLiteral("planned"))
        return { QStringLiteral("Planifié"), QColor(0xFF607D8B) };
    if (status == QStringLiteral("in_progress"))
        return { QStringLiteral("En cours"), QColor(0xFFFF8A00) };
    if (status == QStringLiteral("done"))
        return { QStringLiteral("Terminé"), QColor(0xFF3CB80F) };
    if (status == QStringLiteral("cancelled"))
        return { QStringLiteral("Annulé"), QColor(0xFF9E9E9E) };
    // An unknown code stays readable as its own text instead of failing.
    return { status, QColor(0xFF9E9E9E) };
}

StatusChip* productionChip(const QString& status, QWidget* parent)
{
    const ProductionStatusLook look = productionStatusLook(status);
    return new StatusChip(look.label, look.color, parent);
}
