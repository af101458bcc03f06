#pragma once

// The establishment's salary advances, newest first, each still to be withheld or withheld, in
// painted lines of a view over the watched advances (no widget per advance), and a new advance
// given through the advance dialog.

#include "core/database/generated/staff_tables.h"
#include "shared/widgets/card_line.h"
#include "shared/widgets/watched_table_model.h"

#include <QWidget>

class AppContext;
class ListTable;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;

class AdvancesTab final : public QWidget
{
    Q_OBJECT

public:
    AdvancesTab(AppContext& context, WatchedQuery* employees, QWidget* parent = nullptr);

    // An advance with the name of its employee ("" once the employee is gone).
    struct Line {
        SalaryAdvance advance;
        QString employeeName;
    };

    ListTable* list() const { return m_list; }
    const std::vector<Line>& advances() const { return linesOf(m_model); }

private:
    std::vector<Line> read(const WatchedQuery& advances) const;
    CardLine lineOf(const Line& line) const;
    void give();

    AppContext& m_context;
    WatchedQuery* m_employees;
    WatchedQuery* m_advances;
    QPushButton* m_giveButton = nullptr;
    QVBoxLayout* m_layout;
    ListTable* m_list = nullptr;
    WatchedTableModel<Line>* m_model = nullptr;
};
