/*
 * Maps the text codes of a deposit's status and of a piece's step to a French label and a colour.
 * The two mappings are separate because the same code can read differently: "delivered" is "Livré"
 * for a deposit and "Rendu" for a piece.
 */
#include "features/laundry/presentation/widgets/laundry_chip.h"

namespace {

const QColor blueGrey(0xFF607D8B);
const QColor green(0xFF3CB80F);

} // namespace

LaundryLook laundryStatusLook(const QString& status)
{
    if (status == QStringLiteral("received"))
        return { QStringLiteral("Reçu"), blueGrey };
    if (status == QStringLiteral("in_progress"))
        return { QStringLiteral("En traitement"), QColor(0xFFFF8A00) };
    if (status == QStringLiteral("ready"))
        return { QStringLiteral("Prêt"), green };
    if (status == QStringLiteral("delivered"))
        return { QStringLiteral("Livré"), QColor(0xFF0A7CFF) };
    if (status == QStringLiteral("cancelled"))
        return { QStringLiteral("Annulé"), QColor(0xFF9E9E9E) };
    // An unknown code is shown as it is, so a new status stays visible until it gets a branch
    // above.
    return { status, QColor(0xFF9E9E9E) };
}

LaundryLook laundryStepLook(const QString& step)
{
    if (step == QStringLiteral("received"))
        return { QStringLiteral("Reçu"), blueGrey };
    if (step == QStringLiteral("washing"))
        return { QStringLiteral("Lavage"), blueGrey };
    if (step == QStringLiteral("ironing"))
        return { QStringLiteral("Repassage"), blueGrey };
    if (step == QStringLiteral("ready"))
        return { QStringLiteral("Prêt"), green };
    if (step == QStringLiteral("delivered"))
        return { QStringLiteral("Rendu"), green };
    // Same fallback for steps, in the blue grey of unfinished work.
    return { step, blueGrey };
}

StatusChip* laundryChip(const QString& status, QWidget* parent)
{
    const LaundryLook look = laundryStatusLook(status);
    return new StatusChip(look.label, look.color, parent);
}
