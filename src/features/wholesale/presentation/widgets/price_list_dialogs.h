#pragma once

// The dialogs of the price-lists tab: the list itself (name, general discount, notes), its
// prices and quantity tiers per product, and the customers who buy at it.

#include "features/wholesale/domain/wholesale_values.h"

#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class AppContext;
class ProductSearchField;
class QCheckBox;
class QLineEdit;
class QVBoxLayout;
class WatchedQuery;

class PriceListDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // A new list when `list` is absent.
    PriceListDialog(AppContext& context, const std::optional<PriceList>& list, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* discountField() const { return m_discount; }
    QLineEdit* notesField() const { return m_notes; }
    // After an accepted dialog: the list saved.
    const std::optional<PriceList>& saved() const { return m_saved; }
    bool save();

private:
    AppContext& m_context;
    std::optional<PriceList> m_list;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_discount = nullptr;
    QLineEdit* m_notes = nullptr;
    std::optional<PriceList> m_saved;
};

class TiersDialog final : public StandardDialog
{
    Q_OBJECT

public:
    TiersDialog(AppContext& context, const PriceListView& view, QWidget* parent);

    struct Row {
        Product product;
        QWidget* widget = nullptr;
        QLineEdit* minimum = nullptr;
        QLineEdit* price = nullptr;
    };
    const std::vector<Row>& rows() const { return m_rows; }
    // Appends an empty row for `product`, or inserts it just below row `after`.
    void addRow(const Product& product, std::optional<int> after = std::nullopt, qint64 minimum = 0,
                std::optional<qint64> price = std::nullopt);
    void removeRow(int index);
    ProductSearchField* productSearch() const { return m_search; }
    bool save();

private:
    int indexOf(const QWidget* widget) const;

    AppContext& m_context;
    QString m_listId;
    std::vector<Row> m_rows;
    QVBoxLayout* m_rowsLayout = nullptr;
    ProductSearchField* m_search = nullptr;
    WatchedQuery* m_products = nullptr;
};

class CustomersDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `lists` names the other lists in the subtitles.
    CustomersDialog(AppContext& context, const PriceList& list, const std::vector<PriceListView>& lists, QWidget* parent);

    QLineEdit* searchField() const { return m_search; }
    // The check box of each customer shown, in the list's order.
    std::vector<QCheckBox*> boxes() const;
    // The subtitle under each customer shown.
    QStringList subtitles() const { return m_subtitles; }

private:
    void rebuild();

    AppContext& m_context;
    PriceList m_list;
    QHash<QString, QString> m_listNames;
    QLineEdit* m_search = nullptr;
    QVBoxLayout* m_boxes = nullptr;
    WatchedQuery* m_customers = nullptr;
    QStringList m_subtitles;
};
