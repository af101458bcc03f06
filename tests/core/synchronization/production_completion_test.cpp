// A production order completed on two computers at once: the completion whose output movement
// has the smaller id stands on both. The computer that made the other takes it back (its output
// out of stock again, its materials back in, a notice to see), the one that made the standing
// completion sends its figures again, and both end alike row for row with one output and one
// consumption in stock.

#include "two_computers_fixture.h"

#include "features/production/data/production_service.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/trade_tables.h"
#include "core/database/tracked_writes.h"

#include <QThread>

class ProductionCompletionTest : public LinkedComputersTest
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_flowers = productOnA(QStringLiteral("Fleurs d'hibiscus"), 3000, 2000, 10000).id;
        m_juice = productOnA(QStringLiteral("Jus de bissap 1 l"), 1500, 500).id;
        ProductionService production(*m_database);
        production.saveBom(m_a, { .productId = m_juice, .outputQuantity = 1000, .lines = { { m_flowers, 500 } } });
        m_order = production.createOrder(m_a, QString(), QStringLiteral("2026-03-10"), m_juice, 4000).id;
        converge();
        m_line = m_database->connection()
                     .selectValue(QStringLiteral("SELECT id FROM production_order_items WHERE order_id = ?"), { m_order })
                     .toString();
    }

    qint64 balance(AppDatabase& database, const QString& product)
    {
        return integer(database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { product });
    }

    QString m_flowers;
    QString m_juice;
    QString m_order;
    QString m_line;
};

// Each computer completes the order with its own figures while apart; which completes first and
// which synchronises first both matter: the second to send finds the other's order row on the
// account, and the standing completion's own row may never have reached it.
TEST_F(ProductionCompletionTest, AnOrderCompletedOnBothComputersEndsWithTheFirstCompletionEverywhere)
{
    struct Case {
        const char* name;
        bool secondCompletesFirst;
        bool secondSyncsFirst;
    };
    const Case cases[] = {
        { "A completes first, A sends first", false, false },
        { "B completes first, A sends first", true, false },
        { "A completes first, B sends first", false, true },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Every case starts from a new order of its own.
        if (&test != cases) {
            m_order = ProductionService(*m_database).createOrder(m_a, QString(), QStringLiteral("2026-03-11"), m_juice, 4000).id;
            converge();
            m_line = m_database->connection()
                         .selectValue(QStringLiteral("SELECT id FROM production_order_items WHERE order_id = ?"), { m_order })
                         .toString();
        }
        const qint64 juiceBefore = balance(*m_database, m_juice);
        const qint64 flowersBefore = balance(*m_database, m_flowers);
        struct Completion {
            AppDatabase* database;
            const AppSession* session;
            qint64 consumed;
            qint64 labor;
            qint64 produced;
        };
        Completion onA { m_database.get(), &m_a, 2000, 100, 4000 };
        Completion onB { m_second.get(), &m_b, 2500, 300, 3500 };
        const Completion& standing = test.secondCompletesFirst ? onB : onA;
        const Completion& yielding = test.secondCompletesFirst ? onA : onB;
        for (const Completion* completion : { &standing, &yielding }) {
            ProductionService(*completion->database)
                .complete(*completion->session, m_order, { { m_line, completion->consumed } }, completion->labor, 0,
                          completion->produced);
            // Ids made in one millisecond have no order: the second completion comes a moment later.
            QThread::msleep(2);
        }
        const ProductionOrder expected = *standing.database->productionOrders().findById(m_order);
        const qint64 expectedPrice = standing.database->products().findById(m_juice)->purchasePrice;

        SyncService& first = test.secondSyncsFirst ? *m_secondSync : service();
        SyncService& second = test.secondSyncsFirst ? service() : *m_secondSync;
        for (int round = 0; round < 3; ++round) {
            cleanRun(first);
            cleanRun(second);
        }

        for (AppDatabase* database : { m_database.get(), m_second.get() }) {
            SCOPED_TRACE(database == m_database.get() ? "on A" : "on B");
            EXPECT_EQ(balance(*database, m_juice), juiceBefore + standing.produced) << "one output";
            EXPECT_EQ(balance(*database, m_flowers), flowersBefore - standing.consumed) << "one consumption";
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM stock_movements WHERE product_id = ?"),
                              { m_juice }),
                      juiceBefore + standing.produced);
            const ProductionOrder order = *database->productionOrders().findById(m_order);
            EXPECT_EQ(order.status, QStringLiteral("done"));
            EXPECT_EQ(order.producedQuantity, expected.producedQuantity);
            EXPECT_EQ(order.laborCost, expected.laborCost);
            EXPECT_EQ(order.materialCost, expected.materialCost);
            EXPECT_EQ(order.unitCost, expected.unitCost);
            EXPECT_EQ(order.completedAt, expected.completedAt);
            EXPECT_EQ(database->productionOrderItems().findById(m_line)->consumedQuantity, standing.consumed);
            EXPECT_EQ(database->products().findById(m_juice)->purchasePrice, expectedPrice);

            // Only the computer whose completion yields tells its user, in French, until « Vu ».
            const std::vector<SyncConflict> open = database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
            ASSERT_EQ(open.size(), database == yielding.database ? 1u : 0u);
            if (open.empty())
                continue;
            EXPECT_EQ(open.front().entityType, QStringLiteral("production_order"));
            EXPECT_EQ(open.front().entityId, m_order);
            EXPECT_TRUE(open.front().localPayload.contains(QStringLiteral("terminé sur un autre poste")))
                << open.front().localPayload.toStdString();
            EXPECT_TRUE(ConflictResolver(*database).diff(open.front()).empty()) << "nothing to choose, only to see";
            SyncLists::markSeen(*database, open.front().id, {}, QDateTime::currentDateTimeUtc());
        }
        converge();
        for (AppDatabase* database : { m_database.get(), m_second.get() })
            EXPECT_EQ(openConflictCount(*database), 0);
        expectEveryTableAlike();
    }
}

