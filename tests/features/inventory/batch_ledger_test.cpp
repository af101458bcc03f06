// The lot ledger behind every movement of a lot-tracked product: earliest-expiry consumption,
// the stock outside lots, the sale refused on expired or blocked lots while other exits take
// them, a given lot, and the restoration of a cancelled sale (once only).

#include "inventory_test.h"

#include "support/refusals.h"

namespace {

// Fixture for a product followed by lot, with the clock held on one day so that expiry dates keep
// their meaning. Quantities are in thousandths: 2000 is shown as 2 in a refusal message. Tests add
// lots, apply movements, then compare the lot rows, the lot movements and the balance.
class BatchLedgerTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // This row is what makes m_product followed by lot; m_other gets none and stays outside
        // the ledger.
        m_database->pharmacyProducts().insertReturning(PharmacyProductsCompanion::insert(newId(), m_product));
    }

    // A lot of the main product; its stock enters the balance through a "purchase" movement,
    // which leaves lots alone, as the pharmacy's lot receipt does.
    PharmacyBatch addLot(const QString& number, const QString& expiry, qint64 quantity,
                         const QString& status = QStringLiteral("active"), int createdMinute = 0)
    {
        PharmacyBatchesCompanion values =
            PharmacyBatchesCompanion::insert(newId(), m_shop, m_product, number, expiry, quantity, quantity);
        values.status = status;
        // Sets the age of the lot independently of insertion order, for tests where two lots share
        // an expiry.
        values.createdAt = m_start.addSecs(60 * createdMinute);
        const PharmacyBatch lot = m_database->pharmacyBatches().insertReturning(values);
        // Keeps balance and lots in step: without it the lot would hold stock that the balance
        // lacks.
        stockIn(quantity);
        return lot;
    }

    // Called alone, it raises the balance without touching a lot, which creates stock outside
    // lots.
    void stockIn(qint64 quantity) { apply(movement(MovementType::purchase, quantity, 0)); }

    // Reads the row again, since the lot returned by addLot keeps the values it had at insertion.
    qint64 lotQuantity(const PharmacyBatch& lot) { return m_database->pharmacyBatches().findById(lot.id)->quantity; }

    StockMovement sale(qint64 quantity, const QString& saleId)
    {
        MovementInput input = movement(MovementType::sale, 0, quantity);
        input.referenceType = ReferenceType::sale;
        input.referenceId = saleId;
        return apply(input);
    }

    // Carries the same reference as the sale; that is how the ledger finds which lots to refill.
    StockMovement cancel(qint64 quantity, const QString& saleId)
    {
        MovementInput input = movement(MovementType::saleCancel, quantity, 0);
        input.referenceType = ReferenceType::sale;
        input.referenceId = saleId;
        return apply(input);
    }

    // m_today must name the same day as m_start, because lots expiring "today" are built from it.
    const QDateTime m_start { QDate(2026, 3, 10), QTime(9, 0) };
    FixedClock m_clock { m_start };
    const QString m_today = QStringLiteral("2026-03-10");
};

TEST_F(BatchLedgerTest, AProductNotFollowedByLotLeavesLotsAlone)
{
    // Clears the flag but keeps the row, so having a pharmacy row is not enough to be followed by
    // lot.
    m_database->customStatement(QStringLiteral("UPDATE pharmacy_products SET is_batch_tracked = 0"));
    const PharmacyBatch lot = addLot(QStringLiteral("L1"), QStringLiteral("2030-01-01"), 6000);
    sale(2000, newId());
    EXPECT_EQ(lotQuantity(lot), 6000);
    EXPECT_EQ(count(QStringLiteral("pharmacy_batch_movements")), 0);
}

