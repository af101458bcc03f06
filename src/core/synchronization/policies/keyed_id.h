#pragma once

// The id of a row that its unique key names (an attendance of one employee and day, the tier of
// one list, product and quantity): derived from the table, the key's values and the number of
// rows that already held the key here (removed ones included), so that the n-th row made for
// one key is one row on every computer that makes it, whichever order they synchronise in. A
// difference between the two computers' rows is then one conflict « Comparer » settles, never a
// second row refused by the key for good.

#include "core/database/sql_value.h"

#include <QString>
#include <QStringList>

class AppDatabase;

// `columns` of `table` hold `values` (in their order; texts or numbers, none null).
QString keyedId(AppDatabase& database, const QString& table, const QStringList& columns, const SqlParams& values);
