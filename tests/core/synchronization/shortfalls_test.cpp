// Two counters that each sold what they saw: the last unit of an article, the last box of a
// lot, or the whole of a customer's debt taken at both. Nothing is refused after the fact; both
// computers hold the same figures, none below its bound where a bound holds (a lot, a balance
// due), and each person is told what went beyond it, in a notice closed with « Vu ».

#include "two_computers_fixture.h"

#include "features/customers/data/customer_service.h"
#include "features/pharmacy/data/pharmacy_service.h"
#include "features/retail/data/return_service.h"
#include "features/sales/data/customer_balances.h"
#include "features/sync/data/sync_lists.h"

#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/sync_tables.h"

#include <QThread>

namespace {

// The open notices about `entity`, their texts.
QStringList noticesOf(AppDatabase& database, const char* entity)
{
    QStringList texts;
    for (const SyncConflict& notice : database.syncConflicts().select(
             QStringLiteral("resolution_status = 'open' AND entity_type = ?"), { QString::fromLatin1(entity) }))
        texts.append(QString::fromStdString(nlohmann::json::parse(notice.localPayload.toStdString()).value("_error", "")));
    return texts;
}

// Every open notice seen, as « Vu » does: nothing to choose in any.
void seeEveryNotice(AppDatabase& database)
{
    for (const SyncConflict& notice : database.syncConflicts().select(QStringLiteral("resolution_status = 'open'"))) {
        EXPECT_TRUE(ConflictResolver(database).diff(notice).empty()) << "nothing to choose, only to see";
        SyncLists::markSeen(database, notice.id, {}, QDateTime::currentDateTimeUtc());
    }
}

} // namespace

class ShortfallsTest : public LinkedComputersTest
{
protected:
    std::vector<PaymentInput> mobile(AppDatabase& database, qint64 amount)
    {
        return { { .paymentMethodId = methodOf(database, "mobile_money"), .amount = amount } };
    }
};

namespace {

// The computer that receives the lot again.
struct Receiver {
    const char* name;
    bool onB;
};

void PrintTo(const Receiver& receiver, std::ostream* out)
{
    *out << receiver.name;
}

} // namespace

class LotBelowZeroTest : public ShortfallsTest, public testing::WithParamInterface<Receiver>
{
};

// One box left in lot L-9, dispensed at both counters; then five boxes received again on either
// computer. The lot's ledger holds −1 box, then 4; the lot stores 0 while its ledger is below 0,
// then 4, on both computers alike, and each person is told of the box sold beyond the lot.
TEST_P(LotBelowZeroTest, ALotDispensedToItsLastBoxOnTwoCountersHoldsItsLedgerOnBoth)
{
    ProductDraft draft;
    draft.name = QStringLiteral("Amoxicilline 500 mg");
    draft.salePrice = 1000;
    draft.purchasePrice = 400;
    const Product medicine = CatalogService(*m_database).createProduct(m_a, draft);
    PharmacyService(*m_database).saveMedicine(m_a, medicine.id, QStringLiteral("Amoxicilline"), QStringLiteral("500 mg"),
                                              std::nullopt, true, false, false);
    const BatchDraft receipt { .productId = medicine.id, .batchNumber = QStringLiteral("L-9"),
                               .expiryDate = QStringLiteral("2031-12-31"), .quantity = 1000 };
    const PharmacyBatch lot = PharmacyService(*m_database).receiveBatch(m_a, receipt);
    converge();

    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        const CartLine line { .productId = medicine.id, .name = medicine.name, .quantity = 1000, .unitPrice = 1000,
                              .isStockable = true, .unitCost = 400 };
        PharmacyService(*database).dispense(*session, { line }, mobile(*database, 1000), std::nullopt);
    }
    converge();

    const QString ledger = QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM pharmacy_batch_movements WHERE batch_id = ?");
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(integer(*database, ledger, { lot.id }), -1000);
        EXPECT_EQ(database->pharmacyBatches().findById(lot.id)->quantity, 0);
        const QStringList lots = noticesOf(*database, "pharmacy_batch");
        ASSERT_EQ(lots.size(), 1);
        EXPECT_TRUE(lots.front().startsWith(QStringLiteral("Lot « L-9 » de « Amoxicilline 500 mg » : 1 de plus"))) << lots.front().toStdString();
        seeEveryNotice(*database);
    }
    expectAlike(QStringLiteral("pharmacy_batches"));

    BatchDraft again = receipt;
    again.quantity = 5000;
    AppDatabase& receiving = GetParam().onB ? *m_second : *m_database;
    EXPECT_EQ(PharmacyService(receiving).receiveBatch(GetParam().onB ? m_b : m_a, again).quantity, 4000)
        << "counted from the ledger";
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(integer(*database, ledger, { lot.id }), 4000);
        EXPECT_EQ(database->pharmacyBatches().findById(lot.id)->quantity, 4000);
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), medicine.id), 4000);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("pharmacy_batches"));
    expectAlike(QStringLiteral("pharmacy_batch_movements"));
}

