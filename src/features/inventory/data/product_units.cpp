/*
 * Finds a product's counting unit through its unit row and checks quantities against it.
 */
#include "features/inventory/data/product_units.h"

#include "core/database/app_database.h"

std::optional<CountingUnit> productUnit(AppDatabase& database, const QString& productId)
{
    const std::optional<Product> product = database.products().findById(productId);
    return product ? productUnit(database, *product) : std::nullopt;
}

std::optional<CountingUnit> productUnit(AppDatabase& database, const Product& product)
{
    // No unit set and a unit id that finds no row both end as an absent unit, not as an error.
    if (!product.unitId)
        return std::nullopt;
    const std::optional<Unit> unit = database.units().findById(*product.unitId);
    if (!unit)
        return std::nullopt;
    return CountingUnit { .name = unit->name, .precision = static_cast<int>(unit->precision) };
}

void requireQuantityOfProduct(AppDatabase& database, const QString& productId, qint64 thousandths)
{
    // An unknown product also arrives here as an absent unit, so existence must be checked
    // separately.
    requireFitsUnit(thousandths, productUnit(database, productId));
}
