#pragma once

// The purchases screen: the establishment's orders (at most the 300 newest), searched by
// number, supplier or invoice reference, filtered by status and, when opened from a supplier,
// by that supplier; a click opens the purchase's detail dialog. The table follows the
// database, so what the dialog changes shows at once.
//
// Location changes (the new purchase screen, the reorder suggestions, dropping the supplier
// filter) are asked through `navigationRequested`, which the shell's router follows.

#include "features/purchases/domain/purchase_values.h"

#include <QWidget>

#include <optional>

class AppContext;
class ListTable;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class SegmentedControl;
class WatchedQuery;
struct AppSession;
template <typename Row>
class WatchedTableModel;

class PurchasesPage final : public QWidget
{
    Q_OBJECT

public:
    PurchasesPage(AppContext& context, std::optional<QString> supplierId, QWidget* parent = nullptr);

    // The supplier the list is narrowed to, from the route.
    const std::optional<QString>& supplierId() const { return m_supplierId; }
    QLineEdit* searchField() const { return m_search; }
    SegmentedControl* statusFilter() const { return m_status; }
    QPushButton* newButton() const { return m_newButton; }
    QPushButton* reorderButton() const { return m_reorderButton; }
    // The supplier chip's text, or "" without a supplier filter.
    QString supplierChipText() const;
    QTableView* table() const;
    // The lines on view (empty while the list shows its empty state or a failure).
    std::vector<PurchaseListRow> rows() const;
    bool showsEmptyState() const;
    QString failureMessage() const;

    // Opens the detail dialog of the line `row`.
    void openRow(int row);

signals:
    void navigationRequested(const QString& location);

private:
    void watch();
    void showState();

    AppContext& m_context;
    std::optional<QString> m_supplierId;
    QLineEdit* m_search = nullptr;
    SegmentedControl* m_status = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_reorderButton = nullptr;
    QLabel* m_chip = nullptr;
    ListTable* m_list = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<PurchaseListRow>* m_model = nullptr;
};

// The "Reste dû" cell: "—" for a cancelled purchase or when what was received (net of returns)
// equals what was paid; the positive difference; or "Avance {a}" with what was paid beyond.
QString purchaseRemainderText(const AppSession* session, const Purchase& purchase);
