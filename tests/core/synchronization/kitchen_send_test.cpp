// One waiting line of a table's open order sent to the kitchen on two (or three) computers apart:
// each made a kitchen ticket for it. The ticket with the smaller id stands on every computer and
// holds the line; a ticket left with no line is taken back by the computer that made it. No
// conflict is offered, every computer holds the same rows, and all are quiet within three runs,
// whichever computer synchronises first.

#include "two_computers_fixture.h"

#include "features/restaurant/data/restaurant_service.h"

#include "core/database/generated/restaurant_tables.h"

#include <QThread>

#include <algorithm>

struct KitchenSend {
    const char* name;
    bool third;        // a third computer sends the line too
    bool bSyncsFirst;  // else A
    bool bSendsFirst;  // B's ticket is made first, its id the smaller; else A's
    bool aHasMore;     // A also sends a line of the order that the others never knew waiting
    bool aMarksReady;  // A marks the line ready before it synchronises
    bool bTwoPortions = false;  // B makes the line two portions before it sends it
};

void PrintTo(const KitchenSend& send, std::ostream* out)
{
    *out << send.name;
}

class KitchenSendTest : public TwoComputersTest, public testing::WithParamInterface<KitchenSend>
{
protected:
    struct Computer {
        AppDatabase* database;
        SyncService* engine;
        AppSession session;
    };

    void SetUp() override
    {
        TwoComputersTest::SetUp();
        const Sessions sessions = linkBoth();
        ProductDraft dish;
        dish.name = QStringLiteral("Poulet braisé");
        dish.salePrice = 3000;
        dish.initialStock = 10000;
        m_product = CatalogService(*m_database).createProduct(sessions.a, dish);
        const RestaurantTable table = RestaurantService(*m_database).createTable(sessions.a, QStringLiteral("4"), 4, std::nullopt);
        m_order = RestaurantService(*m_database).openOrder(sessions.a, 2, table.id).id;
        m_line = RestaurantService(*m_database).addItem(sessions.a, m_order, m_product.id).id;
        m_computers = { { m_database.get(), &service(), sessions.a }, { m_second.get(), m_secondSync.get(), sessions.b } };
        if (GetParam().third) {
            m_joined = joinComputer(QStringLiteral("Caisse 3"));
            m_computers.push_back({ m_joined.database.get(), m_joined.engine.get(), m_joined.session });
        }
        runAll(2);
        for (const Computer& computer : m_computers)
            ASSERT_TRUE(computer.database->restaurantOrderItems().findById(m_line));
    }

    // Every computer runs once per round, B first with bSyncsFirst.
    SyncResult runAll(int rounds)
    {
        SyncResult total;
        for (int round = 0; round < rounds; ++round) {
            std::vector<Computer*> order;
            for (Computer& computer : m_computers)
                order.push_back(&computer);
            if (GetParam().bSyncsFirst)
                std::swap(order[0], order[1]);
            for (Computer* computer : order) {
                const SyncResult result = computer->engine->syncNow();
                EXPECT_EQ(result.errors, QStringList());
                total.sent += result.sent;
                total.received += result.received;
            }
        }
        return total;
    }

    Product m_product;
    QString m_order;
    QString m_line;
    JoinedComputer m_joined;
    std::vector<Computer> m_computers;
};