// A third computer first given the completion that yields ends like the two others.
TEST_F(ProductionCompletionTest, AThirdComputerHoldingTheYieldingCompletionTakesTheStandingOne)
{
    JoinedComputer third = joinComputer(QStringLiteral("Caisse 3"));
    cleanRun(*third.engine);
    ProductionService(*m_second).complete(m_b, m_order, { { m_line, 2500 } }, 300, 0, 3500);
    QThread::msleep(2);
    ProductionService(*m_database).complete(m_a, m_order, { { m_line, 2000 } }, 100, 0, 4000);
    cleanRun(service());
    cleanRun(*third.engine);
    ASSERT_EQ(third.database->productionOrders().findById(m_order)->producedQuantity, 4000) << "the yielding one came first";
    for (int round = 0; round < 3; ++round) {
        cleanRun(*m_secondSync);
        cleanRun(service());
        cleanRun(*third.engine);
    }
    const ProductionOrder expected = *m_second->productionOrders().findById(m_order);
    for (AppDatabase* database : { m_database.get(), m_second.get(), third.database.get() }) {
        const ProductionOrder order = *database->productionOrders().findById(m_order);
        EXPECT_EQ(order.producedQuantity, 3500);
        EXPECT_EQ(order.laborCost, 300);
        EXPECT_EQ(order.unitCost, expected.unitCost);
        EXPECT_EQ(balance(*database, m_juice), 3500);
        EXPECT_EQ(balance(*database, m_flowers), 10000 - 2500);
        EXPECT_EQ(database->productionOrderItems().findById(m_line)->consumedQuantity, 2500);
    }
    EXPECT_EQ(openConflictCount(*third.database), 0)
        << "nothing to see on a computer that completed nothing";
    EXPECT_EQ(third.engine->pendingCount(), 0);
    expectEveryTableAlike(*m_database, *third.database);
    expectEveryTableAlike();
}

// The order's notes changed on both computers apart: the second to send is offered to choose. The
// take-back of its completion afterwards closes only what the completions wrote; the offer about
// the notes stays open, and « Comparer » settles it.
TEST_F(ProductionCompletionTest, ATakeBackLeavesAnOfferAboutTheOrdersNotesOpen)
{
    const auto noteOn = [&](AppDatabase& database, const AppSession& session, const char* notes) {
        ProductionOrdersCompanion change;
        change.notes = std::optional<QString>(QString::fromUtf8(notes));
        TrackedWrites(database).update(database.productionOrders(), m_order, change, session.deviceId,
                                       QStringLiteral("production_order"));
    };
    noteOn(*m_database, m_a, "Sucre à part");
    noteOn(*m_second, m_b, "Sans sucre");
    cleanRun(service());
    cleanRun(*m_secondSync);
    const auto openOffers = [&] {
        return m_second->syncConflicts().select(QStringLiteral("resolution_status = 'open' AND entity_type = 'production_order'"));
    };
    ASSERT_EQ(openOffers().size(), 1u) << "B is offered to choose the notes";

    // Both complete the order apart, A first: B's completion yields and B takes it back.
    ProductionService(*m_database).complete(m_a, m_order, { { m_line, 2000 } }, 100, 0, 4000);
    QThread::msleep(2);
    ProductionService(*m_second).complete(m_b, m_order, { { m_line, 2500 } }, 300, 0, 3500);
    for (int round = 0; round < 3; ++round) {
        cleanRun(service());
        cleanRun(*m_secondSync);
    }

    std::optional<SyncConflict> notes;
    std::optional<SyncConflict> notice;
    ConflictResolver resolver(*m_second);
    for (const SyncConflict& open : openOffers()) {
        const std::vector<FieldDiff> differences = resolver.diff(open);
        if (differences.empty()) {
            notice = open;
        } else {
            ASSERT_EQ(differences.size(), 1u) << open.localPayload.toStdString();
            EXPECT_EQ(differences.front().column, QStringLiteral("notes"));
            notes = open;
        }
    }
    ASSERT_TRUE(notice.has_value()) << "the take-back's notice";
    ASSERT_TRUE(notes.has_value()) << "the offer about the notes is still open";
    EXPECT_EQ(openConflictCount(*m_second), 2);
    EXPECT_EQ(openConflictCount(*m_database), 0);

    resolver.resolve(m_b, *notes, { QStringLiteral("notes") });
    SyncLists::markSeen(*m_second, notice->id, {}, QDateTime::currentDateTimeUtc());
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->productionOrders().findById(m_order)->notes, std::optional<QString>(QStringLiteral("Sans sucre")));
        EXPECT_EQ(database->productionOrders().findById(m_order)->producedQuantity, 4000);
        EXPECT_EQ(balance(*database, m_juice), 4000);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectEveryTableAlike();
}

