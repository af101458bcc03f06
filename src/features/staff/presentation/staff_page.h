#pragma once

// The staff screen: the employees, the day's attendance, the salary advances and the monthly pay,
// one tab each, over one watched list of the establishment's employees.

#include <QWidget>

class AppContext;
class QTabWidget;
class WatchedQuery;

class StaffPage final : public QWidget
{
    Q_OBJECT

public:
    explicit StaffPage(AppContext& context, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }

private:
    AppContext& m_context;
    WatchedQuery* m_employees;
    QTabWidget* m_tabs;
};
