// Part and labour lines: prices, the discount rule and its rounding, stock effects by status,
// the issued part's fixed quantity, cancellations with their returns, lot-tracked parts.

#include "workshop_test.h"

#include "core/database/generated/pharmacy_tables.h"

namespace {

// Adds nothing to WorkshopTest; the name of its own makes these tests a suite that can be run
// alone. The service, the session and the two products m_part and m_labour come from the base.
class LinesTest : public WorkshopTest
{
};

// Quantities are in thousandths, so 1000 is one unit. A price of std::nullopt leaves the choice to
// the service: 1200 for the product with a promotion although its sale price is 1500, and 5000 for
// m_part. A typed price, here 900, wins over both.
TEST_F(LinesTest, ABlankPriceTakesThePromotionElseTheSalePrice)
{
    const QString promoted = addProduct(QStringLiteral("Bougie"), 500, 1500, true, 1200);
    const WorkOrder open = receive();
    EXPECT_EQ(m_service->addItem(m_session, open.id, promoted, 1000, std::nullopt).unitPrice, 1200);
    EXPECT_EQ(m_service->addItem(m_session, open.id, m_part, 1000, std::nullopt).unitPrice, 5000);
    const WorkOrderItem typed = m_service->addItem(m_session, open.id, promoted, 1000, 900);
    EXPECT_EQ(typed.unitPrice, 900);
    // The line carries its own description, cost, tax rate and stockable flag, filled from the
    // product even when the price was typed.
    EXPECT_EQ(typed.description, QStringLiteral("Bougie"));
    EXPECT_EQ(typed.unitCost, 500);
    EXPECT_EQ(typed.taxRateBp, 1925);
    EXPECT_TRUE(typed.isStockable);
    // Three lines of one unit each, so the total is the plain sum of their unit prices, 7100.
    EXPECT_EQ(order(open.id).totalAmount, 1200 + 5000 + 900);
}

// The same amount is cut in one place and rounded in another. The discount is compared with the
// truncated amount, the total is built from the rounded one, and a discount of 5 is therefore
// refused on a line that would be totalled as 5.
TEST_F(LinesTest, TheDiscountIsCheckedOnTheTruncatedAmountAndTotalledRounded)
{
    const WorkOrder open = receive();
    const DatabaseSnapshot before = snapshot();
    // 1,5 × 3 = 4,5: checked as 4, totalled as 5.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->addItem(m_session, open.id, m_labour, 1500, 3, 5); }),
              QStringLiteral("La remise dépasse le montant de la ligne."));
    EXPECT_EQ(snapshot(), before);
    // A discount of 4 equals the truncated amount and is accepted. The total then takes the
    // rounded 5 less 4, which leaves 1 and not 0.
    const WorkOrderItem line = m_service->addItem(m_session, open.id, m_labour, 1500, 3, 4);
    EXPECT_EQ(order(open.id).totalAmount, 1);
    // With the discount removed the total shows the rounded amount itself, 5.
    m_service->updateItem(m_session, line.id, 1500, 3, 0);
    EXPECT_EQ(order(open.id).totalAmount, 5);
}

