// The work order's status flow: one row per arrow with its refusal, the reception checks, the
// one open order per asset, the quote and its validity, the start with the issue of parts.

#include "workshop_test.h"

#include <functional>

namespace {

// Drives orders through their states with the service and checks the stored result or the exact
// refusal message. The usual pattern is to take a snapshot of the database, attempt the operation,
// compare the message, then compare a second snapshot to prove that a refusal wrote nothing.
// Preparation that writes must therefore come before the first snapshot. The clock is fixed at 10
// March 2026 and moved by hand where a test has to tell two timestamps apart.
class LifecycleTest : public WorkshopTest
{
};

TEST_F(LifecycleTest, ReceptionNumbersTheOrderAndStampsIt)
{
    // Several edge values at once: padded texts, a blank diagnosis, a mileage of zero, and a
    // promised day equal to the intake day, which is the earliest one accepted.
    const WorkOrder created = m_service->createOrder(
        m_session, { .customerId = m_customer, .assetId = m_car.id, .description = QStringLiteral("  Vidange  "),
                     .diagnosis = QStringLiteral("   "), .mileage = 0, .promisedDay = QStringLiteral("2026-03-10"),
                     .notes = QStringLiteral(" Roue de secours dans le coffre ") });
    EXPECT_EQ(created.reference, QStringLiteral("OT-2026-P01-000001"));
    EXPECT_EQ(created.status, WorkOrderStatus::open);
    EXPECT_EQ(created.description, QStringLiteral("Vidange"));
    // A text of spaces only is stored as no value, not as an empty string.
    EXPECT_EQ(created.diagnosis, std::nullopt);
    // Zero is a real mileage and must not be turned into a missing one.
    EXPECT_EQ(created.mileage, 0);
    EXPECT_EQ(created.notes, QStringLiteral("Roue de secours dans le coffre"));
    EXPECT_EQ(created.receivedAt, m_now);
    EXPECT_EQ(created.userId, m_session.user.id);
    EXPECT_EQ(created.totalAmount, 0);
}

TEST_F(LifecycleTest, ReceptionRefusalsInTheirOrder)
{
    // Created before the snapshot, because adding a customer writes to the database.
    const QString otherCustomer = addCustomer(QStringLiteral("Paul Essomba"));
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        WorkOrderDraft draft;
        QString message;
    };
    // The first case also has an unreadable promised day, yet the message is about the request:
    // the blank text is checked before the date. In the others a single thing is wrong, and the
    // day 2026-02-30 shows that a well-formed but impossible date is refused.
    const std::vector<Case> cases {
        { "blank request", { .customerId = m_customer, .description = QStringLiteral("  "), .promisedDay = QStringLiteral("x") },
          QStringLiteral("Décrivez le problème signalé ou les travaux demandés.") },
        { "30 February", { .customerId = m_customer, .description = QStringLiteral("Pneus"), .promisedDay = QStringLiteral("2026-02-30") },
          QStringLiteral("Date promise invalide.") },
        { "planned the day before its intake",
          { .customerId = m_customer, .description = QStringLiteral("Pneus"), .promisedDay = QStringLiteral("2026-03-09") },
          QStringLiteral("« Prévu pour le » ne peut pas précéder « Date de réception ».") },
        { "unreadable mileage", { .customerId = m_customer, .description = QStringLiteral("Pneus"), .mileage = -1 },
          QStringLiteral("Kilométrage invalide.") },
        { "no customer", { .description = QStringLiteral("Pneus") }, QStringLiteral("Choisissez le client.") },
        { "someone else's car", { .customerId = otherCustomer, .assetId = m_car.id, .description = QStringLiteral("Pneus") },
          QStringLiteral("Ce véhicule ou équipement n'appartient pas au client.") },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->createOrder(m_session, entry.draft); }), entry.message)
            << entry.name;
    // One comparison after the loop is enough: a write by any of the refused drafts would show
    // here.
    EXPECT_EQ(snapshot(), before);

    // A rewrite is held to the order's own intake, not to the day it is rewritten: promised on
    // the intake day it stands, the day before it does not.
    const WorkOrder received = receive(false);
    // Now 15 March, while the order's intake stays at 10 March. A check against the current day
    // would wrongly refuse the rewrite below.
    m_clock.fixAt(m_now.addDays(5));
    WorkOrderDraft rewrite { .customerId = m_customer, .description = QStringLiteral("Pneus"), .promisedDay = QStringLiteral("2026-03-10") };
    EXPECT_NO_THROW(m_service->updateOrder(m_session, received.id, rewrite));
    rewrite.promisedDay = QStringLiteral("2026-03-09");
    // Taken again, since the accepted rewrite just above changed the order.
    const DatabaseSnapshot beforeRewrite = snapshot();
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->updateOrder(m_session, received.id, rewrite); }),
              QStringLiteral("« Prévu pour le » ne peut pas précéder « Date de réception »."));
    EXPECT_EQ(snapshot(), beforeRewrite);
}

