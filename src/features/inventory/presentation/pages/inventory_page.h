#pragma once

// The stock screen: the stock of every stockable product of the session's establishment with its
// alerts and value, the stock keeper's operations on one product (entry, loss, count, each in the
// menu of its line as the session's rights allow), and the last movements.
//
// Both lists follow the database, so an operation's effect shows without a reload; the screen is
// built again for the new session when the session changes. Operations go through runGuarded:
// a refusal is an error notice and changes nothing.

#include "features/inventory/data/inventory_service.h"
#include "features/inventory/presentation/widgets/stock_movement_dialog.h"

#include "shared/widgets/card_line.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class AppContext;
class ListTable;
class QLabel;
class QLineEdit;
class QTableView;
class QTabWidget;
class QVBoxLayout;
class SegmentedControl;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

enum class StockFilter { all, low, out };

// Whether `row` is shown for the filter and the lower-cased search text.
bool stockRowPasses(const StockRow& row, StockFilter filter, const QString& foldedSearch);
// The purchase value of the positive quantities: Σ quantity × purchase price ÷ 1000, each term
// truncated toward zero; rows at 0 or below add nothing.
qint64 stockValuation(const std::vector<StockRow>& rows);

class InventoryPage final : public QWidget
{
    Q_OBJECT

public:
    explicit InventoryPage(AppContext& context, QWidget* parent = nullptr);

    // Opens the dialog of `operation` for the listed product and carries it out when confirmed.
    void startOperation(const QString& productId, StockOperation operation);

    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    SegmentedControl* filterControl() const { return m_filter; }
    // The lines shown under the filter and search, in name order.
    const std::vector<StockRow>& shownRows() const;
    // The stock list (a view over the shown lines, painted line by line).
    ListTable* stockList() const { return m_stockList; }
    // The line of a shown product as painted; an empty line when not shown.
    CardLine lineOf(const QString& productId) const;
    // "Valorisation (prix d'achat) : …", or "" while no line is shown.
    QString valuationText() const;
    // The entries of the line's menu, as shown; empty when the line has no menu.
    QStringList menuEntriesOf(const QString& productId) const;
    // The failure shown in place of the lists, or "".
    QString failureMessage() const;
    QTableView* movementsView() const;

signals:
    // A location the application's router should open ("/inventory/shops").
    void routeRequested(const QString& path);

private:
    void rebuild();
    QWidget* buildStockTab(QWidget* parent);
    QWidget* buildMovementsTab(QWidget* parent);
    std::vector<StockRow> readStock(const WatchedQuery& query);
    void showStock();
    CardLine stockLine(const StockRow& row) const;
    struct MenuEntry {
        QString text;
        StockOperation operation;
    };
    std::vector<MenuEntry> menuOf() const;
    void popMenu(int row, const QPoint& at);
    qint64 countStartingQuantity(const StockRow& row);

    AppContext& m_context;
    QVBoxLayout* m_layout;
    QWidget* m_root = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    SegmentedControl* m_filter = nullptr;
    QLabel* m_valuation = nullptr;
    QLabel* m_failure = nullptr;
    ListTable* m_stockList = nullptr;
    WatchedTableModel<StockRow>* m_stockModel = nullptr;
    ListTable* m_movementsList = nullptr;
    WatchedQuery* m_stockQuery = nullptr;
    WatchedTableModel<StockMovement>* m_movementsModel = nullptr;
    std::shared_ptr<QHash<QString, QString>> m_productNames;
    bool m_canCreate = false;
    bool m_canValidate = false;
    StockFilter m_currentFilter = StockFilter::all;
    QString m_foldedSearch;
    // Every stock line of the last result, read once per result.
    std::vector<StockRow> m_rows;
    bool m_rowsStale = true;
};
