#pragma once

// Amounts of money spelled out in words, for documents that must state their total in letters
// ("Arrêtée la présente facture à la somme de …"). French follows the usual spelling rules
// (vingt et un, quatre-vingts, deux cents but deux cent un, invariable mille, "de" after an exact
// count of millions); English uses the short scale with "and" after hundreds.
//
// Every 64-bit value is spelled: a French count of milliards of 1000 or more is itself spelled
// ("mille milliards", "un million de milliards"); English goes on to trillion, quadrillion and
// quintillion.

#include "core/utils/money.h"

#include <QString>
#include <QtGlobal>

// The amount (in the currency's minor units) in the current interface language: French, or the
// English words when the interface is in English.
QString amountInWords(qint64 amountMinor, const Currency& currency);

// "quatre-vingt-onze", "moins deux cents", "zéro".
QString numberInWords(qint64 number);

// "one hundred and fifty thousand CFA francs", "two naira and fifty kobo".
QString amountInWordsEnglish(qint64 amountMinor, const Currency& currency);

// "one thousand and one", "minus eighty", "zero".
QString numberInWordsEnglish(qint64 number);
