// Batches: receipt by hand, assignment of stock held in no batch, blocking and destruction, with
// their refusals leaving nothing behind.

#include "pharmacy_test.h"

#include "core/database/generated/inventory_tables.h"

#include <gtest/gtest.h>

namespace {

// Exercises the service calls that create, fill, block and empty batches, reading the tables
// afterwards to see what each one wrote. Batch, batch movement, stock movement and audit log have
// to agree, so a test usually follows one operation through several of them. Refusals are checked
// by comparing a snapshot of the database taken before the call with one taken after it, which
// also catches rows written before the refusal and not rolled back. The tests share one product
// bought at 120 and a default draft for batch AB12, and quantities are in thousandths.
class BatchesTest : public PharmacyTest
{
protected:
    // The product is added after the base set-up, which provides the service, the session and the
    // establishment it belongs to.
    void SetUp() override
    {
        PharmacyTest::SetUp();
        m_product = addProduct({ .name = QStringLiteral("Paracétamol 500"), .purchasePrice = 120 });
    }

    // A draft the service accepts as it stands; tests change the one field they are about. Cost,
    // supplier and manufacturing day stay unset, so the defaults apply unless a test fills them.
    BatchDraft draft(qint64 quantity = 5000) const
    {
        return { .productId = m_product, .batchNumber = QStringLiteral("AB12"), .expiryDate = QStringLiteral("2027-02-28"),
                 .quantity = quantity };
    }

    // Ordered by rowid, which follows insertion here, so index 0 is the first movement of the
    // batch and tests can rely on positions.
    std::vector<PharmacyBatchMovement> movementsOf(const QString& batchId) const
    {
        return m_database->pharmacyBatchMovements().select(QStringLiteral("batch_id = ?"), { batchId }, QStringLiteral("rowid"));
    }

