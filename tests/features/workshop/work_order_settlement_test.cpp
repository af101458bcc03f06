// Deposits, the delivery into one sale and the cancellation of an order, on the real encrypted
// database: the split of deposits over the sale, the refunds and their cash movements, the
// refusals leaving every table, the counters and the queue as they were.

#include "workshop_test.h"

#include "core/database/generated/pharmacy_tables.h"

namespace {

// Runs an order through deposits, delivery and cancellation with m_service, then reads the stored
// rows back to check what each step wrote. A refused call goes through businessRefusalOf between
// two snapshots, which must be equal, so a half-finished settlement would show up. Delivery turns
// the order's lines into a sale and spends the held deposits on it before the payments passed in.
// Cash deposits and refunds also change the drawer, so tests that use cash open a session first.
// Quantities are in thousandths: 1500 of a labour priced 10000 comes to 15000.
class SettlementTest : public WorkshopTest
{
protected:
    // A completed order of 60 000 (one labour line) without asset.
    WorkOrder completedAt60000()
    {
        // The item goes in before start and complete, so the returned row already carries the
        // total of 1000 thousandths at 60000. The price is passed explicitly and does not depend
        // on the product's own.
        const WorkOrder open = receive(false);
        m_service->addItem(m_session, open.id, m_labour, 1000, 60000);
        m_service->start(m_session, open.id);
        return m_service->complete(m_session, open.id);
    }

    // Reads the row again, because the deposit returned by addDeposit is a copy that later
    // deliveries and cancellations do not update. The id must exist: the result is dereferenced
    // directly.
    WorkOrderDeposit depositOf(const QString& id) const { return *m_database->workOrderDeposits().findById(id); }
    Payment payment(const QString& id) const { return *m_database->payments().findById(id); }
    // Adds up what one payment contributed to one sale. Without a matching row the sum is 0, so
    // "not used on this sale" can be compared like an amount.
    qint64 prepaid(const QString& saleId, const QString& paymentId) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT COALESCE(SUM(amount), 0) FROM sale_payments WHERE sale_id = ? AND payment_id = ?"),
                         { saleId, paymentId })
            .toLongLong();
    }
    // Asks the service for the amount still due, before any sale exists, so the tests can compare
    // the announced figure with what delivery then charges.
    qint64 due(const QString& orderId) { return m_service->detail(m_shop, orderId)->dueAtDelivery(); }
};

// Checks the payment written with a deposit, and that only the cash one touches the drawer.
TEST_F(SettlementTest, ADepositCarriesItsPaymentAndCash)
{
    const WorkOrder open = receive();
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->addDeposit(m_session, open.id, 10000, m_cashMethod, QString()); }),
              QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    // Paid by card, so the missing cash session cannot be the reason for this refusal.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->addDeposit(m_session, open.id, 0, m_cardMethod, QString()); }),
              QStringLiteral("Montant invalide."));
    EXPECT_EQ(businessRefusalOf<ValidationException>(
                  [&] { m_service->addDeposit(m_session, open.id, 100, QStringLiteral("nothing"), QString()); }),
              QStringLiteral("Moyen de paiement invalide."));
    EXPECT_EQ(snapshot(), before);

    // A blank reference counts as none, and the payment then gets the default text built from the
    // order's reference.
    const WorkOrderDeposit byCard = m_service->addDeposit(m_session, open.id, 15000, m_cardMethod, QStringLiteral("  "));
    EXPECT_EQ(byCard.status, DepositStatus::held);
    const Payment cardPayment = payment(byCard.paymentId);
    EXPECT_EQ(cardPayment.transactionReference, QStringLiteral("Acompte ") + open.reference);
    EXPECT_EQ(cardPayment.direction, QStringLiteral("in"));
    EXPECT_EQ(cardPayment.partyId, m_customer);
    EXPECT_EQ(cardPayment.currencyCode, QStringLiteral("XAF"));
    // The card deposit succeeded with no cash session open, and it must leave no cash movement
    // behind.
    EXPECT_EQ(count(QStringLiteral("cash_transactions")), 0);

    openCash(5000);
    // A reference that was typed in replaces the default and is trimmed.
    const WorkOrderDeposit inCash = m_service->addDeposit(m_session, open.id, 10000, m_cashMethod, QStringLiteral(" Reçu 12 "));
    EXPECT_EQ(payment(inCash.paymentId).transactionReference, QStringLiteral("Reçu 12"));
    // 5000 at opening plus the 10000 deposit; the 15000 paid by card is not counted.
    EXPECT_EQ(drawer(), 15000);
    // The cash movement points to the order, not to the deposit, and keeps the default description
    // even though the payment has its own reference.
    EXPECT_EQ(count(QStringLiteral("cash_transactions"),
                    QStringLiteral("reference_type = 'work_order_deposit' AND reference_id = ? AND description = ?"),
                    { open.id, QStringLiteral("Acompte ") + open.reference }),
              1);

    // The drawer holds 15000, enough to give back the 10000 in cash, so the cancellation goes
    // through and closes the order to new deposits.
    m_service->cancelOrder(m_session, open.id, QStringLiteral("Client parti"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->addDeposit(m_session, open.id, 100, m_cardMethod, QString()); }),
              QStringLiteral("Cet ordre de travail est clôturé."));
}

