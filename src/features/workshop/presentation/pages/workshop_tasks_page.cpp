/*
 * Shows a feed of workshop tasks as one of three stacked pages: a failure message, an empty state
 * or the list of tiles. watch() opens the feed for the chosen segment, and the feed's changed
 * signal then runs rebuild(), which reads the error or the tasks back from it and draws again.
 * Each redraw refills the shown texts and the map of step buttons that pressStep() looks up. A
 * step button only writes through the service; the page is drawn again when the feed reports a
 * change.
 */
#include "features/workshop/presentation/pages/workshop_tasks_page.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/domain/work_order_screen_rules.h"
#include "features/workshop/presentation/widgets/task_mark.h"
#include "features/workshop/presentation/workshop_providers.h"

#include "core/errors/failure_text.h"
#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/providers/navigation_requests.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "core/utils/calendar_day.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/initial_avatar.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/page_scaffold.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/segmented_control.h"
#include "shared/widgets/status_chip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One tile; a click anywhere but on its button opens the task's order.
class TaskTile final : public QFrame
{
public:
    TaskTile(std::function<void()> open, QWidget* parent)
        : QFrame(parent)
        , m_open(std::move(open))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The labels on a tile let mouse events through to it, while the step button keeps its own, so
    // starting or finishing a task does not also open the order. Buttons other than the left one
    // do nothing.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_open();
    }

private:
    std::function<void()> m_open;
};

// The tile's subtitle: reference, asset or customer, promised day, and the order's status in
// lower case when it is not in progress (these last two stay French).
QString tileSubtitle(const TaskView& view)
{
    // The asset wins over the customer, so a view without an asset must carry its customer, which
    // is read unchecked. An order in progress with no promised day gives two parts; a promised day
    // and another status bring it to four.
    QStringList parts { view.order->reference, view.asset ? assetDisplay(*view.asset) : view.customer->fullName };
    if (view.order->expectedEndDate)
        parts << QStringLiteral("prévu ") + CalendarDay::display(*view.order->expectedEndDate);
    if (view.order->status != WorkOrderStatus::inProgress)
        parts << workOrderLook(view.order->status).label.toLower();
    return parts.join(QStringLiteral("  ·  "));
}


} // namespace

// The segments and the three pages must exist before watch() runs at the end, since it reads the
// selected segment and switches the stack.
WorkshopTasksPage::WorkshopTasksPage(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("workshopTasksPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The right to create orders only picks the starting segment: index 0, everyone's tasks, with
    // it, and index 1, the user's own, without it. Either user can switch afterwards.
    const bool manager = m_context.requireSession().can(QStringLiteral("workshop.create"));
    m_segments = new SegmentedControl({ ::tr(QStringLiteral("Toutes")), ::tr(QStringLiteral("Mes tâches")) }, manager ? 0 : 1);
    connect(m_segments, &SegmentedControl::selectedChanged, this, &WorkshopTasksPage::watch);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(body);
    m_failure = new QLabel(m_stack);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    m_empty = new EmptyState(AppIconKind::checklist, QStringLiteral("Aucune tâche en attente."), nullptr, m_stack);
    auto* scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    // The layout is set on m_list before it is handed to the scroll area; Qt does not show a
    // content widget whose layout is added later.
    scroll->setWidget(m_list);
    // The order fixes the indexes: failure 0, empty 1, list 2. rebuild() reaches the list as
    // widget(2), because the scroll area has no member of its own, so a page inserted before it
    // would break that call.
    m_stack->addWidget(m_failure);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(scroll);
    bodyLayout->addWidget(m_stack, 1);

    layout->addWidget(new PageScaffold(QStringLiteral("Tâches de l'atelier"),
                                       QStringLiteral("Tâches à faire et en cours, par technicien."), { m_segments }, body,
                                       this));
    watch();
}

bool WorkshopTasksPage::showsEmptyState() const { return m_stack->currentWidget() == m_empty; }

// The label keeps its last message after a later read succeeds, so the current page decides
// whether there is a failure to report.
QString WorkshopTasksPage::failureText() const { return m_stack->currentWidget() == m_failure ? m_failure->text() : QString(); }

void WorkshopTasksPage::watch()
{
    // The old feed goes first, and its connection with it, so it can no longer trigger a redraw
    // for the segment just left. The pointer is cleared because the calls below may throw, and the
    // next watch() deletes whatever it holds.
    delete m_feed;
    m_feed = nullptr;
    try {
        const AppSession& session = m_context.requireSession();
        // Segment 1 narrows the feed to the user's id; segment 0 passes no id, which means no
        // narrowing by technician.
        const std::optional<QString> mine =
            m_segments->selected() == 1 ? std::optional<QString>(session.user.id) : std::nullopt;
        m_feed = workshopTasksProvider(m_context, mine, this);
        connect(m_feed, &WorkshopTasksFeed::changed, this, &WorkshopTasksPage::rebuild);
    } catch (...) {
        // m_feed is still null here, so the method must return without reaching rebuild(), which
        // dereferences it.
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), ::failureText(std::current_exception()) } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    // Draws what the feed holds right now instead of waiting for its first change signal.
    rebuild();
}

