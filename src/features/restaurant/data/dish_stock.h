#pragma once

// A stock-tracked product taken before it is billed (a dish ordered at a table, a dish or a
// minibar item charged to a hotel room) is refused when its stock is short at that moment, not
// when the bill is settled: the guest has eaten by then, and a hotel guest must always be able to
// leave. What open orders and open room charges already hold counts as gone. Products that are
// not stock-tracked (services) and dishes made from a live recipe (their ingredients leave stock
// instead) pass.

#include "core/database/generated/catalog_tables.h"

#include <QString>
#include <QtGlobal>

class AppDatabase;

// BusinessException "Stock insuffisant pour « {a} » : {b} disponible(s)." when `quantity`
// (thousandths) more of `product` is above the default warehouse's balance less what the
// establishment's open order lines and open room charges hold. `heldAlready`, a part of
// `quantity` already counted among those (lines moved from a table to a room), is not counted
// twice.
void requireDishInStock(AppDatabase& database, const QString& establishmentId, const Product& product,
                        qint64 quantity, qint64 heldAlready = 0);