// Deposits of 30000 and 50000 meet a total of 60000. The first is used whole, the second for
// 30000, and the remaining 20000 is paid back.
TEST_F(SettlementTest, DepositsAboveTheTotalAreAppliedThenPaidBack)
{
    const WorkOrder completed = completedAt60000();
    const WorkOrderDeposit first = m_service->addDeposit(m_session, completed.id, 30000, m_cardMethod, QString());
    // The test clock stands still unless moved. The expected split relies on the first deposit
    // being spent before the second, so they are made a minute apart.
    m_clock.fixAt(m_now.addSecs(60));
    const WorkOrderDeposit second = m_service->addDeposit(m_session, completed.id, 50000, m_cardMethod, QString());
    // The amount due stops at 0 and does not become -20000 when the deposits exceed the total.
    EXPECT_EQ(due(completed.id), 0);

    // No payment is passed: the deposits alone settle the sale.
    const CheckoutResult result = m_service->deliver(m_session, completed.id, {});
    EXPECT_EQ(result.sale.totalAmount, 60000);
    EXPECT_EQ(result.sale.balanceDue, 0);
    EXPECT_EQ(prepaid(result.sale.id, first.paymentId), 30000);
    EXPECT_EQ(prepaid(result.sale.id, second.paymentId), 30000);

    const WorkOrderDeposit firstAfter = depositOf(first.id);
    const WorkOrderDeposit secondAfter = depositOf(second.id);
    EXPECT_EQ(firstAfter.status, DepositStatus::applied);
    EXPECT_EQ(firstAfter.saleId, result.sale.id);
    EXPECT_EQ(firstAfter.refundPaymentId, std::nullopt);
    // A partly refunded deposit is still applied, not refunded. Its refundPaymentId is what shows
    // that a surplus went back.
    EXPECT_EQ(secondAfter.status, DepositStatus::applied);
    ASSERT_TRUE(secondAfter.refundPaymentId);
    const Payment back = payment(*secondAfter.refundPaymentId);
    // 30000 + 50000 - 60000 = 20000, recorded as a separate outgoing payment; the link to the sale
    // covers only the 30000 used.
    EXPECT_EQ(back.amount, 20000);
    EXPECT_EQ(back.direction, QStringLiteral("out"));
    EXPECT_EQ(back.transactionReference, QStringLiteral("Trop-perçu acompte ") + completed.reference);

    const WorkOrder delivered = order(completed.id);
    EXPECT_EQ(delivered.status, WorkOrderStatus::delivered);
    EXPECT_EQ(delivered.saleId, result.sale.id);
    // The clock has not moved since the second deposit, so delivery carries that same time.
    EXPECT_EQ(delivered.deliveredAt, m_now.addSecs(60));
    EXPECT_EQ(delivered.totalAmount, 60000);
    EXPECT_EQ(result.sale.notes, QStringLiteral("Ordre de travail ") + completed.reference);
}

