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

const std::vector<QString>& starterExpenseCategories()
{
    static const std::vector<QString> categories = {
        QStringLiteral("Loyer"),
        QStringLiteral("Électricité et eau"),
        QStringLiteral("Salaires"),
        QStringLiteral("Transport"),
        QStringLiteral("Téléphone et internet"),
        QStringLiteral("Fournitures"),
        QStringLiteral("Entretien et réparations"),
        QStringLiteral("Impôts et taxes"),
        QStringLiteral("Divers"),
    };
    return categories;
}
