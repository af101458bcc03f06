#pragma once

// A search field over a list of products: its suggestions are the products passing the filter
// whose name contains the typed text, or whose reference or barcode equals it (at most 30).
// Choosing one announces it and empties the field.

#include "core/database/generated/catalog_tables.h"

#include <QLineEdit>

#include <functional>
#include <vector>

class QStringListModel;

class ProductSearchField final : public QLineEdit
{
    Q_OBJECT

public:
    using Filter = std::function<bool(const Product&)>;
    ProductSearchField(std::vector<Product> products, const QString& placeholder, Filter filter, QWidget* parent = nullptr);

    // The products the typed text offers now, in the list's order.
    std::vector<Product> matches(const QString& text) const;
    // Chooses `product` as if picked from the suggestions.
    void choose(const Product& product);

signals:
    void chosen(const Product& product);

private:
    void refresh(const QString& text);

    std::vector<Product> m_products;
    Filter m_filter;
    std::vector<Product> m_shown;
    QStringListModel* m_model;
};