TEST_F(BatchLedgerTest, ASaleTakesTheEarliestExpiryFirstAndCancellingPutsItBackOnce)
{
    const PharmacyBatch a = addLot(QStringLiteral("A"), QStringLiteral("2030-01-01"), 6000);
    const PharmacyBatch b = addLot(QStringLiteral("B"), QStringLiteral("2029-06-30"), 3000);
    const QString saleId = newId();
    // B expires first although it was added second: it gives its 3000, then A gives the remaining
    // 2000 and keeps 4000.
    const StockMovement sold = sale(5000, saleId);

    EXPECT_EQ(lotQuantity(b), 0);
    EXPECT_EQ(lotQuantity(a), 4000);
    const std::vector<PharmacyBatchMovement> taken =
        m_database->pharmacyBatchMovements().select({}, {}, QStringLiteral("rowid"));
    // Stops the test here if a row is absent, before the indexing below. Rows are read in the
    // order they were written, so B must come first.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].batchId, b.id);
    EXPECT_EQ(taken[0].quantityOut, 3000);
    EXPECT_EQ(taken[1].batchId, a.id);
    EXPECT_EQ(taken[1].quantityOut, 2000);
    for (const PharmacyBatchMovement& row : taken) {
        EXPECT_EQ(row.stockMovementId, sold.id);
        EXPECT_EQ(row.movementType, MovementType::sale);
        EXPECT_EQ(row.referenceType, ReferenceType::sale);
        EXPECT_EQ(row.referenceId, saleId);
        EXPECT_EQ(row.userId, m_session.user.id);
    }
    // The lot rows changed through tracked writes: queued and their version raised.
    EXPECT_EQ(m_database->pharmacyBatches().findById(b.id)->version, b.version + 1);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'pharmacy_batch_movement'")), 2);

    // Each lot gets back exactly what it gave, 3000 to B and 2000 to A, through two new rows; the
    // sale's own rows remain.
    cancel(5000, saleId);
    EXPECT_EQ(lotQuantity(b), 3000);
    EXPECT_EQ(lotQuantity(a), 6000);
    EXPECT_EQ(count(QStringLiteral("pharmacy_batch_movements"), QStringLiteral("movement_type = 'sale_cancel'")), 2);

    // Nothing is net out any more: a second cancellation comes back outside the lots.
    cancel(5000, saleId);
    EXPECT_EQ(lotQuantity(b), 3000);
    EXPECT_EQ(lotQuantity(a), 6000);
    // Two rows out and two back: the second cancellation adds none. B's version likewise stays at
    // two raises, one for the sale and one for the first cancellation.
    EXPECT_EQ(count(QStringLiteral("pharmacy_batch_movements")), 4);
    EXPECT_EQ(m_database->pharmacyBatches().findById(b.id)->version, b.version + 2);
}

TEST_F(BatchLedgerTest, LotsOfOneExpiryAreTakenOldestFirst)
{
    // The newer lot is inserted first, so taking lots in insertion order would fail. The 3000 sold
    // empties O, then takes 1000 from N.
    const PharmacyBatch newer = addLot(QStringLiteral("N"), QStringLiteral("2029-01-01"), 2000, QStringLiteral("active"), 5);
    const PharmacyBatch older = addLot(QStringLiteral("O"), QStringLiteral("2029-01-01"), 2000, QStringLiteral("active"), 1);
    sale(3000, newId());
    EXPECT_EQ(lotQuantity(older), 0);
    EXPECT_EQ(lotQuantity(newer), 1000);
}

TEST_F(BatchLedgerTest, ALotExpiringTodayIsUsableOneExpiredYesterdayIsNot)
{
    // This lot would come first by expiry date, so leaving it at 2000 shows that it was skipped as
    // expired.
    const PharmacyBatch yesterday = addLot(QStringLiteral("Y"), CalendarDay::add(m_today, -1), 2000);
    const PharmacyBatch today = addLot(QStringLiteral("T"), m_today, 2000);
    sale(1000, newId());
    EXPECT_EQ(lotQuantity(today), 1000);
    EXPECT_EQ(lotQuantity(yesterday), 2000);
}

TEST_F(BatchLedgerTest, ASaleServedOnlyByExpiredOrBlockedLotsIsRefusedWhileALossTakesThem)
{
    const PharmacyBatch valid = addLot(QStringLiteral("A"), QStringLiteral("2030-01-01"), 6000);
    const PharmacyBatch expired = addLot(QStringLiteral("E"), QStringLiteral("2026-01-31"), 3000);
    const PharmacyBatch blocked = addLot(QStringLiteral("K"), QStringLiteral("2031-01-01"), 1000, QStringLiteral("blocked"));

    const auto before = snapshot();
    // The balance of 10000 covers the sale, but A holds just 6000 and no stock lies outside lots.
    // The missing 2000 could come from E or K alone, hence the refusal naming both.
    EXPECT_EQ(businessRefusalOf([&] { sale(8000, newId()); }),
              QStringLiteral("« Paracétamol 500 » : les lots restants sont périmés ou bloqués (E, K). Retirez-les du stock."));
    // The 6000 that A could have served must not be taken either: a refused sale leaves no partial
    // exit.
    EXPECT_EQ(snapshot(), before);

    // Usable lots still go first, even though E has the earlier expiry: 6000 from A, then 2000
    // from E, which keeps 1000. K is not reached.
    apply(movement(MovementType::loss, 0, 8000));
    EXPECT_EQ(lotQuantity(valid), 0);
    EXPECT_EQ(lotQuantity(expired), 1000);
    EXPECT_EQ(lotQuantity(blocked), 1000);
}

