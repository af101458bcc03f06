// Tables of the hotel domain: rooms, reservations, stays, charges, deposits, seasons, room moves.

#include "core/database/tables/domains.h"

TableGroup hotelTables()
{
    return { .domain = "hotel" };
}
