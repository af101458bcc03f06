// The receipt of a purchase in batches: the purchase received through the purchase service and
// the batches filled in the same transaction, all or nothing.

#include "pharmacy_test.h"

#include "features/purchases/data/purchase_service.h"

#include "core/database/generated/purchase_tables.h"

#include <gtest/gtest.h>

namespace {

// Checks that receiving a purchase with batch lines moves the purchase line, the batches, their
// movements, the stock and the audit log together, or leaves the database untouched. SetUp orders
// three products and remembers the purchase line of each, entry() turns a product into a receipt
// line for that order, and batchesOf() reads back the batches it filled. The tests then go through
// m_service->receivePurchase() and compare the rows, or the snapshot taken before, with what is
// expected.
class PurchaseBatchesTest : public PharmacyTest
{
protected:
    // The base SetUp comes first, since the database, session and supplier used below are
    // inherited from it.
    void SetUp() override
    {
        PharmacyTest::SetUp();
        m_amox = addProduct({ .name = QStringLiteral("Amoxil 500"), .purchasePrice = 1000 });
        m_para = addProduct({ .name = QStringLiteral("Paracétamol"), .purchasePrice = 100 });
        m_service_product = addProduct({ .name = QStringLiteral("Livraison"), .stockable = false });
        // The quantities are the ceilings the tests play against: 10000, 5000 and 1000. Amoxil is
        // ordered at 1200 while its product says 1000, so a batch's unit cost tells which of the
        // two it took.
        m_purchase = PurchaseService(*m_database)
                         .createOrder(m_session,
                                      { { m_amox, 10000, 1200 }, { m_para, 5000, 100 }, { m_service_product, 1000, 500 } },
                                      QString(), m_supplier);
        // One entry per product is enough because the order has one line per product; with two
        // lines for a product, the later insert would replace the earlier id.
        for (const PurchaseItem& item : m_database->purchaseItems().select(QStringLiteral("purchase_id = ?"), { m_purchase.id }))
            m_items.insert(item.productId, item.id);
    }

    // A product that is not on the order yields an empty purchase line id, because value() returns
    // a default string for a missing key.
    ReceiptBatchLine entry(const QString& productId, qint64 quantity, const QString& number,
                           const QString& expiry = QStringLiteral("2027-06-30")) const
    {
        return { .purchaseItemId = m_items.value(productId), .quantity = quantity, .batchNumber = number, .expiry = expiry };
    }

    // Sorted by batch number, so that tests can rely on batches[0] being A1 and batches[1] being
    // A2.
    std::vector<PharmacyBatch> batchesOf(const QString& productId) const
    {
        return m_database->pharmacyBatches().select(QStringLiteral("product_id = ?"), { productId }, QStringLiteral("batch_number"));
    }

