/*
 * Refuses figures and texts past their bounds, and sums, differences and products that overflow,
 * by throwing an exception with a translated message. The arithmetic functions all pass through
 * one helper, which takes the operation and the refusal to raise. They check only that the result
 * fits in 64 bits, so a running balance may lie past maxAmount or maxQuantity without being
 * refused here.
 */
#include "core/utils/input_bounds.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"

namespace {

[[noreturn]] void refuseAmount()
{
    throw ValidationException(tr(QStringLiteral("Montant invalide.")));
}

[[noreturn]] void refuseQuantity()
{
    throw ValidationException(tr(QStringLiteral("Quantité invalide.")));
}

// The builtins return true when the exact result does not fit; signed overflow in plain C++ would
// be undefined and could not be tested afterwards.
bool add(qint64 a, qint64 b, qint64* result) { return __builtin_add_overflow(a, b, result); }
bool subtract(qint64 a, qint64 b, qint64* result) { return __builtin_sub_overflow(a, b, result); }
bool multiply(qint64 a, qint64 b, qint64* result) { return __builtin_mul_overflow(a, b, result); }

// `operation` of a and b, or its refusal when the result does not fit in 64 bits.
qint64 checked(bool (*operation)(qint64, qint64, qint64*), qint64 a, qint64 b, void (*refuse)())
{
    qint64 result = 0;
    // Both refusals throw, so the return below is reached only with an exact result.
    if (operation(a, b, &result))
        refuse();
    return result;
}

} // namespace

void Bounds::requireQuantity(qint64 thousandths)
{
    if (!isQuantity(thousandths))
        refuseQuantity();
}

void Bounds::requireAmount(qint64 minor)
{
    if (!isAmount(minor))
        refuseAmount();
}

void Bounds::requireText(const QString& field, const std::optional<QString>& text, qsizetype limit)
{
    // A text of exactly `limit` UTF-16 code units passes.
    if (text && text->size() > limit)
        throw ValidationException(tr(QStringLiteral("{a} : texte trop long ({b} caractères au plus)."),
                                     { { QStringLiteral("a"), field }, { QStringLiteral("b"), QString::number(limit) } }));
}

qint64 addAmounts(qint64 a, qint64 b)
{
    return checked(add, a, b, refuseAmount);
}

qint64 subtractAmounts(qint64 a, qint64 b)
{
    return checked(subtract, a, b, refuseAmount);
}

qint64 multiplyAmounts(qint64 a, qint64 b)
{
    return checked(multiply, a, b, refuseAmount);
}

qint64 exactFigure(const QVariant& value)
{
    if (value.typeId() == QMetaType::Double)
        throw BusinessException(tr(QStringLiteral("Un total dépasse la limite des montants : le calcul est refusé.")));
    // A null value, such as a SUM over no rows, reads as 0.
    return value.toLongLong();
}

qint64 addQuantities(qint64 a, qint64 b)
{
    return checked(add, a, b, refuseQuantity);
}

qint64 subtractQuantities(qint64 a, qint64 b)
{
    return checked(subtract, a, b, refuseQuantity);
}
