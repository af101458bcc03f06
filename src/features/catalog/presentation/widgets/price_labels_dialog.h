#pragma once

// The price labels dialog: pick the establishment's active products, choose how many shelf
// labels each gets, and print them (labels printer, else the A4 sheet). Nothing is saved:
// closing the dialog forgets the selection. It checks no permission. The products are painted
// lines of a list over their watched query (no widget per product): "+" adds a label, "−" takes
// one away, the count stands between.

#include "core/database/generated/catalog_tables.h"
#include "shared/printing/label_languages.h"
#include "shared/widgets/card_line.h"
#include "shared/widgets/standard_dialog.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class AppContext;
class ListTable;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

// The label of a product: its code (labelCodeOf), its name, then the price text and the
// establishment's name. The price is the sale price, or "PROMO <promo> (au lieu de <sale>)".
TagLabel priceLabel(const Product& product, const std::function<QString(qint64)>& money, const QString& establishmentName);
// The trimmed barcode, else the trimmed reference (blank counts as absent), else the first 12
// characters of the id without hyphens, in capitals.
QString labelCodeOf(const Product& product);

class PriceLabelsDialog final : public StandardDialog
{
    Q_OBJECT
public:
    PriceLabelsDialog(AppContext& context, QWidget* parent);

    // Counted products keep the order in which they were first added (again after a removal
    // down to 0); each row is as it was when its count was last raised.
    void add(const Product& product);
    void remove(const QString& productId);
    int countOf(const QString& productId) const { return m_counts.value(productId); }
    int total() const;
    // The labels in print order: product by product, each repeated as many times as counted.
    QList<TagLabel> labels() const;
    void print();

    // Enter in the search field only searches (a scanned code ends with Enter): it never prints.
    QPushButton* mainButton() const override;

    ListTable* list() const { return m_list; }
    // The line of a listed product; -1 when the search does not list it.
    int rowOf(const QString& productId) const;
    // What line `row` shows: the name, the price and code, the count, "−" while counted.
    CardLine lineOf(int row) const;

private:
    void watch(const QString& search);
    void refreshCounts();

    AppContext& m_context;
    QString m_search;
    QStringList m_order;
    QHash<QString, int> m_counts;
    QHash<QString, Product> m_products;

    QLineEdit* m_searchField;
    ListTable* m_list;
    QLabel* m_total;
    QPushButton* m_print;
    QPointer<WatchedQuery> m_query;
    WatchedTableModel<Product>* m_model = nullptr;
};

// Opens the dialog modally over `parent`; `preselected` products start with one label each.
void showPriceLabelsDialog(AppContext& context, QWidget* parent, const QList<Product>& preselected = {});
