// Tables of the pharmacy domain: medicine records, lots, prescriptions, dispensing.

#include "core/database/tables/domains.h"

TableGroup pharmacyTables()
{
    return { .domain = "pharmacy" };
}
