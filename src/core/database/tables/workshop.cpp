// Tables of the workshop domain: assets, work orders, lines, tasks, deposits.

#include "core/database/tables/domains.h"

TableGroup workshopTables()
{
    return { .domain = "workshop" };
}
