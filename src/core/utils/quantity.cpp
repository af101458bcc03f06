/*
 * Writes and reads counts of thousandths, using unsigned arithmetic for the magnitude and the
 * shared decimal reader for typed text.
 */
#include "core/utils/quantity.h"

#include "core/utils/input_bounds.h"
#include "core/utils/decimal_text.h"

QString Qty::format(qint64 thousandths)
{
    const quint64 magnitude = thousandths < 0 ? quint64(0) - static_cast<quint64>(thousandths)
                                              : static_cast<quint64>(thousandths);
    QString text = QString::number(magnitude / 1000);
    const quint64 fraction = magnitude % 1000;
    if (fraction != 0) {
        // Padded to three digits before trailing zeros are dropped: 1050 leaves 50, written "050",
        // then "05", giving "1,05". Without the padding it would read "1,5".
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char(',') + digits;
    }
    // The sign is added separately because a whole part of 0 cannot carry it: -5 gives "-0,005".
    return thousandths < 0 ? QLatin1Char('-') + text : text;
}

std::optional<qint64> Qty::parse(const QString& text)
{
    // Only ordinary spaces are ignored: a no-break space inside a quantity is a typing error.
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(' '));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<qint64> quantity = parseScaledDecimal(cleaned, 3);
    if (!quantity || !Bounds::isQuantity(*quantity))
        return std::nullopt;
    return quantity;
}
