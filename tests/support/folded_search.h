#pragma once

// The table every search is held to: the names a screen stores, and what a user types to find
// them, capitals and accents folded alike on both sides. A test stores one row per name under its
// area's searched column, then checks each case against the names its search gives back.

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct FoldedSearchCase {
    QString typed;
    QStringList found;  // of foldedSearchNames(), in that order
};

// "Élodie savon", "ÉLODIE gel", "Ça va thé", "Œuf dur", "État des lieux".
QStringList foldedSearchNames();
std::vector<FoldedSearchCase> foldedSearchCases();

// Checks every case: `search` gives the stored names it finds for a typed text, in any order (the
// fixture's other rows, which it may give too, are left out).
void expectFoldedSearches(const std::function<QStringList(const QString& typed)>& search);
