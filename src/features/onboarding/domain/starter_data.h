#pragma once

// The units a new installation starts with (shared by every establishment), written by the
// first-run set-up. Names are French literals, stored through tr.

#include <QString>

#include <vector>

struct StarterUnit {
    QString name;
    QString symbol;
    int precision;  // decimals in which the unit is counted: 0 for pieces, 3 for kilograms

    bool operator==(const StarterUnit&) const = default;
};

// Pièce, Kilogramme, Litre, Mètre, Boîte, Heure, in this order.
const std::vector<StarterUnit>& starterUnits();
