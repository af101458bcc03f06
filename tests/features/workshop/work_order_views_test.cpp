// The read side: lateness, task counts and technicians of the list, the search and its cap,
// one order's detail with its derived values, and the watched list after commits and rollbacks.

#include "workshop_test.h"

#include "support/folded_search.h"
#include "support/taken_back.h"
#include "support/wait.h"

#include "features/reports/data/report_service.h"

#include "core/database/watched_query.h"

#include <map>

namespace {

// Writes orders, tasks, lines and sales through m_service or straight into m_database, then
// compares what the read methods give back. The list helper opens a watched query, takes its views
// and drops it, so tests that call it read what has been committed so far. The detail tests go
// through detail(), and the last but one test keeps its queries alive to count their re-runs. The
// two tests written with plain TEST need no fixture, as they check values computed from a status,
// a day or a key alone.
class ViewsTest : public WorkshopTest
{
protected:
    // A statuses value of nullopt puts no status filter on the list, and an empty search narrows
    // nothing. The query is passed nullptr as its last argument and held by the unique_ptr, so it
    // ends with the call. Its views are read without any wait, so watchOrders must have its rows
    // ready when it returns.
    std::vector<WorkOrderView> list(const std::optional<QStringList>& statuses, const QString& search = {})
    {
        std::unique_ptr<WatchedQuery> query(m_service->watchOrders(m_shop, statuses, search, nullptr));
        return m_service->ordersOf(*query);
    }
    // Keeps the order of the views, so comparing the result checks the sorting as well as which
    // orders were found.
    QStringList references(const std::vector<WorkOrderView>& views) const
    {
        QStringList result;
        for (const WorkOrderView& view : views)
            result << view.order.reference;
        return result;
    }
};

// A view built by hand is enough here: the test sets just the status and the promised day and
// passes today as an argument, so no clock is involved.
TEST(WorkOrderViewLateness, PromisedBeforeTodayAndStillRunning)
{
    struct Case {
        QString status;
        std::optional<QString> promised;
        bool late;
    };
    // Today is 2026-03-10 for every case. A promise for the 9th is late in the three running
    // statuses, a promise for the 10th itself is not yet late, and an order without a promise
    // cannot be late. The last three orders were promised for the 1st, but their status has ended
    // the work, so they are not late either.
    const std::vector<Case> cases {
        { WorkOrderStatus::open, QStringLiteral("2026-03-09"), true },
        { WorkOrderStatus::quoted, QStringLiteral("2026-03-09"), true },
        { WorkOrderStatus::inProgress, QStringLiteral("2026-03-09"), true },
        { WorkOrderStatus::inProgress, QStringLiteral("2026-03-10"), false },
        { WorkOrderStatus::open, std::nullopt, false },
        { WorkOrderStatus::completed, QStringLiteral("2026-03-01"), false },
        { WorkOrderStatus::delivered, QStringLiteral("2026-03-01"), false },
        { WorkOrderStatus::cancelled, QStringLiteral("2026-03-01"), false },
    };
    for (const Case& entry : cases) {
        WorkOrderView view;
        view.order.status = entry.status;
        view.order.expectedEndDate = entry.promised;
        EXPECT_EQ(view.isLate(QStringLiteral("2026-03-10")), entry.late) << entry.status.toStdString();
    }
}

TEST(WorkOrderLooks, StatusLabelsAndColours)
{
    EXPECT_EQ(workOrderLook(QStringLiteral("open")), (StatusLook { QStringLiteral("Reçu"), 0xFF607D8B }));
    EXPECT_EQ(workOrderLook(QStringLiteral("quoted")), (StatusLook { QStringLiteral("Devis remis"), 0xFF9C27B0 }));
    EXPECT_EQ(workOrderLook(QStringLiteral("delivered")), (StatusLook { QStringLiteral("Livré"), 0xFF0A7CFF }));
    // A key without a label of its own is shown as it stands. For an order status it gets a colour
    // that differs from the others checked here, while for a task status (below) it gets the same
    // colour as an open order.
    EXPECT_EQ(workOrderLook(QStringLiteral("lost")), (StatusLook { QStringLiteral("lost"), 0xFFF2231F }));
    EXPECT_EQ(taskLook(QStringLiteral("done")), (StatusLook { QStringLiteral("Terminée"), 0xFF3CB80F }));
    EXPECT_EQ(taskLook(QStringLiteral("paused")), (StatusLook { QStringLiteral("paused"), 0xFF607D8B }));
    EXPECT_EQ(WorkOrderStatus::statusesOfFilter(QStringLiteral("active")), WorkOrderStatus::openStatuses());
    // The filter "all" gives nullopt and not a list of the statuses; watchOrders takes that as no
    // status condition.
    EXPECT_EQ(WorkOrderStatus::statusesOfFilter(QStringLiteral("all")), std::nullopt);
    EXPECT_EQ(WorkOrderStatus::statusesOfFilter(QStringLiteral("delivered")), QStringList { QStringLiteral("delivered") });
}

TEST_F(ViewsTest, TaskCountsAndTechnicians)
{
    const WorkOrder running = orderAt(WorkOrderStatus::inProgress);
    const QString marc = addUser(QStringLiteral("marc Ondo"), QStringLiteral("marc"));
    const QString zoe = addUser(QStringLiteral("Zoé Fouda"), QStringLiteral("zoe"));
    // Three tasks for the same user, so that his name would come three times if the technicians
    // were not reduced to distinct names.
    for (const char* description : { "Freins", "Pneus", "Vidange" })
        m_service->addTask(m_session, running.id, marc, QString::fromUtf8(description));
    const WorkOrderTask done = m_service->addTask(m_session, running.id, zoe, QStringLiteral("Essai"));
    m_service->setTaskStatus(m_session, done.id, TaskStatus::done);
    // The session's user has no task here but this cancelled one, so the user's name would appear
    // in technicians if cancelled tasks were counted.
    const WorkOrderTask dropped = m_service->addTask(m_session, running.id, m_session.user.id, QStringLiteral("Lavage"));
    m_service->setTaskStatus(m_session, dropped.id, TaskStatus::cancelled);
    const WorkOrder bare = receive(false);

    const std::vector<WorkOrderView> views = list(std::nullopt);
    // Stops the test when the count is wrong, since the lines below index both views.
    ASSERT_EQ(views.size(), 2U);
    EXPECT_EQ(views[0].order.id, bare.id);  // latest received first (same instant: latest written)
    EXPECT_EQ(views[0].tasksTotal, 0);
    EXPECT_TRUE(views[0].technicians.isEmpty());
    // Five tasks were added: three for marc, one done, one cancelled. The cancelled one leaves the
    // total, 5 - 1 = 4, and the done one stays in it while also counting as done.
    EXPECT_EQ(views[1].tasksDone, 1);
    EXPECT_EQ(views[1].tasksTotal, 4);
    // Capitals sort before lower case; the cancelled task's user is not named.
    EXPECT_EQ(views[1].technicians, (QStringList { QStringLiteral("Zoé Fouda"), QStringLiteral("marc Ondo") }));
    EXPECT_EQ(views[1].customer.fullName, QStringLiteral("Jean Mbarga"));
    EXPECT_EQ(views[1].asset->id, m_car.id);
}

TEST_F(ViewsTest, TheSaleComesWithADeliveredOrder)
{
    const WorkOrder delivered = orderAt(WorkOrderStatus::delivered);
    const std::vector<WorkOrderView> views = list(QStringList { WorkOrderStatus::delivered });
    ASSERT_EQ(views.size(), 1U);
    // Must be an ASSERT, because the next line reads through the optional sale.
    ASSERT_TRUE(views[0].sale);
    EXPECT_EQ(views[0].sale->id, delivered.saleId);
    // The shop's one order is delivered, which is not among the open statuses, so the same list
    // narrowed to those is empty.
    EXPECT_TRUE(list(WorkOrderStatus::openStatuses()).empty());
}

// Two orders delivered, the sale of one taken back: the order list and the car's history carry
// the sale that stands alone, and the report's work in progress counts the other order's parts
// as invoiced by nothing.
TEST_F(ViewsTest, AnOrderWhoseSaleIsTakenBackComesWithoutIt)
{
    const WorkOrder kept = orderAt(WorkOrderStatus::delivered);
    const WorkOrder yielding = orderAt(WorkOrderStatus::delivered);
    // Delivery has filled saleId, so it can be dereferenced here; on an order not yet delivered
    // there might be no sale to take back.
    storeTakenBack(*m_database, *yielding.saleId);

    // Names the orders that carry a sale. An order listed without its sale is skipped, so the
    // expectations below fail if the sale taken back still comes along.
    const auto sold = [](const std::vector<WorkOrderView>& views) {
        QStringList references;
        for (const WorkOrderView& view : views)
            if (view.sale)
                references << view.order.reference;
        return references;
    };
    EXPECT_EQ(sold(list(QStringList { WorkOrderStatus::delivered })), QStringList { kept.reference });
    EXPECT_EQ(sold(m_service->assetHistory(m_car.id)), QStringList { kept.reference });

    // The report is read with a copy of the session, so the added permission does not reach
    // m_session.
    AppSession reader = m_session;
    reader.permissions << QStringLiteral("reports.view");
    QStringList inProgress;
    for (const WorkInProgressLine& line :
         ReportService(*m_database).single(reader, ReportPeriod::of(PeriodKind::today, m_now)).workInProgress)
        inProgress << line.reference;
    // The order whose sale stands is invoiced and so no longer work in progress; the other one is
    // back in it although its status is still delivered.
    EXPECT_EQ(inProgress, QStringList { yielding.reference });
}

TEST_F(ViewsTest, Search)
{
    CustomersCompanion phone;
    phone.phone = std::optional<QString>(QStringLiteral("+237 699 00 11 22"));
    m_database->customers().update(phone, QStringLiteral("id = ?"), { m_customer });
    const WorkOrder car = receive();
    const QString other = addCustomer(QStringLiteral("Awa Ndiaye"));
    // This order has another customer, no asset and its own request, so that a search by one of
    // these texts finds one order and not both.
    const WorkOrder loose = m_service->createOrder(m_session, { .customerId = other, .description = QStringLiteral("Tondeuse") });
    struct Case {
        QString search;
        QStringList expected;
    };
    // Expected references run from the latest order to the earliest, so loose comes before car.
    // Spaces around the text are dropped, which makes the blank search list everything and lets
    // the padded reference match, and capitals do not matter. A lone % finds both orders although
    // none of the texts set here contains one, so it does not act as a literal character. The
    // phone is found when typed with the spacing it was stored with.
    const std::vector<Case> cases {
        { QStringLiteral("   "), { loose.reference, car.reference } },
        { QStringLiteral(" ot-2026-p01-000001 "), { car.reference } },
        { QStringLiteral("lt 123"), { car.reference } },
        { QStringLiteral("COROLLA"), { car.reference } },
        { QStringLiteral("tondeuse"), { loose.reference } },
        { QStringLiteral("ndiaye"), { loose.reference } },
        { QStringLiteral("699 00"), { car.reference } },
        { QStringLiteral("%"), { loose.reference, car.reference } },
        { QStringLiteral("vélo"), {} },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(references(list(std::nullopt, entry.search)), entry.expected) << entry.search.toStdString();
}

TEST_F(ViewsTest, TheListHoldsThe500LatestOrders)
{
    // One transaction around the 600 inserts, so they are committed together and not one by one.
    m_database->transaction([&] {
        for (int i = 0; i < 600; ++i) {
            // Rows go straight into the table, past the service, so the test chooses the reference
            // and the reception time. Each order is received a minute after the one before, which
            // leaves no ties in the sorting. The number is padded to four digits, from OT-0000 to
            // OT-0599.
            WorkOrdersCompanion values = WorkOrdersCompanion::insert(
                newId(), m_shop, QStringLiteral("OT-%1").arg(i, 4, 10, QLatin1Char('0')), m_customer, QStringLiteral("Révision"),
                m_now.addSecs(i * 60), m_session.user.id);
            m_database->workOrders().insert(values);
        }
    });
    const std::vector<WorkOrderView> views = list(std::nullopt);
    ASSERT_EQ(views.size(), 500U);
    EXPECT_EQ(views.front().order.reference, QStringLiteral("OT-0599"));
    // With 600 orders and room for 500, the earliest 100 (OT-0000 to OT-0099) fall out, so the
    // last one kept is OT-0100.
    EXPECT_EQ(views.back().order.reference, QStringLiteral("OT-0100"));
}

TEST_F(ViewsTest, DetailOfAnOrderWithOnlyCancelledLines)
{
    const WorkOrder open = receive();
    const WorkOrderItem part = m_service->addItem(m_session, open.id, m_part, 1000, std::nullopt);
    m_service->cancelItem(m_session, part.id, QString());
    const std::optional<WorkOrderDetail> detail = m_service->detail(m_shop, open.id);
    ASSERT_TRUE(detail);
    // Cancelling a line keeps it in items; it leaves activeItems, and with it the totals and the
    // amount due, which are therefore zero.
    EXPECT_EQ(detail->items.size(), 1U);
    EXPECT_TRUE(detail->activeItems().empty());
    EXPECT_EQ(detail->totals, SaleTotals {});
    EXPECT_EQ(detail->dueAtDelivery(), 0);
    // An unknown id gives nullopt and does not throw.
    EXPECT_EQ(m_service->detail(m_shop, QStringLiteral("nothing")), std::nullopt);
}

TEST_F(ViewsTest, DetailDerivedValues)
{
    const WorkOrder running = orderAt(WorkOrderStatus::inProgress);
    // Quantities are in thousandths, so 2000 is two units. At 5000 a unit that makes 10000, and
    // the discount of 1000 leaves 9000.
    m_service->addItem(m_session, running.id, m_part, 2000, std::nullopt, 1000);
    const WorkOrderTask timed = m_service->addTask(m_session, running.id, std::nullopt, QStringLiteral("Freins"));
    m_service->setTaskTime(m_session, timed.id, 40);
    const WorkOrderTask dropped = m_service->addTask(m_session, running.id, std::nullopt, QStringLiteral("Lavage"));
    // Time is set before the task is cancelled, so that there are minutes for timeSpentMinutes to
    // leave out.
    m_service->setTaskTime(m_session, dropped.id, 30);
    m_service->setTaskStatus(m_session, dropped.id, TaskStatus::cancelled);
    m_service->addDeposit(m_session, running.id, 8000, m_cardMethod, QString());

    const WorkOrderDetail detail = *m_service->detail(m_shop, running.id);
    EXPECT_EQ(detail.parts().size(), 2U);
    EXPECT_EQ(detail.labour().size(), 1U);
    // Parts and labour split the active lines between them: no line is missing from both or
    // counted twice.
    EXPECT_EQ(detail.parts().size() + detail.labour().size(), detail.activeItems().size());
    // The order comes from orderAt with lines of 5000 and 15000; the line added above brings 9000,
    // for 29000 in all.
    EXPECT_EQ(detail.totals.total, 5000 + 15000 + 9000);
    // The total derived from the lines must equal the one stored on the order, which is what a
    // reader of the bare row sees.
    EXPECT_EQ(detail.totals.total, order(running.id).totalAmount);
    EXPECT_EQ(detail.totals.discount, 1000);
    EXPECT_EQ(detail.depositsHeld(), 8000);
    EXPECT_EQ(detail.dueAtDelivery(), 29000 - 8000);
    // The cancelled task's 30 minutes are left out; with them the sum would be 70. The task itself
    // stays in the list, as checked below.
    EXPECT_EQ(detail.timeSpentMinutes(), 40);
    EXPECT_FALSE(detail.invoiceCancelled());
    ASSERT_EQ(detail.tasks.size(), 2U);
    EXPECT_EQ(detail.tasks[1].task.status, TaskStatus::cancelled);
    EXPECT_EQ(detail.deposits.front().method.name, QStringLiteral("Carte"));
    EXPECT_EQ(detail.user->id, m_session.user.id);
    EXPECT_EQ(detail.organization.id, m_session.organization.id);
}

TEST_F(ViewsTest, TheWatchedListFollowsCommitsOnly)
{
    const WorkOrder open = receive();
    std::unique_ptr<WatchedQuery> query(m_service->watchOrders(m_shop, WorkOrderStatus::openStatuses(), QString(), nullptr));
    std::unique_ptr<WatchedQuery> detail(m_service->watchDetail(open.id, nullptr));
    // Notes the run count, performs the write, then waits up to 500 ms for the count to grow.
    // Comparing with the count before the write keeps earlier runs from passing as an answer. An
    // expected false has to sit out the full wait, as nothing else shows that no re-run came.
    const auto rerunsAfter = [](WatchedQuery& watched, const std::function<void()>& write) {
        const int runs = watched.runs();
        write();
        return waitUntil([&] { return watched.runs() > runs; }, std::chrono::milliseconds(500));
    };

    // A committed task change re-runs the list and the detail.
    EXPECT_TRUE(rerunsAfter(*query, [&] { m_service->start(m_session, open.id); }));
    const WorkOrderTask created = m_service->addTask(m_session, open.id, std::nullopt, QStringLiteral("Freins"));
    EXPECT_TRUE(rerunsAfter(*query, [&] { m_service->setTaskTime(m_session, created.id, 5); }));
    // The query has been re-run by now, so reading it again gives the new task without opening
    // another query.
    EXPECT_EQ(m_service->ordersOf(*query).front().tasksTotal, 1);
    EXPECT_TRUE(rerunsAfter(*detail, [&] { m_service->addDeposit(m_session, open.id, 1000, m_cardMethod, QString()); }));

    // A refused operation rolls back and announces nothing.
    EXPECT_FALSE(rerunsAfter(*query, [&] {
        businessRefusalOf([&] { m_service->complete(m_session, open.id); });
    }));
    EXPECT_FALSE(rerunsAfter(*detail, [&] {
        // 1000000 thousandths is 1000 units of the part, a quantity the service refuses. The
        // refusal is caught inside the write, so rerunsAfter still goes on to watch the run count.
        businessRefusalOf([&] { m_service->addItem(m_session, open.id, m_part, 1000000, std::nullopt); });
    }));
}

// Found by the request, the customer or the asset's label, each folded on both sides; the
// owner of the orders found by their request is named so that no case finds it.
TEST_F(ViewsTest, TheListSearchFoldsCapitalsAndAccents)
{
    const QString plain = addCustomer(QStringLiteral("Bob Kuo"));
    enum Key { request, customer, asset };
    // Tells for each created order which name it carries and in which field, so a found order can
    // be traced back to what made it match.
    std::map<QString, std::pair<Key, QString>> named;  // order id → key, name
    for (const QString& name : foldedSearchNames()) {
        // Each name gets three orders, with the name in the request, the customer or the asset
        // label. The other fields hold "Bon" or the plain customer, so an order can match through
        // one field alone.
        named[m_service->createOrder(m_session, { .customerId = plain, .description = name }).id] = { request, name };
        const QString owner = addCustomer(name);
        named[m_service->createOrder(m_session, { .customerId = owner, .description = QStringLiteral("Bon") }).id] =
            { customer, name };
        const WorkshopAsset machine = m_service->createAsset(m_session, { .customerId = plain, .label = name });
        named[m_service->createOrder(m_session, { .customerId = plain, .assetId = machine.id,
                                                  .description = QStringLiteral("Bon") })
                  .id] = { asset, name };
    }
    // One typed text can find the orders of all three fields at once. Keeping those of the current
    // key checks each field by itself, so a field that is not folded cannot hide behind the other
    // two. The trace prints 0 for the request, 1 for the customer and 2 for the asset.
    for (const Key key : { request, customer, asset }) {
        SCOPED_TRACE(int(key));
        expectFoldedSearches([&](const QString& typed) {
            QStringList names;
            for (const WorkOrderView& view : list(std::nullopt, typed))
                if (const auto it = named.find(view.order.id); it != named.end() && it->second.first == key)
                    names << it->second.second;
            return names;
        });
    }
}

} // namespace
