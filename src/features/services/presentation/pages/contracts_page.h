#pragma once

// The periodic contracts of the establishment, one expandable card each (lines and the 12
// latest invoiced periods with their sale's status), the number of contracts due today in the
// subtitle and on the invoicing button, the run of due periods with its outcome, the status
// menu of each card and the new-contract dialog. The list follows the database, sales included.

#include "features/services/domain/service_values.h"

#include <QWidget>

#include <vector>

class AppContext;
class PageScaffold;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class WatchedQuery;

// The contracts of `views` due on `today` (active, next invoice on or before it, not past the end).
int dueCount(const std::vector<ContractView>& views, const QString& today);

class ContractsPage final : public QWidget
{
    Q_OBJECT

public:
    explicit ContractsPage(AppContext& context, QWidget* parent = nullptr);

    const std::vector<ContractView>& views() const { return m_views; }
    QString subtitle() const;
    // Null without "services.validate" / "services.create".
    QPushButton* invoiceButton() const { return m_invoiceButton; }
    QLabel* badge() const { return m_badge; }
    QPushButton* newButton() const { return m_newButton; }
    // The expanded texts of the card of `contractId` (its lines and periods), expanding it.
    QStringList expand(const QString& contractId);
    // Runs the status change a card's menu offers (with the confirmation of "ended").
    void changeStatus(const QString& contractId, const QString& status);
    void invoiceDue();
    bool showsEmptyState() const;

private:
    void rebuild();
    QWidget* cardOf(const ContractView& view, const QString& today);

    AppContext& m_context;
    PageScaffold* m_scaffold = nullptr;
    QPushButton* m_invoiceButton = nullptr;
    QLabel* m_badge = nullptr;
    QPushButton* m_newButton = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    WatchedQuery* m_query = nullptr;
    std::vector<ContractView> m_views;
    QHash<QString, QWidget*> m_details;
};
