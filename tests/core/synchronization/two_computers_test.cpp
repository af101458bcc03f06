// Two computers of one business, each its own folder, key, encrypted database and engine, linked
// through one stand-in account server: what one computer writes reaches the other after one run
// on each side, and a price typed on both is settled without losing either value.

#include "sync_engine_test.h"

#include "features/auth/data/auth_service.h"
#include "features/cash/data/cash_service.h"
#include "features/catalog/data/catalog_service.h"
#include "features/inventory/data/inventory_service.h"
#include "features/sales/data/sales_service.h"

#include "core/database/date_time_codec.h"
#include "core/database/generated/sales_tables.h"
#include "core/database/open_database_connection.h"
#include "core/platform/host_platform.h"
#include "core/synchronization/conflict_resolver.h"
#include "core/synchronization/sync_applier.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr char secondKey[] = "fedcba9876543210fedcba9876543210fedcba9876543210fedcba9876543210";

// The row `id` of `table`, column by column; date-times as instants, so that one moment written
// at two offsets reads the same.
std::map<QString, QVariant> rowOf(AppDatabase& database, const QString& table, const QString& id)
{
    SyncApplier applier(database);
    const Table* declared = applier.tableFor(table.chopped(1));
    EXPECT_NE(declared, nullptr) << table.toStdString();
    const SqlRows rows =
        database.customSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?").arg(table), { id });
    EXPECT_EQ(rows.size(), 1u) << table.toStdString() << " " << id.toStdString();
    std::map<QString, QVariant> values;
    if (!declared || rows.empty())
        return values;
    for (const TableColumn& column : declared->columns()) {
        QVariant value = rows.front().value(column.name);
        if (column.type == ColumnType::DateTime && !value.isNull())
            value = DateTimeCodec::fromSql(value.toString()).toUTC();
        values[column.name] = value;
    }
    return values;
}

ProductDraft draftOf(const Product& product, qint64 salePrice)
{
    ProductDraft draft;
    draft.name = product.name;
    draft.sku = product.sku;
    draft.barcode = product.barcode;
    draft.description = product.description;
    draft.categoryId = product.categoryId;
    draft.unitId = product.unitId;
    draft.productType = product.productType;
    draft.purchasePrice = product.purchasePrice;
    draft.salePrice = salePrice;
    draft.promoPrice = product.promoPrice;
    draft.taxRateBp = product.taxRateBp;
    draft.minStock = product.minStock;
    draft.isActive = product.isActive;
    return draft;
}

} // namespace

class TwoComputersTest : public SyncEngineTest
{
protected:
    void SetUp() override
    {
        SyncEngineTest::SetUp();
        ASSERT_TRUE(m_secondFolder.isValid());
        const AppDirectories directories(m_secondFolder.path());
        directories.ensureCreated();
        m_second = std::make_unique<AppDatabase>(openDatabaseConnection(directories, QString::fromLatin1(secondKey)));
        ReferenceDataSeeder(*m_second, m_registry).run();
        m_secondSync = std::make_unique<SyncService>(*m_second);
    }

    QString warehouseOf(AppDatabase& database) const
    {
        return database.connection().selectValue(QStringLiteral("SELECT id FROM warehouses WHERE is_default = 1")).toString();
    }

    // One run that raised no error text.
    static SyncResult cleanRun(SyncService& engine)
    {
        const SyncResult result = engine.syncNow();
        EXPECT_EQ(result.errors, QStringList());
        return result;
    }

    QTemporaryDir m_secondFolder;
    std::unique_ptr<AppDatabase> m_second;
    std::unique_ptr<SyncService> m_secondSync;
};

