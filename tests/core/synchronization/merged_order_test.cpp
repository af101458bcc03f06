// One table opened on two computers apart: the order opened second is merged into the first and
// names it. A line that reaches the merged order later follows it to the order it joined, found
// by that name whatever language the merge's reason was written in; the orders an older build
// merged (known by their reason alone) are given the name when their file is upgraded.

#include "two_computers_fixture.h"

#include "features/restaurant/data/restaurant_service.h"

#include "core/database/database_connection.h"
#include "core/database/database_key_store.h"
#include "core/database/generated/restaurant_tables.h"
#include "core/database/row_json.h"
#include "core/database/schema.h"
#include "core/database/schema_migration.h"
#include "core/i18n/app_language.h"
#include "core/utils/ids.h"

#include <QThread>

namespace {

// The interface in English for the length of a scope.
struct InEnglish {
    InEnglish() { I18n::setCurrent(AppLanguage::en); }
    ~InEnglish() { I18n::setCurrent(AppLanguage::fr); }
};

} // namespace

class MergedOrderTest : public LinkedComputersTest
{
};

TEST_F(MergedOrderTest, ALineReachingAMergedOrderFollowsItToTheOrderItJoinedInAnyLanguage)
{
    const Product dish = productOnA(QStringLiteral("Poulet DG"), 5000, 2000, 10000);
    const RestaurantTable table = RestaurantService(*m_database).createTable(m_a, QStringLiteral("5"), 4, std::nullopt);
    converge();
    const RestaurantOrder first = RestaurantService(*m_database).openOrder(m_a, 2, table.id);
    RestaurantService(*m_database).addItem(m_a, first.id, dish.id);
    QThread::msleep(2);
    const RestaurantOrder second = RestaurantService(*m_second).openOrder(m_b, 3, table.id);
    RestaurantService(*m_second).addItem(m_b, second.id, dish.id);
    ASSERT_LT(first.id, second.id);
    {
        // Merged while both computers show the interface in English.
        const InEnglish english;
        converge();
    }
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const RestaurantOrder merged = *database->restaurantOrders().findById(second.id);
        EXPECT_EQ(merged.status, QStringLiteral("cancelled"));
        EXPECT_EQ(merged.mergedInto, std::optional<QString>(first.id));
        EXPECT_EQ(merged.cancelReason, QStringLiteral("Merged into order %1 of the same table.").arg(first.orderNumber));
    }
    expectAlike(QStringLiteral("restaurant_orders"));

    // Back in French, B, which merged its order away, receives a line written into it elsewhere
    // (by a computer that still held the order open): the line moves on to the order it joined.
    const std::vector<RestaurantOrderItem> joined = m_second->restaurantOrderItems().select(QStringLiteral("order_id = ?"), { first.id });
    ASSERT_FALSE(joined.empty());
    const RestaurantOrderItem& line = joined.front();
    SyncApplier applier(*m_second);
    nlohmann::ordered_json payload =
        rowPayload(*applier.tableFor(QStringLiteral("restaurant_order_items")),
                   m_second->customSelect(QStringLiteral("SELECT * FROM restaurant_order_items WHERE id = ?"), { line.id }).front());
    const QString late = newId();
    payload["id"] = late.toStdString();
    payload["orderId"] = second.id.toStdString();
    payload["version"] = 1;
    const ApplyReport report = applier.apply({ RemoteChange { .entityType = QStringLiteral("restaurant_order_item"),
                                                              .entityId = late,
                                                              .version = 1,
                                                              .payload = payload } });
    EXPECT_EQ(report.errors, QStringList());
    EXPECT_EQ(m_second->restaurantOrderItems().findById(late)->orderId, first.id);
    EXPECT_EQ(integer(*m_second, QStringLiteral("SELECT COUNT(*) FROM sync_queue WHERE entity_id = ? AND status = 'pending'"), { late }), 1)
        << "the move goes to every computer";
}

// A file written by the build before sale lines named their order line and merged orders the
// order they joined: the upgrade fills both in from what the file knew, the merge's reason in
// either language, and leaves an order cancelled for another reason as it was.
TEST(MergedOrderUpgradeTest, AnOlderFileNamesTheOrdersItsMergesJoinedAndTheLinesItsBillsBilled)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const AppDirectories directories(folder.path());
    directories.ensureCreated();
    const QString key = QString::fromLatin1(two_computers::secondKey);
    {
        DatabaseConnection old([&] { return directories.databaseFile(); }, DatabaseKeyStore(directories).keyTextFor(key));
        SchemaMigration::createAsOf(old, 15);
        old.execute(QStringLiteral(
            "INSERT INTO restaurant_orders (id, establishment_id, table_id, order_number, status, user_id, opened_at, cancel_reason) "
            "VALUES ('o-1', 'est-1', 't-1', 'CMD-2025-01-0001', 'open', 'u-1', '2025-03-14T19:00:00.000 +01:00', NULL), "
            "('o-2', 'est-1', 't-1', 'CMD-2025-02-0001', 'cancelled', 'u-1', '2025-03-14T19:01:00.000 +01:00', "
            "'Réunie à la commande CMD-2025-01-0001 de la même table.'), "
            "('o-3', 'est-1', 't-1', 'CMD-2025-03-0001', 'cancelled', 'u-1', '2025-03-14T19:02:00.000 +01:00', "
            "'Merged into order CMD-2025-01-0001 of the same table.'), "
            "('o-4', 'est-1', 't-1', 'CMD-2025-01-0002', 'cancelled', 'u-1', '2025-03-14T18:00:00.000 +01:00', 'Client parti')"));
        old.execute(QStringLiteral(
            "INSERT INTO sale_items (id, sale_id, product_id, product_name_snapshot, quantity, unit_price, line_total) VALUES "
            "('si-1', 's-1', 'p-1', 'Poulet DG', 1000, 5000, 5000), ('si-2', 's-2', 'p-1', 'Poulet DG', 1000, 5000, 5000)"));
        old.execute(QStringLiteral(
            "INSERT INTO restaurant_order_items (id, order_id, product_id, product_name_snapshot, quantity, unit_price, sale_id, "
            "sale_item_id) VALUES ('l-1', 'o-1', 'p-1', 'Poulet DG', 1000, 5000, 's-1', 'si-1')"));
    }
    const std::unique_ptr<DatabaseConnection> upgraded = openDatabaseConnection(directories, key);
    EXPECT_EQ(upgraded->selectValue(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion);
    const auto mergedInto = [&](const char* order) {
        return upgraded->selectValue(QStringLiteral("SELECT merged_into FROM restaurant_orders WHERE id = ?"), { QString::fromLatin1(order) });
    };
    EXPECT_EQ(mergedInto("o-2").toString(), QStringLiteral("o-1")) << "merged under a French interface";
    EXPECT_EQ(mergedInto("o-3").toString(), QStringLiteral("o-1")) << "merged under an English interface";
    EXPECT_TRUE(mergedInto("o-4").isNull()) << "cancelled by a person";
    EXPECT_TRUE(mergedInto("o-1").isNull());
    const auto billed = [&](const char* item) {
        return upgraded->selectValue(QStringLiteral("SELECT restaurant_order_item_id FROM sale_items WHERE id = ?"),
                                     { QString::fromLatin1(item) });
    };
    EXPECT_EQ(billed("si-1").toString(), QStringLiteral("l-1"));
    EXPECT_TRUE(billed("si-2").isNull()) << "a line no order line names bills none";
}
