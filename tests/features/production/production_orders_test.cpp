// Production orders: planning, starting, completion with its stock movements and frozen costs,
// cancellation, the detail, the shortages of the open orders and the refusals.

#include "production_test.h"

#include "support/fixed_clock.h"

#include "core/database/database_error.h"
#include "core/database/watched_query.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Takes production orders through planning, start, completion and cancellation, and checks order
// lines, stock movements, balances and audit entries after each step. An order needs an active
// bill, so the set-up saves the standard one; planning scales it and copies its costs, and
// completion turns the lines into stock movements. Some rules are tested twice, through the
// service and with direct SQL, because the database also protects closed orders. Quantities are in
// thousandths. Refused calls are compared with a snapshot taken just before them.
class ProductionOrdersTest : public ProductionTest
{
protected:
    void SetUp() override
    {
        ProductionTest::SetUp();
        saveStandardBom();
    }

    // Reads the rows again on each call, so a test sees the state after the latest service call
    // and not a copy held from before it.
    std::vector<ProductionOrderItem> itemsOf(const QString& orderId)
    {
        return m_database->productionOrderItems().select(QStringLiteral("order_id = ?"), { orderId }, QStringLiteral("rowid"));
    }

    // The line of `orderId` that consumes `componentId`.
    ProductionOrderItem lineOf(const QString& orderId, const QString& componentId)
    {
        for (const ProductionOrderItem& item : itemsOf(orderId))
            if (item.componentId == componentId)
                return item;
        // Throwing makes a missing line fail the test at once, where an empty item would let later
        // checks compare zeros.
        throw std::logic_error("no such line");
    }

    // Movements are tied to the order by reference_id and come in the order they were written, so
    // the last one is the latest.
    std::vector<StockMovement> movementsOf(const QString& orderId)
    {
        return m_database->stockMovements().select(QStringLiteral("reference_id = ?"), { orderId }, QStringLiteral("rowid"));
    }
};

TEST_F(ProductionOrdersTest, PlanningScalesTheBillAndNumbersTheOrder)
{
    // Fixed before the order is planned, so the year expected in the reference does not depend on
    // the day the test runs.
    const FixedClock clock(QDateTime(QDate(2025, 6, 1), QTime(9, 0)));
    const ProductionOrder order = planStandard();
    EXPECT_EQ(order.reference, QStringLiteral("OF-2025-P01-000001"));
    EXPECT_EQ(order.status, QStringLiteral("planned"));
    EXPECT_EQ(order.warehouseId, m_warehouse);
    // The costs of the bill are per batch of 10 units, so 25 units take 2.5 times as much: 5000
    // gives 12500 and 1000 gives 2500. The material cost stays 0 until the order is completed.
    EXPECT_EQ(order.laborCost, 12500);
    EXPECT_EQ(order.overheadCost, 2500);
    EXPECT_EQ(order.materialCost, 0);
    const ProductionOrderItem m = lineOf(order.id, m_m);
    const ProductionOrderItem n = lineOf(order.id, m_n);
    // Scaled the same way: 2000 × 25000 / 10000 = 5000 of M and 500 × 25000 / 10000 = 1250 of N.
    // The line also keeps the material's price at planning time.
    EXPECT_EQ(m.plannedQuantity, 5000);
    EXPECT_EQ(m.unitCost, 1500);
    EXPECT_EQ(n.plannedQuantity, 1250);
    EXPECT_EQ(n.unitCost, 300);
    EXPECT_TRUE(movementsOf(order.id).empty());
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'production_planned' AND entity_id = ?"), { order.id }), 1);
}

