// Tables of the sales domain: sales, their lines, payment links, invoices and returns.

#include "core/database/tables/domains.h"

TableGroup salesTables()
{
    return { .domain = "sales" };
}
