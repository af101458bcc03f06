/*
 * Tests a quantity, held as an integer count of thousandths, by its remainder against the smallest
 * step its unit allows. The throwing check relies on the boolean one and adds only the choice of
 * message.
 */
#include "core/utils/counting_unit.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/utils/quantity.h"

#include <algorithm>

namespace {

// Thousandths in one step of the unit's last decimal: 1000 for whole numbers, 1 for three decimals.
qint64 stepOf(const CountingUnit& unit)
{
    switch (std::clamp(unit.precision, 0, 3)) {
    case 0:
        return 1000;
    case 1:
        return 100;
    case 2:
        return 10;
    default:
        return 1;
    }
}

} // namespace

bool fitsUnit(qint64 thousandths, const std::optional<CountingUnit>& unit)
{
    // With one decimal the step is 100: 1500 (1.5) fits, while 1250 (1.25) leaves 50 and does not.
    return !unit || thousandths % stepOf(*unit) == 0;
}

void requireFitsUnit(qint64 thousandths, const std::optional<CountingUnit>& unit)
{
    if (fitsUnit(thousandths, unit))
        return;
    // The unit is present here, since fitsUnit accepts an absent one. The clamp repeats the one in
    // stepOf so that the message states the limit really applied.
    const int decimals = std::clamp(unit->precision, 0, 3);
    if (decimals == 0)
        throw ValidationException(tr(QStringLiteral("L'unité « {a} » se compte en nombres entiers : {b} n'est pas une quantité possible."),
                                     { { QStringLiteral("a"), unit->name }, { QStringLiteral("b"), Qty::format(thousandths) } }));
    throw ValidationException(
        tr(QStringLiteral("L'unité « {a} » se compte avec au plus {c} décimale(s) : {b} n'est pas une quantité possible."),
           { { QStringLiteral("a"), unit->name },
             { QStringLiteral("b"), Qty::format(thousandths) },
             { QStringLiteral("c"), QString::number(decimals) } }));
}
