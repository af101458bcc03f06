#pragma once

// The technicians' tasks screen: the open tasks of the workshop's open orders, all of them or the
// user's own, grouped by technician with the unassigned ones last; each tile starts or finishes
// its task when the user may act on it, and opens its order when tapped. The list follows the
// database.

#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

class AppContext;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class SegmentedControl;
class WorkshopTasksFeed;

class WorkshopTasksPage final : public QWidget
{
    Q_OBJECT

public:
    explicit WorkshopTasksPage(AppContext& context, QWidget* parent = nullptr);

    SegmentedControl* segments() const { return m_segments; }
    // Per group, its header "name (count)", then each tile's title and subtitle, as shown.
    QStringList shownTexts() const { return m_texts; }
    bool showsEmptyState() const;
    // "Erreur : {a}" while a read failed, else empty.
    QString failureText() const;
    // Runs the tile's step button ("Commencer" or "Terminer") of the task, when it shows one.
    bool pressStep(const QString& taskId);

private:
    void watch();
    void rebuild();

    AppContext& m_context;
    SegmentedControl* m_segments = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_failure = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_listLayout = nullptr;
    WorkshopTasksFeed* m_feed = nullptr;
    QStringList m_texts;
    // The step button of each task of the current drawing.
    QHash<QString, QPointer<QPushButton>> m_steps;
};