INSTANTIATE_TEST_SUITE_P(ReceivedAgain, LotBelowZeroTest,
                         testing::Values(Receiver { "OnA", false }, Receiver { "OnB", true }),
                         [](const auto& info) { return std::string(info.param.name); });

// A lot of five boxes: three dispensed at A while B, apart, counts the article at 0 (an
// inventory that empties the lot). The lot's ledger holds −3 boxes on both; the computer that
// counted hears of the sale, the one that sold hears of the count, each told once of the lot and
// once of the article's stock.
TEST_F(ShortfallsTest, ACountEmptyingALotTheOtherComputerDispensedFromIsToldOnBoth)
{
    ProductDraft draft;
    draft.name = QStringLiteral("Amoxicilline 500 mg");
    draft.salePrice = 1000;
    draft.purchasePrice = 400;
    const Product medicine = CatalogService(*m_database).createProduct(m_a, draft);
    PharmacyService(*m_database).saveMedicine(m_a, medicine.id, QStringLiteral("Amoxicilline"), QStringLiteral("500 mg"),
                                              std::nullopt, true, false, false);
    const PharmacyBatch lot = PharmacyService(*m_database).receiveBatch(
        m_a, { .productId = medicine.id, .batchNumber = QStringLiteral("L-7"), .expiryDate = QStringLiteral("2031-12-31"),
               .quantity = 5000 });
    converge();

    const CartLine line { .productId = medicine.id, .name = medicine.name, .quantity = 3000, .unitPrice = 1000,
                          .isStockable = true, .unitCost = 400 };
    PharmacyService(*m_database).dispense(m_a, { line }, mobile(*m_database, 3000), std::nullopt);
    ASSERT_EQ(InventoryService(*m_second).adjustToCount(m_b, 0, medicine.id, QStringLiteral("Inventaire")), -5000);
    converge();

    const QString ledger = QStringLiteral("SELECT SUM(quantity_in - quantity_out) FROM pharmacy_batch_movements WHERE batch_id = ?");
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        SCOPED_TRACE(database == m_database.get() ? "A, which sold" : "B, which counted");
        EXPECT_EQ(integer(*database, ledger, { lot.id }), -3000);
        EXPECT_EQ(database->pharmacyBatches().findById(lot.id)->quantity, 0);
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), medicine.id), -3000);
        const QStringList lots = noticesOf(*database, "pharmacy_batch");
        ASSERT_EQ(lots.size(), 1);
        EXPECT_TRUE(lots.front().startsWith(QStringLiteral("Lot « L-7 » de « Amoxicilline 500 mg » : 3 de plus"))) << lots.front().toStdString();
        const QStringList products = noticesOf(*database, "product");
        ASSERT_EQ(products.size(), 1);
        EXPECT_TRUE(products.front().startsWith(QStringLiteral("Stock de « Amoxicilline 500 mg » passé à -3 : un autre poste a")))
            << products.front().toStdString();
        seeEveryNotice(*database);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("pharmacy_batches"));
}