// The deposit of 20000 leaves 40000 due. A card payment of 25000 brings the paid amount to 45000,
// and 15000 stays owed by the customer named on the sale.
TEST_F(SettlementTest, AShortDepositLeavesTheRestToPayOrOwe)
{
    const WorkOrder completed = completedAt60000();
    const WorkOrderDeposit deposit = m_service->addDeposit(m_session, completed.id, 20000, m_cardMethod, QString());
    EXPECT_EQ(due(completed.id), 40000);
    const CheckoutResult result = m_service->deliver(m_session, completed.id, { card(25000) });
    EXPECT_EQ(prepaid(result.sale.id, deposit.paymentId), 20000);
    EXPECT_EQ(result.sale.paidAmount, 45000);
    EXPECT_EQ(result.sale.balanceDue, 15000);
    EXPECT_EQ(result.sale.customerId, m_customer);
    EXPECT_EQ(depositOf(deposit.id).refundPaymentId, std::nullopt);
}

// The surplus of a cash deposit must come out of the drawer, so delivery depends on the cash
// present even when the customer pays nothing more.
TEST_F(SettlementTest, ACashSurplusAboveTheDrawerRefusesTheWholeDelivery)
{
    const WorkOrder completed = completedAt60000();
    openCash(0);
    m_service->addDeposit(m_session, completed.id, 80000, m_cashMethod, QString());
    CashService(*m_database).manualMovement(withRights({ QStringLiteral("cash.update") }), 70000, QStringLiteral("Banque"), false);
    // 80000 came in and 70000 went out, which leaves 10000 against a surplus of 20000. The refusal
    // below means nothing unless the drawer is that short.
    ASSERT_EQ(drawer(), 10000);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->deliver(m_session, completed.id, {}); }),
              QStringLiteral("Espèces insuffisantes dans la caisse."));
    // The sale, the applied deposit and the order's status must all be undone together when the
    // refund fails at the end.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(order(completed.id).status, WorkOrderStatus::completed);

    // With enough cash the surplus leaves the drawer as a refund of the deposit's payment.
    CashService(*m_database).manualMovement(withRights({ QStringLiteral("cash.update") }), 15000, QStringLiteral("Appoint"), true);
    m_service->deliver(m_session, completed.id, {});
    // 10000 + 15000 - 20000 = 5000.
    EXPECT_EQ(drawer(), 5000);
    EXPECT_EQ(count(QStringLiteral("cash_transactions"), QStringLiteral("reference_type = 'work_order_refund' AND amount = 20000")), 1);
}

// Compares the sale with the order's lines: one sale item per line still active, linked back from
// the line, and no second withdrawal of parts.
TEST_F(SettlementTest, TheSaleFollowsTheLinesAndMovesNoStock)
{
    const WorkOrder open = receive();
    const WorkOrderItem part = m_service->addItem(m_session, open.id, m_part, 2000, std::nullopt);
    const WorkOrderItem dropped = m_service->addItem(m_session, open.id, m_labour, 1000, std::nullopt);
    // A second later than the part, so the two lines that remain have different times and the
    // order of the sale items can be checked by index.
    m_clock.fixAt(m_now.addSecs(1));
    const WorkOrderItem labour = m_service->addItem(m_session, open.id, m_labour, 1500, std::nullopt);
    // A cancelled line must stay off the sale and keep an empty saleItemId.
    m_service->cancelItem(m_session, dropped.id, QString());
    m_service->start(m_session, open.id);
    m_service->complete(m_session, open.id);

    const CheckoutResult result = m_service->deliver(m_session, open.id, { card(25000) });
    ASSERT_EQ(result.items.size(), 2U);
    EXPECT_EQ(line(part.id).saleItemId, result.items[0].id);
    EXPECT_EQ(line(labour.id).saleItemId, result.items[1].id);
    EXPECT_EQ(line(dropped.id).saleItemId, std::nullopt);
    // Two parts at 5000 and one and a half labour units at 10000.
    EXPECT_EQ(result.sale.totalAmount, 10000 + 15000);
    EXPECT_EQ(result.sale.notes, QStringLiteral("Ordre de travail ") + open.reference + QStringLiteral(" — Toyota Corolla — LT 123 AB"));
    // The parts left the stock when they were issued to the order. A movement for the sale would
    // take them twice; 10000 - 2000 = 8000 is the only change.
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("reference_type = 'sale'")), 0);
    EXPECT_EQ(stock(m_part), 8000);

    // The second attempt brings a valid payment, so the existing sale is the only ground for
    // refusing it.
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->deliver(m_session, open.id, { card(25000) }); }),
              QStringLiteral("Cet ordre de travail est déjà facturé."));
    EXPECT_EQ(snapshot(), before);
}

