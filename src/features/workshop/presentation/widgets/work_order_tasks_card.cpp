/*
 * Builds the whole card once, in the constructor, from the detail it is given; nothing here
 * updates it afterwards. Two separate rights decide what responds to a click: "workshop.create"
 * together with the order's status for adding and assigning, and mayActInSection, asked task by
 * task, for the time and the next step. Click handlers keep copies of ids and tasks because
 * `detail` may be gone when they run. The same loop that draws the rows fills the text version of
 * the list.
 */
#include "features/workshop/presentation/widgets/work_order_tasks_card.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"
#include "features/workshop/presentation/widgets/task_dialog.h"
#include "features/workshop/presentation/widgets/task_mark.h"
#include "features/workshop/presentation/widgets/work_order_flows.h"
#include "features/workshop/presentation/workshop_providers.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

} // namespace

// `parent` is kept apart as `m_place` because a change makes the page draw a new card: the
// assignment and time flows run over the page, which outlasts this one.
WorkOrderTasksCard::WorkOrderTasksCard(AppContext& context, const WorkOrderDetail& detail, QWidget* parent)
    : QFrame(parent)
    , m_context(context)
    , m_place(parent)
{
    setObjectName(QStringLiteral("tasksCard"));
    setProperty("role", "card");
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    QFrame* frame = this;
    const AppSession& session = m_context.requireSession();
    // A reference into `detail`, good for the constructor alone; no click handler captures it.
    const QString& status = detail.order.status;
    const bool creator = session.can(QStringLiteral("workshop.create"));
    // A total of 0 gives the bare title "Tâches"; 90 adds a dash and formatMinutes(90).
    const qint64 spent = detail.timeSpentMinutes();
    auto* header = new QHBoxLayout;
    header->addWidget(heading(spent >= 1 ? ::tr(QStringLiteral("Tâches — {a}"), { { QStringLiteral("a"), formatMinutes(spent) } })
                                         : ::tr(QStringLiteral("Tâches")),
                              frame),
                      1);
    // Adding names its three statuses here, while assigning asks WorkOrderStatus::isOpen further
    // down. The two conditions are independent, so a change to one does not carry over to the
    // other.
    if (creator && (status == WorkOrderStatus::open || status == WorkOrderStatus::quoted || status == WorkOrderStatus::inProgress)) {
        auto* add = new QPushButton(::tr(QStringLiteral("Tâche")), frame);
        add->setObjectName(QStringLiteral("addTaskButton"));
        add->setIcon(appIcon(AppIconKind::add, AppTheme::light().primary()));
        const QString id = detail.order.id;
        connect(add, &QPushButton::clicked, this, [this, id] {
            TaskDialog dialog(m_context, id, this);
            dialog.exec();
        });
        header->addWidget(add);
    }
    layout->addLayout(header);
    if (detail.tasks.empty())
        layout->addWidget(new QLabel(::tr(QStringLiteral("Aucune tâche.")), frame));
    // Turns true at the first task still to do and stays so for the rest of the loop; the hint
    // under the list depends on it.
    bool waiting = false;
    for (const TaskView& view : detail.tasks) {
        const WorkOrderTask& task = view.task;
        waiting = waiting || task.status == TaskStatus::todo;
        const bool mayAct = mayActInSection(task, detail.order, session);
        // Goes to `m_texts`, not to the screen. A task without technician reads "description
        // (status)" there, while its button shows "Non affectée".
        QString text = task.description;
        if (view.assignee)
            text += QStringLiteral(" · ") + view.assignee->fullName;
        auto* row = new QHBoxLayout;
        auto* mark = new QLabel(frame);
        // A check mark for a done task, an empty circle otherwise, in the status colour.
        const QColor color = QColor::fromRgba(taskLook(task.status).color);
        mark->setPixmap(task.status == TaskStatus::done ? appIcon(AppIconKind::checkCircle, color).pixmap(18, 18) : taskMark(18, color));
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        auto* name = new QLabel(task.description, frame);
        // font() returns a copy, so the struck-out font has to be set back on the label.
        if (task.status == TaskStatus::cancelled) {
            QFont font = name->font();
            font.setStrikeOut(true);
            name->setFont(font);
        }
        texts->addWidget(name);
        // The button is drawn for everyone so that the technician's name is visible; without the
        // right it is simply left unconnected. The handler captures the task by value, as the
        // reference would not outlive the constructor.
        auto* who = new QPushButton(view.assignee ? view.assignee->fullName : ::tr(QStringLiteral("Non affectée")), frame);
        who->setFlat(true);
        who->setProperty("variant", "text");
        who->setObjectName(QStringLiteral("taskAssignee"));
        if (creator && WorkOrderStatus::isOpen(status))
            connect(who, &QPushButton::clicked, this, [this, task] { assignTaskFlow(m_context, m_place, task); });
        texts->addWidget(who, 0, Qt::AlignLeft);
        // With 0 minutes and the right to act, the row shows "Temps : —" so that a time can be
        // entered. With 30 minutes and no right, the time is shown but a click does nothing. With
        // 0 minutes and no right, there is no button.
        if (task.timeSpentMinutes > 0 || mayAct) {
            auto* time = new QPushButton(task.timeSpentMinutes == 0 ? ::tr(QStringLiteral("Temps : —"))
                                                                    : ::tr(QStringLiteral("Temps : {a}"), { { QStringLiteral("a"), formatMinutes(task.timeSpentMinutes) } }),
                                         frame);
            time->setFlat(true);
            time->setProperty("variant", "text");
            time->setObjectName(QStringLiteral("taskTime"));
            if (mayAct)
                connect(time, &QPushButton::clicked, this, [this, task] { editTaskTimeFlow(m_context, m_place, task); });
            texts->addWidget(time, 0, Qt::AlignLeft);
        }
        row->addLayout(texts, 1);
        row->addWidget(taskChip(task.status, frame));
        // A cancelled task gets no step, even for someone who may act on it.
        if (mayAct && task.status != TaskStatus::cancelled) {
            auto* step = new QToolButton(frame);
            step->setObjectName(QStringLiteral("taskStep"));
            // A task in progress goes to done; one to do, or already done, goes to in progress.
            // The tooltip and the icon repeat this choice with their own tests, so the three must
            // be changed together.
            const QString next = task.status == TaskStatus::inProgress ? TaskStatus::done : TaskStatus::inProgress;
            step->setToolTip(task.status == TaskStatus::todo ? QStringLiteral("Commencer")
                                 : task.status == TaskStatus::inProgress ? QStringLiteral("Terminer")
                                                                         : QStringLiteral("Rouvrir"));
            const AppIconKind icon = task.status == TaskStatus::todo ? AppIconKind::arrowRight
                : task.status == TaskStatus::inProgress                  ? AppIconKind::checkCircle
                                                                         : AppIconKind::autorenew;
            step->setIcon(appIcon(icon, AppTheme::light().primary()));
            // The id and the target status are fixed when the row is drawn, so a click asks for
            // the step its icon announced, whatever the task has become since.
            const QString id = task.id;
            connect(step, &QToolButton::clicked, this, [this, id, next] {
                runGuarded(this, [&] { m_context.service<WorkshopService>().setTaskStatus(m_context.requireSession(), id, next); });
            });
            row->addWidget(step);
        } else {
            // Takes the place of the missing step button, to keep the status chips roughly lined
            // up from row to row.
            row->addSpacing(32);
        }
        layout->addLayout(row);
        m_texts << text + QStringLiteral(" (") + ::tr(taskLook(task.status).label) + QStringLiteral(")");
    }
    // An order not in progress with one task done and one to do shows the hint; if its tasks are
    // all done or cancelled, it does not.
    if (status != WorkOrderStatus::inProgress && waiting)
        layout->addWidget(new QLabel(::tr(QStringLiteral("Les tâches avancent une fois les travaux démarrés.")), frame));
}

