// Tables of the finance domain: payment methods, payments, cash registers and sessions, expenses.

#include "core/database/tables/domains.h"

TableGroup financeTables()
{
    return { .domain = "finance" };
}
