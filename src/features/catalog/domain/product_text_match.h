#pragma once

// The rule by which a typed text picks products in a product search: the text is trimmed; a
// product matches when its name contains it or its reference (SKU) equals it, both compared folded
// by the search fold (core/utils/text_fold.h: case and accents alike), or when its barcode equals
// it exactly (barcodes keep their case). An empty text matches every product.

#include "core/database/generated/catalog_tables.h"

#include <QString>

class ProductTextMatch final
{
public:
    explicit ProductTextMatch(const QString& text);

    bool isEmpty() const { return m_typed.isEmpty(); }
    bool operator()(const Product& product) const;

    // The trimmed text as typed, and folded.
    const QString& typed() const { return m_typed; }
    const QString& folded() const { return m_folded; }

private:
    QString m_typed;
    QString m_folded;
};
