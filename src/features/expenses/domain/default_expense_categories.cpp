/*
 * Builds the starting category names once, on first call, and hands out a reference to that same
 * constant list afterwards, so callers share it and must copy before changing.
 */
#include "features/expenses/domain/default_expense_categories.h"

const std::vector<QString>& defaultExpenseCategories()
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
