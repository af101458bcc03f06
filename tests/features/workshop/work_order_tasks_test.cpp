// Technicians' tasks under a fixed clock: the status table with the time of each working
// period, the rights of a technician who only views, the time limits and the duration text.

#include "workshop_test.h"

#include "core/database/date_time_codec.h"
#include "core/database/watched_query.h"

namespace {

// Moves technicians' tasks through their states on an order already in progress, and checks the
// times, rights and texts that result. Starting a task stamps its start from the fixed clock, and
// leaving that state adds the whole minutes elapsed to the time already spent. Tests therefore
// move the clock between two changes and compute each instant from m_now, which itself does not
// move. Refused calls are compared with a snapshot of the database, and the order's own state
// limits what can still be done to its tasks.
class TasksTest : public WorkshopTest
{
protected:
    // The base SetUp must come first: orderAt needs the service and the database it prepares.
    void SetUp() override
    {
        WorkshopTest::SetUp();
        m_running = orderAt(WorkOrderStatus::inProgress);
    }

    // Adds to the shared running order; without a user the task is free for anyone to take up.
    WorkOrderTask add(const QString& description, const std::optional<QString>& userId = std::nullopt)
    {
        return m_service->addTask(m_session, m_running.id, userId, description);
    }
    // Reads the stored row, since the tasks returned by the service are copies that go stale after
    // the next change. The id must exist.
    WorkOrderTask task(const QString& id) const { return *m_database->workOrderTasks().findById(id); }
    WorkOrderTask move(const QString& id, const QString& status) { return m_service->setTaskStatus(m_session, id, status); }

    // The order as it stood after SetUp. It is not refreshed, so its status goes stale once a test
    // completes the order, while its id and reference stay usable.
    WorkOrder m_running;
};

// Positions count cancelled tasks too: the second task gets 1 although the first was cancelled, so
// no position is used twice.
TEST_F(TasksTest, AddingCountsPositionsAndChecksTheOrder)
{
    const WorkOrderTask first = add(QStringLiteral("  Vidange  "));
    EXPECT_EQ(first.description, QStringLiteral("Vidange"));
    EXPECT_EQ(first.sortOrder, 0);
    EXPECT_EQ(first.status, TaskStatus::todo);
    move(first.id, TaskStatus::cancelled);
    EXPECT_EQ(add(QStringLiteral("Freins")).sortOrder, 1);

    const WorkOrder completed = orderAt(WorkOrderStatus::completed, 1000, false);
    const WorkOrder delivered = orderAt(WorkOrderStatus::delivered, 1000, false);
    const DatabaseSnapshot before = snapshot();
    // The running order accepts tasks, so the blank description is the only reason to refuse.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { add(QStringLiteral("   ")); }), QStringLiteral("Décrivez la tâche."));
    // A completed order can be resumed and the message says so; a delivered one is closed for
    // good.
    EXPECT_EQ(businessRefusalOf([&] { m_service->addTask(m_session, completed.id, std::nullopt, QStringLiteral("x")); }),
              QStringLiteral("Travaux terminés : reprenez-les pour ajouter une tâche."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->addTask(m_session, delivered.id, std::nullopt, QStringLiteral("x")); }),
              QStringLiteral("Cet ordre de travail est clôturé."));
    EXPECT_EQ(snapshot(), before);
}

