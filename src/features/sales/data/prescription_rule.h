#pragma once

// The one prescription rule of every sale: a line of a medicine whose live pharmacy record asks
// for a prescription (a narcotic always does) is sold only with its prescription, which the
// pharmacy counter gives. The checkout applies it to every cart, whatever module sells it; a
// trade that takes a product before the sale (a table's order, a charge on a hotel room) applies
// it when the product is taken, where a refusal can still be acted on.

#include "features/sales/domain/sale_values.h"

#include <vector>

class AppDatabase;

// BusinessException "« {a} » est délivré uniquement sur ordonnance." naming the first line that
// carries no prescription and whose product is listed so.
void requirePrescriptions(AppDatabase& database, const std::vector<CartLine>& lines);
