#include "core/utils/quantity.h"

#include <limits>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QString Qty::format(qint64 thousandths)
{
    const quint64 magnitude = thousandths < 0 ? quint64(0) - static_cast<quint64>(thousandths)
                                              : static_cast<quint64>(thousandths);
    QString text = QString::number(magnitude / 1000);
    const quint64 fraction = magnitude % 1000;
    if (fraction != 0) {
        QString digits = QStringLiteral("%1").arg(fraction, 3, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char(',') + digits;
    }
    return thousandths < 0 ? QLatin1Char('-') + text : text;
}

std::optional<qint64> Qty::parse(const QString& text)
{
    QString cleaned = text.trimmed();
    cleaned.remove(QLatin1Char(' '));
    cleaned.replace(QLatin1Char(','), QLatin1Char('.'));

    const bool negative = cleaned.startsWith(QLatin1Char('-'));
    qsizetype pos = negative ? 1 : 0;

    const qsizetype wholeStart = pos;
    while (pos < cleaned.size() && isAsciiDigit(cleaned.at(pos)))
        ++pos;
    const QStringView whole = QStringView(cleaned).mid(wholeStart, pos - wholeStart);
    if (whole.isEmpty())
        return std::nullopt;

    QStringView fraction;
    if (pos < cleaned.size()) {
        if (cleaned.at(pos) != QLatin1Char('.'))
            return std::nullopt;
        const qsizetype fractionStart = ++pos;
        while (pos < cleaned.size() && isAsciiDigit(cleaned.at(pos)))
            ++pos;
        fraction = QStringView(cleaned).mid(fractionStart, pos - fractionStart);
        if (pos != cleaned.size() || fraction.isEmpty() || fraction.size() > 3)
            return std::nullopt;
    }

    // The whole part and the fraction share the text's sign, so the quantity is the magnitude
    // of all the digits read as thousandths, then signed; a negative one may reach 2^63.
    const quint64 limit = negative ? quint64(1) << 63
                                   : static_cast<quint64>(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    auto pushDigit = [&](int digit) {
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
        return true;
    };
    for (QChar c : whole) {
        if (!pushDigit(c.unicode() - '0'))
            return std::nullopt;
    }
    for (int i = 0; i < 3; ++i) {
        if (!pushDigit(i < fraction.size() ? fraction.at(i).unicode() - '0' : 0))
            return std::nullopt;
    }
    return negative ? static_cast<qint64>(quint64(0) - value) : static_cast<qint64>(value);
}
