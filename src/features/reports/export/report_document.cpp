#include "features/reports/export/report_document.h"

#include "core/i18n/app_language.h"
#include "core/utils/quantity.h"

#include <QLocale>

#include <stdexcept>

namespace {

// Exponent 0 gives 1, so a number without decimals is divided by 1; 18 is the largest exponent
// whose result fits qint64.
qint64 powerOfTen(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

quint64 magnitudeOf(qint64 value)
{
    // Negating in unsigned arithmetic also holds for the smallest qint64, whose signed negation
    // would overflow.
    return value < 0 ? quint64(0) - quint64(value) : quint64(value);
}

qint64 requiredValue(const Cell& cell)
{
    if (!cell.value)
        throw std::logic_error("report cell without value");
    return *cell.value;
}

} // namespace

bool CellNumber::isWhole() const
{
    return scaled % powerOfTen(decimals) == 0;
}

qint64 CellNumber::whole() const
{
    return scaled / powerOfTen(decimals);
}

double CellNumber::toDouble() const
{
    // Through the exact text, so that 1234.56 is the double nearest to 1234.56.
    return text().toDouble();
}

QString CellNumber::text() const
{
    const quint64 magnitude = magnitudeOf(scaled);
    const quint64 unit = quint64(powerOfTen(decimals));
    QString result = QString::number(magnitude / unit);
    if (decimals > 0 && magnitude % unit != 0) {
        // The padding keeps the zeros right after the point: 1050 with 3 decimals leaves 50,
        // padded to "050", trimmed to "05", which gives "1.05".
        QString fraction = QString::number(magnitude % unit).rightJustified(decimals, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        result += QLatin1Char('.') + fraction;
    }
    // The sign is taken from scaled because the whole part may be 0: -500 with 3 decimals gives
    // "-0.5".
    return scaled < 0 ? QLatin1Char('-') + result : result;
}

QString Cell::display(const Currency& currency) const
{
    switch (kind) {
    case CellKind::text:
        if (!text)
            throw std::logic_error("report text cell without text");
        return *text;
    case CellKind::money:
        return currency.format(requiredValue(*this));
    case CellKind::quantity:
        return Qty::format(requiredValue(*this));
    case CellKind::integer:
        return value ? QLocale(I18n::localeName()).toString(*value) : QString();
    case CellKind::permille: {
        if (!value)
            return QStringLiteral("—");
        const QLocale locale(I18n::localeName());
        const quint64 magnitude = magnitudeOf(*value);
        // The sign is added apart, since the whole part of -5 is 0; with showSign, zero gets a
        // plus too.
        const QString digits = QString::number(magnitude / 10) + locale.decimalPoint() + QString::number(magnitude % 10);
        QString sign;
        if (showSign)
            sign = *value < 0 ? QStringLiteral("\u2212") : QStringLiteral("+");
        else if (*value < 0)
            sign = QStringLiteral("-");
        return sign + digits + QStringLiteral(" %");
    }
    }
    return {};
}

std::optional<CellNumber> Cell::number(const Currency& currency) const
{
    switch (kind) {
    case CellKind::text:
        if (!text)
            throw std::logic_error("report text cell without text");
        return std::nullopt;
    case CellKind::money:
        return CellNumber { requiredValue(*this), currency.decimals };
    case CellKind::quantity:
        return CellNumber { requiredValue(*this), 3 };
    case CellKind::integer:
        return value ? std::optional(CellNumber { *value, 0 }) : std::nullopt;
    case CellKind::permille:
        return value ? std::optional(CellNumber { *value, 3 }) : std::nullopt;
    }
    return std::nullopt;
}