TEST_F(LifecycleTest, OneOpenOrderPerAsset)
{
    // A completed order still holds its car: the rule lasts until the order is delivered, not
    // until the work is finished.
    const WorkOrder first = orderAt(WorkOrderStatus::completed);
    const DatabaseSnapshot before = snapshot();
    // The refusal names the order that holds the car, so the expected text is built from its
    // reference.
    const QString refused = QStringLiteral("Ce véhicule a déjà un ordre de travail ouvert : ") + first.reference + QStringLiteral(".");
    EXPECT_EQ(businessRefusalOf([&] { receive(); }), refused);
    EXPECT_EQ(snapshot(), before);

    // Orders without an asset are never held by the rule.
    const WorkOrder loose = receive(false);
    // A second order without an asset is accepted while the first is still open.
    EXPECT_NO_THROW(receive(false));

    // Moving an order onto the car is held too; the order itself does not count.
    WorkOrderDraft moved { .customerId = m_customer, .assetId = m_car.id, .description = QStringLiteral("Pneus") };
    const DatabaseSnapshot beforeMove = snapshot();
    // The check applies to edits as well as receptions, or an order could be received without an
    // asset and then moved onto a car that is already held.
    EXPECT_EQ(businessRefusalOf([&] { m_service->updateOrder(m_session, loose.id, moved); }), refused);
    EXPECT_EQ(snapshot(), beforeMove);
    // The same draft passes on the order that already has the car. Without excluding itself, no
    // order with an asset could ever be edited.
    EXPECT_NO_THROW(m_service->updateOrder(m_session, first.id, moved));

    // Delivery, here paid in full by card, releases the car, and the move refused above then
    // succeeds.
    m_service->deliver(m_session, first.id, { card(first.totalAmount) });
    EXPECT_NO_THROW(m_service->updateOrder(m_session, loose.id, moved));
}

TEST_F(LifecycleTest, UpdateWritesTheDraftAndKeepsTheRest)
{
    const WorkOrder quoted = orderAt(WorkOrderStatus::quoted);
    // The draft replaces all the editable fields. It names no asset, so the order ends up without
    // one instead of keeping the old one.
    const WorkOrder updated = m_service->updateOrder(
        m_session, quoted.id, { .customerId = m_customer, .description = QStringLiteral("Freins"),
                                .diagnosis = QStringLiteral(" Plaquettes usées "), .mileage = 125000 });
    EXPECT_EQ(updated.assetId, std::nullopt);
    EXPECT_EQ(updated.diagnosis, QStringLiteral("Plaquettes usées"));
    EXPECT_EQ(updated.mileage, 125000);
    // Reference, status and quote number are not part of the draft and survive the rewrite, so
    // editing a quoted order does not send it back to open.
    EXPECT_EQ(updated.reference, quoted.reference);
    EXPECT_EQ(updated.status, WorkOrderStatus::quoted);
    EXPECT_EQ(updated.quoteNumber, quoted.quoteNumber);
}

