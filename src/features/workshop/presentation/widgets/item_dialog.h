#pragma once

// A part or labour line of a work order, new or edited: the product searched in the loaded
// catalogue (labour mode offers only what is not stockable, 30 matches at most), the quantity,
// the unit price (the product's by default) and the discount. Unreadable numbers stop before the
// service with "Quantité, prix ou remise invalide."; the service's refusals keep the dialog open.

#include "features/workshop/domain/workshop_models.h"

#include "core/database/generated/catalog_tables.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class AppContext;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class ItemDialog final : public StandardDialog
{
    Q_OBJECT

public:
    static constexpr int maxMatches = 30;

    // `item`: the line to edit, or none for a new line of `order`.
    ItemDialog(AppContext& context, const WorkOrder& order, const std::optional<WorkOrderItem>& item, bool labour,
               QWidget* parent = nullptr);

    // The first maxMatches candidates (only the non-stockable ones in labour mode) whose lower-case
    // name contains the trimmed, lower-case text, whose lower-case SKU equals it or whose barcode
    // equals it; every candidate for a blank text.
    static std::vector<Product> matches(const std::vector<Product>& products, const QString& text, bool labour);
    // Minor units as editing text: "12.34" for 1234 with 2 decimals, "1500" with none.
    static QString moneyText(qint64 amount, int decimals);

    QLineEdit* productField() const { return m_search; }
    QListWidget* matchList() const { return m_matches; }
    QLabel* productHint() const { return m_hint; }
    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* priceField() const { return m_price; }
    QLineEdit* discountField() const { return m_discount; }
    QPushButton* saveButton() const { return m_save; }
    const std::optional<Product>& chosen() const { return m_chosen; }

    void search(const QString& text);
    void choose(const Product& product);
    bool save();

private:
    void hint();

    AppContext& m_context;
    WorkOrder m_order;
    std::optional<WorkOrderItem> m_item;
    bool m_labour;
    std::vector<Product> m_products;
    std::vector<Product> m_offered;
    std::optional<Product> m_chosen;
    QLineEdit* m_search = nullptr;
    QListWidget* m_matches = nullptr;
    QLabel* m_hint = nullptr;
    QLineEdit* m_quantity;
    QLineEdit* m_price;
    QLineEdit* m_discount;
    QPushButton* m_save;
};
