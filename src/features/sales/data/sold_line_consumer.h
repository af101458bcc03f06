#pragma once

// What another area does with a line as it is sold: a recipe's ingredients taken out of stock, a
// dispensed lot recorded. The checkout calls every consumer it was given, in order, for each line,
// after the line's sale item and its own stock exit are written and inside the sale's one
// transaction, on the thread that runs the checkout (a worker at the till). A consumer writes
// through the same database (its writes join the transaction); a throw refuses the whole sale and
// leaves every table as it was.

#include "core/database/generated/sales_tables.h"
#include "features/sales/domain/sale_values.h"

#include <memory>
#include <vector>

struct AppSession;

class SoldLineConsumer
{
public:
    virtual ~SoldLineConsumer() = default;

    // `item` is the sale item written for `line` (same position in the request); by default
    // nothing is consumed.
    virtual void consume(const AppSession& session, const Sale& sale, const CartLine& line, const SaleItem& item)
    {
        (void)session;
        (void)sale;
        (void)line;
        (void)item;
    }
};

using SoldLineConsumers = std::vector<std::shared_ptr<SoldLineConsumer>>;