// Cancelling the sale makes the order deliverable again. The deposit stays tied to the first sale
// and pays nothing on the second, which therefore needs the full 60000 and not 50000.
TEST_F(SettlementTest, ACancelledSaleIsDeliveredAgainWithTheDepositsStillHeld)
{
    const WorkOrder completed = completedAt60000();
    const WorkOrderDeposit applied = m_service->addDeposit(m_session, completed.id, 10000, m_cardMethod, QString());
    const CheckoutResult first = m_service->deliver(m_session, completed.id, { card(50000) });
    // Must be read now: the second delivery overwrites the line's link with the new sale item.
    const QString firstItem = *lines(completed.id).front().saleItemId;
    SalesService(*m_database).cancel(m_session, first.sale.id, QStringLiteral("Erreur de facture"));

    const CheckoutResult second = m_service->deliver(m_session, completed.id, { card(60000) });
    EXPECT_NE(second.sale.id, first.sale.id);
    EXPECT_EQ(prepaid(second.sale.id, applied.paymentId), 0);
    EXPECT_EQ(depositOf(applied.id).saleId, first.sale.id);
    EXPECT_EQ(lines(completed.id).front().saleItemId, second.items.front().id);
    EXPECT_NE(second.items.front().id, firstItem);
    EXPECT_EQ(order(completed.id).saleId, second.sale.id);
}

