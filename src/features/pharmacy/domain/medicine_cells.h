#pragma once

// The cells of the medicines screen for one medicine row, as French texts (the screen
// translates them) and chip looks: pure rules, no widget.
//
//   "DCI · dosage · forme"  the row's subtitle, or "—"
//   "Liste"                 the chip "Ordonnance" (prescription blue) for a prescription-only
//                           record, else the text "Libre"
//   "Stock"                 the stock for a stocked product, else "—"
//   "Sans lot"              "non suivi" without a record or tracking; else the stock outside
//                           batches when above 0, else "—"
//   "Prochaine péremption"  "—", or the day DD/MM/YYYY with the expiry chip of that day

#include "features/pharmacy/domain/expiry_rule.h"
#include "features/pharmacy/domain/pharmacy_models.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace MedicineCells {

QString subtitle(const MedicineRow& row);
// The chip of the "Liste" cell, or none ("Libre").
std::optional<ChipLook> listChip(const MedicineRow& row);
QString list(const MedicineRow& row);
QString stock(const MedicineRow& row);
QString unbatched(const MedicineRow& row);
QString nextExpiry(const MedicineRow& row);
std::optional<ChipLook> nextExpiryChip(const MedicineRow& row, const QString& today);

// The galenic forms the record dialog offers, in their order.
const QStringList& galenicForms();

} // namespace MedicineCells
