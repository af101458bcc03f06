#pragma once

// The expense categories an establishment starts with, written by the first-run set-up and, for
// an establishment without any, by the expenses screen. French literals, stored through tr.

#include <QString>

#include <vector>

// Loyer, Électricité et eau, Salaires, Transport, Téléphone et internet, Fournitures,
// Entretien et réparations, Impôts et taxes, Divers, in this order.
const std::vector<QString>& defaultExpenseCategories();