// Each change from each state, 30 minutes after the task entered its state.
TEST_F(TasksTest, StatusTable)
{
    const QDateTime later = m_now.addSecs(30 * 60);
    // The expected minutes are the total after the change, not an addition to it.
    struct Case {
        QString from;
        QString to;
        bool startedNow;   // started_at becomes `later`
        bool completedNow; // completed_at becomes `later`, else cleared
        qint64 minutes;
    };
    const std::vector<Case> cases {
        { TaskStatus::todo, TaskStatus::inProgress, true, false, 0 },
        { TaskStatus::inProgress, TaskStatus::done, false, true, 30 },
        { TaskStatus::done, TaskStatus::inProgress, true, false, 0 },
        { TaskStatus::todo, TaskStatus::done, true, true, 0 },
        { TaskStatus::inProgress, TaskStatus::todo, false, false, 30 },
        { TaskStatus::done, TaskStatus::todo, false, false, 0 },
        { TaskStatus::inProgress, TaskStatus::cancelled, false, false, 30 },
        { TaskStatus::todo, TaskStatus::todo, false, false, 0 },
        { TaskStatus::inProgress, TaskStatus::inProgress, false, false, 0 },
        { TaskStatus::done, TaskStatus::done, false, true, 0 },
    };
    for (const Case& entry : cases) {
        // The previous case left the clock at `later`; without this reset the task would begin
        // there and count 0 minutes.
        m_clock.fixAt(m_now);
        const WorkOrderTask created = add(QStringLiteral("Tâche"));
        // Done is reached through in-progress at the same instant, so the task has a start but no
        // minutes before the change under test.
        if (entry.from == TaskStatus::inProgress || entry.from == TaskStatus::done)
            move(created.id, TaskStatus::inProgress);
        if (entry.from == TaskStatus::done)
            move(created.id, TaskStatus::done);
        const WorkOrderTask before = task(created.id);
        m_clock.fixAt(later);
        const WorkOrderTask after = move(created.id, entry.to);
        const std::string name = entry.from.toStdString() + " -> " + entry.to.toStdString();
        EXPECT_EQ(after.status, entry.to) << name;
        EXPECT_EQ(after.startedAt, entry.startedNow ? std::optional<QDateTime>(later) : before.startedAt) << name;
        EXPECT_EQ(after.completedAt, entry.completedNow ? std::optional<QDateTime>(later) : std::nullopt) << name;
        EXPECT_EQ(after.timeSpentMinutes, entry.minutes) << name;
    }

    // Cancelled is final. An unknown status on the same task is reported as invalid, so the value
    // is checked before the task's state.
    const WorkOrderTask cancelled = add(QStringLiteral("Annulée"));
    move(cancelled.id, TaskStatus::cancelled);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { move(cancelled.id, TaskStatus::todo); }), QStringLiteral("Cette tâche est annulée."));
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { move(cancelled.id, QStringLiteral("paused")); }),
              QStringLiteral("Statut invalide."));
    EXPECT_EQ(snapshot(), before);
}

// Limits of one working period: seconds are dropped, a period counts for at most 1440 minutes, and
// it never counts below 0.
TEST_F(TasksTest, WorkingPeriods)
{
    struct Case {
        const char* name;
        QDateTime finish;
        qint64 minutes;
    };
    // 59 seconds give 0. Three days would be 4320 minutes and are held to 1440. An hour backwards
    // gives 0 instead of -60, and 45 and a half minutes give 45.
    const std::vector<Case> cases {
        { "same minute", m_now.addSecs(59), 0 },
        { "three days", m_now.addDays(3), 1440 },
        { "clock set back", m_now.addSecs(-3600), 0 },
        { "45 minutes and a half", m_now.addSecs(45 * 60 + 30), 45 },
    };
    for (const Case& entry : cases) {
        m_clock.fixAt(m_now);
        const WorkOrderTask created = add(QStringLiteral("Tâche"));
        move(created.id, TaskStatus::inProgress);
        m_clock.fixAt(entry.finish);
        const WorkOrderTask finished = move(created.id, TaskStatus::done);
        EXPECT_EQ(finished.timeSpentMinutes, entry.minutes) << entry.name;
        EXPECT_EQ(finished.startedAt, m_now) << entry.name;
        // The limits apply to the minutes only: the finish is stored as the clock gave it, even
        // when it comes before the start.
        EXPECT_EQ(finished.completedAt, entry.finish) << entry.name;
    }
}

// 20 minutes, then a pause from minute 20 to minute 60, then 15 minutes: 20 + 15 = 35. Reopening
// sets a new start, otherwise the pause would be counted too.
TEST_F(TasksTest, TwoPeriodsAddUpFromTheReopening)
{
    const WorkOrderTask created = add(QStringLiteral("Diagnostic"));
    move(created.id, TaskStatus::inProgress);
    m_clock.fixAt(m_now.addSecs(20 * 60));
    move(created.id, TaskStatus::done);
    m_clock.fixAt(m_now.addSecs(60 * 60));
    move(created.id, TaskStatus::inProgress);
    m_clock.fixAt(m_now.addSecs(75 * 60));
    EXPECT_EQ(move(created.id, TaskStatus::done).timeSpentMinutes, 35);
}