// Each arrow of the flow from each state, with the refusal of a state it does not leave.
TEST_F(LifecycleTest, TransitionTable)
{
    // A hundred units more of the part, because the orders built below use up stock each time
    // their works start.
    addStock(m_part, 100000);
    using Step = std::function<void(const QString&)>;
    // Each step takes only the order's id, which lets the table pair any operation with any
    // starting state.
    const Step quote = [&](const QString& id) { m_service->issueQuote(m_session, id); };
    const Step begin = [&](const QString& id) { m_service->start(m_session, id); };
    const Step finish = [&](const QString& id) { m_service->complete(m_session, id); };
    const Step resume = [&](const QString& id) { m_service->reopen(m_session, id); };
    const Step edit = [&](const QString& id) {
        m_service->updateOrder(m_session, id, { .customerId = m_customer, .description = QStringLiteral("Autre") });
    };
    // A row fills either the target state or the refusal. An accepted step leaves the refusal
    // empty, which is what businessRefusalOf gives when nothing is thrown.
    struct Case {
        QString from;
        const char* operation;
        Step step;
        QString to;       // empty when refused
        QString refusal;
    };
    const QString beforeWorks = QStringLiteral("Le devis se fait avant le début des travaux.");
    const QString started = QStringLiteral("Les travaux ont déjà commencé.");
    const QString notRunning = QStringLiteral("Les travaux ne sont pas en cours.");
    const QString notFinished = QStringLiteral("Seul un ordre terminé peut être repris.");
    const QString closed = QStringLiteral("Cet ordre de travail est clôturé.");
    // A quoted order may be quoted again and stays quoted, and a completed one can still be
    // edited. Editing is closed only once the order is delivered or cancelled.
    const std::vector<Case> cases {
        { WorkOrderStatus::open, "quote", quote, WorkOrderStatus::quoted, {} },
        { WorkOrderStatus::quoted, "quote", quote, WorkOrderStatus::quoted, {} },
        { WorkOrderStatus::inProgress, "quote", quote, {}, beforeWorks },
        { WorkOrderStatus::delivered, "quote", quote, {}, beforeWorks },
        { WorkOrderStatus::open, "start", begin, WorkOrderStatus::inProgress, {} },
        { WorkOrderStatus::quoted, "start", begin, WorkOrderStatus::inProgress, {} },
        { WorkOrderStatus::inProgress, "start", begin, {}, started },
        { WorkOrderStatus::completed, "start", begin, {}, started },
        { WorkOrderStatus::inProgress, "complete", finish, WorkOrderStatus::completed, {} },
        { WorkOrderStatus::open, "complete", finish, {}, notRunning },
        { WorkOrderStatus::completed, "complete", finish, {}, notRunning },
        { WorkOrderStatus::completed, "reopen", resume, WorkOrderStatus::inProgress, {} },
        { WorkOrderStatus::inProgress, "reopen", resume, {}, notFinished },
        { WorkOrderStatus::cancelled, "reopen", resume, {}, notFinished },
        { WorkOrderStatus::completed, "edit", edit, WorkOrderStatus::completed, {} },
        { WorkOrderStatus::delivered, "edit", edit, {}, closed },
        { WorkOrderStatus::cancelled, "edit", edit, {}, closed },
    };
    for (const Case& entry : cases) {
        // Built without an asset: several rows leave their order open, and with the car the
        // one-open-order rule would refuse the next row's order.
        const WorkOrder subject = orderAt(entry.from, 1000, false);
        // Taken after the order has reached its starting state, so that only the step under test
        // can make a difference.
        const DatabaseSnapshot before = snapshot();
        const QString refusal = businessRefusalOf([&] { entry.step(subject.id); });
        EXPECT_EQ(refusal, entry.refusal) << entry.operation << " from " << entry.from.toStdString();
        if (entry.to.isEmpty()) {
            EXPECT_EQ(snapshot(), before) << entry.operation << " from " << entry.from.toStdString();
        } else {
            // Read back from the database, so the stored status is checked and not just a returned
            // copy.
            EXPECT_EQ(order(subject.id).status, entry.to) << entry.operation << " from " << entry.from.toStdString();
        }
    }
}

