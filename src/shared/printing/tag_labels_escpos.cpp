/*
 * Turns the labels, in list order, into one ESC/POS byte stream through a single EscPosBuilder, so
 * that they all leave as one job; for an empty list only what the builder emits unasked remains.
 */
#include "shared/printing/tag_labels_escpos.h"

QByteArray tagLabelsEscPos(const QList<TagLabel>& labels, EscPosCharset charset, int columns, bool cut,
                           int printableDots)
{
    EscPosBuilder builder(charset, columns);
    for (const TagLabel& label : labels) {
        builder.text(label.title, { .align = EscPosAlign::center, .bold = true, .doubleHeight = true });
        for (const QString& line : label.lines)
            builder.text(line, { .align = EscPosAlign::center });
        builder.barcode128(label.code, 72, printableDots);
        if (cut)
            builder.cut();
        else
            builder.divider(QStringLiteral("- "));
    }
    return builder.build();
}
