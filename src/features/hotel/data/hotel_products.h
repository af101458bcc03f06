#pragma once

// The products the hotel keeps for its own bills: its nights ("NUIT-<type>") and its tourist tax.

#include "core/database/generated/catalog_tables.h"

// By its SKU: the shop's till does not offer such a product.
bool isHotelProduct(const Product& product);
