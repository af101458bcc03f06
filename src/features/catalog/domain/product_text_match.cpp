#include "features/catalog/domain/product_text_match.h"

ProductTextMatch::ProductTextMatch(const QString& text)
    : m_typed(text.trimmed())
    , m_lowered(m_typed.toLower())
{
}

bool ProductTextMatch::operator()(const Product& product) const
{
    if (m_typed.isEmpty())
        return true;
    // Compared without case (Unicode case folding) rather than on lower-cased copies: for names
    // and references the same answer, with no copy per product (a search walks thousands).
    return (product.barcode && *product.barcode == m_typed)
        || (product.sku && product.sku->compare(m_lowered, Qt::CaseInsensitive) == 0)
        || product.name.contains(m_lowered, Qt::CaseInsensitive);
}
