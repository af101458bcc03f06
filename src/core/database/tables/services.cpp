// Tables of the services domain: salon, laundry, service quotes and contracts.

#include "core/database/tables/domains.h"

TableGroup servicesTables()
{
    return { .domain = "services" };
}
