#pragma once

// The day's attendance of the active employees: moving from day to day by calendar days,
// arrivals, departures and statuses marked through StaffService, everyone not yet marked marked
// present at once, and the day's count per status.

#include "shared/widgets/app_icons.h"

#include <QColor>
#include <QDate>
#include <QLabel>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>

class AppContext;
class QPushButton;
class QVBoxLayout;
class WatchedQuery;

// How a status is shown: its colour, icon and label (translated); an unknown status or none is
// "Non pointé".
struct StatusLook {
    QColor color;
    AppIconKind icon;
    QString label;
};
StatusLook statusLook(const QString& status);

// The pill of a status; with a choice callback it opens the menu of the five statuses.
class StatusPicker final : public QToolButton
{
    Q_OBJECT

public:
    StatusPicker(const StatusLook& look, std::function<void(const QString& status)> choose, QWidget* parent = nullptr);
};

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

private:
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
    QVBoxLayout* m_layout;
};
