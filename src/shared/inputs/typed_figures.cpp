/*
 * Reads typed amounts, quantities, rates and counts into integers, and throws a translated
 * ValidationException instead of returning a doubtful value. Parsing is left to the shared parsers
 * except for counts, which are matched here; the functions then choose the sentence that fits the
 * refusal.
 */
#include "shared/inputs/typed_figures.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/utils/quantity.h"
#include "shared/inputs/business_inputs.h"

#include <QRegularExpression>

namespace {

// A figure typed with a leading minus sign, whatever follows it.
bool typedNegative(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(u'-') || trimmed.startsWith(QChar(0x2212));
}

} // namespace

qint64 requireTypedMoney(const AppSession* session, const QString& text)
{
    const std::optional<qint64> amount = parseMoney(session, text);
    if (amount && *amount < 0)
        throw ValidationException(tr(QStringLiteral("Le montant ne peut pas être négatif.")));
    // A refused text that starts with a minus sign is read again without it, only to choose the
    // sentence: if "-5" is refused, "5" still reads as an amount, so the fault is the sign,
    // whereas "-abc" stays invalid either way.
    if (!amount)
        throw ValidationException(tr(typedNegative(text) && parseMoney(session, text.trimmed().mid(1))
                                         ? QStringLiteral("Le montant ne peut pas être négatif.")
                                         : QStringLiteral("Montant invalide.")));
    return *amount;
}

qint64 requireTypedQuantity(const QString& text)
{
    const std::optional<qint64> quantity = Qty::parse(text.trimmed());
    if (quantity && *quantity < 0)
        throw ValidationException(tr(QStringLiteral("La quantité ne peut pas être négative.")));
    if (!quantity)
        throw ValidationException(tr(QStringLiteral("Quantité invalide.")));
    return *quantity;
}

qint64 requireTypedQuantityIn(const QString& text, const std::optional<CountingUnit>& unit)
{
    // The figure must be readable and not negative before its fineness is checked; requireFitsUnit
    // refuses by throwing, so the quantity is returned unchanged.
    const qint64 quantity = requireTypedQuantity(text);
    requireFitsUnit(quantity, unit);
    return quantity;
}

qint64 requireTypedPercentBp(const QString& text)
{
    const std::optional<qint64> rate = parsePercentBp(text);
    if (!rate)
        throw ValidationException(tr(QStringLiteral("Taux invalide : un pourcentage de 0 à 100.")));
    return *rate;
}

qint64 requireTypedCount(const QString& text, qint64 maximum)
{
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("\\s")));
    // Eighteen digits at most keep the value below the 64-bit limit of about 9.2 × 10^18, so the
    // conversion below cannot overflow. A minus sign is let through here so that "-3" gets the
    // sentence about negative numbers.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,18}$"));
    if (!whole.match(digits).hasMatch())
        throw ValidationException(tr(QStringLiteral("Nombre invalide.")));
    const qint64 value = digits.toLongLong();
    if (value < 0)
        throw ValidationException(tr(QStringLiteral("Le nombre ne peut pas être négatif.")));
    if (value > maximum)
        throw ValidationException(tr(QStringLiteral("Nombre invalide.")));
    return value;
}

