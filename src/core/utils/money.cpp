/*
 * Converts between counts of minor units and the text people read or type, and does the rounding
 * divisions on such counts. Formatting works on the decimal digits of the magnitude and puts the
 * sign in front at the end; parsing normalises the text, then leaves the digits to
 * parseScaledDecimal and the range to Bounds. Rounding is done on magnitudes too, so that a
 * negative figure mirrors its positive one.
 */
#include "core/utils/money.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/utils/input_bounds.h"
#include "core/utils/decimal_text.h"

#include <QChar>

#include <limits>
#include <stdexcept>

namespace {

const QChar kNarrowNoBreakSpace(0x202F);
const QChar kNoBreakSpace(0x00A0);

// Magnitude of a signed count as unsigned, exact for the most negative value too.
quint64 magnitude(qint64 value)
{
    // Negating in unsigned arithmetic is defined for INT64_MIN, whereas -value would overflow.
    return value < 0 ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
}

QString groupDigits(const QString& digits, QChar separator)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    // The first group takes the digits left over from groups of three: "1234567" has a lead of 1,
    // so separators go before indexes 1 and 4.
    const qsizetype lead = digits.size() % 3;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i != 0 && (i - lead) % 3 == 0)
            grouped.append(separator);
        grouped.append(digits.at(i));
    }
    return grouped;
}

} // namespace

const QList<Currency>& Currency::known()
{
    static const QList<Currency> currencies = {
        {QStringLiteral("XAF"), QStringLiteral("FCFA"), 0},
        {QStringLiteral("XOF"), QStringLiteral("FCFA"), 0},
        {QStringLiteral("EUR"), QStringLiteral("€"), 2},
        {QStringLiteral("USD"), QStringLiteral("$"), 2},
        {QStringLiteral("NGN"), QStringLiteral("₦"), 2},
        {QStringLiteral("GHS"), QStringLiteral("GH₵"), 2},
    };
    return currencies;
}

Currency Currency::of(const QString& code)
{
    for (const Currency& currency : known()) {
        if (currency.code == code)
            return currency;
    }
    // An unlisted code is not an error: amounts in it are still formatted and parsed, with two
    // decimals.
    return Currency{code, code, 2};
}

QString Currency::format(qint64 amountMinor, const QString& locale) const
{
    // Split the decimal digits of the magnitude as text, so that no power of ten is ever computed
    // and any number of decimals works.
    const int fractionDigits = qMax(decimals, 0);
    QString digits = QString::number(magnitude(amountMinor));
    // Padding leaves at least one whole digit: 5 with two decimals becomes "005", split into "0"
    // and "05".
    if (digits.size() <= fractionDigits)
        digits = QString(fractionDigits + 1 - digits.size(), QLatin1Char('0')) + digits;
    const QString whole = digits.left(digits.size() - fractionDigits);
    const QString fraction = digits.right(fractionDigits);
    const QString sign = amountMinor < 0 ? QStringLiteral("-") : QString();

    if (locale == QLatin1String("en_US")) {
        QString number = groupDigits(whole, QLatin1Char(','));
        if (fractionDigits > 0)
            number += QLatin1Char('.') + fraction;
        return sign + symbol + number;
    }

    QString number = groupDigits(whole, kNarrowNoBreakSpace);
    if (fractionDigits > 0)
        number += QLatin1Char(',') + fraction;
    return sign + number + kNoBreakSpace + symbol;
}

std::optional<qint64> Currency::parse(const QString& text) const
{
    QString cleaned;
    cleaned.reserve(text.size());
    for (QChar c : text) {
        if (c.isSpace())
            continue;
        // A comma is always a decimal point here, so the grouped "1,234.56" ends up with two
        // points and is refused.
        cleaned.append(c == QLatin1Char(',') ? QLatin1Char('.') : c);
    }
    if (cleaned.isEmpty())
        return std::nullopt;
    const std::optional<qint64> amount = parseScaledDecimal(cleaned, qMax(decimals, 0));
    if (!amount || !Bounds::isAmount(*amount))
        return std::nullopt;
    return amount;
}

qint64 divRoundHalfUp(qint64 a, qint64 b)
{
    if (b == 0)
        throw std::domain_error("divRoundHalfUp: division by zero");
    if (b < 0)
        throw std::domain_error("divRoundHalfUp: divisor must be positive");

    // |a| + b / 2 is at most 2^63 + 2^62, so it fits in the unsigned range; the quotient is at most
    // 2^63 and only reaches it for a = INT64_MIN, b = 1, whose negation is representable.
    const quint64 divisor = static_cast<quint64>(b);
    // Adding half the divisor before the truncating division rounds halves up: 5 / 2 gives (5 + 1)
    // / 2 = 3, and the sign restored below makes -5 / 2 give -3.
    const quint64 quotient = (magnitude(a) + divisor / 2) / divisor;
    return a < 0 ? static_cast<qint64>(quint64(0) - quotient) : static_cast<qint64>(quotient);
}

qint64 lineValue(qint64 quantity, qint64 unitPrice)
{
    // In 128 bits: at the bounds the product alone is 10^27.
    __extension__ typedef __int128 Wide;
    // Both factors are widened before multiplying; a 64-bit product would already have overflowed.
    const Wide product = Wide(quantity) * Wide(unitPrice);
    const Wide half = 500;
    // Division truncates toward zero, so a negative product is rounded as its magnitude: 1500
    // thousandths at 333 make 499500, hence 500, and -1500 make -500.
    const Wide rounded = product < 0 ? -((-product + half) / 1000) : (product + half) / 1000;
    // The range is tested while still in 128 bits, since narrowing first would hide the overflow.
    if (rounded > Wide(std::numeric_limits<qint64>::max()) || rounded < Wide(std::numeric_limits<qint64>::min()))
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    return static_cast<qint64>(rounded);
}
