#pragma once

// The recipe's ingredients of a dish sold at the point of sale. While the establishment's
// "restaurant" module is enabled, each sold line without components of its own whose product
// has a live recipe takes that recipe's ingredients out of the default warehouse, as the sale
// engine does for a line given components: line quantity × ingredient quantity / 1000, halves
// away from zero, skipped below 1, at the ingredient's purchase price, negative stock allowed,
// noted with the sale item's id. The dish itself, composite and not stockable once it has a
// recipe, moves nothing. Lines that already carry components (a restaurant bill, the hotel's
// folio) were moved by the checkout and are left alone.
//
// Runs inside the checkout's transaction on the thread of the checkout.

#include "features/sales/data/sold_line_consumer.h"

class AppContext;

class RecipeStockConsumer final : public SoldLineConsumer
{
public:
    explicit RecipeStockConsumer(AppContext& context);

    void consume(const AppSession& session, const Sale& sale, const CartLine& line, const SaleItem& item) override;

private:
    AppContext& m_context;
};

// Adds the consumer to the application's till hooks (a module contribution).
void addRestaurantTillHooks(AppContext& context);
