/*
 * Turns a sold dish into one stock movement per recipe ingredient, using the same componentsFor
 * query as a restaurant bill. The line, the recipe and the module are checked in turn, and any of
 * them can end the work before a movement is written. The consumer registered with TillHooks keeps
 * a reference to the context, which must outlive it.
 */
#include "features/restaurant/application/recipe_stock_consumer.h"

#include "features/restaurant/data/restaurant_service.h"

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/domain/stock_movement_types.h"
#include "features/sales/application/till_hooks.h"
#include "features/settings/data/module_service.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/money.h"

#include <memory>

RecipeStockConsumer::RecipeStockConsumer(AppContext& context)
    : m_context(context)
{
}

void RecipeStockConsumer::consume(const AppSession& session, const Sale& sale, const CartLine& line, const SaleItem& item)
{
    if (!line.components.empty())
        return;
    AppDatabase& database = m_context.database();
    const std::vector<StockComponent> components =
        RestaurantService(database).componentsFor({ line.productId }).value(line.productId);
    if (components.empty())
        return;
    // Tested after the recipe, so the module codes are read only for products that have one.
    if (!m_context.service<ModuleService>().currentCodes(session.establishment.id).contains(QStringLiteral("restaurant")))
        return;
    InventoryService inventory(database);
    const Warehouse warehouse = inventory.defaultWarehouse(session.establishment.id);
    for (const StockComponent& component : components) {
        // Quantities are in thousandths: 2 dishes (2000) with 150 of an ingredient take 2000 × 150
        // / 1000 = 300, while 400 × 1 / 1000 rounds to 0 and is skipped.
        const qint64 quantity = divRoundHalfUp(line.quantity * component.quantity, 1000);
        if (quantity < 1)
            continue;
        // The reference names only the sale, so the item id in the notes is what ties the movement
        // to its line.
        inventory.applyMovement(session, { .warehouseId = warehouse.id,
                                           .productId = component.productId,
                                           .movementType = MovementType::sale,
                                           .referenceType = ReferenceType::sale,
                                           .referenceId = sale.id,
                                           .quantityOut = quantity,
                                           .unitCost = component.unitCost,
                                           .notes = item.id,
                                           .allowNegative = true });
    }
}

void addRestaurantTillHooks(AppContext& context)
{
    context.service<TillHooks>().addLineConsumer(std::make_shared<RecipeStockConsumer>(context));
}