TEST_F(TwoComputersTest, EachSeesTheOtherAndNoTypedPriceIsLost)
{
    // Computer A: the wizard, linked, synchronised.
    const QString adminId = setUpComputer();
    connectComputer();
    SyncService& a = service();
    cleanRun(a);
    const AppSession sessionA = sessionFor(adminId);

    // Computer B joins the account and signs in with A's administrator.
    SyncService& b = *m_secondSync;
    b.joinAccount(QStringLiteral(" Caisse 2 "), accountEmail, accountPassword, m_server->origin());
    const Device deviceB = *m_second->devices().selectOne(QStringLiteral("is_current = 1"));
    EXPECT_EQ(deviceB.shortCode, QStringLiteral("P02"));
    EXPECT_EQ(deviceB.deviceName, QStringLiteral("Caisse 2"));
    EXPECT_EQ(deviceB.platform, hostPlatformName());
    EXPECT_FALSE(AppSettings(*m_second).read(SyncSettingKeys::joinDeviceId));
    const AppSession sessionB =
        AuthService(*m_second, m_registry, PasswordHasher(4)).login(QStringLiteral("awa.admin"), QStringLiteral("secret123"));
    EXPECT_EQ(sessionB.deviceId, deviceB.id);

    // A product created on A, with its opening stock, reaches B after one run on each side.
    ProductDraft soap;
    soap.name = QStringLiteral("Savon de Marseille");
    soap.salePrice = 500;
    soap.purchasePrice = 300;
    soap.initialStock = 10000;
    const Product created = CatalogService(*m_database).createProduct(sessionA, soap);
    cleanRun(a);
    EXPECT_GE(cleanRun(b).received, 2);
    ASSERT_TRUE(m_second->products().findById(created.id));
    EXPECT_EQ(InventoryService(*m_second).balanceOf(warehouseOf(*m_second), created.id), 10000);

    // A cash sale on B reaches A, and moves A's stock balance.
    CashService(*m_second).open(sessionB, 0);
    const QString cashMethod =
        m_second->connection().selectValue(QStringLiteral("SELECT id FROM payment_methods WHERE code = 'cash'")).toString();
    const CheckoutResult sale = SalesService(*m_second).checkout(
        sessionB, { .lines = { { .productId = created.id, .name = created.name, .quantity = 2000, .unitPrice = 500,
                                 .isStockable = true, .unitCost = 300 } },
                    .payments = { { .paymentMethodId = cashMethod, .amount = 1000, .affectsCash = true } } });
    EXPECT_GT(cleanRun(b).sent, 0);
    EXPECT_GT(cleanRun(a).received, 0);
    ASSERT_TRUE(m_database->sales().findById(sale.sale.id));
    EXPECT_EQ(rowOf(*m_database, QStringLiteral("sales"), sale.sale.id), rowOf(*m_second, QStringLiteral("sales"), sale.sale.id));
    EXPECT_EQ(InventoryService(*m_database).balanceOf(warehouseOf(*m_database), created.id), 8000);
    EXPECT_EQ(InventoryService(*m_second).balanceOf(warehouseOf(*m_second), created.id), 8000);

    // The same price changed on both computers; A's run comes first.
    CatalogService(*m_database).updateProduct(sessionA, created.id, draftOf(*m_database->products().findById(created.id), 600));
    CatalogService(*m_second).updateProduct(sessionB, created.id, draftOf(*m_second->products().findById(created.id), 650));
    cleanRun(a);
    const SyncResult conflicted = cleanRun(b);
    EXPECT_EQ(conflicted.conflicts, 1);
    EXPECT_EQ(m_second->products().findById(created.id)->salePrice, 600) << "B shows A's price";
    const std::vector<SyncConflict> open =
        m_second->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front().entityId, created.id);

    // B keeps its own price: the row goes out again one version higher.
    const qint64 versionBefore = m_second->products().findById(created.id)->version;
    ConflictResolver(*m_second).resolve(sessionB, open.front(), { QStringLiteral("sale_price") });
    const Product resolved = *m_second->products().findById(created.id);
    EXPECT_EQ(resolved.salePrice, 650);
    EXPECT_EQ(resolved.version, versionBefore + 1);
    EXPECT_EQ(b.pendingCount(), 1);

    cleanRun(b);
    cleanRun(a);
    EXPECT_EQ(m_database->products().findById(created.id)->salePrice, 650);
    EXPECT_EQ(rowOf(*m_database, QStringLiteral("products"), created.id),
              rowOf(*m_second, QStringLiteral("products"), created.id));
    EXPECT_EQ(a.pendingCount(), 0);
    EXPECT_EQ(b.pendingCount(), 0);

    // Neither typed price is lost: A's in the conflict B recorded, B's on both computers.
    const SyncConflict closed = *m_second->syncConflicts().findById(open.front().id);
    EXPECT_EQ(closed.resolutionStatus, QStringLiteral("resolved_local"));
    const auto local = nlohmann::json::parse(closed.localPayload.toStdString());
    const auto remote = nlohmann::json::parse(closed.remotePayload.toStdString());
    EXPECT_EQ(local.at("salePrice"), 650);
    EXPECT_EQ(remote.at("payload").at("salePrice"), 600);
}
