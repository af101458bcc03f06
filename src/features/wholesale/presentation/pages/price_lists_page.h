#pragma once

// The wholesale prices screen: the price lists with their discount, tiers and customers on the
// first tab, the products' packagings on the second. Both follow the database, so what the
// dialogs save shows at once. The packagings are painted lines of a list over their watched
// query (no widget per packaging).

#include "features/wholesale/domain/wholesale_values.h"

#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class ListTable;
class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

// One line of the packagings tab: the packaging, its title and its subtitle (fixed French texts).
struct PackagingLine {
    ProductPackaging packaging;
    QString title;
    QString subtitle;
};

class PriceListsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit PriceListsPage(AppContext& context, QWidget* parent = nullptr);

    // The id of the list shown on the first tab, kept for the whole run.
    static std::optional<QString>& selectedList();

    QTabWidget* tabs() const { return m_tabs; }
    const std::vector<PriceListView>& views() const { return m_views; }
    // The list shown: the selected one, else the first, else none.
    const PriceListView* shown() const;
    void select(const QString& listId);
    // The line under each list's name, in the lists' order.
    const QStringList& listLines() const { return m_listLines; }
    // The detail's line under the name and the table's rows (cells joined by " | ").
    QString detailLine() const;
    QStringList tableRows() const;
    bool showsNoTiers() const;
    // The packagings tab's rows: title and subtitle joined by " / ".
    QStringList packagingRows() const;
    ListTable* packagingList() const { return m_packagingList; }

    void openListDialog(const std::optional<PriceList>& list);
    void openTiersDialog();
    void openCustomersDialog();
    void setShownActive(bool active);
    void openPackagingDialog(const std::optional<ProductPackaging>& packaging);
    void removePackaging(const ProductPackaging& packaging);

private:
    QWidget* buildListsTab();
    QWidget* buildPackagingsTab();
    void rebuildLists();
    void rebuildDetail();
    std::vector<PackagingLine> packagingLinesOf(const WatchedQuery& packagings) const;
    void popPackagingMenu(int row, const QPoint& at);
    std::vector<Product> activeProducts() const;

    AppContext& m_context;
    QTabWidget* m_tabs = nullptr;
    WatchedQuery* m_lists = nullptr;
    WatchedQuery* m_packagings = nullptr;
    WatchedQuery* m_products = nullptr;
    std::vector<PriceListView> m_views;
    QStringList m_listLines;
    QVBoxLayout* m_listEntries = nullptr;
    QVBoxLayout* m_detail = nullptr;
    QLabel* m_detailLine = nullptr;
    QTableWidget* m_table = nullptr;
    QWidget* m_noTiers = nullptr;
    ListTable* m_packagingList = nullptr;
    WatchedTableModel<PackagingLine>* m_packagingLines = nullptr;
};
