#include "core/synchronization/stock_balances.h"

#include "core/database/app_database.h"
#include "core/utils/ids.h"

void addToStockBalance(AppDatabase& database, const QVariant& warehouseId, const QVariant& productId,
                       const QString& variantKey, qint64 quantity, const QVariant& at)
{
    // A balance never travels: its id is this computer's own, never one of a change's derived ids.
    database.customStatement(
        QStringLiteral("INSERT INTO stock_balances (id, warehouse_id, product_id, variant_id, quantity, updated_at) "
                       "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (warehouse_id, product_id, variant_id) DO UPDATE SET "
                       "quantity = quantity + excluded.quantity, updated_at = excluded.updated_at"),
        { freshId(), warehouseId, productId, variantKey, quantity, at });
}
