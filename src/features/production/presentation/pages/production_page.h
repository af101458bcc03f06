#pragma once

// The production screen: the establishment's orders by status tab (open, done, cancelled; the
// chosen tab is kept for the run), late open orders marked, the materials all open orders lack
// together, and the order dialogs. The list follows the database and the shortage card is
// computed again whenever the list changes; a shortage computation that fails says so in the
// card, which can then be closed. The orders are painted lines of a list over the watched query.

#include "features/production/data/production_service.h"
#include "shared/widgets/card_line.h"

#include <QWidget>

#include <vector>

class AppContext;
class ListTable;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SegmentedControl;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

enum class ProductionTab { open, done, cancelled };

// The statuses a tab shows.
QStringList productionTabStatuses(ProductionTab tab);

class ProductionPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ProductionPage(AppContext& context, QWidget* parent = nullptr);

    SegmentedControl* tabs() const { return m_tabs; }
    QPushButton* newButton() const { return m_newButton; }
    const std::vector<OrderListRow>& rows() const;
    // Title and subtitle of each row as shown.
    QStringList rowTexts() const { return m_rowTexts; }
    // The shortage card's lines (or its failure text), empty when it is hidden.
    QStringList shortageTexts() const;
    bool showsEmptyState() const;
    void openOrder(const QString& orderId);
    void newOrder();

private:
    void watch();
    void rebuild();
    CardLine lineOf(const OrderListRow& row) const;
    void refreshShortages();

    AppContext& m_context;
    QPushButton* m_newButton = nullptr;
    QFrame* m_shortages = nullptr;
    QVBoxLayout* m_shortageLines = nullptr;
    QStringList m_shortageTexts;
    bool m_shortageDismissed = false;
    SegmentedControl* m_tabs = nullptr;
    ListTable* m_list = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<OrderListRow>* m_model = nullptr;
    QStringList m_rowTexts;
};