// One soap left, sold at both tills: the stock reads −1 on both, and each person is told.
TEST_F(ShortfallsTest, AStockSoldBelowZeroAtTwoTillsIsToldOnEach)
{
    const Product soap = productOnA(QStringLiteral("Savon de Marseille"), 500, 100, 1000);
    converge();
    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } })
        SalesService(*database).checkout(*session, { .lines = { { .productId = soap.id, .name = soap.name, .quantity = 1000,
                                                                  .unitPrice = 500, .isStockable = true, .unitCost = 100 } },
                                                     .payments = mobile(*database, 500) });
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), soap.id), -1000);
        const QStringList products = noticesOf(*database, "product");
        ASSERT_EQ(products.size(), 1);
        EXPECT_TRUE(products.front().startsWith(QStringLiteral("Stock de « Savon de Marseille » passé à -1 : un autre poste a vendu")))
            << products.front().toStdString();
        seeEveryNotice(*database);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
}

// The last soap sold, handed back at both counters and sold again at both: the return that
// yields is taken back, its restock leaving stock again, which leaves the stock at −1 on both.
// A, whose return stands, hears of it from the take-back's own movement, which no sale told it of.
TEST_F(ShortfallsTest, ARestockTakenBackBelowZeroIsToldOnBoth)
{
    const Product soap = productOnA(QStringLiteral("Savon de Marseille"), 500, 100, 1000);
    const CartLine line { .productId = soap.id, .name = soap.name, .quantity = 1000, .unitPrice = 500, .isStockable = true,
                          .unitCost = 100 };
    const CheckoutResult sale = SalesService(*m_database).checkout(m_a, { .lines = { line }, .payments = mobile(*m_database, 500) });
    converge();

    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        ReturnService(*database).createReturn(*session, { { .saleItemId = sale.items.front().id, .quantity = 1000 } },
                                              QStringLiteral("Défaut"), methodOf(*database, "mobile_money"), sale.sale.id);
        // Ids made in one millisecond have no order: B's return comes a moment later, and yields.
        QThread::msleep(2);
        SalesService(*database).checkout(*session, { .lines = { line }, .payments = mobile(*database, 500) });
    }
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        SCOPED_TRACE(database == m_database.get() ? "A, whose return stands" : "B, whose return yields");
        EXPECT_EQ(InventoryService(*database).balanceOf(warehouseOf(*database), soap.id), -1000);
        const QStringList products = noticesOf(*database, "product");
        ASSERT_FALSE(products.empty());
        for (const QString& notice : products)
            EXPECT_TRUE(notice.startsWith(QStringLiteral("Stock de « Savon de Marseille » passé à -1 : un autre poste a")))
                << notice.toStdString();
        if (database == m_database.get()) {
            ASSERT_EQ(products.size(), 1);
            EXPECT_TRUE(products.front().contains(QStringLiteral("(inventaire, perte ou ajustement)"))) << products.front().toStdString();
        }
        seeEveryNotice(*database);
        EXPECT_EQ(openConflictCount(*database), 0);
    }
    expectAlike(QStringLiteral("stock_movements"));
}

