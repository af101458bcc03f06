/*
 * Derives each cell's text or chip from one medicine row, with a dash where there is nothing to
 * show. Text and chip of a cell rest on the same condition, so they cannot disagree.
 */
#include "features/pharmacy/domain/medicine_cells.h"

#include "core/utils/calendar_day.h"
#include "core/utils/quantity.h"

namespace MedicineCells {

namespace {
const QString dash = QStringLiteral("—");
}

QString subtitle(const MedicineRow& row) { return row.subtitle().isEmpty() ? dash : row.subtitle(); }

std::optional<ChipLook> listChip(const MedicineRow& row)
{
    if (row.record && row.record->requiresPrescription)
        return ChipLook { QStringLiteral("Ordonnance"), QColor::fromRgba(prescriptionBlue) };
    return std::nullopt;
}

// Asks listChip instead of testing the record again, so the text follows any change to the chip's
// rule.
QString list(const MedicineRow& row) { return listChip(row) ? QStringLiteral("Ordonnance") : QStringLiteral("Libre"); }

QString stock(const MedicineRow& row) { return row.product.isStockable ? Qty::format(row.stock) : dash; }

QString unbatched(const MedicineRow& row)
{
    // Comes first because an untracked product holds its whole stock outside batches, which would
    // otherwise show as a quantity to assign.
    if (!row.record || !row.record->isBatchTracked)
        return QStringLiteral("non suivi");
    // A negative result also gives the dash: stock 5000 with 8000 in batches is -3000.
    return row.unbatched() > 0 ? Qty::format(row.unbatched()) : dash;
}

QString nextExpiry(const MedicineRow& row) { return row.nextExpiry ? CalendarDay::display(*row.nextExpiry) : dash; }

std::optional<ChipLook> nextExpiryChip(const MedicineRow& row, const QString& today)
{
    if (!row.nextExpiry)
        return std::nullopt;
    return expiryChipLook(*row.nextExpiry, today);
}

const QStringList& galenicForms()
{
    // Built once on the first call, so the returned reference stays valid afterwards.
    static const QStringList forms { QStringLiteral("Comprimé"),   QStringLiteral("Gélule"),
                                     QStringLiteral("Sirop"),      QStringLiteral("Suspension buvable"),
                                     QStringLiteral("Sachet"),     QStringLiteral("Injectable"),
                                     QStringLiteral("Pommade"),    QStringLiteral("Crème"),
                                     QStringLiteral("Collyre"),    QStringLiteral("Suppositoire"),
                                     QStringLiteral("Spray"),      QStringLiteral("Autre") };
    return forms;
}

} // namespace MedicineCells
