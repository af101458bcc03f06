// A production order completed on two computers at once: the stock of each gets one output and
// one consumption, the other computer's completion becomes one French conflict, refused whole
// when written again and closed with its rows by « Vu ».

#include "two_computers_fixture.h"

#include "features/production/data/production_service.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/trade_tables.h"

class ProductionCompletionTest : public TwoComputersTest
{
protected:
    void SetUp() override
    {
        TwoComputersTest::SetUp();
        const Sessions sessions = linkBoth();
        m_a = sessions.a;
        m_b = sessions.b;
        ProductDraft flowers;
        flowers.name = QStringLiteral("Fleurs d'hibiscus");
        flowers.salePrice = 3000;
        flowers.purchasePrice = 2000;
        flowers.initialStock = 10000;
        m_flowers = CatalogService(*m_database).createProduct(m_a, flowers).id;
        ProductDraft juice;
        juice.name = QStringLiteral("Jus de bissap 1 l");
        juice.salePrice = 1500;
        juice.purchasePrice = 500;
        m_juice = CatalogService(*m_database).createProduct(m_a, juice).id;
        ProductionService production(*m_database);
        production.saveBom(m_a, { .productId = m_juice, .outputQuantity = 1000, .lines = { { m_flowers, 500 } } });
        m_order = production.createOrder(m_a, QString(), QStringLiteral("2026-03-10"), m_juice, 4000).id;
        converge();
    }

    qint64 balance(AppDatabase& database, const QString& product)
    {
        return integer(database, QStringLiteral("SELECT quantity FROM stock_balances WHERE product_id = ?"), { product });
    }

    AppSession m_a;
    AppSession m_b;
    QString m_flowers;
    QString m_juice;
    QString m_order;
};

TEST_F(ProductionCompletionTest, AnOrderCompletedOnBothComputersProducesAndConsumesOnce)
{
    ProductionService(*m_database).complete(m_a, m_order, {}, 0, 0, 4000);
    ProductionService(*m_second).complete(m_b, m_order, {}, 0, 0, 3500);
    for (int round = 0; round < 3; ++round) {
        service().syncNow();
        m_secondSync->syncNow();
    }

    const std::pair<AppDatabase*, qint64> kept[] = { { m_database.get(), 4000 }, { m_second.get(), 3500 } };
    for (const auto& [database, produced] : kept) {
        SCOPED_TRACE(database == m_database.get() ? "A" : "B");
        EXPECT_EQ(balance(*database, m_juice), produced) << "one output";
        EXPECT_EQ(balance(*database, m_flowers), 10000 - 2000) << "one consumption";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM stock_movements WHERE reference_id = ?"), { m_order }), 2);
        const ProductionOrder order = *database->productionOrders().findById(m_order);
        EXPECT_EQ(order.producedQuantity, produced) << "the order keeps the figures it was completed with here";
        EXPECT_EQ(order.status, QStringLiteral("done"));

        // The other's completion is one conflict, in French, led by its first row this computer
        // was given (the order's own row when it came with its movements), its rows depending on it.
        const std::vector<SyncConflict> leads = database->syncConflicts().select(
            QStringLiteral("resolution_status = 'open' AND json_extract(local_payload, '$._error') LIKE ? "
                           "AND json_extract(local_payload, '$._depends_on') IS NULL"),
            { QStringLiteral("%déjà terminé sur ce poste%") });
        ASSERT_EQ(leads.size(), 1u);
        EXPECT_TRUE(leads.front().entityType == QStringLiteral("production_order")
                    || leads.front().entityType == QStringLiteral("stock_movement"))
            << leads.front().entityType.toStdString();
        EXPECT_TRUE(leads.front().localPayload.contains(QStringLiteral("« OF-")))
            << leads.front().localPayload.toStdString();
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open' "
                                                    "AND entity_type = 'stock_movement' "
                                                    "AND json_extract(local_payload, '$._error') LIKE ?"),
                          { QStringLiteral("%déjà terminé sur ce poste%") }),
                  2)
            << "both of its movements wait with it";

        // Written again through « Comparer », it is refused whole once more.
        ConflictResolver resolver(*database);
        EXPECT_THROW(resolver.resolve(database == m_database.get() ? m_a : m_b, leads.front(), {}), BusinessException);
        EXPECT_EQ(balance(*database, m_juice), produced);
        EXPECT_EQ(database->productionOrders().findById(m_order)->producedQuantity, produced);

        // « Vu » closes it with its rows.
        SyncLists::markSeen(*database, leads.front().id, {}, QDateTime::currentDateTimeUtc());
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open' "
                                                    "AND json_extract(local_payload, '$._error') LIKE ?"),
                          { QStringLiteral("%déjà terminé sur ce poste%") }),
                  0);
    }
}

TEST_F(ProductionCompletionTest, ACompletionPulledBeforeTheOrderIsDoneHereComesInWhole)
{
    ProductionService(*m_database).complete(m_a, m_order, {}, 0, 0, 4000);
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(balance(*database, m_juice), 4000);
        EXPECT_EQ(balance(*database, m_flowers), 8000);
        EXPECT_EQ(database->productionOrders().findById(m_order)->producedQuantity, 4000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open'")), 0);
    }
    for (const char* table : { "production_orders", "production_order_items", "stock_movements" })
        expectAlike(QString::fromLatin1(table));
}
