/*
 * Builds a medicine's one-line description from its record, skipping absent or empty parts so no
 * stray separator appears.
 */
#include "features/pharmacy/domain/pharmacy_models.h"

#include <QStringList>

QString MedicineRow::subtitle() const
{
    if (!record)
        return {};
    QStringList parts;
    for (const std::optional<QString>& part : { record->dci, record->dosage, record->galenicForm })
        if (part && !part->isEmpty())
            parts << *part;
    return parts.join(QStringLiteral(" · "));
}