TEST_F(ProductionOrdersTest, PlanningRefusalsWriteNothing)
{
    const QString unmade = addProduct(QStringLiteral("Sirop"), 0);
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        QString day;
        QString product;
        qint64 quantity;
        QString message;
    };
    // "2026-02-31" has the right form but is not in the calendar, so checking the pattern alone
    // would let it through.
    const std::vector<Case> cases {
        { "zero quantity", QStringLiteral("2026-03-10"), m_finished, 0, QStringLiteral("Quantité à produire invalide.") },
        { "not a day", QStringLiteral("2026-02-31"), m_finished, 1000, QStringLiteral("Date invalide.") },
        { "no bill", QStringLiteral("2026-03-10"), unmade, 1000,
          QStringLiteral("Ce produit n'a pas de nomenclature : définissez ses matières d'abord.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->createOrder(m_session, QString(), c.day, c.product, c.quantity); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // Another shop's bill does not plan here.
    const AppSession otherShop = seedSession(*m_database, QStringLiteral("Chef"), allRights());
    // The other shop gets a warehouse, so that the missing bill is what stops the order.
    addWarehouse(otherShop.establishment.id);
    EXPECT_EQ(businessRefusalOf([&] { m_service->createOrder(otherShop, QString(), QStringLiteral("2026-03-10"), m_finished, 1000); }),
              QStringLiteral("Ce produit n'a pas de nomenclature : définissez ses matières d'abord."));
}

TEST_F(ProductionOrdersTest, CompletionConsumesMaterialsAndEntersTheOutputAtItsCost)
{
    addStock(m_m, 5000);
    addStock(m_n, 2000);
    const ProductionOrder planned = planStandard();
    // An empty consumption list means that the planned quantities were used: 5000 of M and 1250 of
    // N, which costs 7500 + 375 = 7875. Only 24 of the 25 planned units came out, and the whole
    // cost is spread over those 24.
    const ProductionOrder done = m_service->complete(m_session, planned.id, {}, 12500, 2500, 24000);

    EXPECT_EQ(done.status, QStringLiteral("done"));
    EXPECT_EQ(done.materialCost, 7875);
    EXPECT_EQ(done.unitCost, 953); // 22 875 000 / 24 000 = 953,125
    EXPECT_EQ(done.producedQuantity, 24000);
    EXPECT_TRUE(done.startedAt.has_value());
    EXPECT_TRUE(done.completedAt.has_value());
    // M ends at exactly 0, which the stock rule accepts.
    EXPECT_EQ(balance(m_m), 0);
    EXPECT_EQ(balance(m_n), 750);
    EXPECT_EQ(balance(m_finished), 24000);
    // Completion also sets the purchase price of the finished product to the order's unit cost.
    EXPECT_EQ(product(m_finished).purchasePrice, 953);

    const std::vector<StockMovement> movements = movementsOf(planned.id);
    // One movement out per material and one in for the product, which is written last.
    ASSERT_EQ(movements.size(), 3u);
    for (const StockMovement& movement : movements)
        EXPECT_EQ(movement.notes, std::optional<QString>(planned.reference));
    EXPECT_EQ(movements.back().movementType, QStringLiteral("production_in"));
    EXPECT_EQ(movements.back().unitCost, 953);
    EXPECT_EQ(lineOf(planned.id, m_m).consumedQuantity, 5000);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'production_completed' AND entity_id = ?"), { planned.id }), 1);

    // The costs of a finished order are frozen by the database, and the order is closed.
    for (const char* column : { "labor_cost", "material_cost", "unit_cost", "produced_quantity" }) {
        SCOPED_TRACE(column);
        // Direct SQL goes past the service, so the refusal comes from the database. Each column is
        // tried alone to show that it is protected by itself. Its name is put into the text
        // because SQL parameters stand for values, not for column names.
        EXPECT_EQ(refusalOf([&] {
                      m_database->customStatement(QStringLiteral("UPDATE production_orders SET %1 = 1 WHERE id = ?").arg(QLatin1String(column)),
                                                  { planned.id });
                  }),
                  QStringLiteral("Les coûts d'un ordre terminé sont figés."));
    }
    // A write that names only the columns it changes passes; one that names every column, costs
    // included, is refused even with the same values.
    TrackedWrites writes(*m_database);
    ProductionOrdersCompanion notes;
    notes.notes = std::optional<QString>(QStringLiteral("Contrôlé"));
    EXPECT_NO_THROW(writes.update(m_database->productionOrders(), planned.id, notes, m_session.deviceId, QStringLiteral("production_order")));
    EXPECT_EQ(refusalOf([&] {
                  writes.update(m_database->productionOrders(), planned.id, order(planned.id).toCompanion(), m_session.deviceId,
                                QStringLiteral("production_order"));
              }),
              QStringLiteral("Les coûts d'un ordre terminé sont figés."));

    // Taken after the permitted change to the notes, so that change does not count as a
    // difference.
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->cancel(m_session, planned.id, QStringLiteral("Erreur")); }),
              QStringLiteral("Cet ordre est clôturé."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->complete(m_session, planned.id, {}, 0, 0, 1000); }),
              QStringLiteral("Cet ordre est clôturé."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ProductionOrdersTest, ReportedConsumptionReplacesThePlannedOne)
{
    addStock(m_m, 9000);
    addStock(m_n, 2000);
    const ProductionOrder planned = planStandard();
    const QString m = lineOf(planned.id, m_m).id;
    const QString n = lineOf(planned.id, m_n).id;
    // N not consumed at all; M named twice, the later value counts.
    const ProductionOrder done = m_service->complete(m_session, planned.id, { { m, 1000 }, { n, 0 }, { m, 5000 } }, 12500, 2500, 24000);
    // The two entries for M are not added up: 5 × 1500 = 7500, and the balance is 9000 − 5000 =
    // 4000.
    EXPECT_EQ(done.materialCost, 7500);
    EXPECT_EQ(balance(m_n), 2000);
    EXPECT_EQ(balance(m_m), 4000);
    EXPECT_EQ(lineOf(planned.id, m_n).consumedQuantity, 0);
    // One movement for M and one for the product. A material reported as 0 keeps its line with a
    // zero consumption but gets no stock movement.
    EXPECT_EQ(movementsOf(planned.id).size(), 2u);
}