    QString m_product;
};

TEST_F(BatchesTest, ReceiptCreatesTheBatchWithOneStockMovement)
{
    BatchDraft first = draft();
    first.supplierId = m_supplier;
    first.manufacturingDate = QStringLiteral("2027-02-28");  // the expiry day itself is accepted
    const PharmacyBatch batch = m_service->receiveBatch(m_session, first);
    EXPECT_EQ(batch.batchNumber, QStringLiteral("AB12"));
    EXPECT_EQ(batch.quantity, 5000);
    EXPECT_EQ(batch.initialQuantity, 5000);
    EXPECT_EQ(batch.unitCost, 120);  // the product's purchase price
    // Nothing marked the product beforehand: the receipt itself makes it batch tracked.
    EXPECT_TRUE(m_service->info(m_product)->isBatchTracked);
    EXPECT_EQ(stock(m_product), 5000);

    // Selected by product alone, so a second movement written by mistake would be seen in the
    // count.
    const std::vector<StockMovement> entries =
        m_database->stockMovements().select(QStringLiteral("product_id = ?"), { m_product });
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_EQ(entries[0].movementType, QStringLiteral("purchase"));
    EXPECT_EQ(entries[0].referenceType, QStringLiteral("pharmacy_batch"));
    EXPECT_EQ(entries[0].unitCost, 120);
    EXPECT_EQ(entries[0].notes, std::optional<QString>(QStringLiteral("Lot AB12")));
    const std::vector<PharmacyBatchMovement> moves = movementsOf(batch.id);
    ASSERT_EQ(moves.size(), 1U);
    EXPECT_EQ(moves[0].movementType, QStringLiteral("receive"));
    // The two records are tied together: the batch movement names the stock movement it came with,
    // and both refer back to the batch.
    EXPECT_EQ(moves[0].stockMovementId, std::optional<QString>(entries[0].id));
    EXPECT_EQ(moves[0].referenceId, std::optional<QString>(batch.id));
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'receive_batch' AND entity_id = ?"), { batch.id }), 1);
}

TEST_F(BatchesTest, SecondReceiptTopsUpWithoutChangingTheBatch)
{
    BatchDraft first = draft();
    first.supplierId = m_supplier;
    const PharmacyBatch batch = m_service->receiveBatch(m_session, first);
    // Blocked between the two receipts, to show that a top-up is still accepted and does not
    // release the batch.
    m_service->setBatchBlocked(m_session, batch.id, true, QStringLiteral("Contrôle"));

    BatchDraft again = draft(2000);
    // Blanks and small letters are normalised before the lookup, so this finds AB12 instead of
    // opening a second batch.
    again.batchNumber = QStringLiteral("  ab12 ");
    again.unitCost = 150;
    // The first receipt gave no manufacturing day. This one is not copied into the batch, just as
    // the missing supplier below does not erase the one already there.
    again.manufacturingDate = QStringLiteral("2026-01-01");
    again.supplierId = std::nullopt;
    const PharmacyBatch topped = m_service->receiveBatch(m_session, again);
    EXPECT_EQ(topped.id, batch.id);
    // Both quantities grow by what came in, 5000 + 2000 = 7000, because the initial quantity is
    // the total ever received.
    EXPECT_EQ(topped.quantity, 7000);
    EXPECT_EQ(topped.initialQuantity, 7000);
    // The batch keeps the cost of its first receipt, while the stock movement of the second
    // carries its own 150.
    EXPECT_EQ(topped.unitCost, 120);
    EXPECT_EQ(topped.supplierId, std::optional<QString>(m_supplier));
    EXPECT_EQ(topped.manufacturingDate, std::nullopt);
    EXPECT_EQ(topped.status, QStringLiteral("blocked"));
    // The quantity singles out the second receipt, as the first brought in 5000.
    const std::optional<StockMovement> second =
        m_database->stockMovements().selectOne(QStringLiteral("product_id = ? AND quantity_in = 2000"), { m_product });
    EXPECT_EQ(second->unitCost, 150);

    // The same number for another product is another batch.
    const QString other = addProduct({ .name = QStringLiteral("Ibuprofène") });
    BatchDraft elsewhere = draft();
    elsewhere.productId = other;
    EXPECT_NE(m_service->receiveBatch(m_session, elsewhere).id, batch.id);
}

// After the refill the batch holds 5000, the same as its initial quantity before it, so comparing
// the two cannot tell a refill from a batch just created. The receipt still has to be added: 5000
// + 5000 = 10000, then 1000 more gives 11000.
TEST_F(BatchesTest, AnExhaustedBatchRefilledWithItsInitialQuantityCountsItAsReceived)
{
    const PharmacyBatch batch = m_service->receiveBatch(m_session, draft());
    m_service->destroyBatch(m_session, batch.id, QStringLiteral("Casse"));
    const PharmacyBatch refilled = m_service->receiveBatch(m_session, draft());
    EXPECT_EQ(refilled.quantity, 5000);
    EXPECT_EQ(refilled.initialQuantity, 10000);
    const PharmacyBatch again = m_service->receiveBatch(m_session, draft(1000));
    EXPECT_EQ(again.initialQuantity, 11000);
}

TEST_F(BatchesTest, ReceiptRefusalsLeaveNothingNotEvenTheRecord)
{
    // Gives the cases an existing AB12 with a known expiry, which the "other expiry" case runs
    // into.
    m_service->receiveBatch(m_session, draft());
    // Has no pharmacy record yet, so a refusal that left one behind would change the snapshot.
    const QString fresh = addProduct({ .name = QStringLiteral("Sans fiche") });
    const QString service = addProduct({ .name = QStringLiteral("Conseil"), .stockable = false });
    AppSession noStock = m_session;
    noStock.permissions.remove(QStringLiteral("inventory.create"));
    AppSession noPharmacy = m_session;
    noPharmacy.permissions.remove(QStringLiteral("pharmacy.create"));
    // Both rights are missing here, and the expected message names the pharmacy one, which fixes
    // the order of the two checks.
    noPharmacy.permissions.remove(QStringLiteral("inventory.create"));

    // Builds a new default draft for each case and applies a single change, so that no other field
    // can cause the refusal.
    const auto with = [this](auto change) {
        BatchDraft d = draft();
        change(d);
        return d;
    };
    // Each case carries its own session, since the first two differ by rights and not by draft.
    struct Case {
        const char* name;
        AppSession session;
        BatchDraft draft;
        QString message;
    };
    // The dates sit right at the limits: 30 February does not exist, and 1 March is one day after
    // the draft's expiry, where the expiry day itself is accepted. "01/01/2026" is a real day in a
    // form the service does not read; turning typed dates into ISO is the dialog's work.
    const std::vector<Case> cases {
        { "pharmacy right first", noPharmacy, draft(), QStringLiteral("Action non autorisée (pharmacy.create).") },
        { "stock right", noStock, draft(), QStringLiteral("Action non autorisée (inventory.create).") },
        { "blank number", m_session, with([](auto& d) { d.batchNumber = QStringLiteral("  "); }),
          QStringLiteral("Le numéro de lot est obligatoire.") },
        { "expiry not a day", m_session, with([](auto& d) { d.expiryDate = QStringLiteral("2027-02-30"); }),
          QStringLiteral("Date de péremption invalide.") },
        { "made after expiry", m_session, with([](auto& d) { d.manufacturingDate = QStringLiteral("2027-03-01"); }),
          QStringLiteral("Date de fabrication invalide.") },
        { "made not a day", m_session, with([](auto& d) { d.manufacturingDate = QStringLiteral("01/01/2026"); }),
          QStringLiteral("Date de fabrication invalide.") },
        { "zero quantity", m_session, with([](auto& d) { d.quantity = 0; }), QStringLiteral("La quantité doit être positive.") },
        { "negative cost", m_session, with([](auto& d) { d.unitCost = -1; }), QStringLiteral("Coût invalide.") },
        { "other expiry", m_session, with([](auto& d) { d.expiryDate = QStringLiteral("2027-03-31"); }),
          QStringLiteral("Le lot AB12 existe déjà avec une péremption au 28/02/2027.") },
        { "negative quantity", m_session, with([&](auto& d) { d.productId = fresh; d.quantity = -5; }),
          QStringLiteral("La quantité doit être positive.") },
        { "not stockable", m_session, with([&](auto& d) { d.productId = service; }),
          QStringLiteral("« Conseil » n'est pas géré en stock.") },
    };
    // One snapshot serves the whole loop: since every case must leave the database as it was, the
    // state before the first is also the state before the last.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->receiveBatch(c.session, c.draft); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }

    // A record made for a product before a later refusal goes with it.
    m_database->customStatement(QStringLiteral("UPDATE warehouses SET is_active = 0"));
    // Taken again, because closing the warehouses is itself a change. The draft that follows is
    // valid, so the refusal comes only when a warehouse is looked for.
    const DatabaseSnapshot inactive = snapshot();
    BatchDraft first = draft();
    first.productId = fresh;
    EXPECT_EQ(businessRefusalOf([&] { m_service->receiveBatch(m_session, first); }), QStringLiteral("Aucun entrepôt actif."));
    EXPECT_EQ(snapshot(), inactive);
    // No record remains for the product, although a successful receipt would have made one.
    EXPECT_FALSE(m_service->info(fresh));

    // A batch of another establishment, or none, is not found.
    EXPECT_TRUE(isStateError([&] { m_service->setBatchBlocked(m_session, newId(), false, std::nullopt); }));
}

TEST_F(BatchesTest, AssignmentUpToTheUnbatchedStock)
{
    // Stock that belongs to no batch, the only stock an assignment can draw on.
    addFreeStock(m_product, 3000);
    const DatabaseSnapshot before = snapshot();
    // One thousandth over the limit is enough to be refused, and the message gives what is
    // available, 3000 shown as 3.
    EXPECT_EQ(businessRefusalOf([&] { m_service->assignBatch(m_session, draft(3001)); }),
              QStringLiteral("Seulement 3 de « Paracétamol 500 » ne sont rattachés à aucun lot."));
    EXPECT_EQ(snapshot(), before);  // the record that the refusal would have made included

    const PharmacyBatch batch = m_service->assignBatch(m_session, draft(3000));
    EXPECT_EQ(batch.quantity, 3000);
    EXPECT_EQ(stock(m_product), 3000);
    // Still the single movement that brought the stock in: assigning labels goods already present,
    // so it changes neither the balance nor the stock movements.
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("product_id = ?"), { m_product }), 1);
    const std::vector<PharmacyBatchMovement> moves = movementsOf(batch.id);
    ASSERT_EQ(moves.size(), 1U);
    EXPECT_EQ(moves[0].movementType, QStringLiteral("assign"));
    // With no stock movement behind it, the batch movement has nothing to link to.
    EXPECT_EQ(moves[0].stockMovementId, std::nullopt);
    EXPECT_EQ(moves[0].referenceType, QStringLiteral("pharmacy_batch"));
    EXPECT_EQ(m_service->unbatched(m_product), 0);

    // Batches holding more than the balances: the message shows 0.
    m_database->customStatement(QStringLiteral("UPDATE stock_balances SET quantity = 1000 WHERE product_id = ?"), { m_product });
    // The unbatched stock is the balance less what the batches hold, 1000 - 3000 = -2000. The
    // method returns it negative, and only the message stops at 0.
    EXPECT_EQ(m_service->unbatched(m_product), -2000);
    EXPECT_EQ(businessRefusalOf([&] { m_service->assignBatch(m_session, draft(1)); }),
              QStringLiteral("Seulement 0 de « Paracétamol 500 » ne sont rattachés à aucun lot."));
}

