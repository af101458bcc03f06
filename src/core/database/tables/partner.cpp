// Tables of the partner domain: customers and suppliers.

#include "core/database/tables/domains.h"

TableGroup partnerTables()
{
    return { .domain = "partner" };
}
