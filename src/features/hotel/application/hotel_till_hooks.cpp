/*
 * Registers the hotel's product test with the till hooks, which treat the products it matches as
 * technical.
 */
#include "features/hotel/application/hotel_till_hooks.h"

#include "features/hotel/data/hotel_products.h"
#include "features/sales/application/till_hooks.h"

#include "core/providers/app_context.h"

void addHotelTillHooks(AppContext& context)
{
    context.service<TillHooks>().addTechnicalProducts(&isHotelProduct);
}