// Every order is prepared before the snapshot, so a difference afterwards can come only from a
// refused delivery.
TEST_F(SettlementTest, DeliveryRefusalsWriteNothing)
{
    const WorkOrder running = orderAt(WorkOrderStatus::inProgress);
    const WorkOrder empty = receive(false);
    // An order without lines can be started and completed; delivery is the step that refuses it.
    m_service->start(m_session, empty.id);
    m_service->complete(m_session, empty.id);
    const WorkOrder completed = completedAt60000();
    // A medicine used on the job whose pharmacy record asks for a prescription since it was put
    // on the order (the order refuses it from then on; the delivery's sale refuses it too).
    const QString ointment = addProduct(QStringLiteral("Pommade cicatrisante"), 0, 15000, false);
    const WorkOrder withMedicine = receive(false);
    m_service->addItem(m_session, withMedicine.id, m_labour, 1000, 60000);
    m_service->addItem(m_session, withMedicine.id, ointment, 1000, std::nullopt);
    m_service->start(m_session, withMedicine.id);
    const WorkOrder prescribed = m_service->complete(m_session, withMedicine.id);
    // Written straight to the table once the order is completed, so the rule is met for the first
    // time at delivery.
    PharmacyProductsCompanion record = PharmacyProductsCompanion::insert(newId(), ointment);
    record.requiresPrescription = true;
    m_database->pharmacyProducts().insertReturning(record);
    const DatabaseSnapshot before = snapshot();
    // The name is printed when a case fails; the action holds the call and the message the exact
    // refusal expected.
    struct Case {
        const char* name;
        std::function<void()> action;
        QString message;
    };
    // No cash session is opened in this test, which is what the cash case relies on. The rights
    // case shows that workshop.validate is not enough, since delivery also creates a sale. The
    // medicine case pays the exact total, 60000 + 15000, so the amount plays no part.
    const std::vector<Case> cases {
        { "in progress", [&] { m_service->deliver(m_session, running.id, {}); },
          QStringLiteral("Terminez les travaux avant la livraison.") },
        { "no line", [&] { m_service->deliver(m_session, empty.id, {}); },
          QStringLiteral("Aucune pièce ni main-d'œuvre à facturer.") },
        { "cash without session", [&] { m_service->deliver(m_session, completed.id, { cash(60000) }); },
          QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.") },
        { "no sales right",
          [&] { m_service->deliver(withRights({ QStringLiteral("workshop.validate") }), completed.id, {}); },
          QStringLiteral("Action non autorisée (sales.create).") },
        { "a prescription-only medicine",
          [&] { m_service->deliver(m_session, prescribed.id, { card(75000) }); },
          QStringLiteral("« Pommade cicatrisante » est délivré uniquement sur ordonnance.") },
    };
    for (const Case& entry : cases)
        EXPECT_EQ(businessRefusalOf(entry.action), entry.message) << entry.name;
    // One comparison covers all the cases: a write by one of them would show here, without telling
    // which.
    EXPECT_EQ(snapshot(), before);
}

// Tries to cancel an order from each status. A delivered order appears twice, because the answer
// depends on whether its sale has been cancelled.
TEST_F(SettlementTest, CancellationTable)
{
    // The loop builds several orders that take parts; the extra stock keeps a shortage out of the
    // results.
    addStock(m_part, 100000);
    // An empty refusal means that the cancellation must succeed.
    struct Case {
        QString status;
        bool saleCancelled;
        QString refusal;
    };
    const std::vector<Case> cases {
        { WorkOrderStatus::open, false, {} },
        { WorkOrderStatus::quoted, false, {} },
        { WorkOrderStatus::inProgress, false, {} },
        { WorkOrderStatus::completed, false, {} },
        { WorkOrderStatus::delivered, false, QStringLiteral("Ordre livré et facturé : annulez d'abord la facture depuis les ventes.") },
        { WorkOrderStatus::delivered, true, {} },
        { WorkOrderStatus::cancelled, false, QStringLiteral("Cet ordre de travail est déjà annulé.") },
    };
    for (const Case& entry : cases) {
        const WorkOrder subject = orderAt(entry.status, 1000, false);
        // Only a delivered order has a sale to cancel, so the flag may be set on no other status:
        // saleId is dereferenced here.
        if (entry.saleCancelled)
            SalesService(*m_database).cancel(m_session, *subject.saleId, QStringLiteral("Erreur"));
        // Measured after the sale's cancellation, so the difference below is the work of
        // cancelOrder alone.
        const qint64 stockBefore = stock(m_part);
        const DatabaseSnapshot before = snapshot();
        const QString refusal = businessRefusalOf([&] { m_service->cancelOrder(m_session, subject.id, QStringLiteral(" Devis refusé ")); });
        const std::string name = entry.status.toStdString() + (entry.saleCancelled ? " (sale cancelled)" : "");
        EXPECT_EQ(refusal, entry.refusal) << name;
        if (!refusal.isEmpty()) {
            EXPECT_EQ(snapshot(), before) << name;
            // A refused order was not changed, so the checks on a cancelled row do not apply to
            // it.
            continue;
        }
        const WorkOrder cancelled = order(subject.id);
        EXPECT_EQ(cancelled.status, WorkOrderStatus::cancelled) << name;
        EXPECT_EQ(cancelled.cancelReason, QStringLiteral("Devis refusé")) << name;
        EXPECT_EQ(cancelled.cancelledAt, m_now) << name;
        // Parts leave the stock when work starts. Open and quoted orders give back nothing; the
        // later statuses give back the 1000 issued, and so does a delivered order whose sale is
        // cancelled.
        const bool issued = entry.status != WorkOrderStatus::open && entry.status != WorkOrderStatus::quoted;
        EXPECT_EQ(stock(m_part) - stockBefore, issued ? 1000 : 0) << name;
        // The issued quantity returns to 0 with the parts, so the line no longer claims them.
        EXPECT_EQ(lines(subject.id).front().issuedQuantity, 0) << name;
    }
    // This order could be cancelled, so the blank reason and then the missing right are the only
    // grounds for the two refusals.
    const WorkOrder open = receive(false);
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->cancelOrder(m_session, open.id, QStringLiteral("   ")); }),
              QStringLiteral("Le motif est obligatoire."));
    EXPECT_EQ(businessRefusalOf<PermissionDeniedException>(
                  [&] { m_service->cancelOrder(withRights({ QStringLiteral("workshop.validate") }), open.id, QStringLiteral("x")); }),
              QStringLiteral("Action non autorisée (workshop.cancel)."));
    EXPECT_EQ(snapshot(), before);
}

// A sale id that finds no row must count as a live sale, not as a cancelled one. Otherwise the
// order could be cancelled or invoiced a second time before the sale arrives.
TEST_F(SettlementTest, ADeliveredOrderWhoseSaleIsNotHereStaysInvoiced)
{
    const WorkOrder delivered = orderAt(WorkOrderStatus::delivered, 1000, false);
    // The sale was made on another computer and has not arrived yet.
    m_database->customStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
    m_database->customStatement(QStringLiteral("UPDATE work_orders SET sale_id = 'elsewhere' WHERE id = ?"), { delivered.id });
    // SQLite does not check existing rows when enforcement comes back, so the unmatched id stays
    // in place for the calls below.
    m_database->customStatement(QStringLiteral("PRAGMA foreign_keys = ON"));
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->cancelOrder(m_session, delivered.id, QStringLiteral("Erreur")); }),
              QStringLiteral("Ordre livré et facturé : annulez d'abord la facture depuis les ventes."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->deliver(m_session, delivered.id, {}); }),
              QStringLiteral("Cet ordre de travail est déjà facturé."));
    EXPECT_EQ(snapshot(), before);
}

