// The stock keeper's operations (entry, loss, count) with their refusals and audit entries, and
// the two watched lists of the stock screen.

#include "inventory_test.h"

#include "support/refusals.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"

#include <QSignalSpy>

#include <functional>

namespace {

// Adds a session that has the stock rights and two lookups that expect exactly one row, for tests
// that check what an operation left behind.
class StockOperationsTest : public InventoryTest
{
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        // A copy of the base session, so user and shop are the same, with just these two rights.
        // m_session stays without them and serves for the refusals.
        m_keeper = m_session;
        m_keeper.permissions = { QStringLiteral("inventory.create"), QStringLiteral("inventory.validate") };
    }

    // The one audit row of `action` (for `entityId` when given); throws when there is none.
    SqlRow auditOf(const QString& action, const QString& entityId = QString()) const
    {
        const SqlRows rows = m_database->connection().select(
            QStringLiteral("SELECT entity_type, entity_id, old_values, new_values FROM audit_logs "
                           "WHERE action = ? AND (? = '' OR entity_id = ?)"),
            { action, entityId, entityId });
        EXPECT_EQ(rows.size(), 1u);
        return rows.at(0);
    }

    StockMovement onlyMovement(const QString& type) const
    {
        const std::vector<StockMovement> rows =
            m_database->stockMovements().select(QStringLiteral("movement_type = ?"), { type });
        EXPECT_EQ(rows.size(), 1u);
        // The EXPECT above lets the test go on, so an empty result gives a default movement, whose
        // fields then fail the caller's checks, instead of reading past the end.
        return rows.empty() ? StockMovement() : rows.front();
    }

    AppSession m_keeper;
};

