#pragma once

// The one rule on how finely a quantity may be typed: a product's unit counts its quantities with a
// number of decimals (`precision` of the units table: 0 for pieces, 3 for kilograms), and a typed
// or sent quantity that is finer than its unit is refused, by the form and again by the service.

#include <QString>
#include <QtGlobal>

#include <optional>

// A unit as the rule needs it: its name for the sentence and its decimals (0 to 3; a stored value
// outside that range is read as the nearest of them).
struct CountingUnit {
    QString name;
    int precision = 3;
};

// Whether `thousandths` has no more decimals than `unit` counts; a quantity without a unit (absent)
// fits whatever its decimals.
bool fitsUnit(qint64 thousandths, const std::optional<CountingUnit>& unit);

// ValidationException when the quantity does not fit: for a unit of whole numbers
// "L'unité « {a} » se compte en nombres entiers : {b} n'est pas une quantité possible.", otherwise
// "L'unité « {a} » se compte avec au plus {c} décimale(s) : {b} n'est pas une quantité possible."
// ({a} the unit's name, {b} the quantity as Qty::format writes it, {c} the unit's decimals).
void requireFitsUnit(qint64 thousandths, const std::optional<CountingUnit>& unit);