    QString m_amox;
    QString m_para;
    // Ordered like the other two but not stockable, to reach the refusal of goods kept out of
    // stock.
    QString m_service_product;
    Purchase m_purchase;
    // Product id to purchase line id, for the order in m_purchase.
    QHash<QString, QString> m_items;
};

TEST_F(PurchaseBatchesTest, ALineSplitInTwoBatches)
{
    const Purchase received = m_service->receivePurchase(
        m_session, m_purchase.id, { entry(m_amox, 6000, QStringLiteral("A1")), entry(m_amox, 4000, QStringLiteral("A2")) });
    // 6000 + 4000 completes the Amoxil line, but the two other lines have received nothing, so the
    // purchase as a whole stays partial.
    EXPECT_EQ(received.status, QStringLiteral("partially_received"));
    EXPECT_EQ(m_database->purchaseItems().findById(m_items.value(m_amox))->quantityReceived, 10000);
    const std::vector<PharmacyBatch> batches = batchesOf(m_amox);
    ASSERT_EQ(batches.size(), 2U);
    EXPECT_EQ(batches[0].quantity, 6000);
    EXPECT_EQ(batches[1].quantity, 4000);
    for (const PharmacyBatch& batch : batches) {
        EXPECT_EQ(batch.supplierId, std::optional<QString>(m_supplier));
        EXPECT_EQ(batch.purchaseId, std::optional<QString>(m_purchase.id));
        // The cost agreed on the order, not the product's own purchase price of 1000.
        EXPECT_EQ(batch.unitCost, 1200);
        const std::vector<PharmacyBatchMovement> moves =
            m_database->pharmacyBatchMovements().select(QStringLiteral("batch_id = ?"), { batch.id });
        ASSERT_EQ(moves.size(), 1U);
        EXPECT_EQ(moves[0].movementType, QStringLiteral("assign"));
        EXPECT_EQ(moves[0].referenceType, QStringLiteral("purchase"));
    }
    EXPECT_EQ(stock(m_amox), 10000);
    EXPECT_TRUE(m_service->info(m_amox)->isBatchTracked);
    // The audit log gets one entry per batch line, not one per receipt.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'receive_purchase_batch'")), 2);
}

TEST_F(PurchaseBatchesTest, OneNumberTypedTwiceFillsOneBatch)
{
    // Trimmed and upper-cased, " lot7" and "LOT7 " are the same number, LOT7. The Amoxil line
    // expires on 2026-03-11 and passes; the refusal test shows 2026-03-10 counting as expired.
    m_service->receivePurchase(m_session, m_purchase.id,
                               { entry(m_para, 2000, QStringLiteral(" lot7")), entry(m_para, 1500, QStringLiteral("LOT7 ")),
                                 entry(m_amox, 1000, QStringLiteral("M1"), QStringLiteral("2026-03-11")) });
    const std::vector<PharmacyBatch> batches = batchesOf(m_para);
    ASSERT_EQ(batches.size(), 1U);
    EXPECT_EQ(batches[0].batchNumber, QStringLiteral("LOT7"));
    EXPECT_EQ(batches[0].quantity, 3500);
    // Both lines count as the initial quantity, 2000 + 1500, and not just the one that came first.
    EXPECT_EQ(batches[0].initialQuantity, 3500);
    EXPECT_EQ(m_database->purchaseItems().findById(m_items.value(m_para))->quantityReceived, 3500);
}

TEST_F(PurchaseBatchesTest, AnExistingBatchKeepsItsOrigin)
{
    const PharmacyBatch earlier = receive(m_amox, QStringLiteral("A1"), QStringLiteral("2027-06-30"), 1000);
    // "a1" finds A1, and the default expiry of entry() matches the batch's 2027-06-30; another
    // date would be refused.
    m_service->receivePurchase(m_session, m_purchase.id, { entry(m_amox, 2000, QStringLiteral("a1")) });
    const PharmacyBatch after = batchRow(earlier.id);
    EXPECT_EQ(after.quantity, 3000);
    EXPECT_EQ(after.purchaseId, std::nullopt);
    EXPECT_EQ(after.supplierId, std::nullopt);
    // The cost is neither replaced by the order's 1200 nor averaged with it, which would give
    // about 1133.
    EXPECT_EQ(after.unitCost, 1000);
}

TEST_F(PurchaseBatchesTest, RefusalsRollTheWholeReceiptBack)
{
    // Planted for the "known number, other expiry" case: entry() would bring 2027-06-30 against
    // this 2027-01-31.
    receive(m_amox, QStringLiteral("OLD"), QStringLiteral("2027-01-31"), 1000);
    AppSession noPharmacy = m_session;
    noPharmacy.permissions.remove(QStringLiteral("pharmacy.create"));
    AppSession noValidate = m_session;
    noValidate.permissions.remove(QStringLiteral("purchases.validate"));
    // A valid line except for its purchase line id, which is freshly made and belongs to no
    // purchase.
    ReceiptBatchLine stranger = entry(m_amox, 1000, QStringLiteral("Z"));
    stranger.purchaseItemId = newId();
    struct Case {
        const char* name;
        AppSession session;
        std::vector<ReceiptBatchLine> lines;
        QString message;
    };
    // The first case is wrong twice, no right and no lines, and the missing right must win.
    // Several cases put a good Paracétamol line before the bad one, so that a receipt writing line
    // by line would leave a trace. The remainder is checked on the sum: 6000 and 4001 each fit in
    // 10000, but together make 10001. 2027 is not a leap year, so 2027-02-29 is not a day.
    const std::vector<Case> cases {
        { "purchases right first", noValidate, {}, QStringLiteral("Action non autorisée (purchases.validate).") },
        { "pharmacy right", noPharmacy, { entry(m_amox, 1000, QStringLiteral("A")) },
          QStringLiteral("Action non autorisée (pharmacy.create).") },
        { "nothing", m_session, {}, QStringLiteral("Aucune quantité à réceptionner.") },
        { "unknown line", m_session, { stranger }, QStringLiteral("Ligne d'achat inconnue.") },
        { "blank number", m_session, { entry(m_amox, 1000, QStringLiteral(" ")) },
          QStringLiteral("Le numéro de lot est obligatoire.") },
        { "expiry not a day", m_session, { entry(m_amox, 1000, QStringLiteral("A"), QStringLiteral("2027-02-29")) },
          QStringLiteral("Date de péremption invalide.") },
        { "zero", m_session, { entry(m_amox, 0, QStringLiteral("A")) }, QStringLiteral("La quantité doit être positive.") },
        { "expiring today", m_session,
          { entry(m_para, 1000, QStringLiteral("P")), entry(m_amox, 1000, QStringLiteral(" b9 "), QStringLiteral("2026-03-10")) },
          QStringLiteral("Le lot B9 est déjà périmé.") },
        { "above the remainder", m_session,
          { entry(m_amox, 6000, QStringLiteral("A")), entry(m_amox, 4001, QStringLiteral("B")) },
          QStringLiteral("Quantité reçue supérieure au reste à recevoir pour « Amoxil 500 ».") },
        { "known number, other expiry", m_session,
          { entry(m_para, 1000, QStringLiteral("P")), entry(m_amox, 1000, QStringLiteral("old")) },
          QStringLiteral("Le lot OLD existe déjà avec une péremption au 31/01/2027.") },
        { "not stockable", m_session,
          { entry(m_para, 1000, QStringLiteral("P")), entry(m_service_product, 1000, QStringLiteral("S")) },
          QStringLiteral("« Livraison » n'est pas géré en stock.") },
    };
    // Taken once, after OLD was received: as a refusal changes nothing, the same snapshot serves
    // every case.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->receivePurchase(c.session, m_purchase.id, c.lines); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