// Runs bad additions and bad changes against one open order. The two calls word the same mistake
// differently: a zero quantity has its own message when adding, but shares one with price and
// discount when changing.
TEST_F(LinesTest, RefusedValuesWriteNothing)
{
    const WorkOrder open = receive();
    const WorkOrderItem existing = m_service->addItem(m_session, open.id, m_labour, 1000, 1000);
    // Taken after the existing line is written, so that line belongs to the state that must
    // survive the refusals.
    const DatabaseSnapshot before = snapshot();
    // The actions are stored and run later in the loop. They capture the order and the line by
    // reference, so both must outlive the table.
    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
    const std::vector<Case> cases {
        { "zero quantity", [&] { m_service->addItem(m_session, open.id, m_part, 0, std::nullopt); },
          QStringLiteral("La quantité doit être positive.") },
        { "negative price", [&] { m_service->addItem(m_session, open.id, m_part, 1000, -1); },
          QStringLiteral("Prix ou remise invalide.") },
        { "negative discount", [&] { m_service->addItem(m_session, open.id, m_part, 1000, std::nullopt, -1); },
          QStringLiteral("Prix ou remise invalide.") },
        { "unknown product", [&] { m_service->addItem(m_session, open.id, QStringLiteral("nothing"), 1000, std::nullopt); },
          QStringLiteral("Choisissez la pièce ou la prestation.") },
        { "zero quantity at a change", [&] { m_service->updateItem(m_session, existing.id, 0, std::nullopt, 0); },
          QStringLiteral("Quantité, prix ou remise invalide.") },
        { "negative discount at a change", [&] { m_service->updateItem(m_session, existing.id, 1000, std::nullopt, -5); },
          QStringLiteral("Quantité, prix ou remise invalide.") },
        { "discount above the line at a change", [&] { m_service->updateItem(m_session, existing.id, 1000, std::nullopt, 1001); },
          QStringLiteral("La remise dépasse le montant de la ligne.") },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(businessRefusalOf(entry.action), entry.message) << entry.name;
    // Compared once after the whole table: a difference here says that one of the cases wrote
    // something, not which one.
    EXPECT_EQ(snapshot(), before);
}

// A medicine sold only on prescription never leaves stock on a work order: refused when put on
// the order, and at « Démarrer les travaux » for a line written before (another computer's).
TEST_F(LinesTest, APrescriptionOnlyMedicineIsRefusedOnAWorkOrder)
{
    addStock(m_part, 100000);
    // Orders that took the part before it was listed as a medicine sold on prescription.
    const WorkOrder open = orderAt(WorkOrderStatus::open, 1000, false);
    // Both orders must be built before the prescription record below exists: once it does, the
    // part can neither be added nor leave stock when the work starts, and orderAt could not bring
    // this one to inProgress with its part.
    const WorkOrder started = orderAt(WorkOrderStatus::inProgress, 1000, false);
    PharmacyProductsCompanion record = PharmacyProductsCompanion::insert(newId(), m_part);
    record.requiresPrescription = true;
    m_database->pharmacyProducts().insertReturning(record);
    // The name is read from the database, so the expected message follows whatever the fixture
    // calls the part.
    const QString refusal =
        QStringLiteral("« %1 » est délivré uniquement sur ordonnance.").arg(m_database->products().findById(m_part)->name);
    const DatabaseSnapshot before = snapshot();
    // The refusal at adding does not wait for stock to move: the open order, which would issue
    // nothing yet, refuses the part just like the started one.
    for (const WorkOrder& subject : { open, started }) {
        SCOPED_TRACE(subject.status.toStdString());
        EXPECT_EQ(businessRefusalOf([&] { m_service->addItem(m_session, subject.id, m_part, 1000, std::nullopt); }), refusal);
    }
    // The line kept from before does not leave stock when the work starts.
    const std::size_t moved = movements(open.id).size();
    EXPECT_EQ(businessRefusalOf([&] { m_service->start(m_session, open.id); }), refusal);
    // One comparison covers the two refused additions and the refused start, so the start left no
    // partial change behind.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(movements(open.id).size(), moved);
    // Labour is still taken.
    EXPECT_EQ(m_service->addItem(m_session, open.id, m_labour, 1000, std::nullopt).issuedQuantity, 0);
}

// Adds one part line of two units and one labour line to an order in each listed status. Before
// the work starts a part is only planned; from inProgress on, completed included, it is issued as
// it is added; a delivered or cancelled order takes no line.
TEST_F(LinesTest, StockEffectsByStatus)
{
    addStock(m_part, 100000);
    // An empty refusal means the addition is accepted, and issued is then the quantity expected
    // out of stock, in thousandths.
    struct Case {
        QString status;
        QString refusal;
        qint64 issued;
    };
    const std::vector<Case> cases {
        { WorkOrderStatus::open, {}, 0 },
        { WorkOrderStatus::quoted, {}, 0 },
        { WorkOrderStatus::inProgress, {}, 2000 },
        { WorkOrderStatus::completed, {}, 2000 },
        { WorkOrderStatus::delivered, QStringLiteral("Cet ordre de travail est clôturé."), 0 },
        { WorkOrderStatus::cancelled, QStringLiteral("Cet ordre de travail est clôturé."), 0 },
    };
    for (const Case& entry : cases) {
        const WorkOrder subject = orderAt(entry.status, 1000, false);
        // An order brought to inProgress or beyond has already issued its own part, so the test
        // counts what is added to this number rather than expecting a fixed one.
        const std::size_t movedBefore = movements(subject.id).size();
        const DatabaseSnapshot before = snapshot();
        WorkOrderItem added;
        const QString refusal =
            businessRefusalOf([&] { added = m_service->addItem(m_session, subject.id, m_part, 2000, std::nullopt); });
        EXPECT_EQ(refusal, entry.refusal) << entry.status.toStdString();
        // After a refusal nothing was assigned to added, so the checks on the line and its
        // movement are skipped.
        if (!refusal.isEmpty()) {
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        EXPECT_EQ(added.issuedQuantity, entry.issued) << entry.status.toStdString();
        const std::vector<StockMovement> moved = movements(subject.id);
        // The two units leave in a single movement, and a planned line makes none.
        EXPECT_EQ(moved.size() - movedBefore, entry.issued > 0 ? 1U : 0U) << entry.status.toStdString();
        if (entry.issued > 0) {
            EXPECT_EQ(moved.back().movementType, QStringLiteral("workshop_out"));
            // The movement's notes hold the id of the line, which ties it to that line and not
            // just to the order. Reading it with back() relies on movements() listing the newest
            // last.
            EXPECT_EQ(moved.back().notes, added.id);
            EXPECT_EQ(moved.back().unitCost, 2000);
        }
        // Labour never moves stock.
        EXPECT_EQ(m_service->addItem(m_session, subject.id, m_labour, 1000, std::nullopt).issuedQuantity, 0);
        EXPECT_EQ(movements(subject.id).size(), moved.size());
    }
}

// Once a part is out of stock its quantity is frozen, because a change would no longer agree with
// what was issued. Price and discount stay open as long as the quantity passed is the one already
// there.
TEST_F(LinesTest, AnIssuedPartKeepsItsQuantity)
{
    const WorkOrder running = orderAt(WorkOrderStatus::inProgress);
    const WorkOrderItem part = lines(running.id).front();
    ASSERT_EQ(part.issuedQuantity, 1000);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->updateItem(m_session, part.id, 2000, std::nullopt, 0); }),
              QStringLiteral("Cette pièce est sortie du stock : annulez la ligne puis ajoutez la bonne quantité."));
    EXPECT_EQ(snapshot(), before);
    const WorkOrderItem repriced = m_service->updateItem(m_session, part.id, 1000, 4500, 500);
    EXPECT_EQ(repriced.unitPrice, 4500);
    EXPECT_EQ(repriced.discount, 500);
    // The repriced part counts 4500 less 500, so 4000; the other 15000 is the rest of the order
    // that orderAt built.
    EXPECT_EQ(order(running.id).totalAmount, 4000 + 15000);
}

