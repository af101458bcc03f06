#pragma once

// The service catalogue: the establishment's service products as a read-only table that follows
// the database (name, reference, tax rate, price, state), and the quick creation of a new one for
// a user who may create products. Services are edited in the catalogue's product list.

#include <QWidget>

class AppContext;
class ListTable;
class QPushButton;
class WatchedQuery;
struct Product;
template <typename Row>
class WatchedTableModel;

// "18 %" for 1800, "19,25 %" for 1925, "18,50 %" for 1850, "0 %" for 0.
QString taxRateText(qint64 rateBp);

class ServiceCatalogPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ServiceCatalogPage(AppContext& context, QWidget* parent = nullptr);

    // Null without "catalog.create".
    QPushButton* newButton() const { return m_newButton; }
    ListTable* table() const { return m_table; }
    WatchedTableModel<Product>* model() const { return m_model; }

private:
    AppContext& m_context;
    QPushButton* m_newButton = nullptr;
    ListTable* m_table = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<Product>* m_model = nullptr;
};