// The time spent must come from the instants, not from the written hours. With the clock at 10:00,
// a start at 09:15 is stored as 14:15 at the other offset, and subtracting the hours as written
// would give a negative period.
TEST_F(TasksTest, AStartStoredAtAnotherOffsetGivesTheElapsedTime)
{
    const WorkOrderTask created = add(QStringLiteral("Géométrie"));
    move(created.id, TaskStatus::inProgress);
    // Another computer, five hours east of this one, started it 45 minutes ago.
    const QDateTime elsewhere = m_now.addSecs(-45 * 60).toOffsetFromUtc(5 * 3600 + m_now.offsetFromUtc());
    // Only startedAt is set, so the update leaves the other columns alone. It bypasses the
    // service, which would stamp its own clock and offset.
    WorkOrderTasksCompanion started;
    started.startedAt = std::optional<QDateTime>(elsewhere);
    m_database->workOrderTasks().update(started, QStringLiteral("id = ?"), { created.id });
    const QString stored = m_database->connection()
                               .selectValue(QStringLiteral("SELECT started_at FROM work_order_tasks WHERE id = ?"), { created.id })
                               .toString();
    // The two checks make sure the case is real: the column kept the foreign offset, and its text
    // differs from the local text of the same instant.
    ASSERT_EQ(stored, DateTimeCodec::toSql(elsewhere));
    ASSERT_NE(stored, DateTimeCodec::toSql(m_now.addSecs(-45 * 60)));
    EXPECT_EQ(move(created.id, TaskStatus::done).timeSpentMinutes, 45);
}

// A user with only workshop.view may start, finish and time his own tasks and take up free ones.
// Cancelling, assigning or touching a colleague's task needs workshop.create.
TEST_F(TasksTest, AViewerMovesHisOwnAndFreeTasksOnly)
{
    const QString colleague = addUser(QStringLiteral("Marc Ondo"), QStringLiteral("marc"));
    const WorkOrderTask mine = add(QStringLiteral("Vidange"), m_session.user.id);
    const WorkOrderTask free = add(QStringLiteral("Pneus"));
    const WorkOrderTask theirs = add(QStringLiteral("Freins"), colleague);
    // The rights change but the user stays that of m_session, which is why the task assigned to
    // that id counts as his own.
    const AppSession viewer = withRights({ QStringLiteral("workshop.view") });

    EXPECT_EQ(m_service->setTaskStatus(viewer, mine.id, TaskStatus::inProgress).status, TaskStatus::inProgress);
    EXPECT_EQ(m_service->setTaskStatus(viewer, mine.id, TaskStatus::done).status, TaskStatus::done);
    // The time given replaces the stored value; the task was started and finished at the same
    // instant, so it held 0 before.
    EXPECT_EQ(m_service->setTaskTime(viewer, mine.id, 50).timeSpentMinutes, 50);
    // Taking up a free task claims it.
    EXPECT_EQ(m_service->setTaskStatus(viewer, free.id, TaskStatus::inProgress).assignedUserId, m_session.user.id);

    const DatabaseSnapshot before = snapshot();
    const QString refused = QStringLiteral("Action non autorisée (workshop.create).");
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->setTaskStatus(viewer, theirs.id, TaskStatus::done); }),
              refused);
    // Owning the task is not enough to cancel it.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->setTaskStatus(viewer, mine.id, TaskStatus::cancelled); }),
              refused);
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->setTaskTime(viewer, theirs.id, 10); }), refused);
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->assignTask(viewer, theirs.id, std::nullopt); }), refused);
    EXPECT_EQ(snapshot(), before);

    // Cancelling a task does not claim it.
    EXPECT_EQ(move(add(QStringLiteral("Lavage")).id, TaskStatus::cancelled).assignedUserId, std::nullopt);
}

// 60000 minutes is the highest time accepted; 60001 and -1 are the nearest values refused on each
// side.
TEST_F(TasksTest, TimeLimitsAndTheOrdersState)
{
    const WorkOrderTask created = add(QStringLiteral("Carrosserie"));
    EXPECT_EQ(m_service->setTaskTime(m_session, created.id, 60000).timeSpentMinutes, 60000);
    const DatabaseSnapshot before = snapshot();
    for (const qint64 minutes : { qint64(60001), qint64(-1) })
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->setTaskTime(m_session, created.id, minutes); }),
                  QStringLiteral("Temps passé invalide."))
            << minutes;
    EXPECT_EQ(snapshot(), before);

    // A completed order's tasks are still timed and assigned, not moved.
    move(created.id, TaskStatus::done);
    // From here the order is no longer in progress, which blocks status changes but leaves time
    // and assignment open until delivery.
    m_service->complete(m_session, m_running.id);
    EXPECT_NO_THROW(m_service->setTaskTime(m_session, created.id, 90));
    EXPECT_NO_THROW(m_service->assignTask(m_session, created.id, m_session.user.id));
    EXPECT_EQ(businessRefusalOf([&] { move(created.id, TaskStatus::inProgress); }),
              QStringLiteral("Les travaux de ") + m_running.reference + QStringLiteral(" ne sont pas en cours."));
    // No line was added since SetUp, so the total kept in m_running is still the amount to pay.
    // Delivery then closes the tasks' times as well.
    m_service->deliver(m_session, m_running.id, { card(m_running.totalAmount) });
    EXPECT_EQ(businessRefusalOf([&] { m_service->setTaskTime(m_session, created.id, 10); }),
              QStringLiteral("Cet ordre de travail est clôturé."));
}