TEST_F(BatchLedgerTest, StockOutsideLotsServesWhatTheUsableLotsCannot)
{
    const PharmacyBatch lot = addLot(QStringLiteral("A"), QStringLiteral("2030-01-01"), 6000);
    stockIn(4000);
    // The lot gives 6000 and the stock outside lots gives 2000 of its 4000. That second part
    // writes no lot movement, hence a count of one.
    sale(8000, newId());
    EXPECT_EQ(lotQuantity(lot), 0);
    EXPECT_EQ(count(QStringLiteral("pharmacy_batch_movements")), 1);
    EXPECT_EQ(balance(), 2000);
}

TEST_F(BatchLedgerTest, AFollowedProductWithoutLotsSellsWithoutLotMovements)
{
    // With no lot at all, the whole stock is outside lots, so the sale passes and 2000 remain.
    stockIn(5000);
    sale(3000, newId());
    EXPECT_EQ(count(QStringLiteral("pharmacy_batch_movements")), 0);
    EXPECT_EQ(balance(), 2000);
}

TEST_F(BatchLedgerTest, AGivenLotIsEmptiedWhateverItsStatus)
{
    // Both expired and blocked, so a sale could not draw on it; naming the lot in batchId lets the
    // loss through.
    const PharmacyBatch blocked = addLot(QStringLiteral("K1"), QStringLiteral("2025-01-01"), 2000, QStringLiteral("blocked"));
    MovementInput destruction = movement(MovementType::loss, 0, 2000);
    destruction.referenceType = ReferenceType::pharmacyBatch;
    destruction.referenceId = blocked.id;
    destruction.batchId = blocked.id;
    apply(destruction);
    EXPECT_EQ(lotQuantity(blocked), 0);
    EXPECT_EQ(m_database->pharmacyBatches().findById(blocked.id)->status, QStringLiteral("blocked"));
}

TEST_F(BatchLedgerTest, RefusesAGivenLotOfAnotherProductOrTooSmall)
{
    const PharmacyBatch lot = addLot(QStringLiteral("L7"), QStringLiteral("2030-01-01"), 2000);
    // Raises the balance to 7000, so the loss of 3000 is refused for what the lot holds and not
    // for lack of stock.
    stockIn(5000);
    MovementInput other = movement(MovementType::initial, 1000, 0);
    other.productId = m_other;
    // Gives the other product enough stock for the loss of 500, leaving the mismatch between lot
    // and product as the reason for refusal.
    apply(other);

    const auto before = snapshot();
    MovementInput tooMuch = movement(MovementType::loss, 0, 3000);
    tooMuch.batchId = lot.id;
    EXPECT_EQ(businessRefusalOf([&] { apply(tooMuch); }), QStringLiteral("Lot L7 : 2 restant(s) seulement."));

    MovementInput wrongProduct = movement(MovementType::loss, 0, 500);
    wrongProduct.productId = m_other;
    wrongProduct.batchId = lot.id;
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { apply(wrongProduct); }),
              QStringLiteral("Ce lot ne correspond pas au produit."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BatchLedgerTest, UnbatchedIsTheStockNoLotHolds)
{
    BatchLedger ledger(*m_database);
    addLot(QStringLiteral("A"), QStringLiteral("2030-01-01"), 6000);
    addLot(QStringLiteral("E"), QStringLiteral("2020-01-01"), 1000, QStringLiteral("blocked"));
    stockIn(2500);
    // The balance is 9500 and the lots hold 7000, which leaves 2500. The expired, blocked lot
    // counts as held: unbatched stock is not the same as stock that cannot be sold.
    EXPECT_EQ(ledger.unbatched(m_product), 2500);
    EXPECT_TRUE(ledger.isTracked(m_product));
    EXPECT_FALSE(ledger.isTracked(m_other));
}

} // namespace
