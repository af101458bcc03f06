// The technicians' tasks of a work order and the time spent on them.
//
// Time accounting: a working period runs from the task's entry into "in_progress" to its exit
// from it; its whole minutes, measured between the two instants (so a start stored at another
// offset still gives the elapsed time) and truncated, are added to the task's total, at most a
// day per period. A start later than now (a clock set back) adds nothing.

#include "features/workshop/data/workshop_service.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/ids.h"

#include <algorithm>

namespace {

// Task rows are written under taskEntity but logged under orderEntity with the order's id, so the
// history of an order covers its tasks.
const QString orderEntity = QStringLiteral("work_order");
const QString taskEntity = QStringLiteral("work_order_task");

const QString closedMessage = QStringLiteral("Cet ordre de travail est clôturé.");

// Gives an explicit JSON null for "nobody", so a log entry shows that a task was or became
// unassigned instead of lacking the key.
nlohmann::ordered_json userOrNull(const std::optional<QString>& userId)
{
    return userId ? nlohmann::ordered_json(userId->toStdString()) : nlohmann::ordered_json(nullptr);
}

// The whole minutes from `started` to `now`, within 0 and a day.
qint64 periodMinutes(const QDateTime& started, const QDateTime& now)
{
    // Integer division drops the started minute: 119999 ms gives 1. A start 90 seconds ahead of
    // `now` gives -1, which the clamp below turns into 0.
    const qint64 minutes = started.msecsTo(now) / 60000;
    return std::clamp<qint64>(minutes, 0, TaskTime::maxPeriod);
}

} // namespace

// Finds the task and checks its establishment through the order that owns it. An unknown task and
// one of another establishment end in the same error. An owner is looked up only for a found task,
// so `found` holds a value at the return.
WorkOrderTask WorkshopService::task(const AppSession& session, const QString& taskId)
{
    const std::optional<WorkOrderTask> found = m_database.workOrderTasks().findById(taskId);
    const std::optional<WorkOrder> owner = found ? m_database.workOrders().findById(found->workOrderId) : std::nullopt;
    if (!owner || owner->establishmentId != session.establishment.id)
        throw BusinessException(tr(QStringLiteral("Tâche introuvable.")));
    return *found;
}

// Appends a task to an order whose work is not finished. Without a user the task stays unassigned
// until assignTask() gives it to someone or setTaskStatus() lets the acting user take it.
WorkOrderTask WorkshopService::addTask(const AppSession& session, const QString& orderId,
                                       const std::optional<QString>& userId, const QString& description)
{
    session.require(QStringLiteral("workshop.create"));
    const QString trimmed = description.trimmed();
    if (trimmed.isEmpty())
        throw ValidationException(tr(QStringLiteral("Décrivez la tâche.")));
    return m_database.transaction([&] {
        const WorkOrder current = order(session, orderId);
        requireStatus(current, WorkOrderStatus::openStatuses(), closedMessage);
        // A completed order is still among the open statuses, so it passes the check above and
        // needs its own refusal.
        if (current.status == WorkOrderStatus::completed)
            throw BusinessException(tr(QStringLiteral("Travaux terminés : reprenez-les pour ajouter une tâche.")));
        // The number of existing rows, cancelled tasks included, becomes the zero-based position:
        // with three tasks the new one gets 3. Readers break ties on rowid.
        const qint64 position =
            m_database.connection()
                .selectValue(QStringLiteral("SELECT count(*) FROM work_order_tasks WHERE work_order_id = ?"), { orderId })
                .toLongLong();
        const QDateTime now = m_clock.now();
        WorkOrderTasksCompanion values = WorkOrderTasksCompanion::insert(newId(), orderId, trimmed);
        values.assignedUserId = userId;
        values.sortOrder = position;
        values.createdAt = now;
        values.updatedAt = now;
        const WorkOrderTask created = m_writes.insert(m_database.workOrderTasks(), values, session.deviceId, taskEntity);
        nlohmann::ordered_json logged { { "task", trimmed.toStdString() } };
        if (userId)
            logged["assigned_to"] = userId->toStdString();
        m_logger.log(session, QStringLiteral("add_task"), orderEntity, { .entityId = orderId, .newValues = logged });
        return created;
    });
}

