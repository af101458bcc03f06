#pragma once

// "Planning" ("/hotel/planning"): the rooms on sale against 14 days from the day before today,
// one bar per reservation (confirmed, in house or left) on its room's row, tonight's occupancy
// rate in the subtitle, and week-by-week navigation. A bar opens its reservation; a free day
// of a room (today or later, the room not in maintenance) books it from that day. The rooms and
// the window's reservations follow the database.
//
// Tonight's rate counts the reservations in force tonight through a list of its own, so it
// stays tonight's whatever week is shown.

#include "features/hotel/presentation/widgets/planning_grid.h"

#include <QDate>
#include <QWidget>

#include <optional>
#include <vector>

class AppContext;
class PageScaffold;
class QPushButton;
class QStackedWidget;
class QToolButton;
class WatchedQuery;

class PlanningPage final : public QWidget
{
    Q_OBJECT

public:
    explicit PlanningPage(AppContext& context, QWidget* parent = nullptr);

    const QDate& firstDay() const { return m_first; }
    QString subtitle() const;
    PlanningGrid* grid() const { return m_grid; }
    bool showsEmptyState() const;
    QToolButton* previousButton() const { return m_previous; }
    QPushButton* todayButton() const { return m_today; }
    QToolButton* nextButton() const { return m_next; }
    // Null without "hotel.create".
    QPushButton* newButton() const { return m_new; }
    // Tonight's rate as shown, in percent.
    int tonightRate() const { return m_rate; }

    // Shows the 14 days from `first`.
    void showFrom(const QDate& first);

signals:
    // A booking asked from the page: a free day of a room, or "Nouvelle réservation" (no room,
    // no day).
    void newReservationRequested(const std::optional<QString>& roomId, const std::optional<QString>& checkIn);

private:
    void watchWindow();
    // Tonight's reservations in force, watched again when the day changes under an open screen.
    void watchTonight(const QDate& today);
    void redraw();
    void scheduleRedraw();

    AppContext& m_context;
    QDate m_first;
    PageScaffold* m_scaffold = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_card = nullptr;
    PlanningGrid* m_grid = nullptr;
    QToolButton* m_previous = nullptr;
    QPushButton* m_today = nullptr;
    QToolButton* m_next = nullptr;
    QPushButton* m_new = nullptr;
    WatchedQuery* m_rooms = nullptr;
    WatchedQuery* m_window = nullptr;
    WatchedQuery* m_tonight = nullptr;
    QDate m_tonightDay;
    int m_rate = 0;
    bool m_redrawPending = false;
};
