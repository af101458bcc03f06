// Two computers apart that each write a row of one key (a lot number, a medicine's record, a
// product's reference or barcode): after the runs both hold the same rows, the row with the
// smaller id keeps the key, nothing written on either is lost, and no conflict is offered or
// comes back. Two sessions of one cashier opened apart as one computer (a copy of its database
// at work on another) both stay, with their money, until the person closes one, on either
// computer.

#include "two_computers_fixture.h"

#include "features/pharmacy/data/pharmacy_service.h"

#include "core/database/generated/pharmacy_tables.h"

#include <algorithm>

class KeyMergesTest : public LinkedComputersTest
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_medicine = productOnA(QStringLiteral("Paracétamol 500 mg"), 1000, 400);
        converge();
    }

    // Three more rounds of runs on both: still quiet, and nothing comes back.
    void expectQuiet()
    {
        converge();
        EXPECT_EQ(openConflictCount(*m_database), 0);
        EXPECT_EQ(openConflictCount(*m_second), 0);
    }

    void dispenseOne(AppDatabase& database, const AppSession& session)
    {
        const CartLine line { .productId = m_medicine.id, .name = m_medicine.name, .quantity = 1000, .unitPrice = 1000,
                              .isStockable = true, .unitCost = 400 };
        PharmacyService(database).dispense(
            session, { line }, { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = 1000 } }, std::nullopt);
    }

    Product m_medicine;
};

TEST_F(KeyMergesTest, OneLotReceivedOnTwoComputersBecomesTheFirstLotHoldingBothLedgers)
{
    PharmacyService(*m_database).saveMedicine(m_a, m_medicine.id, QStringLiteral("Paracétamol"), QStringLiteral("500 mg"),
                                              std::nullopt, true, false, false);
    converge();
    const BatchDraft lot { .productId = m_medicine.id, .batchNumber = QStringLiteral("L-77"),
                           .expiryDate = QStringLiteral("2031-12-31") };
    BatchDraft onA = lot;
    onA.quantity = 10'000;
    BatchDraft onB = lot;
    onB.quantity = 5'000;
    const PharmacyBatch first = PharmacyService(*m_database).receiveBatch(m_a, onA);
    const PharmacyBatch second = PharmacyService(*m_second).receiveBatch(m_b, onB);
    ASSERT_LT(first.id, second.id);
    dispenseOne(*m_second, m_b);
    converge();

    const auto expectLot = [&](qint64 held, qint64 received) {
        for (AppDatabase* database : { m_database.get(), m_second.get() }) {
            const PharmacyBatch kept = *database->pharmacyBatches().findById(first.id);
            EXPECT_EQ(kept.quantity, held);
            EXPECT_EQ(kept.initialQuantity, received);
            EXPECT_FALSE(kept.deletedAt);
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM pharmacy_batch_movements "
                                                        "WHERE batch_id = ?"),
                              { first.id }),
                      held);
            const PharmacyBatch merged = *database->pharmacyBatches().findById(second.id);
            EXPECT_EQ(merged.mergedInto, std::optional<QString>(first.id));
            EXPECT_EQ(merged.quantity, 0);
            EXPECT_EQ(merged.initialQuantity, 1) << "one figure everywhere, whichever version of it each computer saw";
            EXPECT_TRUE(merged.deletedAt);
            EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM pharmacy_batch_movements WHERE batch_id = ?"),
                              { second.id }),
                      0);
            EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), m_medicine.id), held);
            EXPECT_EQ(openConflictCount(*database), 0);
        }
        expectAlike(QStringLiteral("pharmacy_batches"));
        expectAlike(QStringLiteral("pharmacy_batch_movements"));
    };
    expectLot(14'000, 15'000);

    // Afterwards both counters dispense from the one lot, and a receipt of the number adds to it.
    dispenseOne(*m_database, m_a);
    dispenseOne(*m_second, m_b);
    BatchDraft again = lot;
    again.quantity = 1'000;
    EXPECT_EQ(PharmacyService(*m_second).receiveBatch(m_b, again).id, first.id);
    converge();
    expectLot(14'000 - 2'000 + 1'000, 16'000);
    expectQuiet();
}

