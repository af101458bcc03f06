#pragma once

// The bounds of every quantity, amount and text a person types or a file brings, and the checked
// arithmetic of the sums, products and running balances formed from them.
//
// Design notes
//   - Amounts are counts of the currency's minor unit and quantities counts of thousandths, both
//     signed 64-bit (money.h, quantity.h). A shop never needs more than
//       * a quantity of 1,000,000,000 units on one line, movement or count (maxQuantity);
//       * an amount of 10^15 minor units on one price, cost, payment, float or line (maxAmount);
//     so a typed or imported figure past them is a typing error (a barcode scanned into a
//     quantity field, a number pasted twice) and is refused where it enters, with "Quantité
//     invalide." or "Montant invalide.", and again by the service before anything is written.
//   - At those bounds a line's value (quantity × price ÷ 1000) is at most 10^24 and does not fit:
//     products are therefore formed in 128 bits and checked back into 64. Sums and balances over
//     many rows are added with a check as well. An overflow is a refusal with its message, never
//     a stored, wrapped or negative figure.
//   - A text is bounded by its column's declared length where the table gives one, and by
//     maxText characters (UTF-16 code units) otherwise: a description of 50 MB pasted from a
//     workbook would slow every search of the catalogue.

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <optional>

namespace Bounds {

inline constexpr qint64 maxQuantity = 1'000'000'000LL * 1000;  // thousandths: 10^9 units
inline constexpr qint64 maxAmount = 1'000'000'000'000'000LL;   // minor units: 10^15
inline constexpr qsizetype maxText = 10'000;                    // characters of an undeclared text

// Within ±maxQuantity.
constexpr bool isQuantity(qint64 thousandths)
{
    return thousandths >= -maxQuantity && thousandths <= maxQuantity;
}

// Within ±maxAmount.
constexpr bool isAmount(qint64 minor)
{
    return minor >= -maxAmount && minor <= maxAmount;
}

// Refusals with "Quantité invalide." / "Montant invalide." (ValidationException) for a value
// outside its bound: the services' own check before they write.
void requireQuantity(qint64 thousandths);
void requireAmount(qint64 minor);

// Refuses a text longer than `limit` with "{a} : texte trop long ({b} caractères au plus)."
// (ValidationException), `a` being the field's shown name. An absent text passes.
void requireText(const QString& field, const std::optional<QString>& text, qsizetype limit = maxText);

} // namespace Bounds

// a + b, a - b and a × b of amounts (or of a running balance); a result that does not fit in
// 64 bits is refused with "Montant invalide." (ValidationException).
qint64 addAmounts(qint64 a, qint64 b);
qint64 subtractAmounts(qint64 a, qint64 b);
qint64 multiplyAmounts(qint64 a, qint64 b);

// A figure an SQL statement computed (a SUM, a product of a quantity and a cost), as an integer.
// The engine turns an integer product past 64 bits into a floating-point value, and a SUM over
// such values stays one: that figure is refused with "Un total dépasse la limite des montants :
// le calcul est refusé." (BusinessException) instead of being shown wrapped or rounded.
qint64 exactFigure(const QVariant& value);

// The same for quantities and stock balances, refused with "Quantité invalide.".
qint64 addQuantities(qint64 a, qint64 b);
qint64 subtractQuantities(qint64 a, qint64 b);
