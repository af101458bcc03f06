#pragma once

// The French name of every column of the synchronised tables, as the synchronisation screen and
// the reasons of its conflicts show it ("Quantité entrée", never "quantity_in" or "Quantity in").
// One table for every column, whatever table holds it: a column name means the same thing
// everywhere in the schema. Shown as it stands in both interface languages.

#include <QString>

#include <optional>

// The label of the column; none for a column that no synchronised table holds.
std::optional<QString> columnLabel(const QString& column);
