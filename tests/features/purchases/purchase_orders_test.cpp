// Purchase orders: the line arithmetic, the number, the validation order, receipts in parts
// and in full with their stock movements, the last-cost rule, the list and the detail, and
// refusals that leave the database as it was.

#include "purchases_test.h"

#include "support/fixed_clock.h"
#include "support/folded_search.h"

#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/money.h"

#include <QRegularExpression>

namespace {

// Adds nothing to its base; it gives these tests a suite name of their own.
class PurchaseOrdersTest : public PurchasesTest
{
};

// Pure arithmetic, so it uses plain TEST and needs no database. The quantity is in thousandths:
// 2500 at 1999 is 2500 × 1999 / 1000 = 4997.5, which becomes 4998.
TEST(PurchaseValues, LineValueRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(lineValue(2500, 1999), 4998);  // 4997.5
    EXPECT_EQ(lineValue(1500, 333), 500);    // 499.5
    // 166.5 rounds up to 167. Half a unit received twice would thus give 334 if each part were
    // rounded alone, the trap the partial receipt test below guards against.
    EXPECT_EQ(lineValue(500, 333), 167);
    EXPECT_EQ(lineValue(1000, 0), 0);
}

TEST_F(PurchaseOrdersTest, AnOrderIsNumberedTotalledAndStoredWithItsLines)
{
    // Freezes the date, because the purchase number carries the year.
    FixedClock clock(QDateTime(QDate(2026, 4, 2), QTime(10, 15)));
    // The padded note and the blank invoice reference are deliberate: the first must come back
    // trimmed and the second as no value at all.
    const Purchase first = m_service->createOrder(m_session, { { m_rice, 2500, 1999 }, { m_oil, 1000, 4000 } },
                                                  QStringLiteral("  Livraison lundi  "), m_supplier,
                                                  { .dueDate = QDateTime(QDate(2026, 5, 2), QTime(0, 0)),
                                                    .supplierInvoiceRef = QStringLiteral("   ") });
    EXPECT_EQ(first.purchaseNumber, QStringLiteral("ACH-2026-P01-000001"));
    EXPECT_EQ(first.status, PurchaseStatus::ordered);
    // The total adds the lines after each has been rounded: 4998 + 4000.
    EXPECT_EQ(first.totalAmount, 8998);
    EXPECT_EQ(first.subtotal, 8998);
    EXPECT_EQ(first.warehouseId, m_warehouse);
    EXPECT_EQ(first.notes, QStringLiteral("Livraison lundi"));
    EXPECT_EQ(first.supplierInvoiceRef, std::nullopt);
    // Ordering alone gives no received value; that only grows with receipts.
    EXPECT_EQ(first.receivedAmount, 0);
    EXPECT_EQ(first.userId, m_session.user.id);

    const std::vector<PurchaseItem> items = itemsOf(first.id);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].productNameSnapshot, QStringLiteral("Riz 25 kg"));
    EXPECT_EQ(items[0].lineTotal, 4998);
    EXPECT_EQ(items[1].lineTotal, 4000);
    EXPECT_EQ(stockOf(m_rice), 0);  // an order moves no stock
    // The entity id in the condition ties the entry to this order, and the count shows it is
    // logged once.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'purchase_ordered' AND entity_id = ?"), { first.id }), 1);

    const Purchase second = orderOfTenThousand();
    // The sequence goes on from the first order: 000002 follows 000001.
    EXPECT_EQ(second.purchaseNumber, QStringLiteral("ACH-2026-P01-000002"));
}

