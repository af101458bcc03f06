#pragma once

// What the batches screen and the batch trace show of a batch and of its movements: the five
// expiry figures, a movement of the trace with the sale it belongs to, and the pure rules of
// their cells.

#include "features/pharmacy/domain/expiry_rule.h"

#include "core/database/generated/pharmacy_tables.h"

#include <QString>
#include <QtGlobal>

#include <optional>

// The expiry figures of an establishment; "stock left" is a quantity above 0.
struct ExpirySummary {
    qint64 expired = 0;    // batches with stock left whose expiry day is before today
    qint64 critical = 0;   // ... expiring from today to today + 30 days
    qint64 warning = 0;    // ... expiring after today + 30 days and up to today + 90 days
    qint64 blocked = 0;    // blocked batches with stock left (also counted in their range)
    qint64 unbatched = 0;  // batch-tracked medicines whose stock passes what their batches hold

    bool operator==(const ExpirySummary&) const = default;
};

// The batch filters of the list, by their keys.
namespace BatchFilter {
inline const QString stock = QStringLiteral("stock");
inline const QString expiring = QStringLiteral("expiring");
inline const QString expired = QStringLiteral("expired");
inline const QString blocked = QStringLiteral("blocked");
inline const QString all = QStringLiteral("all");
} // namespace BatchFilter

// One movement of a batch with what its sale tells: the four texts only for a movement of
// reference type "sale" whose sale, customer or prescription exists.
struct BatchTraceLine {
    PharmacyBatchMovement movement;
    std::optional<QString> invoiceNumber;
    std::optional<QString> customerName;
    std::optional<QString> patientName;
    std::optional<QString> prescriptionNumber;

    bool operator==(const BatchTraceLine&) const = default;
};

// The "Échéance" cell: "Épuisé" in grey for a batch with nothing left, else the expiry chip.
ChipLook batchStateLook(const PharmacyBatch& batch, const QString& today);
// The "Restant" cell: what is left and what was received, "2,5 / 10".
QString remainingText(const PharmacyBatch& batch);
// The French title of a movement type in the trace; an unknown type is shown as it is.
QString traceTypeLabel(const QString& movementType);
// The details of a trace line in the interface language, joined by " · ": "Patient : …",
// "Client : …" (when not the patient), "Ordonnance …", "Facture …", and without an invoice the
// notes of a movement that is not a sale.
QString traceDetails(const BatchTraceLine& line);
