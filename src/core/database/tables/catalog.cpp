// Tables of the catalog domain: categories, units, brands, products and their variants, prices and components.

#include "core/database/tables/domains.h"

TableGroup catalogTables()
{
    return { .domain = "catalog" };
}