// Where an input has several faults, the expected message tells which check comes first.
TEST_F(PurchaseOrdersTest, RefusesBadOrdersInTheirOrderAndWritesNothing)
{
    const QString foreignShop = seedEstablishment();
    const QString foreignSupplier = addSupplier(foreignShop, QStringLiteral("Ailleurs"));
    const QString inactive = addSupplier(m_shop, QStringLiteral("Dormant"), false);
    const QString foreignProduct = addProduct(QStringLiteral("Autre"), 10, true, foreignShop);
    struct Case {
        std::vector<PurchaseLineInput> lines;
        QString supplier;
        QString message;
    };
    // The first case pairs an empty order with an unknown supplier, and the lines are refused
    // first. The second has a negative cost on one line and a zero quantity on the other, and the
    // cost wins. In the last, one good line does not save an order that holds another shop's
    // product.
    const Case cases[] = {
        { {}, QStringLiteral("nobody"), QStringLiteral("La commande ne contient aucune ligne.") },
        { { { m_rice, 1000, -1 }, { m_oil, 0, 10 } }, m_supplier, QStringLiteral("Les coûts ne peuvent pas être négatifs.") },
        { { { m_rice, 0, 10 } }, m_supplier, QStringLiteral("Les quantités doivent être positives.") },
        // Duplicates are refused before the supplier is read.
        { { { m_rice, 1000, 10 }, { m_rice, 1000, 10 } }, QStringLiteral("nobody"),
          QStringLiteral("Un même produit apparaît sur plusieurs lignes.") },
        { { { m_rice, 1000, 10 } }, foreignSupplier, QStringLiteral("Fournisseur introuvable.") },
        { { { m_rice, 1000, 10 } }, inactive, QStringLiteral("Ce fournisseur est désactivé.") },
        { { { m_rice, 1000, 10 }, { foreignProduct, 1000, 10 } }, m_supplier, QStringLiteral("Produit introuvable.") },
    };
    // One snapshot serves all cases: if any refused order left a trace, the comparison after the
    // loop would fail.
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf<ValidationException>(
                      [&] { m_service->createOrder(m_session, c.lines, QString(), c.supplier); }),
                  c.message);
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PurchaseOrdersTest, PermissionsAreCheckedFirst)
{
    AppSession creator = m_session;
    // Keeps only the right to create, which is enough to order but not to receive.
    creator.permissions = { QStringLiteral("purchases.create") };
    const DatabaseSnapshot before = snapshot();
    // Asking for receipt along with the order needs both rights, and the missing one refuses the
    // call.
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>([&] {
                  m_service->createOrder(creator, { { m_rice, 1000, 10 } }, QString(), m_supplier, { .receiveNow = true });
              }),
              QStringLiteral("Action non autorisée (purchases.validate)."));
    // The same session can place the order without receiveNow, so the refusal above came from the
    // receipt and not from ordering.
    const Purchase ordered = m_service->createOrder(creator, { { m_rice, 1000, 10 } }, QString(), m_supplier);
    const DatabaseSnapshot afterOrder = snapshot();
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->receive(creator, ordered.id, { { itemsOf(ordered.id)[0].id, 1000 } }); }),
              QStringLiteral("Action non autorisée (purchases.validate)."));
    EXPECT_EQ(snapshot(), afterOrder);
    // Confirms that a written order does change the snapshot; without this, the equality checks
    // would prove little.
    EXPECT_NE(before, afterOrder);
}

