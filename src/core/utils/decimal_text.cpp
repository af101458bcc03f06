/*
 * Splits typed decimal text into whole and fraction digits, refusing any other form, then feeds
 * the digits one by one into an unsigned magnitude that is checked at each step. The sign is
 * applied last, so both signs share one digit loop.
 */
#include "core/utils/decimal_text.h"

#include <limits>

namespace {

// QChar::isDigit would also accept digits of other scripts, for which subtracting '0' does not
// give 0 to 9.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<qint64> parseScaledDecimal(QStringView text, int fractionDigits)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    qsizetype pos = negative ? 1 : 0;

    const qsizetype wholeStart = pos;
    while (pos < text.size() && isAsciiDigit(text.at(pos)))
        ++pos;
    const QStringView whole = text.mid(wholeStart, pos - wholeStart);
    if (whole.isEmpty())
        return std::nullopt;

    QStringView fraction;
    if (pos < text.size()) {
        if (text.at(pos) != QLatin1Char('.'))
            return std::nullopt;
        const qsizetype fractionStart = ++pos;
        while (pos < text.size() && isAsciiDigit(text.at(pos)))
            ++pos;
        if (pos != text.size() || pos == fractionStart)
            return std::nullopt;
        fraction = text.mid(fractionStart);
    }
    if (fraction.size() > fractionDigits)
        return std::nullopt;

    // The whole part and the fraction share the sign, so the value is the magnitude of all the
    // digits, then signed; a negative one may reach 2^63.
    const quint64 limit = negative ? quint64(1) << 63 : static_cast<quint64>(std::numeric_limits<qint64>::max());
    quint64 value = 0;
    auto pushDigit = [&](int digit) {
        // Tested before multiplying, so value never wraps: with limit 9223372036854775807 and
        // value 922337203685477580, a 7 passes and an 8 is refused.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
        return true;
    };
    for (QChar c : whole) {
        if (!pushDigit(c.unicode() - '0'))
            return std::nullopt;
    }
    // With three fraction digits, "12.5" pushes 5, 0, 0 after 12 and gives 12500.
    for (int i = 0; i < fractionDigits; ++i) {
        if (!pushDigit(i < fraction.size() ? fraction.at(i).unicode() - '0' : 0))
            return std::nullopt;
    }
    return negative ? static_cast<qint64>(quint64(0) - value) : static_cast<qint64>(value);
}
