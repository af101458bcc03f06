#pragma once

// The reads behind the shop comparison: one shop's figures over a half-open period.

#include "features/establishments/shop_stats.h"

#include "core/database/generated/organization_tables.h"

#include <QDateTime>

class AppDatabase;

// The figures of `shop` for the date-times from `from` (included) to `until` (excluded),
// compared as instants whatever offset each row was stored with. Four reads outside any
// transaction: sales, incoming payments, expenses, and the stock value, which is the stock
// now and ignores the period.
ShopStats readShopStats(AppDatabase& database, const Establishment& shop, const QDateTime& from,
                        const QDateTime& until);