// A debt of 1 000 paid in full at both tills: the sale is paid with nothing due and the customer
// owes nothing, on both computers; the 1 000 received twice is money to give back, in the sale's
// detail and in a notice on each computer.
TEST_F(ShortfallsTest, ADebtPaidInFullAtTwoTillsIsMoneyToGiveBackNeverABalanceBelowZero)
{
    const Product soap = productOnA(QStringLiteral("Savon de Marseille"), 1000, 100, 10000);
    const Customer customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Mme Ngo") });
    const CheckoutResult sale = SalesService(*m_database).checkout(
        m_a, { .lines = { { .productId = soap.id, .name = soap.name, .quantity = 1000, .unitPrice = 1000, .isStockable = true,
                            .unitCost = 100 } },
               .customerId = customer.id });
    converge();

    SalesService(*m_database).paySale(m_a, sale.sale.id, mobile(*m_database, 1000));
    SalesService(*m_second).paySale(m_b, sale.sale.id, mobile(*m_second, 1000));
    converge();

    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        const Sale paid = *database->sales().findById(sale.sale.id);
        EXPECT_EQ(paid.status, QStringLiteral("paid"));
        EXPECT_EQ(paid.paidAmount, 2000);
        EXPECT_EQ(paid.balanceDue, 0) << "never a balance below 0";
        QObject owner;
        for (const CustomerWithBalance& owing :
             customerBalancesOf(*watchCustomerBalances(*database, session->establishment.id, &owner, std::nullopt)))
            EXPECT_EQ(owing.balance, 0) << "the customer owes nothing, and is owed nothing as a debt";
        EXPECT_EQ(SalesService(*database).detail(*session, sale.sale.id).toGiveBack, 1000);
        const QStringList sales = noticesOf(*database, "sale");
        ASSERT_EQ(sales.size(), 1);
        EXPECT_TRUE(sales.front().contains(QStringLiteral("sont à rendre au client"))) << sales.front().toStdString();
        EXPECT_TRUE(sales.front().contains(sale.sale.invoiceNumber)) << sales.front().toStdString();
        seeEveryNotice(*database);
    }
    expectAlike(QStringLiteral("sales"));
}

// A debt of 2 000 of which A took 200; the article handed back at both counters before they meet,
// first at B (credited whole, B knowing nothing of the 200) and then at A (1 800 credited, the
// 200 refunded). B's return stands, A's is taken back with its refund: the sale holds 200 paid
// and 2 000 credited, nothing due, 200 to give back, and each person is told so, also on A,
// where what went beyond came with a return rather than with a payment.
TEST_F(ShortfallsTest, ADebtPaidAtOneTillAndHandedBackWholeAtTheOtherIsMoneyToGiveBackOnBoth)
{
    const Product soap = productOnA(QStringLiteral("Savon de Marseille"), 2000, 100, 10000);
    const Customer customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Mme Ngo") });
    const CheckoutResult sale = SalesService(*m_database).checkout(
        m_a, { .lines = { { .productId = soap.id, .name = soap.name, .quantity = 1000, .unitPrice = 2000, .isStockable = true,
                            .unitCost = 100 } },
               .customerId = customer.id });
    converge();

    SalesService(*m_database).paySale(m_a, sale.sale.id, mobile(*m_database, 200));
    const QString line = sale.items.front().id;
    ReturnService(*m_second).createReturn(m_b, { { .saleItemId = line, .quantity = 1000 } }, QStringLiteral("Défaut"),
                                          methodOf(*m_second, "mobile_money"), sale.sale.id);
    ReturnService(*m_database).createReturn(m_a, { { .saleItemId = line, .quantity = 1000 } }, QStringLiteral("Défaut"),
                                            methodOf(*m_database, "mobile_money"), sale.sale.id);
    converge();

    for (const auto& [database, session] : { std::pair { m_database.get(), &m_a }, std::pair { m_second.get(), &m_b } }) {
        SCOPED_TRACE(database == m_database.get() ? "A" : "B");
        const Sale held = *database->sales().findById(sale.sale.id);
        EXPECT_EQ(held.status, QStringLiteral("paid"));
        EXPECT_EQ(held.paidAmount, 200);
        EXPECT_EQ(held.balanceDue, 0) << "never a balance below 0";
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COALESCE(SUM(credited_amount), 0) FROM sale_returns "
                                                    "WHERE sale_id = ? AND deleted_at IS NULL"),
                          { sale.sale.id }),
                  2000);
        EXPECT_EQ(SalesService(*database).detail(*session, sale.sale.id).toGiveBack, 200);
        const QStringList sales = noticesOf(*database, "sale");
        ASSERT_EQ(sales.size(), 1);
        EXPECT_TRUE(sales.front().contains(QStringLiteral("sont à rendre au client"))) << sales.front().toStdString();
        seeEveryNotice(*database);
    }
    expectAlike(QStringLiteral("sales"));
    expectAlike(QStringLiteral("sale_returns"));
}