// The list leaves out inactive users and is sorted by name: Alain was added last and comes first.
TEST_F(TasksTest, AssignmentAndTechnicians)
{
    const QString marc = addUser(QStringLiteral("Marc Ondo"), QStringLiteral("marc"));
    const QString zoe = addUser(QStringLiteral("zoé Fouda"), QStringLiteral("zoe"));
    const QString bea = addUser(QStringLiteral("Béa Nkolo"), QStringLiteral("bea"));
    // Only isActive is set, so Béa keeps her other columns and her absence from the list has a
    // single cause.
    UsersCompanion retired;
    retired.isActive = false;
    m_database->users().update(retired, QStringLiteral("id = ?"), { bea });
    addUser(QStringLiteral("Alain Ebo"), QStringLiteral("alain"));
    QStringList names;
    for (const User& user : m_service->technicians(m_shop))
        names << user.fullName;
    // Awa, the session's user, has no link to the shop in this fixture.
    EXPECT_EQ(names, (QStringList { QStringLiteral("Alain Ebo"), QStringLiteral("Marc Ondo"), QStringLiteral("zoé Fouda") }));
    // Only the user's name matters in the list; this avoids a warning about the unused id.
    Q_UNUSED(zoe);

    const WorkOrderTask created = add(QStringLiteral("Freins"), marc);
    // No user means the task becomes free again.
    m_service->assignTask(m_session, created.id, std::nullopt);
    EXPECT_EQ(task(created.id).assignedUserId, std::nullopt);
    const std::optional<AuditLog> log = m_database->auditLogs().selectOne(QStringLiteral("action = 'assign_task'"));
    ASSERT_TRUE(log);
    // The log writes the missing assignee as null instead of dropping the key, so removing an
    // assignment leaves a trace.
    EXPECT_EQ(*log->newValues, QStringLiteral("{\"task\":\"Freins\",\"assigned_to\":null}"));
}

// The list must leave out the finished task and join each remaining one with its order, customer,
// asset and assignee.
TEST_F(TasksTest, TheWatchedListHoldsOpenTasksOfOpenOrders)
{
    const QString marc = addUser(QStringLiteral("Marc Ondo"), QStringLiteral("marc"));
    const WorkOrderTask forMarc = add(QStringLiteral("Freins"), marc);
    const WorkOrderTask free = add(QStringLiteral("Pneus"));
    const WorkOrderTask done = add(QStringLiteral("Vidange"));
    move(done.id, TaskStatus::done);

    // The parent passed is null, so the test owns both queries and the unique_ptr frees them.
    std::unique_ptr<WatchedQuery> all(m_service->watchTasks(m_shop, std::nullopt, nullptr));
    std::unique_ptr<WatchedQuery> marcs(m_service->watchTasks(m_shop, marc, nullptr));
    const std::vector<TaskView> views = m_service->tasksOf(*all);
    // Stops here on a wrong size, because the checks below index the vector.
    ASSERT_EQ(views.size(), 2U);
    EXPECT_EQ(views[0].task.id, forMarc.id);
    EXPECT_EQ(views[0].assignee->fullName, QStringLiteral("Marc Ondo"));
    EXPECT_EQ(views[0].order->reference, m_running.reference);
    EXPECT_EQ(views[0].customer->fullName, QStringLiteral("Jean Mbarga"));
    EXPECT_EQ(views[0].asset->id, m_car.id);
    EXPECT_EQ(views[1].task.id, free.id);
    EXPECT_EQ(views[1].assignee, std::nullopt);
    // Filtering on a technician gives his tasks alone; the free one is not added to them.
    ASSERT_EQ(m_service->tasksOf(*marcs).size(), 1U);
}

// Needs no database, hence no fixture. Minutes after an hour take two digits, as in "1 h 05", and
// disappear on a full hour. Hours are not turned into days: 1440 gives "24 h".
TEST(FormatMinutes, DurationTexts)
{
    const std::vector<std::pair<qint64, QString>> cases {
        { 0, QStringLiteral("0 min") }, { 45, QStringLiteral("45 min") }, { 59, QStringLiteral("59 min") },
        { 60, QStringLiteral("1 h") },  { 61, QStringLiteral("1 h 01") }, { 65, QStringLiteral("1 h 05") },
        { 120, QStringLiteral("2 h") }, { 1440, QStringLiteral("24 h") },
    };
    for (const auto& [minutes, text] : cases)
        EXPECT_EQ(formatMinutes(minutes), text) << minutes;
}

} // namespace