TEST_F(PurchaseOrdersTest, PartialThenFullReceiptMovesStockAndStatus)
{
    // One unit at 333 and two at 4000, so the full order is worth 8333. The odd price makes half a
    // unit fall on a rounding boundary.
    const Purchase ordered = order({ { m_rice, 1000, 333 }, { m_oil, 2000, 4000 } });
    const std::vector<PurchaseItem> items = itemsOf(ordered.id);

    // A zero entry is dropped; the rest is received.
    Purchase after = m_service->receive(m_session, ordered.id, { { items[0].id, 500 }, { items[1].id, 0 } });
    EXPECT_EQ(after.status, PurchaseStatus::partiallyReceived);
    // Half a unit at 333 is 166.5, rounded to 167.
    EXPECT_EQ(after.receivedAmount, 167);
    EXPECT_EQ(stockOf(m_rice), 500);
    EXPECT_EQ(stockOf(m_oil), 0);

    after = m_service->receive(m_session, ordered.id, { { items[0].id, 500 }, { items[1].id, 2000 } });
    EXPECT_EQ(after.status, PurchaseStatus::received);
    // Valued on the cumulative quantity: 333 for the whole unit, not 167 + 167.
    EXPECT_EQ(after.receivedAmount, 333 + 8000);
    EXPECT_EQ(stockOf(m_rice), 1000);
    EXPECT_EQ(stockOf(m_oil), 2000);

    // Ordered by rowid to follow the order of insertion, which the index used below depends on.
    const std::vector<StockMovement> movements = m_database->stockMovements().select(
        QStringLiteral("reference_id = ?"), { ordered.id }, QStringLiteral("rowid"));
    // Two receipts of two entries each give three movements and not four, since the zero entry
    // writes none.
    ASSERT_EQ(movements.size(), 3u);
    for (const StockMovement& movement : movements) {
        EXPECT_EQ(movement.movementType, MovementType::purchase);
        EXPECT_EQ(movement.referenceType, ReferenceType::purchase);
        EXPECT_EQ(movement.warehouseId, m_warehouse);
        EXPECT_EQ(movement.notes, ordered.purchaseNumber);
    }
    // The movement carries the cost of a whole unit, not the value of the half unit that was
    // moved.
    EXPECT_EQ(movements[0].unitCost, 333);

    const DatabaseSnapshot before = snapshot();
    // Even a thousandth of a unit is refused, and with the status message: once the purchase is
    // received, its state is what answers, not the remaining quantity.
    EXPECT_EQ(businessRefusalOf([&] { m_service->receive(m_session, ordered.id, { { items[0].id, 1 } }); }),
              QStringLiteral("Cet achat ne peut plus être réceptionné."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PurchaseOrdersTest, ReceiveNowCreatesAndReceivesTogether)
{
    // The last argument makes the product non-stockable, and its price starts at 0 so that the
    // change to 1500 below is visible.
    const QString service = addProduct(QStringLiteral("Transport"), 0, false);
    const Purchase received = order({ { m_rice, 2500, 1999 }, { service, 1000, 1500 } }, true);
    EXPECT_EQ(received.status, PurchaseStatus::received);
    // Received in full at once, both amounts are 4998 + 1500 = 6498.
    EXPECT_EQ(received.receivedAmount, received.totalAmount);
    EXPECT_EQ(stockOf(m_rice), 2500);
    // A service line is received without any movement, and takes the last cost as well.
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("product_id = ?"), { service }), 0);
    EXPECT_EQ(m_database->products().findById(service)->purchasePrice, 1500);
    for (const PurchaseItem& item : itemsOf(received.id))
        EXPECT_EQ(item.quantityReceived, item.quantityOrdered);
}

TEST_F(PurchaseOrdersTest, TheLastCostRuleUpdatesThePriceOnceAndAuditsIt)
{
    // The rice is ordered at 2100 while its stored price is 1999, so the first receipt has a
    // change to make.
    const Purchase ordered = order({ { m_rice, 2000, 2100 } });
    const QString line = itemsOf(ordered.id)[0].id;
    m_service->receive(m_session, ordered.id, { { line, 1000 } });
    EXPECT_EQ(m_database->products().findById(m_rice)->purchasePrice, 2100);
    // The second half arrives at the same cost. The price is already 2100, so there is nothing to
    // update and no second audit entry.
    m_service->receive(m_session, ordered.id, { { line, 1000 } });
    const std::vector<AuditLog> audits =
        m_database->auditLogs().select(QStringLiteral("action = 'cost_update' AND entity_id = ?"), { m_rice });
    ASSERT_EQ(audits.size(), 1u);
    // Compared as exact text, so a further key or other spacing in the stored JSON would fail the
    // test.
    EXPECT_EQ(audits[0].oldValues, QStringLiteral("{\"purchase_price\":1999}"));
    EXPECT_EQ(audits[0].newValues, QStringLiteral("{\"purchase_price\":2100}"));
}

