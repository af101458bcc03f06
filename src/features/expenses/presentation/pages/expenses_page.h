#pragma once

// The expenses of the signed-in establishment for a chosen period: the list with its filters and
// summary, a new expense, cancelling one with a reason, and the categories. Every change goes
// through ExpenseService; the page writes nothing itself.

#include "features/expenses/data/expense_service.h"
#include "features/reports/domain/report_period.h"

#include <QWidget>

#include <optional>

class AppContext;
class PeriodSelector;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class WatchedQuery;

class ExpensesPage final : public QWidget
{
    Q_OBJECT

public:
    ExpensesPage(AppContext& context, QWidget* parent = nullptr);

    const ExpenseFilter& filter() const { return m_filter; }

private:
    void watchList();
    void showList();
    void showCategories();
    void cancelExpense(const Expense& expense);

    AppContext& m_context;
    ReportPeriod m_period;
    ExpenseFilter m_filter;
    PeriodSelector* m_periodSelector = nullptr;
    QComboBox* m_categoryFilter = nullptr;
    QPushButton* m_cancelledChip = nullptr;
    QLabel* m_summary = nullptr;
    QStackedWidget* m_states = nullptr;
    QLabel* m_failure = nullptr;
    QTableWidget* m_table = nullptr;
    WatchedQuery* m_categories = nullptr;
    WatchedQuery* m_expenses = nullptr;
};
