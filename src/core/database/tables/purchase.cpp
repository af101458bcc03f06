// Tables of the purchase domain: purchases, their lines and supplier payments.

#include "core/database/tables/domains.h"

TableGroup purchaseTables()
{
    return { .domain = "purchase" };
}
