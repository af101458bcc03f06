/*
 * Compares a requested quantity with what is still free in the default warehouse. The holds are
 * summed from rows already in the database, so a caller whose lines are among them has to say so
 * through `heldAlready`.
 */
#include "features/restaurant/data/dish_stock.h"

#include "features/inventory/data/inventory_service.h"

#include "core/database/app_database.h"

void requireDishInStock(AppDatabase& database, const QString& establishmentId, const Product& product,
                        qint64 quantity, qint64 heldAlready)
{
    if (!product.isStockable || quantity <= 0)
        return;
    // A dish made from a live recipe takes its ingredients out of stock, never itself; the
    // kitchen's ingredients are not refused (see the sale engine's composite lines).
    const SqlRows recipe = database.customSelect(
        QStringLiteral("SELECT 1 FROM restaurant_recipes r JOIN restaurant_recipe_items i ON i.recipe_id = r.id "
                       "WHERE r.product_id = ? AND r.deleted_at IS NULL AND i.deleted_at IS NULL LIMIT 1"),
        { product.id });
    // The inner join needs a live ingredient too: a recipe left without any gives no row, and the
    // dish is checked like an ordinary product.
    if (!recipe.empty())
        return;
    InventoryService inventory(database);
    const qint64 balance = inventory.balanceOf(inventory.defaultWarehouse(establishmentId).id, product.id);
    // A line moved to a room has its hotel_charge_id set, so it leaves the first sum as its charge
    // enters the second. Without COALESCE, one empty sum would make the whole addition NULL and
    // lose the other.
    const qint64 held =
        database.connection()
            .selectValue(
                QStringLiteral(
                    "SELECT (SELECT COALESCE(SUM(i.quantity), 0) FROM restaurant_order_items i "
                    "JOIN restaurant_orders o ON o.id = i.order_id "
                    "WHERE o.establishment_id = ? AND o.status = 'open' AND i.product_id = ? "
                    "AND i.deleted_at IS NULL AND i.preparation_status <> 'cancelled' AND i.sale_id IS NULL AND i.hotel_charge_id IS NULL) "
                    "+ (SELECT COALESCE(SUM(c.quantity), 0) FROM hotel_charges c "
                    "JOIN hotel_stays s ON s.id = c.stay_id "
                    "WHERE s.establishment_id = ? AND s.status = 'in_house' AND c.product_id = ? "
                    "AND c.deleted_at IS NULL AND c.sale_id IS NULL AND c.cancelled_at IS NULL)"),
                { establishmentId, product.id, establishmentId, product.id })
            .toLongLong();
    // Balance 5000, held 3000 of which 2000 are the caller's own: 5000 - 1000 = 4000 are
    // available, and a request for 2000 passes.
    InventoryService::requireInStock(product.name, balance - (held - heldAlready), quantity);
}