// Cancels an order that has parts issued, deposits of both kinds and tasks in three states, to see
// each of them undone in one call.
TEST_F(SettlementTest, CancellingUnwindsPartsDepositsAndTasks)
{
    const WorkOrder running = orderAt(WorkOrderStatus::inProgress);
    // Added while work is in progress, so the part is issued at once: 10000 - 1000 - 2000 gives
    // the 7000 checked below.
    const WorkOrderItem second = m_service->addItem(m_session, running.id, m_part, 2000, std::nullopt);
    openCash(0);
    const WorkOrderDeposit inCash = m_service->addDeposit(m_session, running.id, 5000, m_cashMethod, QString());
    const WorkOrderDeposit byCard = m_service->addDeposit(m_session, running.id, 7000, m_cardMethod, QString());
    const WorkOrderTask todo = m_service->addTask(m_session, running.id, std::nullopt, QStringLiteral("Purge"));
    const WorkOrderTask working = m_service->addTask(m_session, running.id, std::nullopt, QStringLiteral("Freins"));
    const WorkOrderTask done = m_service->addTask(m_session, running.id, std::nullopt, QStringLiteral("Vidange"));
    m_service->setTaskStatus(m_session, working.id, TaskStatus::inProgress);
    m_service->setTaskStatus(m_session, done.id, TaskStatus::done);
    ASSERT_EQ(stock(m_part), 7000);

    // A drawer short of the cash deposit refuses the whole cancellation.
    CashService(*m_database).manualMovement(withRights({ QStringLiteral("cash.update") }), 1000, QStringLiteral("Banque"), false);
    // The drawer now holds 4000 for a cash deposit of 5000.
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->cancelOrder(m_session, running.id, QStringLiteral("Client parti")); }),
              QStringLiteral("Espèces insuffisantes dans la caisse."));
    EXPECT_EQ(snapshot(), before);
    // Puts the drawer back to 5000, exactly the refund, which leaves 0 at the end.
    CashService(*m_database).manualMovement(withRights({ QStringLiteral("cash.update") }), 1000, QStringLiteral("Appoint"), true);

    m_service->cancelOrder(m_session, running.id, QStringLiteral("Client parti"));
    EXPECT_EQ(stock(m_part), 10000);
    // Each line returns its parts in its own movement, whose note starts with the line's id. The
    // list also checks that the returns follow the order of the lines.
    QStringList notes;
    for (const StockMovement& movement : movements(running.id))
        if (movement.movementType == QStringLiteral("workshop_return"))
            notes << *movement.notes;
    const QString first = lines(running.id).front().id;
    EXPECT_EQ(notes, (QStringList { first + QStringLiteral(" — Ordre annulé"), second.id + QStringLiteral(" — Ordre annulé") }));
    // Both deposits get a refund payment of their full amount, but only the cash one takes money
    // out of the drawer.
    for (const WorkOrderDeposit& deposit : { inCash, byCard }) {
        const WorkOrderDeposit after = depositOf(deposit.id);
        EXPECT_EQ(after.status, DepositStatus::refunded);
        ASSERT_TRUE(after.refundPaymentId);
        EXPECT_EQ(payment(*after.refundPaymentId).amount, deposit.amount);
        EXPECT_EQ(payment(*after.refundPaymentId).transactionReference,
                  QStringLiteral("Remboursement acompte ") + running.reference);
    }
    EXPECT_EQ(drawer(), 0);
    EXPECT_EQ(m_database->workOrderTasks().findById(todo.id)->status, TaskStatus::cancelled);
    EXPECT_EQ(m_database->workOrderTasks().findById(working.id)->status, TaskStatus::cancelled);
    // Finished work keeps its status; only tasks still to do or in progress are cancelled with the
    // order.
    EXPECT_EQ(m_database->workOrderTasks().findById(done.id)->status, TaskStatus::done);
}

} // namespace