// Moves a task to another status and keeps its start, completion and time in step. Viewing the
// workshop is enough for one's own or an unassigned task; a colleague's task, or any cancellation,
// also needs the right to create. The task is read first because that second right depends on its
// assignee.
WorkOrderTask WorkshopService::setTaskStatus(const AppSession& session, const QString& taskId, const QString& status)
{
    session.require(QStringLiteral("workshop.view"));
    if (!TaskStatus::isKnown(status))
        throw ValidationException(tr(QStringLiteral("Statut invalide.")));
    return m_database.transaction([&] {
        const WorkOrderTask before = task(session, taskId);
        // An unassigned task is not a colleague's, so a user who may only view can take it.
        const bool colleagues = before.assignedUserId && *before.assignedUserId != session.user.id;
        if (colleagues || status == TaskStatus::cancelled)
            session.require(QStringLiteral("workshop.create"));
        const WorkOrder current = order(session, before.workOrderId);
        // Stricter than the other task methods, which accept every open status: work moves only
        // while the order itself is in progress.
        if (current.status != WorkOrderStatus::inProgress)
            throw BusinessException(QStringLiteral("Les travaux de ") + current.reference
                                    + QStringLiteral(" ne sont pas en cours."));
        // Cancelled is final: no later status is accepted, not even cancelled again.
        if (before.status == TaskStatus::cancelled)
            throw BusinessException(tr(QStringLiteral("Cette tâche est annulée.")));

        const QDateTime now = m_clock.now();
        // Any exit closes the period, whether to done, back to to-do or to cancelled. Setting in
        // progress again on a running task is no exit and counts nothing.
        const bool leavesWork = before.status == TaskStatus::inProgress && status != TaskStatus::inProgress;
        // Started at 9:00 and left at 10:30:40, the task gains 90 minutes. Without a stored start
        // there is nothing to measure, so it gains 0.
        const qint64 minutes = leavesWork && before.startedAt ? periodMinutes(*before.startedAt, now) : 0;

        WorkOrderTasksCompanion changes;
        changes.status = status;
        // The first user to act on an unassigned task becomes its assignee, except when cancelling
        // it.
        if (!before.assignedUserId && status != TaskStatus::cancelled)
            changes.assignedUserId = std::optional<QString>(session.user.id);
        const bool entersWork = status == TaskStatus::inProgress && before.status != TaskStatus::inProgress;
        // Each entry into work overwrites the start, because the earlier period is already in the
        // total; keeping the old start would count it twice. A task marked done without ever being
        // started gets `now` as its start too, so it has both dates and adds no time.
        if (entersWork || (status == TaskStatus::done && !before.startedAt))
            changes.startedAt = std::optional<QDateTime>(now);
        // Written on every change: a task that leaves done loses its completion date.
        changes.completedAt = status == TaskStatus::done ? std::optional<QDateTime>(now) : std::optional<QDateTime>();
        // Under one whole minute the field is left out of the update. Otherwise the period is
        // added: 45 minutes already spent and 90 new ones give 135.
        if (minutes >= 1)
            changes.timeSpentMinutes = before.timeSpentMinutes + minutes;
        const WorkOrderTask after = m_writes.update(m_database.workOrderTasks(), taskId, changes, session.deviceId, taskEntity);
        m_logger.log(session, QStringLiteral("task_status"), orderEntity,
                     { .entityId = current.id,
                       .oldValues = nlohmann::ordered_json { { "status", before.status.toStdString() } },
                       .newValues = nlohmann::ordered_json { { "task", before.description.toStdString() },
                                                             { "status", status.toStdString() } } });
        return after;
    });
}

// Replaces the total by hand instead of adding to it, and leaves the start alone. On a running
// task the current period is still added later: set to 30 one hour after the start and left at
// once, it ends at 90.
WorkOrderTask WorkshopService::setTaskTime(const AppSession& session, const QString& taskId, qint64 minutes)
{
    session.require(QStringLiteral("workshop.view"));
    if (minutes < 0 || minutes > TaskTime::maxTotal)
        throw ValidationException(tr(QStringLiteral("Temps passé invalide.")));
    return m_database.transaction([&] {
        const WorkOrderTask before = task(session, taskId);
        // An empty assignee differs from the user as well, so correcting an unassigned task needs
        // the right to create, unlike taking it in setTaskStatus().
        if (before.assignedUserId != std::optional<QString>(session.user.id))
            session.require(QStringLiteral("workshop.create"));
        const WorkOrder current = order(session, before.workOrderId);
        // Completed orders pass here, so times can still be corrected once the work is finished.
        requireStatus(current, WorkOrderStatus::openStatuses(), closedMessage);
        WorkOrderTasksCompanion changes;
        changes.timeSpentMinutes = minutes;
        const WorkOrderTask after = m_writes.update(m_database.workOrderTasks(), taskId, changes, session.deviceId, taskEntity);
        m_logger.log(session, QStringLiteral("task_time"), orderEntity,
                     { .entityId = current.id,
                       .oldValues = nlohmann::ordered_json { { "minutes", before.timeSpentMinutes } },
                       .newValues = nlohmann::ordered_json { { "task", before.description.toStdString() },
                                                             { "minutes", minutes } } });
        return after;
    });
}