void WorkshopTasksPage::rebuild()
{
    while (QLayoutItem* item = m_listLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // A redraw can start while a step button inside one of these cards is still handling
            // its click, so the widget is hidden now and destroyed only once control is back in
            // the event loop.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Cleared before the error check, so that after a failed read no text or button of the
    // previous drawing is still reported.
    m_texts.clear();
    m_steps.clear();
    if (!m_feed->errorText().isEmpty()) {
        m_failure->setText(::tr(QStringLiteral("Erreur : {a}"), { { QStringLiteral("a"), m_feed->errorText() } }));
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    const AppSession& session = m_context.requireSession();
    const QString today = m_context.service<WorkshopService>().today();
    const AppTheme& theme = AppTheme::light();
    for (const auto& [name, tasks] : taskGroups(m_feed->tasks())) {
        auto* header = new QHBoxLayout;
        auto* avatar = new QLabel(m_list);
        // A group's round avatar: the first letter of the name on a blue-grey disc.
        avatar->setPixmap(initialAvatar(name, 26, QColor::fromRgba(0xFF607D8B), Qt::white));
        header->addWidget(avatar);
        auto* title = new QLabel(name, m_list);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        header->addWidget(title);
        header->addWidget(new StatusChip(QString::number(tasks.size()), QColor::fromRgba(0xFF607D8B), m_list));
        header->addStretch(1);
        m_listLayout->addLayout(header);
        m_texts << name + QStringLiteral(" (%1)").arg(tasks.size());

        auto* card = new QFrame(m_list);
        card->setProperty("role", "card");
        auto* cardLayout = new QVBoxLayout(card);
        for (const TaskView& view : tasks) {
            // The id is copied because the click comes long after this loop's views are gone.
            const QString orderId = view.order->id;
            auto* tile = new TaskTile([this, orderId] { m_context.navigation().go(QStringLiteral("/workshop/order/") + orderId); },
                                      card);
            tile->setObjectName(QStringLiteral("task-") + view.task.id);
            auto* row = new QHBoxLayout(tile);
            const StatusLook look = taskLook(view.task.status);
            auto* icon = new QLabel(tile);
            // A wrench in a circle for a task in progress, an empty circle otherwise.
            icon->setPixmap(taskMark(22, QColor::fromRgba(look.color),
                                     view.task.status == TaskStatus::inProgress ? std::optional(AppIconKind::wrench) : std::nullopt));
            row->addWidget(icon);
            auto* texts = new QVBoxLayout;
            auto* description = new QLabel(view.task.description, tile);
            texts->addWidget(description);
            const QString subtitle = tileSubtitle(view);
            auto* subtitleLabel = new QLabel(subtitle, tile);
            // The comparison is strict: an order promised for today is not late yet, and one
            // without a promised day never is.
            const bool late = view.order->expectedEndDate && *view.order->expectedEndDate < today;
            subtitleLabel->setStyleSheet(
                QStringLiteral("color: %1;").arg(late ? QColor::fromRgba(0xFFF2231F).name() : theme.secondaryText().name()));
            texts->addWidget(subtitleLabel);
            row->addLayout(texts, 1);
            row->addWidget(taskChip(view.task.status, tile));
            const bool todo = view.task.status == TaskStatus::todo;
            // Both conditions are needed: the user's right to act, and a status that has a next
            // step. A task in any other status gets no button.
            if (mayActOnTile(view.task, *view.order, session) && (todo || view.task.status == TaskStatus::inProgress)) {
                auto* step = new QPushButton(::tr(todo ? QStringLiteral("Commencer") : QStringLiteral("Terminer")), tile);
                step->setObjectName(QStringLiteral("step"));
                if (!todo)
                    step->setProperty("variant", "filled");
                const QString taskId = view.task.id;
                // A task moves one step at a time, from to do to in progress, then from in
                // progress to done.
                const QString next = todo ? TaskStatus::inProgress : TaskStatus::done;
                connect(step, &QPushButton::clicked, this, [this, taskId, next] {
                    // The session is asked for at the click, not at drawing time, so the write is
                    // made under the session then open.
                    runGuarded(this, [&] { m_context.service<WorkshopService>().setTaskStatus(m_context.requireSession(), taskId, next); });
                });
                row->addWidget(step);
                m_steps.insert(taskId, step);
            }
            cardLayout->addWidget(tile);
            m_texts << view.task.description + QStringLiteral(" | ") + subtitle;
        }
        m_listLayout->addWidget(card);
    }
    // The stretch takes the spare height, which keeps the cards together at the top.
    m_listLayout->addStretch(1);
    m_stack->setCurrentWidget(m_feed->tasks().empty() ? m_empty : m_stack->widget(2));
}

bool WorkshopTasksPage::pressStep(const QString& taskId)
{
    // An id without a button gives a null pointer and false. The local copy matters because the
    // click may lead to a redraw that empties m_steps. True means the button was pressed, not that
    // the write succeeded.
    const QPointer<QPushButton> step = m_steps.value(taskId);
    if (!step)
        return false;
    step->click();
    return true;
}
