/*
 * Matches the cleaned text against a decimal pattern, then builds the basis points from the first
 * three fraction digits. The range from 0 to 100 is judged on the exact number typed, before
 * rounding.
 */
#include "core/utils/percent.h"

#include <QRegularExpression>

std::optional<qint64> parsePercentBp(const QString& text)
{
    QString cleaned;
    for (const QChar c : text)
        if (!c.isSpace())
            cleaned += c == u',' ? QChar(u'.') : c;
    if (cleaned.isEmpty())
        return 0;
    // Each side of the point may be empty, so ".5" and "5." are read; a lone sign or point also
    // matches and is refused below.
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = decimal.match(cleaned);
    if (!match.hasMatch())
        return std::nullopt;
    QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Leading zeros go first, so that "0050" is not refused for its length.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // Past three digits the number is above 100 whatever follows.
    if (whole.size() > 3)
        return std::nullopt;
    const qint64 units = whole.isEmpty() ? 0 : whole.toLongLong();
    const auto digit = [&](qsizetype i) { return i < fraction.size() ? fraction.at(i).digitValue() : 0; };
    // Keeps non-zero digits that rounding would drop: "100,001" and "-0,001" are refused although
    // both would round into range, while "-0" passes.
    bool beyondHundredths = false;
    for (qsizetype i = 2; i < fraction.size(); ++i)
        beyondHundredths = beyondHundredths || fraction.at(i) != u'0';
    const bool negative = match.captured(1) == u"-";
    const bool zero = units == 0 && digit(0) == 0 && digit(1) == 0 && !beyondHundredths;
    if (negative && !zero)
        return std::nullopt;
    if (units > 100 || (units == 100 && (digit(0) != 0 || digit(1) != 0 || beyondHundredths)))
        return std::nullopt;
    // Half up: the first dropped digit decides.
    return units * 100 + digit(0) * 10 + digit(1) + (digit(2) >= 5 ? 1 : 0);
}