TEST_F(PurchaseOrdersTest, RefusedReceiptsLeaveEverythingAsItWas)
{
    const Purchase ordered = order({ { m_rice, 1000, 10 }, { m_oil, 1000, 10 } });
    // Supplies a line id that exists but belongs to another purchase, to show that lines are
    // looked up within the purchase being received.
    const Purchase other = orderOfTenThousand();
    const std::vector<PurchaseItem> items = itemsOf(ordered.id);
    struct Case {
        PurchaseQuantities quantities;
        QString message;
    };
    // An empty list and a list of zeros get the same answer, since zero entries are dropped before
    // the check. In the last case 1001 exceeds the 1000 ordered by a single thousandth.
    const Case cases[] = {
        { {}, QStringLiteral("Aucune quantité à réceptionner.") },
        { { { items[0].id, 0 } }, QStringLiteral("Aucune quantité à réceptionner.") },
        { { { items[0].id, 500 }, { itemsOf(other.id)[0].id, 500 } }, QStringLiteral("Ligne de commande introuvable.") },
        { { { items[0].id, -1 } }, QStringLiteral("Les quantités reçues doivent être positives.") },
        // The first entry is received before the second is refused, and undone with it.
        { { { items[0].id, 1000 }, { items[1].id, 1001 } },
          QStringLiteral("Quantité reçue supérieure au reste à recevoir pour « Huile 5 L ».") },
    };
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->receive(m_session, ordered.id, c.quantities); }),
                  c.message);
    }
    // Covers the last case above all: had its first entry not been rolled back, the stock, the
    // line and the purchase would differ here.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PurchaseOrdersTest, APurchaseWithoutWarehouseReceivesIntoTheDefaultOne)
{
    const Purchase ordered = orderOfTenThousand();
    PurchasesCompanion noWarehouse;
    // Assigning an empty optional writes NULL to the column, whereas a field that is never
    // assigned stays out of the update.
    noWarehouse.warehouseId = std::optional<QString>();
    m_database->purchases().update(noWarehouse, QStringLiteral("id = ?"), { ordered.id });
    m_service->receive(m_session, ordered.id, { { itemsOf(ordered.id)[0].id, 1000 } });
    // With no warehouse on the purchase, the movement must land in the shop's default one, which
    // is the fixture's m_warehouse.
    EXPECT_EQ(m_database->stockMovements().select(QStringLiteral("reference_id = ?"), { ordered.id })[0].warehouseId,
              m_warehouse);
}

