/*
 * Sorts movement types by their effect on lots and maps their codes to display labels, comparing
 * codes by exact match.
 */
#include "features/inventory/domain/stock_movement_types.h"

#include <algorithm>

namespace MovementType {

// The type alone does not give the direction: an adjustment is listed here, yet it can also be an
// entry. transfer_out is an exit that is not listed.
bool consumesLots(const QString& movementType)
{
    return movementType == sale || movementType == loss || movementType == adjustment || movementType == returnOut
        || movementType == workshopOut || movementType == productionOut;
}

// Other entries, such as purchase, transfer_in and production_in, answer false because they are
// not listed.
bool restoresLots(const QString& movementType)
{
    return movementType == saleCancel || movementType == returnIn || movementType == workshopReturn;
}

} // namespace MovementType

const std::vector<std::pair<QString, QString>>& movementTypeLabels()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const std::vector<std::pair<QString, QString>> labels {
        { MovementType::initial, QStringLiteral("Stock initial") },
        { MovementType::purchase, QStringLiteral("Achat") },
        { MovementType::sale, QStringLiteral("Vente") },
        { MovementType::saleCancel, QStringLiteral("Annulation de vente") },
        { MovementType::returnIn, QStringLiteral("Retour client") },
        { MovementType::returnOut, QStringLiteral("Retour fournisseur") },
        { MovementType::loss, QStringLiteral("Perte / casse") },
        { MovementType::adjustment, QStringLiteral("Ajustement") },
        { MovementType::transferOut, QStringLiteral("Transfert sortant") },
        { MovementType::transferIn, QStringLiteral("Transfert entrant") },
        { MovementType::workshopOut, QStringLiteral("Sortie atelier") },
        { MovementType::workshopReturn, QStringLiteral("Retour atelier") },
        { MovementType::productionOut, QStringLiteral("Consommation production") },
        { MovementType::productionIn, QStringLiteral("Production") },
    };
    return labels;
}

QString movementTypeLabel(const QString& movementType)
{
    const auto& labels = movementTypeLabels();
    const auto found = std::find_if(labels.begin(), labels.end(),
                                    [&](const auto& entry) { return entry.first == movementType; });
    // Falling back to the code keeps a row with an unlisted type readable instead of blank.
    return found == labels.end() ? movementType : found->second;
}
