/*
 * Keeps the counter's cart as a vector of lines plus two sets of product ids, and emits changed()
 * after each edit so that the view can read the state again. The sets are filled in add() from the
 * medicine's record and emptied in remove() and clear(), so they stay in step with the lines. Line
 * indexes come from outside and are checked before use; an index out of range is ignored.
 */
#include "features/pharmacy/application/dispensing_counter.h"

#include "features/sales/domain/sale_calculator.h"

#include "core/utils/quantity.h"

#include <algorithm>

DispensingCounter::DispensingCounter(QObject* parent)
    : QObject(parent)
{
}

// Price, tax rate and cost are copied when the product is first added; adding it again only raises
// the quantity and keeps those first values.
CartLine DispensingCounter::lineOf(const Product& product)
{
    return { .productId = product.id,
             .name = product.name,
             .sku = product.sku,
             .quantity = 1000,
             .unitPrice = product.promoPrice.value_or(product.salePrice),
             .discount = 0,
             .taxRateBp = product.taxRateBp,
             .isStockable = product.isStockable,
             .unitCost = product.purchasePrice,
             .components = {} };
}

std::optional<MedicineRow> DispensingCounter::single(const std::vector<MedicineRow>& rows)
{
    if (rows.size() != 1)
        return std::nullopt;
    return rows.front();
}

QStringList DispensingCounter::rxNames() const
{
    QStringList names;
    for (const CartLine& line : m_lines)
        if (m_prescriptionOnly.contains(line.productId))
            names << line.name;
    return names;
}

qint64 DispensingCounter::total() const
{
    if (m_lines.empty())
        return 0;
    return SaleCalculator().compute(m_lines).total;
}

void DispensingCounter::add(const MedicineRow& row)
{
    if (row.record && row.record->requiresPrescription)
        m_prescriptionOnly.insert(row.product.id);
    if (row.record && row.record->isNarcotic)
        m_narcotics.insert(row.product.id);
    const auto found = std::find_if(m_lines.begin(), m_lines.end(),
                                    [&](const CartLine& line) { return line.productId == row.product.id; });
    if (found != m_lines.end())
        found->quantity += 1000;
    else
        m_lines.push_back(lineOf(row.product));
    emit changed();
}

void DispensingCounter::increment(int index)
{
    if (!valid(index))
        return;
    m_lines[index].quantity += 1000;
    emit changed();
}

void DispensingCounter::decrement(int index)
{
    if (!valid(index))
        return;
    // At 1000 or less a unit less would leave zero or a negative quantity: 1500 becomes 500, but
    // 500 removes the line. remove() emits changed() itself, hence the early return.
    if (m_lines[index].quantity <= 1000) {
        remove(index);
        return;
    }
    m_lines[index].quantity -= 1000;
    emit changed();
}

bool DispensingCounter::setQuantityText(int index, const QString& text)
{
    const std::optional<qint64> quantity = Qty::parse(text);
    if (!valid(index) || !quantity)
        return false;
    if (*quantity <= 0) {
        remove(index);
        return true;
    }
    m_lines[index].quantity = *quantity;
    emit changed();
    return true;
}

void DispensingCounter::remove(int index)
{
    if (!valid(index))
        return;
    // Copied before the erase destroys the line. add() keeps one line per product, so no other
    // line still needs these ids.
    const QString productId = m_lines[index].productId;
    m_prescriptionOnly.remove(productId);
    m_narcotics.remove(productId);
    m_lines.erase(m_lines.begin() + index);
    emit changed();
}

void DispensingCounter::clear()
{
    m_lines.clear();
    m_prescriptionOnly.clear();
    m_narcotics.clear();
    m_entry.reset();
    emit changed();
}

void DispensingCounter::setEntry(const std::optional<PrescriptionDraft>& entry)
{
    m_entry = entry;
    emit changed();
}
