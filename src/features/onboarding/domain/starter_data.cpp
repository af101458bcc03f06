/*
 * Holds the starting units in one fixed list, built on the first call and returned by reference,
 * so callers share it without copying.
 */
#include "features/onboarding/domain/starter_data.h"

const std::vector<StarterUnit>& starterUnits()
{
    static const std::vector<StarterUnit> units = {
        { QStringLiteral("Pièce"), QStringLiteral("pce"), 0 },
        { QStringLiteral("Kilogramme"), QStringLiteral("kg"), 3 },
        { QStringLiteral("Litre"), QStringLiteral("L"), 3 },
        { QStringLiteral("Mètre"), QStringLiteral("m"), 2 },
        { QStringLiteral("Boîte"), QStringLiteral("bte"), 0 },
        { QStringLiteral("Heure"), QStringLiteral("h"), 2 },
    };
    return units;
}
