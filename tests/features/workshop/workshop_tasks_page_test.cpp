// The technicians' tasks screen offscreen: its groups with the unassigned last, the tile's step
// buttons exactly where the user may act, taking up a free task, and a viewer's own list.

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/presentation/pages/workshop_tasks_page.h"

#include "core/database/generated/catalog_tables.h"
#include "core/database/generated/partner_tables.h"
#include "core/utils/ids.h"
#include "shared/widgets/segmented_control.h"

#include "support/fixed_clock.h"
#include "support/fixtures/accounts_ui_test.h"

namespace {

class WorkshopTasksPageTest : public AccountsUiTest
{
protected:
    void SetUp() override
    {
        AccountsUiTest::SetUp();
        signInAdmin();
        m_marc = addUser(QStringLiteral("Marc Ondo"), QStringLiteral("marc")).id;
        narrowSessionTo(managerRights());
        const QString shop = session().establishment.id;
        const QString customer =
            db().customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Jean Mbarga"))).id;
        WorkshopService& service = context().service<WorkshopService>();
        m_running = service.createOrder(session(), { .customerId = customer, .description = QStringLiteral("Freins") });
        {
            // Received at the turn of the year, promised for a few days later.
            FixedClock received(QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
            m_waiting = service.createOrder(session(), { .customerId = customer, .description = QStringLiteral("Pneus"),
                                                         .promisedDay = QStringLiteral("2026-01-05") });
        }
        service.start(session(), m_running.id);
        m_mine = service.addTask(session(), m_running.id, session().user.id, QStringLiteral("Purger"));
        m_marcs = service.addTask(session(), m_running.id, m_marc, QStringLiteral("Plaquettes"));
        m_free = service.addTask(session(), m_running.id, std::nullopt, QStringLiteral("Essai routier"));
        m_later = service.addTask(session(), m_waiting.id, std::nullopt, QStringLiteral("Monter les pneus"));
    }

    static QSet<QString> managerRights()
    {
        return { QStringLiteral("workshop.view"), QStringLiteral("workshop.create"), QStringLiteral("workshop.validate") };
    }

    QString statusOf(const WorkOrderTask& task) { return db().workOrderTasks().findById(task.id)->status; }

    QString m_marc;
    WorkOrder m_running;
    WorkOrder m_waiting;
    WorkOrderTask m_mine;
    WorkOrderTask m_marcs;
    WorkOrderTask m_free;
    WorkOrderTask m_later;
};

TEST_F(WorkshopTasksPageTest, GroupsByTechnicianWithTheUnassignedLast)
{
    auto* page = showPage(new WorkshopTasksPage(context()));
    EXPECT_EQ(page->segments()->selected(), 0);
    const QString me = session().user.fullName;
    const QStringList texts = page->shownTexts();
    // Groups by name in code-unit order; the waiting order's task says its status and is red-dated.
    ASSERT_EQ(texts.size(), 3 + 4);
    EXPECT_EQ(texts.filter(QStringLiteral(" (")).last(), QStringLiteral("Non affectées (2)"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Marc Ondo (1)")));
    EXPECT_TRUE(texts.contains(me + QStringLiteral(" (1)")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Monter les pneus | ") + m_waiting.reference
                               + QStringLiteral("  ·  Jean Mbarga  ·  prévu 05/01/2026  ·  reçu")))
        << texts.join(QLatin1Char('\n')).toStdString();

    // The manager may move every task of the running order, none of the waiting one.
    EXPECT_FALSE(page->pressStep(m_later.id));
    EXPECT_TRUE(page->pressStep(m_marcs.id));
    EXPECT_EQ(statusOf(m_marcs), TaskStatus::inProgress);
}

TEST_F(WorkshopTasksPageTest, AViewerSeesHisOwnAndMayTakeUpAFreeTask)
{
    narrowSessionTo({ QStringLiteral("workshop.view") });
    auto* page = showPage(new WorkshopTasksPage(context()));
    // Without "workshop.create" the user's own tasks come first.
    EXPECT_EQ(page->segments()->selected(), 1);
    EXPECT_EQ(page->shownTexts().size(), 2);

    page->segments()->setSelected(0);
    emit page->segments()->selectedChanged(0);
    ASSERT_EQ(page->shownTexts().size(), 3 + 4);
    EXPECT_FALSE(page->pressStep(m_marcs.id));  // a colleague's task
    EXPECT_TRUE(page->pressStep(m_free.id));    // a free one: taking it up claims it
    EXPECT_EQ(statusOf(m_free), TaskStatus::inProgress);
    EXPECT_EQ(db().workOrderTasks().findById(m_free.id)->assignedUserId, session().user.id);
    ASSERT_TRUE(waitUntil([&] { return page->shownTexts().contains(session().user.fullName + QStringLiteral(" (2)")); }));
}

} // namespace
