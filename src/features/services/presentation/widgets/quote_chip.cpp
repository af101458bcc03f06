/*
 * Maps a quote status to a colour and builds the chip from that colour and the status label, so
 * both come from the same status.
 */
#include "features/services/presentation/widgets/quote_chip.h"

#include "features/services/domain/service_values.h"

QColor quoteColor(const QString& status)
{
    if (status == QuoteStatus::sent)
        return QColor(0xFF0A7CFF);
    if (status == QuoteStatus::accepted)
        return QColor(0xFFFF8A00);
    if (status == QuoteStatus::invoiced)
        return QColor(0xFF3CB80F);
    if (status == QuoteStatus::refused || status == QuoteStatus::cancelled)
        return QColor(0xFF9E9E9E);
    // No status is refused, so a chip can be built for any text.
    return QColor(0xFF607D8B);
}

StatusChip* quoteChip(const QString& status, QWidget* parent)
{
    return new StatusChip(QuoteStatus::label(status), quoteColor(status), parent);
}
