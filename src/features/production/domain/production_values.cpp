/*
 * Integer arithmetic behind the cost and margin figures: line values sum to a batch's materials,
 * the batch total becomes a unit cost, and that is set against the tax-free price.
 */
#include "features/production/domain/production_values.h"

#include "core/utils/money.h"

bool ProductionStatus::isOpen(const QString& status)
{
    return status == planned || status == inProgress;
}

qint64 netSalePrice(const Product& product)
{
    if (product.taxRateBp == 0)
        return product.salePrice;
    // At 2000 basis points of tax, 12000 gives 120000000 / 12000 = 10000.
    return divRoundHalfUp(product.salePrice * 10000, 10000 + product.taxRateBp);
}

std::optional<qint64> marginBpOf(const Product& product, qint64 unitCost)
{
    const qint64 net = netSalePrice(product);
    if (net < 1)
        return std::nullopt;
    return divRoundHalfUp((net - unitCost) * 10000, net);
}

qint64 BomView::materialCost() const
{
    qint64 total = 0;
    for (const auto& [item, material] : lines)
        total += lineValue(item.quantity, material.purchasePrice);
    return total;
}

qint64 BomView::unitCost() const
{
    // Output is in thousandths, hence the factor: 5000 over 2000 gives 2500.
    return divRoundHalfUp((bom.laborCost + materialCost() + bom.overheadCost) * 1000, bom.outputQuantity);
}

std::optional<qint64> BomView::marginBp() const
{
    return marginBpOf(product, unitCost());
}

bool ProductionOrderView::hasShortage() const
{
    for (const OrderLine& line : lines)
        if (line.available < line.item.plannedQuantity)
            return true;
    return false;
}
