#pragma once

// Form fields edit amounts and rates that are stored as integers: money in minor units of the
// signed-in organisation's currency, rates in basis points (10000 = 100 %). A form fills its field
// with the first function of each pair and reads it back with the second when it validates or saves.
// The field texts are plain figures (no grouping, no symbol) so that they read back unchanged.

#include "core/utils/percent.h"  // parsePercentBp, the reading of every percent field

#include <QString>
#include <QtGlobal>

#include <optional>

class QLineEdit;

struct AppSession;

// The amount in currentCurrency(session) with exactly its decimals, "." as separator, no grouping and
// a leading "-" when negative: 150000 XAF gives "150000", 1234 EUR "12.34", 5 EUR "0.05".
QString moneyInput(const AppSession* session, qint64 amountMinor);

// A typed amount in currentCurrency(session), read by Currency::parse (spaces of every kind ignored,
// comma or point, at most the currency's decimals). Absent for a blank text and for any refused text,
// an amount past Bounds::maxAmount included (core/utils/input_bounds.h), so that the form shows
// "Montant invalide.": in XAF "1 500" gives 1500 and "1500,5" nothing; in EUR "12,3" gives 1230.
std::optional<qint64> parseMoney(const AppSession* session, const QString& text);

// A whole percentage without decimals (1800 gives "18"), any other rate with exactly two decimals and
// a comma (1925 gives "19,25", 1950 "19,50", 5 "0,05").
QString percentInput(qint64 rateBp);

// Makes `field` refuse, as it is typed or pasted, a minus sign, a letter or a second decimal mark:
// for the quantities of goods bought or received, which are never negative. Digits, spaces and one
// "," or "." pass; the form still reads the figure when it validates. Every fault says why beside
// the field: a letter or a second mark is not taken; a minus sign is kept as typed, the field then
// holding no acceptable figure until it is taken out (a typed −5 is never turned into 5), and the
// form's reading refuses it with its sentence.
void acceptUnsignedFigure(QLineEdit* field);

// The sentence acceptUnsignedFigure shows for `text` proposed in the field, or an empty string
// when the text is a figure it takes.
QString unsignedFigureRefusal(const QString& text);