// Hands the task to another user, or to nobody when `userId` is empty. Status, start and time
// spent stay as they are, so a running period goes on under the new assignee.
void WorkshopService::assignTask(const AppSession& session, const QString& taskId, const std::optional<QString>& userId)
{
    session.require(QStringLiteral("workshop.create"));
    m_database.transaction([&] {
        const WorkOrderTask before = task(session, taskId);
        const WorkOrder current = order(session, before.workOrderId);
        requireStatus(current, WorkOrderStatus::openStatuses(), closedMessage);
        WorkOrderTasksCompanion changes;
        changes.assignedUserId = userId;
        m_writes.update(m_database.workOrderTasks(), taskId, changes, session.deviceId, taskEntity);
        m_logger.log(session, QStringLiteral("assign_task"), orderEntity,
                     { .entityId = current.id,
                       .oldValues = nlohmann::ordered_json { { "assigned_to", userOrNull(before.assignedUserId) } },
                       .newValues = nlohmann::ordered_json { { "task", before.description.toStdString() },
                                                             { "assigned_to", userOrNull(userId) } } });
    });
}

// Lists every active, undeleted user linked to the establishment, with no condition on a role.
// Grouping by user id gives one row to a user with several links, and rowid settles the order of
// equal names.
std::vector<User> WorkshopService::technicians(const QString& establishmentId)
{
    const QString sql = QStringLiteral("SELECT %1 FROM users u JOIN user_establishments l ON l.user_id = u.id "
                                       "WHERE l.establishment_id = ? AND u.is_active = 1 AND u.deleted_at IS NULL "
                                       "GROUP BY u.id ORDER BY u.full_name, u.rowid")
                            .arg(m_database.users().prefixedColumns(QStringLiteral("u")));
    std::vector<User> users;
    for (const SqlRow& row : m_database.customSelect(sql, { establishmentId }))
        users.push_back(User::fromRow(row, QStringLiteral("u")));
    return users;
}

// Watches the unfinished tasks of the open orders, for one assignee or for all when `userId` is
// empty. The rows are turned into views by tasksOf(), which depends on the column prefixes chosen
// here.
WatchedQuery* WorkshopService::watchTasks(const QString& establishmentId, const std::optional<QString>& userId,
                                          QObject* parent)
{
    SqlParams params { establishmentId };
    QString byUser;
    // The marker of this condition comes after that of the establishment in the statement, so its
    // value must be added second.
    if (userId) {
        byUser = QStringLiteral(" AND t.assigned_user_id = ?");
        params << *userId;
    }
    // The left joins keep tasks without an asset or an assignee. julianday() orders the receptions
    // by instant, even when they were stored at different offsets; tasks of one order then follow
    // their position.
    const QString sql =
        QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM work_order_tasks t "
                       "JOIN work_orders o ON o.id = t.work_order_id JOIN customers c ON c.id = o.customer_id "
                       "LEFT JOIN workshop_assets a ON a.id = o.asset_id LEFT JOIN users u ON u.id = t.assigned_user_id "
                       "WHERE o.establishment_id = ? AND o.status IN ('open', 'quoted', 'in_progress', 'completed') "
                       "AND t.status IN ('todo', 'in_progress')%6 "
                       "ORDER BY julianday(o.received_at), o.rowid, t.sort_order, t.rowid")
            .arg(m_database.workOrderTasks().prefixedColumns(QStringLiteral("t")),
                 m_database.workOrders().prefixedColumns(QStringLiteral("o")),
                 m_database.customers().prefixedColumns(QStringLiteral("c")),
                 m_database.workshopAssets().prefixedColumns(QStringLiteral("a")),
                 m_database.users().prefixedColumns(QStringLiteral("u")), byUser);
    return m_database.watch(sql, params, parent);
}

// Decodes the rows of watchTasks() without another query. The prefixes t, o, c, a and u must match
// those of its statement.
std::vector<TaskView> WorkshopService::tasksOf(const WatchedQuery& query) const
{
    std::vector<TaskView> views;
    views.reserve(query.rows().size());
    for (const SqlRow& row : query.rows()) {
        TaskView view { .task = WorkOrderTask::fromRow(row, QStringLiteral("t")) };
        // A left join without a match gives nulls in all its columns, so a null id means there is
        // no assignee; the asset is tested the same way below.
        if (!row.value(QStringLiteral("u.id")).isNull())
            view.assignee = User::fromRow(row, QStringLiteral("u"));
        view.order = WorkOrder::fromRow(row, QStringLiteral("o"));
        view.customer = Customer::fromRow(row, QStringLiteral("c"));
        if (!row.value(QStringLiteral("a.id")).isNull())
            view.asset = WorkshopAsset::fromRow(row, QStringLiteral("a"));
        views.push_back(std::move(view));
    }
    return views;
}
