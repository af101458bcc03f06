#include "features/scale/scale_frame.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Exact integer arithmetic: a number of at most 9 digits times a unit's factor (below 3 × 10^8)
// stays far inside 64 bits.
using Wide = qint64;
constexpr int maxDigits = 9;

// One unit in kilograms as a fraction factor / scale: the weight in grams is
// value × factor / scale, the value being the typed number.
struct UnitFactor {
    Wide factor;
    Wide scale;
};

UnitFactor factorOf(const QString& unit)
{
    if (unit == u"g")
        return { 1, 1 };
    if (unit == u"lb")
        return { 45359237, 100000 };  // 0.45359237 kg
    if (unit == u"oz")
        return { 283495231, 10000000 };  // 0.0283495231 kg
    return { 1000, 1 };
}

// round(numerator / denominator), halves away from zero; the denominator is positive.
qint64 roundedQuotient(Wide numerator, Wide denominator)
{
    const bool negative = numerator < 0;
    const Wide magnitude = negative ? -numerator : numerator;
    const Wide quotient = (magnitude * 2 + denominator) / (denominator * 2);
    return static_cast<qint64>(negative ? -quotient : quotient);
}

bool unstable(const QString& piece)
{
    static const QRegularExpression aloneM(QStringLiteral("(^|[\\s,])M([\\s,]|$)"));
    const QString upper = piece.toUpper();
    return upper.contains(QStringLiteral("US")) || upper.contains(QStringLiteral("MOTION")) || aloneM.match(upper).hasMatch()
        || upper.contains(QLatin1Char('?'));
}

std::optional<ScaleReading> readPiece(const QString& piece)
{
    // A number has a digit before its decimal mark: the tail ".480kg" of a frame read from its
    // middle is no 480 kg. Digits are not taken after another digit, a point, a comma after a
    // digit (a decimal comma) or a comma that opens the piece; a comma between fields ("GS,1.2")
    // separates them.
    static const QRegularExpression number(
        QStringLiteral("([+-])?\\s*(?<![\\d.])(?<!\\d,)(?<!^,)(\\d+(?:[.,]\\d+)?)\\s*(kg|g|lb|oz)?"),
                                           QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch chosen;
    bool chosenHasUnit = false;
    QRegularExpressionMatchIterator matches = number.globalMatch(piece);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        const bool hasUnit = match.capturedLength(3) > 0;
        // The last match with a unit, else the last match.
        if (hasUnit || !chosenHasUnit) {
            chosen = match;
            chosenHasUnit = hasUnit;
        }
    }
    if (!chosen.hasMatch())
        return std::nullopt;
    QString digits = chosen.captured(2);
    digits.replace(QLatin1Char(','), QLatin1Char('.'));
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    const QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    // A number of more digits is no weight a scale sends.
    if (whole.size() + fraction.size() > maxDigits)
        return std::nullopt;
    const Wide value = (whole + fraction).toLongLong();
    Wide power = 1;
    for (qsizetype i = 0; i < fraction.size(); ++i)
        power *= 10;
    const UnitFactor unit = factorOf(chosen.captured(3).toLower());
    qint64 grams = roundedQuotient(value * unit.factor, power * unit.scale);
    if (chosen.captured(1) == u"-")
        grams = -grams;
    return ScaleReading { .weight = grams, .stable = !unstable(piece) };
}

// The length of `text` up to and including its last CR, LF or ETX; 0 when it has none.
qsizetype closedLength(const QString& text)
{
    for (qsizetype i = text.size(); i > 0; --i) {
        const QChar c = text.at(i - 1);
        if (c == u'\r' || c == u'\n' || c == QChar(0x03))
            return i;
    }
    return 0;
}

} // namespace

std::optional<ScaleReading> parseScaleFrame(const QString& text)
{
    static const QRegularExpression ends(QStringLiteral("[\\r\\n\\x03]+"));
    // Only closed frames count: what follows the last end is a frame still coming (or cut short),
    // and "ST,GS,+  1" of "ST,GS,+  1.480kg" is not 1 kg.
    const qsizetype closed = closedLength(text);
    QStringList pieces;
    for (QString piece : text.left(closed).split(ends)) {
        for (QChar& c : piece)
            if (c.unicode() < 0x20)
                c = QLatin1Char(' ');
        piece = piece.trimmed();
        if (!piece.isEmpty())
            pieces << piece;
    }
    for (qsizetype i = pieces.size() - 1; i >= 0; --i)
        if (const std::optional<ScaleReading> reading = readPiece(pieces.at(i)))
            return reading;
    return std::nullopt;
}
