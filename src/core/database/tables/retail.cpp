// Tables of the retail domain: aisles, held tickets, promotions, loyalty.

#include "core/database/tables/domains.h"

TableGroup retailTables()
{
    return { .domain = "retail" };
}
