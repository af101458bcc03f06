/*
 * Flattens an entry's prescription into one line of text, leaving out an absent or empty identity
 * document or address.
 */
#include "features/pharmacy/domain/narcotic_entry.h"

#include <QStringList>

QString narcoticWho(const NarcoticEntry& entry)
{
    if (!entry.prescription)
        return {};
    const PharmacyPrescription& prescription = *entry.prescription;
    // Number, patient and prescriber are added unchecked, so an empty one would leave two
    // separators together.
    QStringList parts { QStringLiteral("Ord. ") + prescription.prescriptionNumber, prescription.patientName };
    if (prescription.patientIdNumber && !prescription.patientIdNumber->isEmpty())
        parts << *prescription.patientIdNumber;
    if (prescription.patientAddress && !prescription.patientAddress->isEmpty())
        parts << *prescription.patientAddress;
    parts << prescription.prescriber;
    return parts.join(QStringLiteral(" — "));
}
