/*
 * Builds chip widgets from a label and colour; rxChipLook() also serves the tile painter, so
 * painted and widget chips look alike, while expiryChipLook() decides the expiry chip's look.
 */
#include "features/pharmacy/presentation/widgets/pharmacy_chips.h"

#include "features/pharmacy/domain/expiry_rule.h"

#include "shared/widgets/status_chip.h"

ChipLook rxChipLook() { return { QStringLiteral("Ordonnance"), QColor::fromRgba(prescriptionBlue) }; }

StatusChip* rxChip(QWidget* parent)
{
    const ChipLook look = rxChipLook();
    return new StatusChip(look.label, look.color, parent);
}

StatusChip* expiryChip(const QString& expiryDay, const QString& today, QWidget* parent)
{
    const ChipLook look = expiryChipLook(expiryDay, today);
    return new StatusChip(look.label, look.color, parent);
}
