// A customer's returned box goes back into the batches its sale line took, so that an expired or
// recalled batch keeps its box out of every later sale; a line that took several batches is put
// back earliest expiry first, net of its earlier returns.

#include "pharmacy_test.h"

#include "features/retail/data/return_service.h"

#include "core/database/generated/sales_tables.h"

#include <gtest/gtest.h>

namespace {

class ReturnedBatchesTest : public PharmacyTest
{
protected:
    void SetUp() override
    {
        PharmacyTest::SetUp();
        m_insulin = addProduct({ .name = QStringLiteral("Insuline rapide"), .salePrice = 1000 });
        addRecord(m_insulin, { .dci = QStringLiteral("Insuline") });
        m_returns = std::make_unique<ReturnService>(*m_database);
    }

    DispenseResult sell(qint64 quantity)
    {
        return m_service->dispense(m_session, { line(m_insulin, quantity) }, { cash(quantity) }, std::nullopt);
    }

    void giveBack(const DispenseResult& sold, qint64 quantity)
    {
        m_returns->createReturn(m_session, { { .saleItemId = sold.checkout.items.at(0).id, .quantity = quantity } },
                                QStringLiteral("Erreur de délivrance"), m_cashMethod, sold.checkout.sale.id);
    }

    QString refusalOfSale(qint64 quantity)
    {
        return businessRefusalOf([&] { sell(quantity); });
    }

    QString m_insulin;
    std::unique_ptr<ReturnService> m_returns;
};

TEST_F(ReturnedBatchesTest, AReturnedBoxOfAnExpiredOrRecalledBatchIsNotSoldAgain)
{
    const QString refused = QStringLiteral("« Insuline rapide » : les lots restants sont périmés ou bloqués (%1). "
                                           "Retirez-les du stock.");
    // Expired after the sale: the box goes back into INS1 and INS1's expiry keeps it from the next sale.
    const PharmacyBatch ins1 = plantBatch(m_insulin, QStringLiteral("INS1"), QStringLiteral("2026-03-20"), 1000);
    const DispenseResult first = sell(1000);
    m_clock.fixAt(QDateTime(QDate(2026, 3, 25), QTime(9, 0)));
    giveBack(first, 1000);
    EXPECT_EQ(batchRow(ins1.id).quantity, 1000);
    EXPECT_EQ(m_service->unbatched(m_insulin), 0);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(refusalOfSale(1000), refused.arg(QStringLiteral("INS1")));
    EXPECT_EQ(snapshot(), before);

    // Recalled after the sale: the same with a blocked batch.
    const PharmacyBatch rec1 = plantBatch(m_insulin, QStringLiteral("REC1"), QStringLiteral("2027-01-31"), 1000);
    const DispenseResult second = sell(1000);
    EXPECT_EQ(batchRow(rec1.id).quantity, 0);
    m_service->setBatchBlocked(m_session, rec1.id, true, QStringLiteral("Rappel du fabricant"));
    giveBack(second, 1000);
    EXPECT_EQ(batchRow(rec1.id).quantity, 1000);
    EXPECT_EQ(refusalOfSale(1000), refused.arg(QStringLiteral("INS1, REC1")));

    // Nothing came back outside the batches.
    EXPECT_EQ(m_service->unbatched(m_insulin), 0);
}

TEST_F(ReturnedBatchesTest, ALineOfSeveralBatchesIsPutBackEarliestExpiryFirstNetOfEarlierReturns)
{
    const PharmacyBatch later = plantBatch(m_insulin, QStringLiteral("L2"), QStringLiteral("2027-06-30"), 2000);
    const PharmacyBatch sooner = plantBatch(m_insulin, QStringLiteral("L1"), QStringLiteral("2026-12-31"), 1000);
    const DispenseResult sold = sell(3000);
    EXPECT_EQ(batchRow(sooner.id).quantity, 0);
    EXPECT_EQ(batchRow(later.id).quantity, 0);

    giveBack(sold, 1500);
    EXPECT_EQ(batchRow(sooner.id).quantity, 1000);
    EXPECT_EQ(batchRow(later.id).quantity, 500);
    giveBack(sold, 1500);
    EXPECT_EQ(batchRow(sooner.id).quantity, 1000);
    EXPECT_EQ(batchRow(later.id).quantity, 2000);
    EXPECT_EQ(m_service->unbatched(m_insulin), 0);
    // Each put-back is a "return_in" batch movement under the return, with the sale line as note.
    EXPECT_EQ(count(QStringLiteral("pharmacy_batch_movements"), QStringLiteral("movement_type = 'return_in' "
                                                                               "AND reference_type = 'sale_return' AND notes = ?"),
                    { sold.checkout.items.at(0).id }),
              3);
}

} // namespace
