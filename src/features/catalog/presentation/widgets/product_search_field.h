#pragma once

// A product autocomplete field over the products a screen holds: its label above, the hint
// "Nom, référence ou code-barres" and a search icon in the line.
//
//   1. On each change of the text, the options are the given products that pass the filter and
//      match the text by ProductTextMatch's rule (every one for an empty text), at most
//      searchOptionsLimit, in the order of the given list. They open under the line as the text
//      changes, and for an empty text when the user comes to the field (click, Tab, shortcut).
//   2. A screen's list of active products holds at most activeProductsLimit of them, by name.
//      When the given list is that full and a catalogue is set, a typed text is looked up in the
//      establishment's whole catalogue by the same rule, so a product past the list is still
//      offered; the options are then the catalogue's, by name.
//   3. Choosing an option announces the product and empties the field.

#include "core/database/generated/catalog_tables.h"

#include <QWidget>

#include <functional>
#include <vector>

class CatalogService;
class QLabel;
class QLineEdit;
class QStringListModel;

// The most products a screen's watched list of active products holds.
inline constexpr int activeProductsLimit = 5000;
// The most options the field offers at once.
inline constexpr int searchOptionsLimit = 30;

class ProductSearchField final : public QWidget
{
    Q_OBJECT

public:
    using Filter = std::function<bool(const Product&)>;
    // `label` is shown as given (already translated); an empty filter keeps every product.
    ProductSearchField(std::vector<Product> products, const QString& label, Filter filter, QWidget* parent = nullptr);

    // The catalogue asked for a typed text when the given list is full (see 2 above). The
    // service must outlive the field.
    void setCatalogue(CatalogService& catalog, const QString& establishmentId);

    // The products the text offers now.
    std::vector<Product> matches(const QString& text) const;
    // Chooses `product` as if picked from the options.
    void choose(const Product& product);

    QLineEdit* lineEdit() const { return m_edit; }
    QLabel* label() const { return m_label; }

signals:
    void chosen(const Product& product);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh(const QString& text);

    std::vector<Product> m_products;
    Filter m_filter;
    CatalogService* m_catalog = nullptr;
    QString m_establishmentId;
    std::vector<Product> m_shown;
    QLabel* m_label;
    QLineEdit* m_edit;
    QStringListModel* m_model;
};
