// Tables of the staff domain: employees, attendance, advances, payslips.

#include "core/database/tables/domains.h"

TableGroup staffTables()
{
    return { .domain = "staff" };
}
