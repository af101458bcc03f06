#pragma once

// The sales of the signed-in establishment, newest first (at most 300): a search on the invoice
// number, a period of calendar days (all dates at first) and a status, the list with each sale's
// status, total, paid amount and balance, and, over a chosen period, the totals of the sales counted. A sale picked in
// the list opens in its detail dialog, without printing. The list follows the database: a sale
// made, paid or cancelled anywhere shows at once.
//
// The search text lasts for the whole run: a later visit shows it in the field and filters by it.

#include "features/reports/domain/report_period.h"
#include "features/sales/data/sales_history_read.h"

#include <QWidget>

#include <optional>

class AppContext;
class ListTable;
class PeriodSelector;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class WatchedQuery;
template <typename Row>
class WatchedTableModel;

class SalesHistoryPage final : public QWidget
{
    Q_OBJECT

public:
    explicit SalesHistoryPage(AppContext& context, QWidget* parent = nullptr);

    const SalesHistoryFilter& filter() const { return m_filter; }
    // The sales on view, in list order.
    std::vector<Sale> sales() const;
    const SalesHistoryTotals& totals() const { return m_totals; }

    // Opens the detail dialog of the sale on line `row` of the list and returns once it closed.
    void openSale(int row);

private:
    void watch();
    void showTotals();
    void choosePeriod(const std::optional<ReportPeriod>& period);

    AppContext& m_context;
    SalesHistoryFilter m_filter;
    SalesHistoryTotals m_totals;
    QLineEdit* m_search = nullptr;
    QComboBox* m_status = nullptr;
    QPushButton* m_allDates = nullptr;
    PeriodSelector* m_period = nullptr;
    QLabel* m_totalsLabel = nullptr;
    ListTable* m_list = nullptr;
    WatchedQuery* m_query = nullptr;
    WatchedQuery* m_totalsQuery = nullptr;
    WatchedTableModel<Sale>* m_model = nullptr;
};