TEST_F(BatchesTest, BlockingAndUnblocking)
{
    const PharmacyBatch batch = m_service->receiveBatch(m_session, draft());
    const DatabaseSnapshot before = snapshot();
    // A reason made of blanks is treated like a missing one, and neither attempt changes the
    // batch.
    EXPECT_EQ(businessRefusalOf([&] { m_service->setBatchBlocked(m_session, batch.id, true, QStringLiteral("   ")); }),
              QStringLiteral("Le motif est obligatoire."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->setBatchBlocked(m_session, batch.id, true, std::nullopt); }),
              QStringLiteral("Le motif est obligatoire."));
    EXPECT_EQ(snapshot(), before);

    m_service->setBatchBlocked(m_session, batch.id, true, QStringLiteral(" Rappel du fabricant "));
    EXPECT_EQ(batchRow(batch.id).status, QStringLiteral("blocked"));
    // The reason is stored without its surrounding blanks.
    EXPECT_EQ(batchRow(batch.id).blockReason, std::optional<QString>(QStringLiteral("Rappel du fabricant")));
    // Blocking leaves the quantity alone, so the goods still count as stock.
    EXPECT_EQ(batchRow(batch.id).quantity, 5000);
    // Releasing needs no reason, and it clears the one stored by the block.
    m_service->setBatchBlocked(m_session, batch.id, false, std::nullopt);
    EXPECT_EQ(batchRow(batch.id).status, QStringLiteral("active"));
    EXPECT_EQ(batchRow(batch.id).blockReason, std::nullopt);

    // The pattern matches both the block and the unblock entries but not the receipt of the same
    // batch, and rowid gives them in the order written.
    const SqlRows audit = m_database->customSelect(
        QStringLiteral("SELECT action, new_values FROM audit_logs WHERE entity_id = ? AND action LIKE '%block%' ORDER BY rowid"),
        { batch.id });
    ASSERT_EQ(audit.size(), 2U);
    // The audit entry keeps the reason as typed, blanks included, where the batch row holds it
    // trimmed.
    EXPECT_EQ(audit[0].value(QStringLiteral("new_values")).toString(),
              QStringLiteral("{\"batch\":\"AB12\",\"reason\":\" Rappel du fabricant \"}"));
    EXPECT_EQ(audit[1].value(QStringLiteral("action")).toString(), QStringLiteral("unblock_batch"));
    EXPECT_EQ(audit[1].value(QStringLiteral("new_values")).toString(), QStringLiteral("{\"batch\":\"AB12\"}"));
}

