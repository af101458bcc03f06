#pragma once

// The figures a person types, read for a prompt or a form that shows its refusal over itself:
// the value, or a ValidationException with the French sentence that says why.
//   requireTypedMoney: "Montant invalide." for a blank or unreadable text or one past
//     Bounds::maxAmount (parseMoney); "Le montant ne peut pas être négatif." below 0.
//   requireTypedQuantity: "Quantité invalide." (a barcode scanned into the field included, being
//     past Bounds::maxQuantity); "La quantité ne peut pas être négative." below 0.
//   requireTypedQuantityIn: the same, and given the product's unit, a quantity finer than the unit
//     counts is refused with the sentence of requireFitsUnit (core/utils/counting_unit.h): 1,5 of
//     a unit of whole numbers.
//   requireTypedPercentBp: "Taux invalide : un pourcentage de 0 à 100." for what parsePercentBp
//     refuses.
//   requireTypedCount: a whole number from 0 to `maximum`, spaces ignored; else "Nombre invalide."
//     ("Le nombre ne peut pas être négatif." below 0).

#include "core/utils/counting_unit.h"

#include <QString>
#include <QtGlobal>

#include <optional>

struct AppSession;

qint64 requireTypedMoney(const AppSession* session, const QString& text);
qint64 requireTypedQuantity(const QString& text);
qint64 requireTypedQuantityIn(const QString& text, const std::optional<CountingUnit>& unit);
qint64 requireTypedPercentBp(const QString& text);
qint64 requireTypedCount(const QString& text, qint64 maximum);
