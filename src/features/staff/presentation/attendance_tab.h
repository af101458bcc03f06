#pragma once

// The day's attendance of the active employees, one painted line each in a view (no widget per
// employee): moving from day to day by calendar days, arrivals and departures marked by the
// line's link and statuses by its menu through StaffService, everyone not yet marked marked
// present at once, and the day's count per status.

#include "core/database/generated/staff_tables.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/card_line.h"

#include <QColor>
#include <QDate>
#include <QLabel>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppContext;
class ListTable;
class QPushButton;
class QVBoxLayout;
class TabRows;
class WatchedQuery;

// How a status is shown: its colour, icon and label (translated); an unknown status or none is
// "Non pointé".
struct StatusLook {
    QColor color;
    AppIconKind icon;
    QString label;
};
StatusLook statusLook(const QString& status);

// "Présent : 3" in the status's colour.
class CountChip final : public QLabel
{
    Q_OBJECT

public:
    CountChip(const StatusLook& look, int count, QWidget* parent = nullptr);
};

class AttendanceTab final : public QWidget
{
    Q_OBJECT

public:
    // `employees` is the establishment's watched employee list, shared by the tabs.
    AttendanceTab(AppContext& context, WatchedQuery* employees, QWidget* parent = nullptr);

    QDate day() const { return m_day; }
    // Moves the day shown by whole calendar days.
    void moveBy(int days);
    void showToday();

    ListTable* list() const { return m_list; }
    // The line of `employeeId` (its row in the list), or -1 when the employee is not listed.
    int rowOf(const QString& employeeId) const;

private:
    // An active employee with the day's attendance row, if any.
    struct Line {
        Employee employee;
        std::optional<StaffAttendanceData> row;
    };

    CardLine lineOf(const Line& line) const;
    void markArrivalOrDeparture(int row);
    void popMenu(int row, const QPoint& at);
    bool isToday() const;
    void watchDay();
    void rebuild();
    void allPresent(const QStringList& employeeIds);
    void mark(const QString& employeeId, const QString& status, bool checkIn, bool checkOut);

    AppContext& m_context;
    WatchedQuery* m_employees;
    WatchedQuery* m_attendance = nullptr;
    QDate m_day;
    QLabel* m_dayLabel;
    QPushButton* m_todayButton;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_summary;
    ListTable* m_list;
    TabRows* m_rows;
    std::vector<Line> m_lines;
    QVBoxLayout* m_layout;
};