TEST_F(StockOperationsTest, RefusalsWriteNothing)
{
    // m_session as it is has neither right. The other copy may create but not validate, which is
    // the right a count asks for.
    AppSession withoutRights = m_session;
    AppSession countOnly = m_session;
    countOnly.permissions = { QStringLiteral("inventory.create") };
    // Gives the main product 1 unit, the figure expected in the message for a loss above the
    // balance.
    apply(movement(MovementType::initial, 1000, 0));
    // A product of another shop, and a deleted one: not this session's to move.
    const QString otherShop = seedEstablishment();
    // Moves the fixture's second product to the other shop. The row still exists, so the refusal
    // has to come from the shop it belongs to.
    m_database->customStatement(QStringLiteral("UPDATE products SET establishment_id = ? WHERE id = ?"),
                                { otherShop, m_other });
    const QString deleted = addProduct(QStringLiteral("Retiré"), 100);
    m_database->customStatement(QStringLiteral("UPDATE products SET deleted_at = created_at WHERE id = ?"), { deleted });
    const QString unknown = newId();
    const QString notFound = QStringLiteral("Produit introuvable.");

    struct Case {
        const char* name;
        // The lambdas capture local variables by reference and run later in the loop, so those
        // variables have to stay in scope until it ends.
        std::function<void()> action;
        QString message;
    };
    const QString positive = QStringLiteral("La quantité doit être positive.");
    const QString reasonNeeded = QStringLiteral("Le motif est obligatoire.");
    // Most cases break one rule and are otherwise valid. The loss without right breaks three, with
    // a quantity of 0 and no reason, and must still be refused for the right, which fixes what is
    // checked first. A count may be 0, so the one with a blank reason is refused for its reason
    // and not for its quantity.
    const Case cases[] = {
        { "entry without right", [&] { m_service->receive(withoutRights, m_product, 1000, 0, {}); },
          QStringLiteral("Action non autorisée (inventory.create).") },
        { "entry of 0", [&] { m_service->receive(m_keeper, m_product, 0, 0, {}); }, positive },
        { "entry below 0", [&] { m_service->receive(m_keeper, m_product, -1000, 0, {}); }, positive },
        { "loss without right", [&] { m_service->recordLoss(withoutRights, m_product, 0, {}); },
          QStringLiteral("Action non autorisée (inventory.create).") },
        { "loss of 0", [&] { m_service->recordLoss(m_keeper, m_product, 0, QStringLiteral("Casse")); }, positive },
        { "loss below 0", [&] { m_service->recordLoss(m_keeper, m_product, -500, QStringLiteral("Casse")); },
          positive },
        { "loss with a blank reason", [&] { m_service->recordLoss(m_keeper, m_product, 500, QStringLiteral("  ")); },
          reasonNeeded },
        { "loss above the balance", [&] { m_service->recordLoss(m_keeper, m_product, 1500, QStringLiteral("Casse")); },
          QStringLiteral("Stock insuffisant pour « Paracétamol 500 » : 1 disponible(s).") },
        { "count without right", [&] { m_service->adjustToCount(countOnly, 0, m_product, QStringLiteral("x")); },
          QStringLiteral("Action non autorisée (inventory.validate).") },
        { "count below 0", [&] { m_service->adjustToCount(m_keeper, -1, m_product, QStringLiteral("x")); },
          QStringLiteral("Quantité comptée invalide.") },
        { "count with a blank reason", [&] { m_service->adjustToCount(m_keeper, 0, m_product, QString()); },
          reasonNeeded },
        { "entry of another shop's product", [&] { m_service->receive(m_keeper, m_other, 1000, 0, {}); }, notFound },
        { "loss of a deleted product", [&] { m_service->recordLoss(m_keeper, deleted, 500, QStringLiteral("Casse")); },
          notFound },
        { "count of an unknown product", [&] { m_service->adjustToCount(m_keeper, 1000, unknown, QStringLiteral("x")); },
          notFound },
    };
    // Taken after the preparation, whose own writes must not count. One comparison after the loop
    // covers the whole table of cases.
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf<BusinessException>(c.action), c.message);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(StockOperationsTest, RefusesEveryOperationWithoutAnActiveWarehouse)
{
    m_database->customStatement(QStringLiteral("UPDATE warehouses SET is_active = 0"), {});
    const auto before = snapshot();
    // The loss also exceeds the stock, which is 0 here, but the missing warehouse has to be
    // reported first.
    const std::function<void()> actions[] = {
        [&] { m_service->receive(m_keeper, m_product, 1000, 0, {}); },
        [&] { m_service->recordLoss(m_keeper, m_product, 1000, QStringLiteral("Casse")); },
        [&] { m_service->adjustToCount(m_keeper, 1000, m_product, QStringLiteral("Comptage")); },
    };
    for (const auto& action : actions)
        EXPECT_EQ(businessRefusalOf<BusinessException>(action), QStringLiteral("Aucun entrepôt actif."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(StockOperationsTest, AnEntryIsAManualInitialMovementWithItsAudit)
{
    // The cost of 310 is given and differs from the product's 250, so the check on unitCost shows
    // which of the two was kept.
    m_service->receive(m_keeper, m_product, 2500, 310, QString());

    const StockMovement stored = onlyMovement(MovementType::initial);
    EXPECT_EQ(stored.referenceType, ReferenceType::manual);
    EXPECT_EQ(stored.referenceId, std::nullopt);
    EXPECT_EQ(stored.quantityIn, 2500);
    EXPECT_EQ(stored.unitCost, 310);
    EXPECT_EQ(stored.notes, QString(""));  // empty text, not null
    // Asked in SQL because Qt treats a null QString and an empty one as equal, so the comparison
    // above could not tell a null text apart.
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("notes IS NULL")), 0);
    EXPECT_EQ(balance(), 2500);

    const SqlRow audit = auditOf(QStringLiteral("stock_in"));
    EXPECT_EQ(audit.value(QStringLiteral("entity_type")).toString(), QStringLiteral("stock_movement"));
    EXPECT_EQ(audit.value(QStringLiteral("entity_id")).toString(), stored.id);
    // Compared as text, so the order of the keys and the absence of spaces count too. The quantity
    // is logged in thousandths.
    EXPECT_EQ(audit.value(QStringLiteral("new_values")).toString(),
              QStringLiteral("{\"product_id\":\"%1\",\"quantity\":2500,\"type\":\"initial\"}").arg(m_product));
}

TEST_F(StockOperationsTest, ALossLeavesAtThePurchasePriceWithTheReasonAsNote)
{
    apply(movement(MovementType::initial, 3000, 0));
    // No cost is passed, so the movement takes the product's 250. The leading space of the reason
    // must survive in both the note and the audit: a blank reason is refused, but an accepted one
    // is stored untrimmed.
    m_service->recordLoss(m_keeper, m_product, 1200, QStringLiteral(" Flacon cassé"));

    const StockMovement stored = onlyMovement(MovementType::loss);
    EXPECT_EQ(stored.referenceType, ReferenceType::manual);
    EXPECT_EQ(stored.quantityOut, 1200);
    EXPECT_EQ(stored.unitCost, 250);
    EXPECT_EQ(stored.notes, QStringLiteral(" Flacon cassé"));
    EXPECT_EQ(balance(), 1800);
    const SqlRow audit = auditOf(QStringLiteral("stock_loss"));
    EXPECT_EQ(audit.value(QStringLiteral("entity_id")).toString(), stored.id);
    EXPECT_EQ(audit.value(QStringLiteral("new_values")).toString(),
              QStringLiteral("{\"product_id\":\"%1\",\"quantity\":1200,\"reason\":\" Flacon cassé\"}").arg(m_product));
}

TEST_F(StockOperationsTest, ACountBringsTheBalanceToTheCountedQuantity)
{
    struct Case {
        const char* name;
        qint64 in;
        qint64 out;
        qint64 counted;
        qint64 movedIn;
        qint64 movedOut;
    };
    // The movement is the count minus the balance: 0 - 4500 leaves as an exit of 4500, 3000 -
    // (-1000) enters as 4000, and 1750 - 1000 enters as 750.
    const Case cases[] = {
        { "count of 0 over 4500", 4500, 0, 0, 0, 4500 },
        { "count of 3000 over -1000", 0, 1000, 3000, 4000, 0 },
        { "count above the balance", 1000, 0, 1750, 750, 0 },
    };
    const QDateTime at(QDate(2026, 4, 2), QTime(18, 0));
    const FixedClock clock(at);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A product of its own per case: movements are never deleted.
        const QString product = addProduct(QString::fromLatin1(c.name), 250);
        // The opening has the same type as the count's own movement but a manual reference, so the
        // queries below filter on the reference type to tell them apart. `allowNegative` is needed
        // for the case that starts at -1000.
        MovementInput opening = movement(MovementType::adjustment, c.in, c.out);
        opening.productId = product;
        opening.allowNegative = true;
        apply(opening);
        const qint64 previous = m_service->balanceOf(m_warehouse, product);

        // The result is signed, unlike the stored quantities: -4500, 4000 and 750 for the three
        // cases.
        EXPECT_EQ(m_service->adjustToCount(m_keeper, c.counted, product, QStringLiteral("Inventaire physique")),
                  c.counted - previous);
        EXPECT_EQ(m_service->balanceOf(m_warehouse, product), c.counted);

        // Goes from the movement's reference back to the adjustment, which shows that the link
        // leads to an existing row and singles out this case's adjustment among those of earlier
        // cases.
        const std::vector<StockAdjustment> adjustments = m_database->stockAdjustments().select(
            QStringLiteral("id = (SELECT reference_id FROM stock_movements WHERE product_id = ? "
                           "AND reference_type = 'stock_adjustment')"),
            { product });
        ASSERT_EQ(adjustments.size(), 1u);
        EXPECT_EQ(adjustments[0].warehouseId, m_warehouse);
        EXPECT_EQ(adjustments[0].userId, m_session.user.id);
        EXPECT_EQ(adjustments[0].status, QStringLiteral("validated"));
        EXPECT_EQ(adjustments[0].reason, QStringLiteral("Inventaire physique"));
        EXPECT_EQ(adjustments[0].adjustmentDate, at);
        // The adjustment is queued for synchronisation under its own id, apart from the movement
        // it caused.
        EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_id = ?"), { adjustments[0].id }), 1);

        const std::vector<StockMovement> moved = m_database->stockMovements().select(
            QStringLiteral("reference_type = ? AND product_id = ?"), { ReferenceType::stockAdjustment, product });
        ASSERT_EQ(moved.size(), 1u);
        EXPECT_EQ(moved[0].movementType, MovementType::adjustment);
        EXPECT_EQ(moved[0].referenceId, adjustments[0].id);
        EXPECT_EQ(moved[0].quantityIn, c.movedIn);
        EXPECT_EQ(moved[0].quantityOut, c.movedOut);
        EXPECT_EQ(moved[0].unitCost, 250);

        // Searched by id because the audits of earlier cases remain: by action alone, the second
        // case would find two rows.
        const SqlRow audit = auditOf(QStringLiteral("stock_adjust"), adjustments[0].id);
        EXPECT_EQ(audit.value(QStringLiteral("entity_type")).toString(), QStringLiteral("stock_adjustment"));
        EXPECT_EQ(audit.value(QStringLiteral("entity_id")).toString(), adjustments[0].id);
        EXPECT_EQ(audit.value(QStringLiteral("old_values")).toString(),
                  QStringLiteral("{\"quantity\":%1}").arg(previous));
        EXPECT_EQ(audit.value(QStringLiteral("new_values")).toString(),
                  QStringLiteral("{\"quantity\":%1,\"reason\":\"Inventaire physique\"}").arg(c.counted));
    }
}

