#pragma once

// The establishment's employees, active first: each with its pay in one line, opened for editing
// and switched on or off by those allowed to.

#include <QWidget>

class AppContext;
class QVBoxLayout;
class WatchedQuery;

class EmployeesTab final : public QWidget
{
    Q_OBJECT

public:
    EmployeesTab(AppContext& context, WatchedQuery* employees, QWidget* parent = nullptr);

private:
    void rebuild();

    AppContext& m_context;
    WatchedQuery* m_employees;
    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
};
