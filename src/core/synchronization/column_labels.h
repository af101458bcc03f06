#pragma once

// The French name of every column of the synchronised tables, as the synchronisation screen and
// the reasons of its conflicts show it ("Quantité entrée", never "quantity_in" or "Quantity in").
// One table for every column, whatever table holds it: a column name means the same thing
// everywhere in the schema. Shown as it stands in both interface languages.

#include <QString>

#include <optional>

// The label of the column; none for a column that no synchronised table holds.
std::optional<QString> columnLabel(const QString& column);

// The name shown for a column: its label, else, for a column no synchronised table holds, the
// name with "_" as blanks and its first character upper-cased. Not translated.
QString shownColumnLabel(const QString& column);
// The name shown for an entity: "sale_item" → "Sale item". Not translated.
QString shownEntityLabel(const QString& entityName);

// The French name of a synchronised table, as a person calls one of its rows ("Produit",
// "Mouvement de stock"); none for a table that does not travel. The screens translate it.
std::optional<QString> tableLabel(const QString& table);

// How a column's stored integer reads on the forms: money in the currency's minor units,
// quantities in thousandths of their unit, rates in basis points; any other as stored.
enum class ColumnKind { plain, money, quantity, basisPoints };
ColumnKind columnKind(const QString& column);
