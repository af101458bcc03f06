// Tables of the restaurant domain: dining tables, orders, kitchen tickets, recipes, bookings.

#include "core/database/tables/domains.h"

TableGroup restaurantTables()
{
    return { .domain = "restaurant" };
}
