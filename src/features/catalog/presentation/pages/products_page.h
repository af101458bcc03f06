#pragma once

// The products screen: the products and services of the session's establishment with a search
// on name, reference and barcode, and the ways in to the product form, the category prompt, the
// import dialog and the price labels. Which buttons show, and whether a line opens the form,
// follow the session's rights.
//
// The list follows the database; the search text lives with the screen and starts empty each
// time the screen is built. The screen is built again for the new session when it changes.

#include "core/database/generated/catalog_tables.h"
#include "shared/widgets/card_line.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <vector>

class AppContext;
class ListTable;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

class ProductsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ProductsPage(AppContext& context, QWidget* parent = nullptr);

    // What "Étiquettes" opens, given the products on view.
    using LabelsOpener = std::function<void(AppContext&, const std::vector<Product>&, QWidget* place)>;
    void setLabelsOpener(LabelsOpener opener) { m_openLabels = std::move(opener); }

    // The buttons' flows.
    void openProductForm(const std::optional<Product>& product);
    void createCategory();
    void openImport();
    void openLabels();

    QLineEdit* searchField() const { return m_search; }
    // Null when the session may not use them.
    QPushButton* labelsButton() const { return m_labels; }
    QPushButton* importButton() const { return m_import; }
    QPushButton* categoryButton() const { return m_category; }
    QPushButton* newProductButton() const { return m_new; }
    // The products on view, in order.
    const std::vector<Product>& products() const;
    // The list (a view over the products, painted line by line).
    ListTable* productsList() const { return m_listView; }
    // The line of a listed product as painted; an empty line when not listed.
    CardLine lineOf(const QString& productId) const;
    // The failure shown in place of the list, or "".
    QString failureMessage() const;

private:
    void rebuild();
    void watchSearch(const QString& text);
    void readCategories();
    CardLine productLine(const Product& product) const;

    AppContext& m_context;
    QVBoxLayout* m_layout;
    QWidget* m_root = nullptr;
    QWidget* m_body = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_labels = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_category = nullptr;
    QPushButton* m_new = nullptr;
    ListTable* m_listView = nullptr;
    WatchedQuery* m_productsQuery = nullptr;
    WatchedTableModel<Product>* m_model = nullptr;
    WatchedQuery* m_categoriesQuery = nullptr;
    QString m_establishmentId;
    bool m_canUpdate = false;
    QHash<QString, QString> m_categoryNames;
    LabelsOpener m_openLabels;
};