TEST_F(StockOperationsTest, AnEqualCountReturnsZeroAndWritesNothing)
{
    apply(movement(MovementType::initial, 4500, 0));
    // The snapshot covers the whole operation: when the count agrees with the balance, there is no
    // adjustment, no movement, no queued change and no audit entry.
    const auto before = snapshot();
    EXPECT_EQ(m_service->adjustToCount(m_keeper, 4500, m_product, QStringLiteral("Comptage")), 0);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(StockOperationsTest, TheStockListSumsEveryStockableProductOnce)
{
    ProductsCompanion service = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Consultation"));
    // Must be missing from the list, whereas the inactive product below must stay in it, since its
    // stock can still exist.
    service.isStockable = false;
    m_database->products().insertReturning(service);
    ProductsCompanion inactive = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Bandes"));
    inactive.isActive = false;
    const QString inactiveId = m_database->products().insertReturning(inactive).id;
    const QString category = newId();
    m_database->customStatement(
        QStringLiteral("INSERT INTO categories (id, establishment_id, name, created_at, updated_at) "
                       "VALUES (?, ?, 'Antalgiques', ?, ?)"),
        { category, m_shop, SystemClock().now(), SystemClock().now() });
    m_database->customStatement(QStringLiteral("UPDATE products SET category_id = ? WHERE id = ?"),
                                { category, m_product });
    const QString second = addWarehouse(QStringLiteral("Réserve"), QStringLiteral("RES"), false).id;
    apply(movement(MovementType::initial, 2000, 0));
    // Same product in the second warehouse. The list has to show one line with 2000 + 500 = 2500
    // and not one line per warehouse.
    MovementInput elsewhere = movement(MovementType::initial, 500, 0);
    elsewhere.warehouseId = second;
    apply(elsewhere);

    WatchedQuery* query = m_service->watchStock(m_shop, nullptr);
    // The query is created without a parent, so this pointer deletes it. The raw pointer stays in
    // use for the signal spy below.
    const std::unique_ptr<WatchedQuery> owner(query);
    const auto rows = InventoryService::stockRowsOf(*query);
    // Sorted by name: Amoxicilline, Bandes, Paracétamol. The first two were never moved and still
    // appear with 0, and a product without category gives no value instead of an empty name.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].product.name, QStringLiteral("Amoxicilline"));
    EXPECT_EQ(rows[0].quantity, 0);
    EXPECT_EQ(rows[0].categoryName, std::nullopt);
    EXPECT_EQ(rows[1].product.id, inactiveId);
    EXPECT_EQ(rows[1].quantity, 0);
    EXPECT_EQ(rows[2].product.id, m_product);
    EXPECT_EQ(rows[2].quantity, 2500);
    EXPECT_EQ(rows[2].categoryName, QStringLiteral("Antalgiques"));

    // Set up before the loss so that a signal sent during the call is caught.
    QSignalSpy changed(query, &WatchedQuery::resultsChanged);
    m_service->recordLoss(m_keeper, m_product, 1000, QStringLiteral("Casse"));
    // wait() notices only signals that arrive after it starts. The count is looked at first, or a
    // signal already received would cost two seconds and fail the test.
    ASSERT_TRUE(changed.count() > 0 || changed.wait(2000));
    // The loss leaves the default warehouse (2000 - 1000) and the reserve keeps its 500, so the
    // line shows 1500.
    EXPECT_EQ(InventoryService::stockRowsOf(*query)[2].quantity, 1500);
}

TEST_F(StockOperationsTest, TheMovementListIsTheEstablishmentsNewestFirst)
{
    const QDateTime first(QDate(2026, 5, 1), QTime(8, 0));
    {
        // The block ends this clock before the next one starts. The minute between them gives the
        // two entries distinct dates, so the expected order is clear.
        const FixedClock clock(first);
        m_service->receive(m_keeper, m_product, 1000, 250, QStringLiteral("premier"));
    }
    {
        const FixedClock clock(first.addSecs(60));
        m_service->receive(m_keeper, m_other, 1000, 900, QStringLiteral("second"));
    }
    const std::unique_ptr<WatchedQuery> query(m_service->watchMovements(m_shop, nullptr));
    const auto movements = InventoryService::movementsOf(*query);
    ASSERT_EQ(movements.size(), 2u);
    // Recorded last and listed first. The two entries concern different products, so the list
    // covers the whole shop.
    EXPECT_EQ(movements[0].notes, QStringLiteral("second"));
    EXPECT_EQ(movements[1].notes, QStringLiteral("premier"));
    // An id that belongs to no shop gives an empty list and no error, which also shows that the
    // rows are filtered by establishment.
    const std::unique_ptr<WatchedQuery> elsewhere(m_service->watchMovements(newId(), nullptr));
    EXPECT_TRUE(InventoryService::movementsOf(*elsewhere).empty());
}

} // namespace
