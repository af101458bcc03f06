#pragma once

// The salon's commissions of one month: per staff member, the lines paid, their base without
// tax, the average rate and the commission, with a total row. The month shown is kept for the
// whole run; buttons move it by one month and compute the report again.

#include <QDateTime>
#include <QWidget>

class AppContext;
class EmptyState;
class PageScaffold;
class QLabel;
class QStackedWidget;
class QTableWidget;

// The month the report shows: its first day at local midnight, the current month until moved.
namespace CommissionMonth {
QDateTime shown();
// Moves by `months` and returns the new first day.
QDateTime shift(int months);
} // namespace CommissionMonth

// "10,0 %" for 1000 on 10000; "—" for a zero base.
QString averageRate(qint64 commission, qint64 base);

class BeautyCommissionsPage final : public QWidget
{
    Q_OBJECT

public:
    BeautyCommissionsPage(AppContext& context, QWidget* parent = nullptr);

    PageScaffold* scaffold() const { return m_scaffold; }
    QTableWidget* table() const { return m_table; }
    QStackedWidget* stack() const { return m_stack; }
    QLabel* failureLabel() const { return m_failure; }
    void shift(int months);
    void compute();

private:
    AppContext& m_context;
    PageScaffold* m_scaffold;
    QStackedWidget* m_stack;
    QLabel* m_failure;
    EmptyState* m_empty;
    QTableWidget* m_table;
};
