/*
 * Turns a purchase status code into a French label and a colour, and wraps both in a chip;
 * purchaseStatusChip goes through purchaseStatusLook, so the chip and a caller that needs only the
 * look agree.
 */
#include "features/purchases/presentation/widgets/purchase_status_chip.h"

#include "features/purchases/domain/purchase_values.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/status_chip.h"

PurchaseStatusLook purchaseStatusLook(const QString& status)
{
    // "received" and "cancelled" borrow the sale palette, so a change to the sale colours in the
    // theme shows here too.
    const AppTheme::SaleStatusColours colours = AppTheme::saleStatuses();
    if (status == PurchaseStatus::ordered)
        return { QStringLiteral("Commandé"), QColor::fromRgba(0xFF546E7A) };  // blue grey
    if (status == PurchaseStatus::partiallyReceived)
        return { QStringLiteral("Reçu partiellement"), QColor::fromRgba(0xFFFF8F00) };  // dark amber
    if (status == PurchaseStatus::received)
        return { QStringLiteral("Reçu"), colours.paid };
    if (status == PurchaseStatus::cancelled)
        return { QStringLiteral("Annulé"), colours.cancelled };
    return { status, colours.cancelled };
}

StatusChip* purchaseStatusChip(const QString& status, QWidget* parent)
{
    const PurchaseStatusLook look = purchaseStatusLook(status);
    auto* chip = new StatusChip(look.label, look.color, parent);
    chip->setObjectName(QStringLiteral("purchaseStatusChip"));
    return chip;
}
