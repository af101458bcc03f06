#pragma once

// The unit a product's quantities are counted in, read from its unit row, and the check every
// operation that takes a typed quantity of a product makes with it before it writes (the rule
// itself is core/utils/counting_unit.h). Forms read the same unit to refuse inside themselves.

#include "core/database/generated/catalog_tables.h"
#include "core/utils/counting_unit.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class AppDatabase;

// The unit of `productId`: absent for a product without a unit or an unknown product, whose
// quantities are then only bound by the three decimals every quantity has.
std::optional<CountingUnit> productUnit(AppDatabase& database, const QString& productId);
std::optional<CountingUnit> productUnit(AppDatabase& database, const Product& product);

// requireFitsUnit with the product's unit.
void requireQuantityOfProduct(AppDatabase& database, const QString& productId, qint64 thousandths);