TEST_F(ProductionOrdersTest, RefusedCompletionsChangeNothing)
{
    // One unit short of the 5000 that the order plans, while N is sufficient. The first case
    // therefore fails on M alone, and the snapshot shows that N was not taken out either.
    addStock(m_m, 4000);
    addStock(m_n, 2000);
    const ProductionOrder planned = planStandard();
    const QString m = lineOf(planned.id, m_m).id;
    struct Case {
        const char* name;
        std::vector<ConsumptionInput> consumption;
        qint64 labor;
        qint64 produced;
        QString message;
    };
    const std::vector<Case> cases {
        { "too little of M", {}, 12500, 24000, QStringLiteral("Stock insuffisant pour « Fleurs de bissap » : 4 disponible(s).") },
        { "nothing produced", {}, 12500, 0, QStringLiteral("Quantité produite invalide.") },
        { "negative labour", {}, -1, 24000, QStringLiteral("Coûts invalides.") },
        { "negative consumption", { { m, -1 } }, 12500, 24000, QStringLiteral("Consommation invalide.") },
        { "line of no order", { { newId(), 1000 } }, 12500, 24000, QStringLiteral("Consommation invalide.") },
    };
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The produced quantity and the costs vary by case while the overhead stays at 0, so each
        // message can be traced to the one value that is wrong.
        EXPECT_EQ(businessRefusalOf([&] { m_service->complete(m_session, planned.id, c.consumption, c.labor, 0, c.produced); }),
                  c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(ProductionOrdersTest, StartAndCancellation)
{
    const ProductionOrder planned = planStandard();
    // Starting records the status and the time but moves no stock: the order has no movements even
    // after it is cancelled from this state.
    m_service->start(m_session, planned.id);
    EXPECT_EQ(order(planned.id).status, QStringLiteral("in_progress"));
    EXPECT_TRUE(order(planned.id).startedAt.has_value());
    EXPECT_EQ(businessRefusalOf([&] { m_service->start(m_session, planned.id); }), QStringLiteral("Cet ordre n'est plus planifié."));
    // Spaces alone do not count as a reason, and the order stays in progress, so the next call can
    // still cancel it.
    EXPECT_EQ(businessRefusalOf([&] { m_service->cancel(m_session, planned.id, QStringLiteral("   ")); }),
              QStringLiteral("Le motif est obligatoire."));

    m_service->cancel(m_session, planned.id, QStringLiteral("  Panne du broyeur "));
    const ProductionOrder cancelled = order(planned.id);
    EXPECT_EQ(cancelled.status, QStringLiteral("cancelled"));
    EXPECT_EQ(cancelled.cancelReason, std::optional<QString>(QStringLiteral("Panne du broyeur")));
    EXPECT_TRUE(movementsOf(planned.id).empty());
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'production_cancelled' AND entity_id = ?"), { planned.id }), 1);
    EXPECT_EQ(businessRefusalOf([&] { m_service->complete(m_session, planned.id, {}, 0, 0, 1000); }), QStringLiteral("Cet ordre est clôturé."));
    // The database keeps a final status whatever writes to it.
    EXPECT_EQ(refusalOf([&] {
                  m_database->customStatement(QStringLiteral("UPDATE production_orders SET status = 'planned' WHERE id = ?"), { planned.id });
              }),
              QStringLiteral("Cet ordre de fabrication est clôturé."));
}

TEST_F(ProductionOrdersTest, AnotherShopsOrderIsNotFound)
{
    const ProductionOrder planned = planStandard();
    // A user with all the rights in another shop, so the refusals below depend on the order's
    // establishment and not on permissions. An id that does not exist gets the same answer, which
    // does not tell the two apart.
    const AppSession otherShop = seedSession(*m_database, QStringLiteral("Chef"), allRights());
    const QString notFound = QStringLiteral("Ordre de fabrication introuvable.");
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->start(otherShop, planned.id); }), notFound);
    EXPECT_EQ(businessRefusalOf([&] { m_service->cancel(otherShop, planned.id, QStringLiteral("Motif")); }), notFound);
    EXPECT_EQ(businessRefusalOf([&] { m_service->complete(otherShop, planned.id, {}, 0, 0, 1000); }), notFound);
    EXPECT_EQ(businessRefusalOf([&] { m_service->detail(otherShop, planned.id); }), notFound);
    EXPECT_EQ(businessRefusalOf([&] { m_service->detail(m_session, newId()); }), notFound);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ProductionOrdersTest, DetailAndShortagesCompareNeedsWithStock)
{
    addStock(m_m, 5000);
    // 15 units plan 3 000 of M each; two such orders need 6 000.
    const ProductionOrder first = planStandard(15000);
    ProductionOrderView view = m_service->detail(m_session, first.id);
    ASSERT_EQ(view.lines.size(), 2u);
    EXPECT_EQ(view.lines[0].component.id, m_m); // by material name
    EXPECT_EQ(view.lines[0].available, 5000);
    EXPECT_EQ(view.lines[1].available, 0);
    // The view is edited in memory to test the limit: stock equal to the need is no shortage, and
    // one thousandth less is. The first line has 5000 for 3000, so the second one decides.
    view.lines[1].available = view.lines[1].item.plannedQuantity;
    EXPECT_FALSE(view.hasShortage());
    view.lines[1].available -= 1;
    EXPECT_TRUE(view.hasShortage());

    // Each order alone is covered for M, but the shortages add up the needs of all open orders per
    // material: 2 × 3000 = 6000 against 5000.
    planStandard(15000);
    std::vector<ShortageEntry> shortages = m_service->shortages(m_shop);
    ASSERT_EQ(shortages.size(), 2u);
    EXPECT_EQ(shortages[0].component.id, m_m);
    EXPECT_EQ(shortages[0].needed, 6000);
    EXPECT_EQ(shortages[0].available, 5000);
    EXPECT_EQ(shortages[1].component.id, m_n);

    // Brings M to 6000 and N to 1500, exactly what the two orders need together, and the list is
    // empty again.
    addStock(m_m, 1000);
    addStock(m_n, 1500);
    EXPECT_TRUE(m_service->shortages(m_shop).empty());
    EXPECT_TRUE(m_service->shortages(seedEstablishment()).empty());
}

TEST_F(ProductionOrdersTest, WatchedListByStatusLatestDayFirst)
{
    const ProductionOrder early = m_service->createOrder(m_session, QString(), QStringLiteral("2026-03-01"), m_finished, 1000);
    const ProductionOrder late = m_service->createOrder(m_session, QString(), QStringLiteral("2026-03-20"), m_finished, 1000);
    // Has the latest day of the three, so it would head the list if the status filter let it
    // through.
    const ProductionOrder cancelled = m_service->createOrder(m_session, QString(), QStringLiteral("2026-03-25"), m_finished, 1000);
    m_service->cancel(m_session, cancelled.id, QStringLiteral("Doublon"));
    // No parent is given, so the test deletes the query itself, after the rows have been copied
    // out of it.
    WatchedQuery* open = m_service->watchOrders(m_shop, { QStringLiteral("planned"), QStringLiteral("in_progress") }, nullptr);
    const std::vector<OrderListRow> rows = ProductionService::orderRowsOf(*open);
    delete open;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first.id, late.id);
    EXPECT_EQ(rows[1].first.id, early.id);
    EXPECT_EQ(rows[0].second.id, m_finished);
}

} // namespace
