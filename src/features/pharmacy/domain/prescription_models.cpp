/*
 * Turns a dispensed line into the texts of its cells: the quantity given, and one lot entry per
 * batch it was taken from.
 */
#include "features/pharmacy/domain/prescription_models.h"

#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"
#include "core/utils/quantity.h"

#include <QStringList>

QString batchesText(const DispensedLine& line)
{
    // A line without batches gets a fixed text, since joining an empty list would leave the cell
    // blank.
    if (line.batches.empty())
        return tr(QStringLiteral("Sans lot"));
    QStringList parts;
    for (const auto& [batch, quantity] : line.batches)
        parts << tr(QStringLiteral("Lot {a} (exp. {b}) × {c}"), { { QStringLiteral("a"), batch.batchNumber },
                                                                  { QStringLiteral("b"), CalendarDay::monthYear(batch.expiryDate) },
                                                                  { QStringLiteral("c"), Qty::format(quantity) } });
    return parts.join(QStringLiteral(" · "));
}

QString givenText(const DispensedLine& line) { return QStringLiteral("× ") + Qty::format(line.item.quantity); }