// B completes the order too, a moment after A, and synchronises once, never to be seen again (a
// broken till), before or after A: A, whose completion stands, undoes B's itself, and a computer
// that joins afterwards holds one completion, alike with A row for row.
class CompletionMakerGoneTest : public ProductionCompletionTest, public testing::WithParamInterface<bool>
{
};

TEST_P(CompletionMakerGoneTest, TheComputersThatRemainHoldOneCompletion)
{
    const bool bSyncsFirst = GetParam();
    ProductionService(*m_database).complete(m_a, m_order, { { m_line, 2000 } }, 100, 0, 4000);
    QThread::msleep(2);
    ProductionService(*m_second).complete(m_b, m_order, { { m_line, 2500 } }, 300, 0, 3500);
    if (bSyncsFirst)
        cleanRun(*m_secondSync);
    cleanRun(service());
    if (!bSyncsFirst)
        cleanRun(*m_secondSync);
    // B is never seen again.
    for (int round = 0; round < 2; ++round)
        cleanRun(service());
    JoinedComputer third = joinComputer(QStringLiteral("Caisse 3"));
    for (int round = 0; round < 3; ++round) {
        cleanRun(service());
        cleanRun(*third.engine);
    }

    for (AppDatabase* database : { m_database.get(), third.database.get() }) {
        SCOPED_TRACE(database == m_database.get() ? "on A" : "on the computer that joined");
        EXPECT_EQ(balance(*database, m_juice), 4000) << "one output";
        EXPECT_EQ(balance(*database, m_flowers), 10000 - 2000) << "one consumption";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM stock_movements WHERE product_id = ?"),
                          { m_juice }),
                  4000);
        const ProductionOrder order = *database->productionOrders().findById(m_order);
        EXPECT_EQ(order.producedQuantity, 4000);
        EXPECT_EQ(order.laborCost, 100);
        EXPECT_EQ(database->productionOrderItems().findById(m_line)->consumedQuantity, 2000);
        EXPECT_EQ(database->products().findById(m_juice)->purchasePrice, order.unitCost);
        EXPECT_EQ(openConflictCount(*database), 0) << "nothing left to settle";
    }
    EXPECT_EQ(service().pendingCount(), 0);
    EXPECT_EQ(third.engine->pendingCount(), 0);
    expectEveryTableAlike(*m_database, *third.database);
}

INSTANTIATE_TEST_SUITE_P(EitherSendsFirst, CompletionMakerGoneTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return std::string(info.param ? "BSendsFirst" : "ASendsFirst"); });

TEST_F(ProductionCompletionTest, ACompletionPulledBeforeTheOrderIsDoneHereComesInWhole)
{
    ProductionService(*m_database).complete(m_a, m_order, {}, 0, 0, 4000);
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(balance(*database, m_juice), 4000);
        EXPECT_EQ(balance(*database, m_flowers), 8000);
        EXPECT_EQ(database->productionOrders().findById(m_order)->producedQuantity, 4000);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    for (const char* table : { "production_orders", "production_order_items", "stock_movements" })
        expectAlike(QString::fromLatin1(table));
}

// The other computer's output came in a page without the order's own row: the order is already
// completed, and completing it here too is refused.
TEST_F(ProductionCompletionTest, AnOrderWhoseOutputIsHereAlreadyCannotBeCompletedAgain)
{
    ProductionService(*m_database).complete(m_a, m_order, {}, 0, 0, 4000);
    cleanRun(service());
    // The order's row comes last in A's change; B is given all but it.
    std::vector<RemoteChange> changes;
    for (const auto& element : m_server->log(accountEmail)) {
        const RemoteChange change = RemoteChange::fromJson(nlohmann::ordered_json::parse(element.dump()));
        if (change.entityType == u"stock_movement" && QString::fromStdString(change.payload.dump()).contains(m_order))
            changes.push_back(change);
    }
    ASSERT_EQ(changes.size(), 2u);
    SyncApplier(*m_second).apply(changes);
    ASSERT_EQ(m_second->productionOrders().findById(m_order)->status, QStringLiteral("planned"));
    EXPECT_THROW(ProductionService(*m_second).complete(m_b, m_order, {}, 0, 0, 3500), BusinessException);
    EXPECT_EQ(balance(*m_second, m_juice), 4000);
    converge();
    expectEveryTableAlike();
}
