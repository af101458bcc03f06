#pragma once

// The everyday lists a new installation starts with, written by the first-run set-up: the
// usual units (shared by every establishment) and the expense categories of the first
// establishment. Names are French literals, stored through tr.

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

// Loyer, Électricité et eau, Salaires, Transport, Téléphone et internet, Fournitures,
// Entretien et réparations, Impôts et taxes, Divers, in this order.
const std::vector<QString>& starterExpenseCategories();
