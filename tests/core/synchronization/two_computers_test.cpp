// Two computers of one business: what one computer writes reaches the other after one run on
// each side, and a price typed on both is settled without losing either value.

#include "two_computers_fixture.h"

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