TEST_P(KitchenSendTest, TheLineEndsOnTheSmallerTicketAlikeEverywhereWithNoConflict)
{
    const KitchenSend& send = GetParam();
    QString more;
    QString onA;
    QString onB;
    if (send.bTwoPortions)
        RestaurantService(*m_second).setPendingQuantity(m_computers[1].session, m_line, 2000);
    if (send.aHasMore)
        more = RestaurantService(*m_database).addItem(m_computers[0].session, m_order, m_product.id, QStringLiteral("sans piment")).id;
    // Ids grow with the millisecond: one apart, the first ticket made has the smaller id.
    QStringList tickets;
    std::vector<size_t> senders { 0, 1 };
    if (send.bSendsFirst)
        std::swap(senders[0], senders[1]);
    if (send.third)
        senders.push_back(2);
    for (const size_t sender : senders) {
        const Computer& computer = m_computers[sender];
        const std::optional<RestaurantKitchenTicket> ticket = RestaurantService(*computer.database).sendToKitchen(computer.session, m_order);
        ASSERT_TRUE(ticket);
        tickets << ticket->id;
        if (sender == 0)
            onA = ticket->id;
        if (sender == 1)
            onB = ticket->id;
        QThread::msleep(2);
    }
    if (send.aMarksReady)
        RestaurantService(*m_database).markReady(m_computers[0].session, { m_line });

    runAll(3);
    const SyncResult last = runAll(1);
    EXPECT_EQ(last.sent + last.received, 0) << "still moving after three runs";

    const QString stands = *std::min_element(tickets.cbegin(), tickets.cend());
    for (size_t i = 0; i < m_computers.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("computer %1").arg(i + 1).toStdString());
        AppDatabase& database = *m_computers[i].database;
        EXPECT_EQ(m_computers[i].engine->pendingCount(), 0);
        // Nothing to settle.
        for (const SyncConflict& conflict : database.syncConflicts().select(QStringLiteral("1 = 1")))
            ADD_FAILURE() << conflict.entityType.toStdString() << " " << conflict.localPayload.toStdString() << " // "
                          << conflict.remotePayload.toStdString();
        const RestaurantOrderItem line = *database.restaurantOrderItems().findById(m_line);
        EXPECT_EQ(line.ticketId, std::optional<QString>(stands));
        EXPECT_EQ(line.preparationStatus, QString::fromLatin1(send.aMarksReady ? "ready" : "sent"));
        // The dish as it went to the kitchen on the ticket that stands.
        EXPECT_EQ(line.quantity, send.bTwoPortions && stands == onB ? 2000 : 1000);
        if (send.aHasMore) {
            EXPECT_EQ(database.restaurantOrderItems().findById(more)->ticketId, std::optional<QString>(onA));
        }
        // Every ticket left holds a line; one with none was taken back.
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM restaurant_kitchen_tickets t WHERE t.deleted_at IS NULL "
                                                   "AND NOT EXISTS (SELECT 1 FROM restaurant_order_items i WHERE i.ticket_id = t.id)")),
                  0);
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM restaurant_kitchen_tickets WHERE deleted_at IS NULL")),
                  send.aHasMore && onA != stands ? 2 : 1);
        // The kitchen shows the line once.
        EXPECT_EQ(integer(database, QStringLiteral("SELECT COUNT(*) FROM restaurant_order_items i JOIN restaurant_kitchen_tickets t "
                                                   "ON t.id = i.ticket_id WHERE i.id = ? AND t.deleted_at IS NULL"),
                          { m_line }),
                  1);
        if (i > 0)
            expectEveryTableAlike(*m_database, database);
    }
}

INSTANTIATE_TEST_SUITE_P(Sends, KitchenSendTest,
                         ::testing::Values(KitchenSend { "ATicketFirst_ASyncsFirst", false, false, false, false, false },
                                           KitchenSend { "ATicketFirst_BSyncsFirst", false, true, false, false, false },
                                           KitchenSend { "BTicketFirst_ASyncsFirst", false, false, true, false, false },
                                           KitchenSend { "BTicketFirst_BSyncsFirst", false, true, true, false, false },
                                           KitchenSend { "AnotherLineOnA_ATicketFirst", false, true, false, true, false },
                                           KitchenSend { "AnotherLineOnA_BTicketFirst", false, false, true, true, false },
                                           KitchenSend { "ReadyOnA_ATicketFirst_BSyncsFirst", false, true, false, false, true },
                                           KitchenSend { "ReadyOnA_BTicketFirst_ASyncsFirst", false, false, true, false, true },
                                           KitchenSend { "ReadyOnA_BTicketFirst_BSyncsFirst", false, true, true, false, true },
                                           KitchenSend { "TwoPortionsOnB_ATicketFirst", false, true, false, false, false, true },
                                           KitchenSend { "TwoPortionsOnB_BTicketFirst", false, false, true, false, false, true },
                                           KitchenSend { "TwoPortionsOnB_ReadyOnA_BTicketFirst", false, true, true, false, true, true },
                                           KitchenSend { "ThreeComputers_ASyncsFirst", true, false, false, false, false },
                                           KitchenSend { "ThreeComputers_BTicketFirst_BSyncsFirst", true, true, true, true, true }),
                         [](const auto& info) { return std::string(info.param.name); });
