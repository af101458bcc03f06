// Tables of the inventory domain: warehouses, stock balances and movements, transfers, adjustments.

#include "core/database/tables/domains.h"

TableGroup inventoryTables()
{
    return { .domain = "inventory" };
}
