#pragma once

// Stock balances never travel: each computer keeps them from the stock movements it holds. This
// is the one statement that adds a movement's quantity to its balance row, for the applier and
// for the rules that write or move a movement themselves.

#include <QString>
#include <QVariant>

class AppDatabase;

// Adds `quantity` (in minus out) to the balance of `productId` in `warehouseId`, made at 0 when
// there is none; `variantKey` is the empty text for stock not held by variant (the balance key
// holds no null). `at` is the balance's new date.
void addToStockBalance(AppDatabase& database, const QVariant& warehouseId, const QVariant& productId,
                       const QString& variantKey, qint64 quantity, const QVariant& at);