TEST_F(KeyMergesTest, TwoRecordsOfOneMedicineKeepTheFirstOnBothComputers)
{
    const PharmacyProduct onA = PharmacyService(*m_database).saveMedicine(
        m_a, m_medicine.id, QStringLiteral("Paracétamol"), QStringLiteral("500 mg"), std::nullopt, true, false, false);
    const PharmacyProduct onB = PharmacyService(*m_second).saveMedicine(
        m_b, m_medicine.id, QStringLiteral("Acétaminophène"), QStringLiteral("500 mg"), std::nullopt, true, false, true);
    ASSERT_LT(onA.id, onB.id);
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const std::vector<PharmacyProduct> records =
            database->pharmacyProducts().select(QStringLiteral("product_id = ?"), { m_medicine.id });
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records.front().id, onA.id);
        EXPECT_EQ(records.front().dci, std::optional<QString>(QStringLiteral("Paracétamol")));
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("pharmacy_products"));

    // The record that stays is the one both computers edit afterwards.
    PharmacyService(*m_second).saveMedicine(m_b, m_medicine.id, QStringLiteral("Paracétamol"), QStringLiteral("1 g"),
                                            std::nullopt, true, false, false);
    converge();
    EXPECT_EQ(m_database->pharmacyProducts().findById(onA.id)->dosage, std::optional<QString>(QStringLiteral("1 g")));
    expectAlike(QStringLiteral("pharmacy_products"));
    expectQuiet();
}

// Two products made apart with one reference and one barcode, each sold on its own computer:
// both stay with their sales and their stock; the first made keeps the reference and the
// barcode, the other takes them followed by the end of its id, alike on both computers.
TEST_F(KeyMergesTest, TwoProductsOfOneReferenceAndBarcodeKeepTheirSalesAndTheFirstKeepsTheKeys)
{
    ProductDraft draft;
    draft.name = QStringLiteral("Huile 1 L");
    draft.sku = QStringLiteral("REF-77");
    draft.barcode = QStringLiteral("3017620422003");
    draft.salePrice = 1500;
    draft.purchasePrice = 900;
    draft.initialStock = 10'000;
    const Product onA = CatalogService(*m_database).createProduct(m_a, draft);
    draft.name = QStringLiteral("Huile de palme 1 L");
    draft.initialStock = 4'000;
    const Product onB = CatalogService(*m_second).createProduct(m_b, draft);
    ASSERT_LT(onA.id, onB.id);
    const auto sellOne = [&](AppDatabase& database, const AppSession& session, const Product& product) {
        SalesService(database).checkout(
            session, { .lines = { { .productId = product.id, .name = product.name, .quantity = 1000, .unitPrice = 1500,
                                    .isStockable = true, .unitCost = 900 } },
                       .payments = { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = 1500 } } });
    };
    sellOne(*m_database, m_a, onA);
    sellOne(*m_second, m_b, onB);
    converge();

    const QString tail = onB.id.right(4).toUpper();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        const Product first = *database->products().findById(onA.id);
        const Product second = *database->products().findById(onB.id);
        EXPECT_EQ(first.sku, std::optional<QString>(QStringLiteral("REF-77")));
        EXPECT_EQ(first.barcode, std::optional<QString>(QStringLiteral("3017620422003")));
        EXPECT_EQ(second.sku, std::optional<QString>(QStringLiteral("REF-77-") + tail));
        EXPECT_EQ(second.barcode, std::optional<QString>(QStringLiteral("3017620422003-") + tail));
        EXPECT_FALSE(second.deletedAt);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM products WHERE sku = 'REF-77' AND deleted_at IS NULL")), 1);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM sale_items WHERE product_id IN (?, ?)"),
                          { onA.id, onB.id }),
                  2);
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), onA.id), 9'000);
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), onB.id), 3'000);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("products"));
    expectAlike(QStringLiteral("sale_items"));

    // An edit of the second product on its own computer keeps the key it took.
    CatalogService(*m_second).updateProduct(m_b, onB.id, draftOf(*m_second->products().findById(onB.id), 1600));
    converge();
    EXPECT_EQ(m_database->products().findById(onB.id)->salePrice, 1600);
    EXPECT_EQ(m_database->products().findById(onB.id)->sku, std::optional<QString>(QStringLiteral("REF-77-") + tail));
    expectAlike(QStringLiteral("products"));
    expectQuiet();
}