TEST_F(BatchesTest, DestructionTakesTheWholeBatchAsALoss)
{
    BatchDraft half = draft(2500);
    // Differs from the product's 120, so the loss below shows which of the two costs is used.
    half.unitCost = 90;
    const PharmacyBatch batch = m_service->receiveBatch(m_session, half);
    // A blocked batch can still be destroyed, and it stays blocked once empty.
    m_service->setBatchBlocked(m_session, batch.id, true, QStringLiteral("Rappel"));
    m_service->destroyBatch(m_session, batch.id, QStringLiteral(" Périmé "));

    const PharmacyBatch after = batchRow(batch.id);
    EXPECT_EQ(after.quantity, 0);
    EXPECT_EQ(after.status, QStringLiteral("blocked"));
    const std::optional<StockMovement> loss =
        m_database->stockMovements().selectOne(QStringLiteral("movement_type = 'loss' AND reference_id = ?"), { batch.id });
    ASSERT_TRUE(loss);
    EXPECT_EQ(loss->quantityOut, 2500);
    // The loss is valued at the batch's own cost, not at the product's purchase price.
    EXPECT_EQ(loss->unitCost, 90);
    // The note joins the batch number and the trimmed reason.
    EXPECT_EQ(loss->notes, std::optional<QString>(QStringLiteral("Lot AB12 — Périmé")));
    const std::vector<PharmacyBatchMovement> moves = movementsOf(batch.id);
    ASSERT_EQ(moves.size(), 2U);
    EXPECT_EQ(moves[1].movementType, QStringLiteral("loss"));
    EXPECT_EQ(moves[1].quantityOut, 2500);
    EXPECT_EQ(stock(m_product), 0);

    const DatabaseSnapshot before = snapshot();
    // The batch is now empty, which lets the three refusals show their order: a blank reason and a
    // missing right are each reported ahead of the exhausted batch.
    EXPECT_EQ(businessRefusalOf([&] { m_service->destroyBatch(m_session, batch.id, QStringLiteral("Encore")); }),
              QStringLiteral("Ce lot est déjà épuisé."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->destroyBatch(m_session, batch.id, QStringLiteral(" ")); }),
              QStringLiteral("Le motif est obligatoire."));
    AppSession clerk = m_session;
    clerk.permissions.remove(QStringLiteral("pharmacy.delete"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->destroyBatch(clerk, batch.id, QStringLiteral("X")); }),
              QStringLiteral("Action non autorisée (pharmacy.delete)."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BatchesTest, ABatchOfAnotherEstablishmentIsNotFound)
{
    const QString otherShop = seedEstablishment();
    const QString product = addProduct({ .name = QStringLiteral("Ailleurs") }, otherShop);
    // Inserted directly, as the session belongs to the first establishment and the service is to
    // be tried against a row that does exist.
    const PharmacyBatch foreign = m_database->pharmacyBatches().insertReturning(PharmacyBatchesCompanion::insert(
        newId(), otherShop, product, QStringLiteral("F1"), QStringLiteral("2027-01-31"), 1000, 1000));
    const DatabaseSnapshot before = snapshot();
    // The id is valid, but the lookup is limited to the session's establishment, so the answer is
    // the same as for an unknown id.
    EXPECT_TRUE(isStateError([&] { m_service->setBatchBlocked(m_session, foreign.id, true, QStringLiteral("X")); }));
    EXPECT_TRUE(isStateError([&] { m_service->destroyBatch(m_session, foreign.id, QStringLiteral("X")); }));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(BatchesTest, ReadsForTheBatchDialog)
{
    m_database->suppliers().insertReturning(SuppliersCompanion::insert(newId(), m_shop, QStringLiteral("Abc Pharma")));
    SuppliersCompanion inactive = SuppliersCompanion::insert(newId(), m_shop, QStringLiteral("Zenith"));
    // An inactive supplier is still listed for the dialog.
    inactive.isActive = false;
    m_database->suppliers().insertReturning(inactive);
    QStringList suppliers;
    for (const Supplier& supplier : m_service->suppliers(m_shop))
        suppliers << supplier.name;
    // Laborex was not added by this test and must already be there. The names come back in
    // alphabetical order, not in the order of insertion.
    EXPECT_EQ(suppliers, (QStringList { QStringLiteral("Abc Pharma"), QStringLiteral("Laborex"), QStringLiteral("Zenith") }));

    addProduct({ .name = QStringLiteral("Conseil"), .stockable = false });
    addProduct({ .name = QStringLiteral("Aspirine") });
    QStringList products;
    for (const Product& product : m_service->stockableProducts(m_shop))
        products << product.name;
    // The service product is left out because it is not stockable, and Aspirine comes first
    // although it was added last.
    EXPECT_EQ(products, (QStringList { QStringLiteral("Aspirine"), QStringLiteral("Paracétamol 500") }));
}

} // namespace
