#pragma once

// The one fold by which a search compares texts, applied alike to what is typed and to what is
// stored: Unicode case folding and the canonical decomposition with its combining marks left out,
// so that « Ça » reads "ca", « ÉLODIE » "elodie", « Œuf » "œuf" (œ is a letter of its own, not an
// o with a mark) and « Straße » "strasse", as its capitals are written. A text of ASCII characters
// only is lower-cased and nothing else, without going through the Unicode tables: most stored
// names are such texts, and a search folds every name it tests. The database applies the same
// fold as the SQL function fold() (core/database/text_fold_function.h).

#include <QString>

QString foldedText(const QString& text);

// The LIKE pattern of a contains-search for `text`: the trimmed text folded between "%", so that
// "%" and "_" typed act as wildcards. For a column folded with fold().
QString foldedContainsPattern(const QString& text);

// Whether `folded` (a text already folded) is in `text` once folded; an empty one always is.
bool foldedContains(const QString& text, const QString& folded);