TEST_F(KeyMergesTest, TwoSessionsOfOneCashierStayWithTheirCashUntilOneIsClosedOnEitherComputer)
{
    // B at work as A, so that both sessions are one computer's drawer of one register.
    AppSession asA = m_b;
    asA.deviceId = m_a.deviceId;
    const CashSession onA = CashService(*m_database).open(m_a, 0);
    const CashSession onB = CashService(*m_second).open(asA, 5'000);
    const auto sellCash = [&](AppDatabase& database, const AppSession& session, qint64 amount) {
        SalesService(database).checkout(
            session, { .lines = { { .productId = m_medicine.id, .name = m_medicine.name, .quantity = 1000, .unitPrice = amount,
                                    .isStockable = false, .unitCost = 0 } },
                       .payments = { { .paymentMethodId = methodOf(database, "cash"), .amount = amount, .affectsCash = true } } });
    };
    sellCash(*m_database, m_a, 500);
    sellCash(*m_second, asA, 1000);
    for (int round = 0; round < 3; ++round) {
        service().syncNow();
        m_secondSync->syncNow();
    }

    // Both sessions on both computers, each with its cash, and one conflict that says what to do.
    const QString reason = QStringLiteral("Une autre session de ce caissier est déjà ouverte sur la caisse « %1 » : "
                                          "clôturez l'une des deux.")
                               .arg(m_database->connection().selectValue(QStringLiteral("SELECT name FROM cash_registers")).toString());
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(database->cashSessions().findById(onA.id)->expectedBalance, 500);
        EXPECT_EQ(database->cashSessions().findById(onB.id)->expectedBalance, 6'000);
        const std::vector<SyncConflict> open = database->syncConflicts().select(QStringLiteral("resolution_status = 'open'"));
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(QString::fromStdString(nlohmann::json::parse(open.front().localPayload.toStdString()).value("_error", "")),
                  reason);
        // « Comparer » says how it settles, and leaves the conflict open.
        try {
            ConflictResolver(*database).resolve(database == m_database.get() ? m_a : m_b, open.front(), {});
            ADD_FAILURE() << "a kept session settled through the resolver";
        } catch (const BusinessException& refusal) {
            EXPECT_TRUE(refusal.message().contains(QStringLiteral("clôturez l'une d'elles à la caisse")))
                << refusal.message().toStdString();
        }
        EXPECT_EQ(openConflictCount(*database), 1);
    }
    expectAlike(QStringLiteral("cash_sessions"));
    expectAlike(QStringLiteral("cash_transactions"));

    // The cashier counts one drawer on B and closes its session: settled on both.
    const CashSession closed = CashService(*m_second).close(asA, CashService(*m_second).openSession(asA)->expectedBalance);
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(openConflictCount(*database), 0);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM cash_sessions WHERE status = 'open'")), 1);
        EXPECT_EQ(database->cashSessions().findById(closed.id)->difference, std::optional<qint64>(0));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT SUM(amount) FROM cash_transactions WHERE transaction_type = 'in'")),
                  1'500);
    }
    expectAlike(QStringLiteral("cash_sessions"));
    expectAlike(QStringLiteral("cash_transactions"));
    expectQuiet();
}
