#pragma once

// "Ajouter une prestation": a product of the catalogue (night products left out), a quantity
// and a unit price, added to the stay of a guest in house. The list is searched afresh on every
// change of the search text; choosing a product writes its price (promotional first) into the
// price field, which stays free to change. The main button reads "Ajouter {a}" with the line's
// amount once a product is chosen and is enabled while the quantity is above 0. The dialog
// closes once the charge is written; a refusal shows over it and keeps what was typed.

#include "core/database/generated/catalog_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class AppContext;
class QLineEdit;
class QListWidget;
class QPushButton;

class ChargeDialog final : public StandardDialog
{
    Q_OBJECT

public:
    ChargeDialog(AppContext& context, QString reservationId, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_search; }
    QListWidget* productList() const { return m_list; }
    QLineEdit* quantityField() const { return m_quantity; }
    QLineEdit* priceField() const { return m_price; }
    QPushButton* addButton() const { return m_add; }
    const std::vector<Product>& products() const { return m_products; }
    const std::optional<Product>& chosen() const { return m_chosen; }

    void search(const QString& text);
    void choose(const Product& product);
    void add();

private:
    void redraw();
    qint64 quantity() const;
    qint64 price() const;

    AppContext& m_context;
    QString m_reservationId;
    std::vector<Product> m_products;
    std::optional<Product> m_chosen;
    QLineEdit* m_search;
    QListWidget* m_list;
    QLineEdit* m_quantity;
    QLineEdit* m_price;
    QPushButton* m_add;
};