TEST_F(LifecycleTest, RightsAreCheckedBeforeAnything)
{
    const WorkOrder open = receive();
    // This session lacks workshop.validate, the right that starting and completing demand.
    const AppSession viewer = withRights({ QStringLiteral("workshop.view"), QStringLiteral("workshop.create") });
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->start(viewer, open.id); }),
              QStringLiteral("Action non autorisée (workshop.validate)."));
    // The order does not exist, yet the answer is about the right: permission is checked before
    // the order is looked up, so the message does not reveal whether an id exists.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] { m_service->complete(viewer, QStringLiteral("nothing")); }),
              QStringLiteral("Action non autorisée (workshop.validate)."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(LifecycleTest, QuoteKeepsItsNumberAndMovesItsValidity)
{
    const WorkOrder open = receive();
    // An order without lines cannot be quoted.
    EXPECT_EQ(businessRefusalOf([&] { m_service->issueQuote(m_session, open.id); }),
              QStringLiteral("Ajoutez les pièces et la main-d'œuvre au devis."));
    const WorkOrderItem only = m_service->addItem(m_session, open.id, m_labour, 1000, std::nullopt);
    // A cancelled line does not count: with its only line cancelled the order is refused in the
    // same words as an empty one.
    m_service->cancelItem(m_session, only.id, QString());
    EXPECT_EQ(businessRefusalOf([&] { m_service->issueQuote(m_session, open.id); }),
              QStringLiteral("Ajoutez les pièces et la main-d'œuvre au devis."));

    m_service->addItem(m_session, open.id, m_labour, 1000, std::nullopt);
    const WorkOrder first = m_service->issueQuote(m_session, open.id);
    // Quotes have a numbering series of their own, with the prefix DEV beside the orders' OT.
    EXPECT_EQ(first.quoteNumber, QStringLiteral("DEV-2026-P01-000001"));
    EXPECT_EQ(first.quotedAt, m_now);
    // Fifteen days after 10 March.
    EXPECT_EQ(first.quoteValidUntil, QStringLiteral("2026-03-25"));

    const QDateTime later(QDate(2026, 3, 20), QTime(9, 0));
    m_clock.fixAt(later);
    // Issuing again keeps the number already given and restarts the validity from the new date: 20
    // March plus 15 days is 4 April, across the end of the month.
    const WorkOrder second = m_service->issueQuote(m_session, open.id);
    EXPECT_EQ(second.quoteNumber, first.quoteNumber);
    EXPECT_EQ(second.quotedAt, later);
    EXPECT_EQ(second.quoteValidUntil, QStringLiteral("2026-04-04"));
}

TEST_F(LifecycleTest, StartingAQuotedOrderApprovesTheQuote)
{
    const WorkOrder open = receive(false);
    const WorkOrder startedOpen = m_service->start(m_session, open.id);
    EXPECT_EQ(startedOpen.startDate, m_now);
    // Starting straight from open leaves the approval empty, as there was no quote to approve.
    EXPECT_EQ(startedOpen.approvedAt, std::nullopt);

    const WorkOrder quoted = orderAt(WorkOrderStatus::quoted);
    // An hour later, so the stamps below can only come from this start and not from the earlier
    // quote.
    const QDateTime later = m_now.addSecs(3600);
    m_clock.fixAt(later);
    const WorkOrder startedQuoted = m_service->start(m_session, quoted.id);
    EXPECT_EQ(startedQuoted.startDate, later);
    // Start and approval get the same instant, because both are written by the one call.
    EXPECT_EQ(startedQuoted.approvedAt, later);

    // Reopening clears the completion and keeps the start; completing again stamps anew.
    m_service->complete(m_session, quoted.id);
    const WorkOrder reopened = m_service->reopen(m_session, quoted.id);
    EXPECT_EQ(reopened.completedAt, std::nullopt);
    EXPECT_EQ(reopened.startDate, later);
    // Moved on by a minute: a completion time kept from the first round would differ from the
    // expected one.
    m_clock.fixAt(later.addSecs(60));
    EXPECT_EQ(m_service->complete(m_session, quoted.id).completedAt, later.addSecs(60));
}

TEST_F(LifecycleTest, StartIssuesWhatIsLeftOfEachPart)
{
    const WorkOrder open = receive();
    const WorkOrderItem part = m_service->addItem(m_session, open.id, m_part, 2000, std::nullopt);
    const WorkOrderItem labour = m_service->addItem(m_session, open.id, m_labour, 1000, std::nullopt);
    // Half a unit already left stock (synchronised from another computer, say).
    WorkOrderItemsCompanion partly;
    partly.issuedQuantity = 500;
    // Written straight to the table, past the service. The line then says half a unit is issued
    // while no stock movement exists, so the stock still stands at its full 10 000.
    m_database->workOrderItems().update(partly, QStringLiteral("id = ?"), { part.id });

    m_service->start(m_session, open.id);
    // The line ends at its full quantity, whatever part of it had been issued before the start.
    EXPECT_EQ(line(part.id).issuedQuantity, 2000);
    // Labour is not a stocked item, so nothing is issued for it.
    EXPECT_EQ(line(labour.id).issuedQuantity, 0);
    const std::vector<StockMovement> moved = movements(open.id);
    ASSERT_EQ(moved.size(), 1U);
    EXPECT_EQ(moved[0].movementType, QStringLiteral("workshop_out"));
    // Only the remainder leaves stock: 2000 - 500 = 1500.
    EXPECT_EQ(moved[0].quantityOut, 1500);
    // The movement's notes hold the id of the line it was issued for, which ties each movement to
    // one line of the order.
    EXPECT_EQ(moved[0].notes, part.id);
    // 10 000 - 1500 = 8500. The 500 set by hand above never passed through stock.
    EXPECT_EQ(stock(m_part), 8500);
}

TEST_F(LifecycleTest, AStartShortOfOnePartIssuesNothing)
{
    const QString rare = addProduct(QStringLiteral("Alternateur"), 30000, 60000, true);
    // One unit in stock, against the two that the order asks for below.
    addStock(rare, 1000);
    const WorkOrder open = receive();
    // This part alone could be issued. It is added before the scarce one, so that a start handling
    // lines one by one would already have touched it when the shortage is found.
    m_service->addItem(m_session, open.id, m_part, 1000, std::nullopt);
    m_service->addItem(m_session, open.id, rare, 2000, std::nullopt);
    const DatabaseSnapshot before = snapshot();
    // The message gives the stock in whole units: 1000 thousandths read as 1.
    EXPECT_EQ(businessRefusalOf([&] { m_service->start(m_session, open.id); }),
              QStringLiteral("Stock insuffisant pour « Alternateur » : 1 disponible(s)."));
    // Nothing remains of the attempt: the order is not started and the available part is not
    // issued. The parts of an order leave stock together or not at all.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(stock(m_part), 10000);
}

TEST_F(LifecycleTest, CompletionWaitsForOpenTasks)
{
    const WorkOrder running = orderAt(WorkOrderStatus::inProgress);
    // The only task left open. The two below are closed, one done and one cancelled, and neither
    // may hold up the completion.
    m_service->addTask(m_session, running.id, std::nullopt, QStringLiteral("Purger les freins"));
    const WorkOrderTask done = m_service->addTask(m_session, running.id, std::nullopt, QStringLiteral("Vidange"));
    const WorkOrderTask dropped = m_service->addTask(m_session, running.id, std::nullopt, QStringLiteral("Lavage"));
    m_service->setTaskStatus(m_session, done.id, TaskStatus::done);
    m_service->setTaskStatus(m_session, dropped.id, TaskStatus::cancelled);
    // The refusal lists open tasks by name, so the done and cancelled ones must not appear in it.
    EXPECT_EQ(businessRefusalOf([&] { m_service->complete(m_session, running.id); }),
              QStringLiteral("Tâches non terminées : Purger les freins."));
}

TEST_F(LifecycleTest, AnotherShopsOrderIsUnknown)
{
    const WorkOrder open = receive();
    AppSession elsewhere = m_session;
    // Same user and rights in another establishment, so the refusals below can only come from the
    // order belonging to a different shop.
    elsewhere.establishment = *m_database->establishments().findById(seedEstablishment());
    const DatabaseSnapshot before = snapshot();
    // Reading the order within the session's shop is the common first step, so different
    // operations must all give the same "not found" answer, whatever the order's state.
    for (const auto& step : std::vector<std::function<void()>> {
             [&] { m_service->start(elsewhere, open.id); },
             [&] { m_service->issueQuote(elsewhere, open.id); },
             [&] { m_service->cancelOrder(elsewhere, open.id, QStringLiteral("x")); },
             [&] { m_service->addItem(elsewhere, open.id, m_part, 1000, std::nullopt); },
         })
        EXPECT_EQ(businessRefusalOf(step), QStringLiteral("Ordre de travail introuvable."));
    EXPECT_EQ(snapshot(), before);
    // The read does not throw for another shop's order but returns an empty result, which callers
    // must test before using it.
    EXPECT_EQ(m_service->detail(elsewhere.establishment.id, open.id), std::nullopt);
}

} // namespace