TEST_F(PurchaseOrdersTest, AnotherShopsPurchaseIsNotFoundByAnyOperation)
{
    const Purchase ordered = orderOfTenThousand();
    // The stranger gets the same permissions in another shop, so no refusal below can come from a
    // missing right.
    AppSession stranger = seedSession(*m_database, QStringLiteral("Gérant"), m_session.permissions);
    const QString line = itemsOf(ordered.id)[0].id;
    const DatabaseSnapshot before = snapshot();
    // The last entry asks for an unknown id from the right shop and must read the same as the
    // others, so the answer does not reveal that a purchase exists elsewhere.
    const std::function<void()> operations[] = {
        [&] { m_service->detail(stranger, ordered.id); },
        [&] { m_service->receive(stranger, ordered.id, { { line, 1000 } }); },
        [&] { m_service->pay(stranger, ordered.id, 100, m_transfer, QString()); },
        [&] { m_service->refund(stranger, ordered.id, 100, m_transfer, QString()); },
        [&] { m_service->returnItems(stranger, ordered.id, { { line, 1000 } }, QStringLiteral("Abîmé")); },
        [&] { m_service->cancel(stranger, ordered.id, QStringLiteral("Erreur")); },
        [&] { m_service->detail(m_session, QStringLiteral("unknown")); },
    };
    for (const auto& operation : operations)
        EXPECT_EQ(businessRefusalOf(operation), QStringLiteral("Achat introuvable."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PurchaseOrdersTest, DetailReadsLinesByNameAndPaymentsByDate)
{
    FixedClock clock(QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
    // Rice is entered first, so finding the oil at index 0 below shows that the detail sorts by
    // name and not by entry.
    const Purchase ordered = order({ { m_rice, 1000, 3000 }, { m_oil, 1000, 4000 } }, true);
    m_service->pay(m_session, ordered.id, 1000, m_transfer, QStringLiteral(" VIR-1 "));
    // Moves the clock between the payments, because two made at the same instant would have no
    // defined order by date.
    clock.fixAt(QDateTime(QDate(2026, 4, 3), QTime(10, 0)));
    m_service->pay(m_session, ordered.id, 500, m_transfer, QString());

    const PurchaseDetail detail = m_service->detail(m_session, ordered.id);
    EXPECT_EQ(detail.supplier.id, m_supplier);
    ASSERT_EQ(detail.items.size(), 2u);
    EXPECT_EQ(detail.items[0].productNameSnapshot, QStringLiteral("Huile 5 L"));
    ASSERT_EQ(detail.payments.size(), 2u);
    EXPECT_EQ(detail.payments[0].first.amount, 1000);
    // The reference was typed with spaces around it and is stored trimmed; the empty one of the
    // second payment becomes no value.
    EXPECT_EQ(detail.payments[0].first.transactionReference, QStringLiteral("VIR-1"));
    EXPECT_EQ(detail.payments[0].second.name, QStringLiteral("Virement"));
    EXPECT_EQ(detail.payments[1].first.transactionReference, std::nullopt);
}

TEST_F(PurchaseOrdersTest, TheListFiltersBySearchStatusAndSupplierNewestFirst)
{
    // Each purchase gets its own day, which makes newest first a single possible order: c, b, a.
    FixedClock clock(QDateTime(QDate(2026, 4, 2), QTime(10, 0)));
    const QString other = addSupplier(m_shop, QStringLiteral("SOCIÉTÉ ALPHA"));
    const Purchase a = orderOfTenThousand();
    clock.fixAt(QDateTime(QDate(2026, 4, 3), QTime(10, 0)));
    const Purchase b = m_service->createOrder(m_session, { { m_oil, 1000, 10 } }, QString(), other,
                                              { .supplierInvoiceRef = QStringLiteral("FAC-77") });
    clock.fixAt(QDateTime(QDate(2026, 4, 4), QTime(10, 0)));
    const Purchase c = order({ { m_oil, 1000, 10 } }, true);

    auto ids = [&](const QString& search, std::optional<QString> status, std::optional<QString> supplier) {
        // The query is created with no Qt parent, so the unique_ptr is its only owner and frees it
        // after each search.
        std::unique_ptr<WatchedQuery> query(m_service->watchPurchases(m_shop, search, status, supplier, nullptr));
        QStringList found;
        for (const PurchaseListRow& row : PurchaseService::rowsOf(*query))
            found << row.purchase.id;
        return found;
    };
    // A search made of blanks filters nothing, just like an empty one.
    EXPECT_EQ(ids(QStringLiteral("   "), std::nullopt, std::nullopt), (QStringList { c.id, b.id, a.id }));
    // Lower case finds the capitals of the supplier's name. The next two searches match part of
    // the invoice reference and part of the purchase number.
    EXPECT_EQ(ids(QStringLiteral("alpha"), std::nullopt, std::nullopt), (QStringList { b.id }));
    EXPECT_EQ(ids(QStringLiteral("FAC-7"), std::nullopt, std::nullopt), (QStringList { b.id }));
    EXPECT_EQ(ids(QStringLiteral("000001"), std::nullopt, std::nullopt), (QStringList { a.id }));
    // The filters add up: b is also ordered but from the other supplier, and c has this status no
    // longer because it was received.
    EXPECT_EQ(ids(QString(), PurchaseStatus::ordered, m_supplier), (QStringList { a.id }));
    // Each condition holds for some purchase, c being received and b coming from this supplier,
    // but for none at once.
    EXPECT_EQ(ids(QString(), PurchaseStatus::received, other), QStringList {});

    std::unique_ptr<WatchedQuery> query(m_service->watchPurchases(m_shop, QString(), std::nullopt, other, nullptr));
    EXPECT_EQ(PurchaseService::rowsOf(*query).at(0).supplierName, QStringLiteral("SOCIÉTÉ ALPHA"));
}

// Found by the supplier's name, folded on both sides.
TEST_F(PurchaseOrdersTest, TheListSearchFoldsCapitalsAndAccents)
{
    // Maps each order to the name it was made for, so that results, which come back as purchases,
    // can be compared as names.
    QHash<QString, QString> supplierOf;
    for (const QString& name : foldedSearchNames()) {
        const QString supplier = addSupplier(m_shop, name);
        // One order per supplier, so a name appears in the results at most once.
        supplierOf.insert(m_service->createOrder(m_session, { { m_oil, 1000, 10 } }, QString(), supplier, {}).id, name);
    }
    // The callback runs a fresh query for each typed text and returns the names found; the helper
    // holds the expected matches.
    expectFoldedSearches([&](const QString& typed) {
        std::unique_ptr<WatchedQuery> query(m_service->watchPurchases(m_shop, typed, std::nullopt, std::nullopt, nullptr));
        QStringList names;
        for (const PurchaseListRow& row : PurchaseService::rowsOf(*query))
            names << supplierOf.value(row.purchase.id);
        return names;
    });
}

} // namespace
