#include "shared/inputs/business_inputs.h"

#include "core/utils/money.h"
#include "shared/widgets/session_money.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>


QString moneyInput(const AppSession* session, qint64 amountMinor)
{
    const int decimals = currentCurrency(session).decimals;
    // Unsigned magnitude, so that the lowest 64-bit value has one too.
    const quint64 magnitude = amountMinor < 0 ? quint64(0) - quint64(amountMinor) : quint64(amountMinor);
    QString digits = QString::number(magnitude).rightJustified(decimals + 1, QLatin1Char('0'));
    if (decimals > 0)
        digits.insert(digits.size() - decimals, QLatin1Char('.'));
    return amountMinor < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<qint64> parseMoney(const AppSession* session, const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return currentCurrency(session).parse(trimmed);
}

QString percentInput(qint64 rateBp)
{
    const quint64 magnitude = rateBp < 0 ? quint64(0) - quint64(rateBp) : quint64(rateBp);
    const QString sign = rateBp < 0 ? QStringLiteral("-") : QString();
    const QString whole = QString::number(magnitude / 100);
    if (magnitude % 100 == 0)
        return sign + whole;
    return sign + whole + QLatin1Char(',') + QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
}

void acceptUnsignedFigure(QLineEdit* field)
{
    static const QRegularExpression figure(QStringLiteral("[0-9\\s]*([.,][0-9\\s]*)?"));
    field->setValidator(new QRegularExpressionValidator(figure, field));
}
