/*
 * Turns a batch and its trace lines into the texts and colours of their cells, from the values
 * passed in alone; the caller supplies today's day. Movement titles stay French, while trace
 * details go through tr as patterns with their value put in afterwards.
 */
#include "features/pharmacy/domain/batch_rules.h"

#include "core/i18n/translation.h"
#include "core/utils/quantity.h"

#include <QHash>
#include <QStringList>

ChipLook batchStateLook(const PharmacyBatch& batch, const QString& today)
{
    // Tested before the expiry, so an empty batch reads "Épuisé" even when its day is past.
    if (batch.quantity == 0)
        return { QStringLiteral("Épuisé"), QColor::fromRgba(0xFF9E9E9E) };
    return expiryChipLook(batch.expiryDate, today);
}

QString remainingText(const PharmacyBatch& batch)
{
    return Qty::format(batch.quantity) + QStringLiteral(" / ") + Qty::format(batch.initialQuantity);
}

QString traceTypeLabel(const QString& movementType)
{
    static const QHash<QString, QString> labels {
        { QStringLiteral("receive"), QStringLiteral("Entrée") },
        { QStringLiteral("assign"), QStringLiteral("Affectation") },
        { QStringLiteral("sale"), QStringLiteral("Délivrance") },
        { QStringLiteral("sale_cancel"), QStringLiteral("Annulation de vente") },
        { QStringLiteral("return_in"), QStringLiteral("Retour client") },
        { QStringLiteral("return_out"), QStringLiteral("Retour fournisseur") },
        { QStringLiteral("loss"), QStringLiteral("Perte / destruction") },
        { QStringLiteral("adjustment"), QStringLiteral("Ajustement") },
        { QStringLiteral("workshop_out"), QStringLiteral("Sortie atelier") },
        { QStringLiteral("production_out"), QStringLiteral("Consommation production") },
        { QStringLiteral("workshop_return"), QStringLiteral("Retour atelier") },
    };
    // The second argument is the fallback: a type absent from the table comes back as its own
    // code, not as an empty cell.
    return labels.value(movementType, movementType);
}

QString traceDetails(const BatchTraceLine& line)
{
    QStringList parts;
    if (line.patientName)
        parts << tr(QStringLiteral("Patient : {a}"), { { QStringLiteral("a"), *line.patientName } });
    // Compares two optionals: with no patient the customer is shown, and a customer named exactly
    // like the patient is not repeated.
    if (line.customerName && line.customerName != line.patientName)
        parts << tr(QStringLiteral("Client : {a}"), { { QStringLiteral("a"), *line.customerName } });
    if (line.prescriptionNumber)
        parts << tr(QStringLiteral("Ordonnance {a}"), { { QStringLiteral("a"), *line.prescriptionNumber } });
    // Notes are only a fallback for a missing invoice, and a sale's notes are left out even then:
    // a "loss" noted "Casse" gives "Casse", a "sale" with the same note gives nothing.
    if (line.invoiceNumber)
        parts << tr(QStringLiteral("Facture {a}"), { { QStringLiteral("a"), *line.invoiceNumber } });
    else if (line.movement.notes && !line.movement.notes->isEmpty() && line.movement.movementType != QStringLiteral("sale"))
        parts << *line.movement.notes;
    return parts.join(QStringLiteral(" · "));
}