// Follows one order through two cancellations. A planned part needs no reason and moves no stock;
// an issued part needs a reason and comes back in full.
TEST_F(LinesTest, CancellationsGiveBackWhatLeftStock)
{
    const WorkOrder open = receive();
    const WorkOrderItem planned = m_service->addItem(m_session, open.id, m_part, 1000, std::nullopt);
    // A reason made of spaces counts as none, which is accepted here because the part never left
    // stock. It is stored as null, not as blanks.
    m_service->cancelItem(m_session, planned.id, QStringLiteral("   "));
    EXPECT_EQ(line(planned.id).status, QStringLiteral("cancelled"));
    EXPECT_EQ(line(planned.id).cancelReason, std::nullopt);
    EXPECT_TRUE(movements(open.id).empty());
    // The last active line gone, the total is 0.
    EXPECT_EQ(order(open.id).totalAmount, 0);

    // Cancelling it again changes nothing and logs nothing.
    const DatabaseSnapshot afterFirst = snapshot();
    // The second reason is ignored: the stored one stays null, since the line is already
    // cancelled.
    m_service->cancelItem(m_session, planned.id, QStringLiteral("encore"));
    EXPECT_EQ(snapshot(), afterFirst);
    // Nor can it be changed.
    EXPECT_EQ(businessRefusalOf([&] { m_service->updateItem(m_session, planned.id, 1000, std::nullopt, 0); }),
              QStringLiteral("Cette ligne est annulée."));

    // The order has no active line left and still starts. The part added next is issued at once,
    // taking the stock from 10000 to 7000.
    m_service->start(m_session, open.id);
    const WorkOrderItem issued = m_service->addItem(m_session, open.id, m_part, 3000, std::nullopt);
    ASSERT_EQ(stock(m_part), 7000);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->cancelItem(m_session, issued.id, QStringLiteral(" ")); }),
              QStringLiteral("Pièce sortie du stock : indiquez le motif (pièce non montée, erreur…)."));
    EXPECT_EQ(snapshot(), before);

    // The spaces around the reason are trimmed before it reaches the line, the movement and the
    // log.
    m_service->cancelItem(m_session, issued.id, QStringLiteral("  Pièce non montée "));
    EXPECT_EQ(stock(m_part), 10000);
    const WorkOrderItem cancelled = line(issued.id);
    // The issued quantity falls back to 0 with the return, so the line no longer counts anything
    // as out of stock.
    EXPECT_EQ(cancelled.issuedQuantity, 0);
    EXPECT_EQ(cancelled.cancelReason, QStringLiteral("Pièce non montée"));
    const StockMovement back = movements(open.id).back();
    EXPECT_EQ(back.movementType, QStringLiteral("workshop_return"));
    EXPECT_EQ(back.quantityIn, 3000);
    EXPECT_EQ(back.notes, issued.id + QStringLiteral(" — Pièce non montée"));
    // Finds the log entry by the text of its JSON, which must hold the restocked quantity 3000.
    const std::optional<AuditLog> log = m_database->auditLogs().selectOne(
        QStringLiteral("action = 'cancel_item' AND new_values LIKE '%restocked\":3000%'"));
    ASSERT_TRUE(log);
    EXPECT_TRUE(log->newValues->contains(QStringLiteral("\"reason\":\"Pièce non montée\"")));
}

