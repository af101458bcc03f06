#pragma once

// The salon's agenda: one day as a grid of the active staff members' columns from 07:00 to
// 21:00, with the day's count and expected takings in the subtitle; buttons move between days
// and book a new appointment (also by a click on a free slot); a click on a block opens the
// appointment's card. The day shown is kept for the whole run.

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <optional>

class AgendaGrid;
class AppContext;
class EmptyState;
class PageScaffold;
class QLabel;
class QPushButton;
class QStackedWidget;
class WatchedQuery;

// The day the agenda shows, kept while the application runs: today until set.
namespace AgendaDay {
QDate shown();
void set(const QDateTime& at);
void shift(int days);
} // namespace AgendaDay

class BeautyAgendaPage final : public QWidget
{
    Q_OBJECT

public:
    BeautyAgendaPage(AppContext& context, QWidget* parent = nullptr);

    AgendaGrid* grid() const { return m_grid; }
    PageScaffold* scaffold() const { return m_scaffold; }
    QPushButton* bookButton() const { return m_bookButton; }
    QLabel* failureLabel() const { return m_failure; }
    QStackedWidget* stack() const { return m_stack; }
    void showDay(const QDate& day);
    void book(const QDateTime& start, const std::optional<QString>& staffId);
    void open(const QString& appointmentId);

private:
    void keyboardBack();
    void watchDay();
    void redraw();
    void pickDay();

    AppContext& m_context;
    WatchedQuery* m_staffQuery = nullptr;
    WatchedQuery* m_dayQuery = nullptr;
    PageScaffold* m_scaffold = nullptr;
    QPushButton* m_bookButton = nullptr;
    QStackedWidget* m_stack;
    QLabel* m_failure;
    EmptyState* m_empty;
    AgendaGrid* m_grid;
};
