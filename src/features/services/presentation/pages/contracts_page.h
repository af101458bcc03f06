#pragma once

// The periodic contracts of the establishment, one painted card line each in a view over the
// watched contracts (no widget per contract): a click on a line expands it (its lines and the 12
// latest invoiced periods with their sale's status, in the panel under the list), a second click
// folds it. The number of contracts due today shows in the subtitle and on the invoicing button;
// the run of due periods with its outcome, the status menu of each line ("⋮") and the
// new-contract dialog. The list follows the database, sales included.

#include "features/services/domain/service_values.h"

#include "shared/widgets/card_line.h"
#include "shared/widgets/watched_table_model.h"

#include <QWidget>

#include <vector>

class AppContext;
class ContractDetails;
class ListTable;
class PageScaffold;
class QLabel;
class QPushButton;
class WatchedQuery;

// The contracts of `views` due on `today` (active, next invoice on or before it, not past the end).
int dueCount(const std::vector<ContractView>& views, const QString& today);

class ContractsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ContractsPage(AppContext& context, QWidget* parent = nullptr);

    const std::vector<ContractView>& views() const;
    ListTable* list() const { return m_list; }
    ContractDetails* details() const { return m_details; }
    QString subtitle() const;
    // Null without "services.validate" / "services.create".
    QPushButton* invoiceButton() const { return m_invoiceButton; }
    QLabel* badge() const { return m_badge; }
    QPushButton* newButton() const { return m_newButton; }
    // The expanded texts of the card of `contractId` (its lines and periods), expanding it.
    QStringList expand(const QString& contractId);
    // Expands the contract of the model row `row`, or folds it when it is the one expanded.
    void toggle(int row);
    // Runs the status change a card's menu offers (with the confirmation of "ended").
    void changeStatus(const QString& contractId, const QString& status);
    void invoiceDue();
    bool showsEmptyState() const;

private:
    void rebuild();
    CardLine lineOf(const ContractView& view) const;
    void popMenu(int row, const QPoint& at);

    AppContext& m_context;
    PageScaffold* m_scaffold = nullptr;
    QPushButton* m_invoiceButton = nullptr;
    QLabel* m_badge = nullptr;
    QPushButton* m_newButton = nullptr;
    ListTable* m_list = nullptr;
    ContractDetails* m_details = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedTableModel<ContractView>* m_model = nullptr;
};