// Two lots of one product, with a cancellation that must undo the exact withdrawal. The lot
// quantities are read back one by one because the product's total stock would look right even if
// the wrong lot were refilled.
TEST_F(LinesTest, ALotTrackedPartComesBackToTheLotItLeft)
{
    const QString tracked = addProduct(QStringLiteral("Batterie 12 V"), 40000, 65000, true);
    m_database->pharmacyProducts().insert(PharmacyProductsCompanion::insert(newId(), tracked));
    const QString early = m_database->pharmacyBatches()
                              .insertReturning(PharmacyBatchesCompanion::insert(newId(), m_shop, tracked, QStringLiteral("A1"),
                                                                                QStringLiteral("2026-06-30"), 2000, 2000))
                              .id;
    const QString late = m_database->pharmacyBatches()
                             .insertReturning(PharmacyBatchesCompanion::insert(newId(), m_shop, tracked, QStringLiteral("B2"),
                                                                               QStringLiteral("2027-06-30"), 3000, 3000))
                             .id;
    // Equals the two lots together, 2000 and 3000, so the product's stock and its lots agree
    // before anything is issued.
    addStock(tracked, 5000);

    const WorkOrder running = orderAt(WorkOrderStatus::inProgress);
    const WorkOrderItem battery = m_service->addItem(m_session, running.id, tracked, 1000, std::nullopt);
    // The unit comes out of A1, the lot that expires first, leaving 1000 of its 2000; B2 is not
    // touched.
    EXPECT_EQ(m_database->pharmacyBatches().findById(early)->quantity, 1000);
    EXPECT_EQ(m_database->pharmacyBatches().findById(late)->quantity, 3000);

    m_service->cancelItem(m_session, battery.id, QStringLiteral("Mauvaise référence"));
    EXPECT_EQ(m_database->pharmacyBatches().findById(early)->quantity, 2000);
    EXPECT_EQ(m_database->pharmacyBatches().findById(late)->quantity, 3000);
}

} // namespace
