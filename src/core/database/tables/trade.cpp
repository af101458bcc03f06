// Tables of the trade domain: price lists, packagings, delivery notes, bills of materials, production orders.

#include "core/database/tables/domains.h"

TableGroup tradeTables()
{
    return { .domain = "trade" };
}
