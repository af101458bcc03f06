#pragma once

// The establishment's employees, active first: each with its pay in one painted line of a view
// over the watched employees (no widget per employee), opened for editing by a click and
// switched on or off by its link, for those allowed to.

#include "core/database/generated/staff_tables.h"
#include "shared/widgets/card_line.h"
#include "shared/widgets/watched_table_model.h"

#include <QWidget>

class AppContext;
class ListTable;
class WatchedQuery;

class EmployeesTab final : public QWidget
{
    Q_OBJECT

public:
    EmployeesTab(AppContext& context, WatchedQuery* employees, QWidget* parent = nullptr);

    ListTable* list() const { return m_list; }
    const std::vector<Employee>& employees() const { return linesOf(m_model); }

private:
    CardLine lineOf(const Employee& employee) const;
    void switchActive(int row);

    AppContext& m_context;
    ListTable* m_list;
    WatchedTableModel<Employee>* m_model = nullptr;
};
