/*
 * Folds the typed text once, then tests each product against it.
 */
#include "features/catalog/domain/product_text_match.h"

#include "core/utils/text_fold.h"

// m_folded is computed from m_typed, so m_typed must stay declared first.
ProductTextMatch::ProductTextMatch(const QString& text)
    : m_typed(text.trimmed())
    , m_folded(foldedText(m_typed))
{
}

bool ProductTextMatch::operator()(const Product& product) const
{
    if (m_typed.isEmpty())
        return true;
    return (product.barcode && *product.barcode == m_typed) || (product.sku && foldedText(*product.sku) == m_folded)
        || foldedContains(product.name, m_folded);
}
