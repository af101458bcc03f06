// Customer returns: quantities against what was sold and already returned, the credit on the
// balance due before any refund, the refund through the open cash session, restocking at the
// sale's cost, loyalty taken back, finding the sale, and refusals that leave everything as it was.

#include "returns_test.h"

#include "features/inventory/domain/stock_movement_types.h"

#include "core/utils/money.h"

namespace {

// Sells 3 units at 333 and gives them back in three steps, to show that rounding neither creates
// nor loses money over the whole line.
TEST_F(ReturnsTest, ReturnsOfOneLineAddUpToItsTotalAndStopAtWhatWasSold)
{
    // Quantities are in thousandths: 3000 × 333 / 1000 = 999.
    const Sale sold = m_service->checkout(m_session, { .lines = { line(m_rice, 3000, 333) }, .payments = { card(999) } }).sale;
    const SaleItem item = onlyItem(sold);
    // Every amount below derives from 999, so a different line total stops the test here.
    ASSERT_EQ(item.lineTotal, 999);

    EXPECT_EQ(giveBack(sold, item.id, 1000, m_cardMethod).totalAmount, 333);
    // Counting from what is left gives the same figure: 666 for 2000 thousandths, so 1500 of them
    // are worth 499.5.
    const SaleReturn second = giveBack(sold, item.id, 1500, m_cardMethod);
    EXPECT_EQ(second.totalAmount, 500);  // 1.5 × 999 / 3 = 499.5, rounded away from zero
    EXPECT_EQ(m_returns->returnableItems(sold.id).front().alreadyReturned, 2500);
    // 10000 at the start, less 3000 sold, plus the 2500 given back so far.
    EXPECT_EQ(stock(m_rice), 9500);

    const auto before = snapshot();
    // 500 thousandths are left, so 501 is the smallest quantity that must be refused.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { giveBack(sold, item.id, 501, m_cardMethod); }),
              QStringLiteral("Riz 5 kg : on ne peut rendre plus que la quantité vendue restante."));
    EXPECT_EQ(snapshot(), before);

    // The last of the line takes exactly what is left of its value.
    EXPECT_EQ(giveBack(sold, item.id, 500, m_cardMethod).totalAmount, 166);
    // A plain share for the last 500 would be 166.5, rounded to 167, and the three parts would
    // come to 1000. Taking the remainder, 999 − 333 − 500 = 166, keeps the sum below at 999.
    EXPECT_EQ(count(QStringLiteral("sale_return_items"), QStringLiteral("sale_item_id = ? AND amount > 0"), { item.id }), 3);
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT SUM(amount) FROM sale_return_items WHERE sale_item_id = ?"), { item.id })
                  .toLongLong(),
              999);
    // A sale given back in full keeps its paid status.
    EXPECT_EQ(sale(sold.id).status, SaleStatus::paid);
}

// A line given back in many small parts: each part is a share of what is left of the line, so no
// part goes below zero, the parts add up exactly to the line, and the money paid back balances the
// money taken.
TEST_F(ReturnsTest, PartsOfALineAreSharesOfWhatIsLeftAndAddUpToIt)
{
    struct Case {
        qint64 quantity;
        qint64 unitPrice;
        std::vector<qint64> parts;
    };
    // The first case is worth 1166. Rounding every part by itself from the unit price gives 2 + 1
    // + 1 + 1163 = 1167, which leaves −1 for the last. As shares of what is left, the parts are 2,
    // 1, 1, 1161 and 1. In the second case the four parts of one thousandth are worth 0 and the
    // last takes all 999.
    const std::vector<Case> cases {
        { 2000, 583, { 3, 1, 1, 1994, 1 } },
        { 3000, 333, { 1, 1, 1, 1, 2996 } },
        { 1000, 1, { 499, 2, 499 } },
        { 7000, 1001, { 6999, 1 } },
        { 5, 100000, { 1, 1, 1, 1, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.quantity << " x " << c.unitPrice);
        const qint64 lineTotal = divRoundHalfUp(c.quantity * c.unitPrice, 1000);
        // A new sale for every case, paid in full by card: nothing is owed, so all that is given
        // back is paid back.
        const Sale sold =
            m_service->checkout(m_session, { .lines = { line(m_rice, c.quantity, c.unitPrice) }, .payments = { card(lineTotal) } })
                .sale;
        const SaleItem item = onlyItem(sold);
        ASSERT_EQ(item.lineTotal, lineTotal);

        qint64 returned = 0;
        for (const qint64 part : c.parts) {
            // Worked out before the return is recorded, from items read again for every part,
            // because what was already returned changes each time. It has to match the amount then
            // booked.
            const qint64 preview = ReturnService::valueOfReturn(m_returns->returnableItems(sold.id).front(), part).amount;
            const SaleReturn back = giveBack(sold, item.id, part, m_cardMethod);
            // Zero is allowed: a tiny part of a cheap line can round down to nothing.
            EXPECT_GE(back.totalAmount, 0) << "part " << part;
            // returned still holds the sum of the earlier parts here, so the bound is what was
            // left before this one.
            EXPECT_LE(back.totalAmount, lineTotal - returned) << "part " << part;
            EXPECT_GE(back.taxAmount, 0);
            EXPECT_EQ(back.totalAmount, back.creditedAmount + back.refundedAmount);
            EXPECT_EQ(preview, back.totalAmount);
            returned += back.totalAmount;
        }
        EXPECT_EQ(returned, lineTotal);
        // Refunds are stored in sale_payments as negative amounts, so a line returned in full
        // brings the sum to zero.
        const qint64 netPaid = m_database->connection()
                                   .selectValue(QStringLiteral("SELECT SUM(amount) FROM sale_payments WHERE sale_id = ?"), { sold.id })
                                   .toLongLong();
        EXPECT_EQ(netPaid, 0);
        // Looks at the stored rows too, including the tax, which the checks above see just through
        // the returned object.
        EXPECT_EQ(count(QStringLiteral("sale_return_items"), QStringLiteral("sale_item_id = ? AND (amount < 0 OR tax_amount < 0)"),
                        { item.id }),
                  0);
    }
}

TEST_F(ReturnsTest, ACashRefundGoesOutOfTheOpenSession)
{
    // Opened before the sale, so that the cash taken and the cash given back both land in this
    // session.
    const CashSession till = openCash(5000);
    const Sale sold = m_service->checkout(m_session, simple(8000, { cash(8000) }, m_customer)).sale;
    const SaleItem item = onlyItem(sold);

    // Half of the one unit sold at 8000, hence 4000.
    const SaleReturn credit = giveBack(sold, item.id, 500, m_cashMethod);

    EXPECT_TRUE(credit.returnNumber.startsWith(QStringLiteral("AV-2026-P01-"))) << credit.returnNumber.toStdString();
    EXPECT_EQ(credit.totalAmount, 4000);
    // The sale was fully paid, so there is no balance to reduce and the whole value is refunded.
    EXPECT_EQ(credit.creditedAmount, 0);
    EXPECT_EQ(credit.refundedAmount, 4000);
    const Payment refund = *m_database->payments().findById(*credit.refundPaymentId);
    // The payment keeps a positive amount and shows its sense by direction, while its link to the
    // sale further down carries −4000. Code summing either table has to respect that difference.
    EXPECT_EQ(refund.direction, QStringLiteral("out"));
    EXPECT_EQ(refund.amount, 4000);
    EXPECT_EQ(refund.partyId, m_customer);
    EXPECT_EQ(refund.transactionReference, credit.returnNumber + QStringLiteral(" / ") + sold.invoiceNumber);
    EXPECT_EQ(count(QStringLiteral("sale_payments"), QStringLiteral("payment_id = ? AND amount = -4000"), { refund.id }), 1);
    const auto out = m_database->cashTransactions().selectOne(QStringLiteral("reference_type = 'sale_return'"));
    ASSERT_TRUE(out);
    // Positive here as well, although the money leaves the till; the expected balance below is
    // what goes down.
    EXPECT_EQ(out->amount, 4000);
    EXPECT_EQ(out->referenceId, credit.id);
    EXPECT_EQ(out->description,
              QStringLiteral("Retour ") + credit.returnNumber + QStringLiteral(" (") + sold.invoiceNumber + QStringLiteral(")"));
    EXPECT_EQ(m_database->cashSessions().findById(till.id)->expectedBalance, 5000 + 8000 - 4000);
    const auto audit = m_database->auditLogs().selectOne(QStringLiteral("action = 'sale_return'"));
    ASSERT_TRUE(audit);
    // Compared as exact text, so renaming or reordering a key of the audit entry fails the test.
    EXPECT_EQ(audit->newValues,
              QStringLiteral(R"({"return_number":"%1","total":4000,"credited":0,"refunded":4000,"reason":"Défaut constaté",)"
                             R"("lines":[{"item":"Riz 5 kg","qty":500,"restocked":true}]})")
                  .arg(credit.returnNumber));
}

TEST_F(ReturnsTest, CashNeedsAnOpenSessionWhileAnotherMethodDoesNot)
{
    // Paid by card with no session open, so the method of the refund is the one thing that differs
    // between the two attempts.
    const Sale sold = m_service->checkout(m_session, simple(8000, { card(8000) })).sale;
    const SaleItem item = onlyItem(sold);
    const auto before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { giveBack(sold, item.id, 500, m_cashMethod); }),
              QStringLiteral("Ouvrez une session de caisse pour rembourser des espèces."));
    EXPECT_EQ(snapshot(), before);
    // The same quantity goes through after the refusal, so the refused attempt used up none of it.
    EXPECT_EQ(giveBack(sold, item.id, 500, m_momoMethod).refundedAmount, 4000);
    EXPECT_EQ(count(QStringLiteral("cash_transactions")), 0);
}

TEST_F(ReturnsTest, TheValueFirstComesOffWhatTheCustomerStillOwes)
{
    // Owing 5000, a return of 3000: all of it comes off the balance, nothing is paid back.
    const Sale onCredit = m_service->checkout(m_session, simple(5000, {}, m_customer)).sale;
    // No method is given, which is accepted as long as no money has to go out. 600 of 1000
    // thousandths at 5000 are worth 3000.
    const SaleReturn credited = giveBack(onCredit, onlyItem(onCredit).id, 600);
    EXPECT_EQ(credited.creditedAmount, 3000);
    EXPECT_EQ(credited.refundedAmount, 0);
    EXPECT_EQ(credited.refundPaymentId, std::nullopt);
    EXPECT_EQ(sale(onCredit.id).balanceDue, 2000);
    // 2000 is still owed, so the sale does not become paid.
    EXPECT_EQ(sale(onCredit.id).status, SaleStatus::validated);
    EXPECT_EQ(count(QStringLiteral("payments")), 0);

    // Owing 2000 on a sale of 5000, a return of 3000: 2000 off the balance, 1000 paid back.
    const Sale partly = m_service->checkout(m_session, simple(5000, { card(3000) }, m_customer)).sale;
    // A method is passed because the return is worth 1000 more than the balance due.
    const SaleReturn split = giveBack(partly, onlyItem(partly).id, 600, m_cardMethod);
    EXPECT_EQ(split.creditedAmount, 2000);
    EXPECT_EQ(split.refundedAmount, 1000);
    const Sale after = sale(partly.id);
    EXPECT_EQ(after.balanceDue, 0);
    // The balance was closed by the credit and not by a payment, and that is enough to make the
    // sale paid.
    EXPECT_EQ(after.status, SaleStatus::paid);
    // The refund does not lower the paid amount: 3000 stays, and the 1000 given back shows up as a
    // negative row in sale_payments.
    EXPECT_EQ(after.paidAmount, 3000);
    // The invoice has to follow the status of its sale.
    EXPECT_EQ(invoiceStatus(partly.id), SaleStatus::paid);
    EXPECT_EQ(count(QStringLiteral("sale_payments"), QStringLiteral("sale_id = ? AND amount = -1000"), { partly.id }), 1);
}

TEST_F(ReturnsTest, RestockedGoodsComeBackAtTheAverageCostOfTheSale)
{
    // A service, which has no stock to put back.
    const QString service = [&] {
        ProductsCompanion values = ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Livraison"));
        values.isStockable = false;
        return m_database->products().insertReturning(values).id;
    }();
    CartLine delivery = line(service, 1000, 1500);
    // Set on the cart line as well as on the product, so the two agree.
    delivery.isStockable = false;
    // 1 × 3000 + 2 × 2000 + 1 × 1500 = 8500, the amount paid.
    const Sale sold =
        m_service->checkout(m_session, { .lines = { line(m_rice, 1000, 3000), line(m_oil, 2000, 2000), delivery },
                                         .payments = { card(8500) } })
            .sale;
    const std::vector<ReturnableItem> items = m_returns->returnableItems(sold.id);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_TRUE(items[0].restockable);
    EXPECT_FALSE(items[2].restockable);
    // A second exit of the rice line at another cost: the return takes the average of both.
    m_database->transaction([&] {
        // The reference names the sale as a whole; the notes hold the id of the sale line, as the
        // return's own movement does below. The quantity equals that of the first exit, so both
        // costs weigh the same in the average.
        InventoryService(*m_database).applyMovement(
            m_session, { .warehouseId = m_warehouse, .productId = m_rice, .movementType = MovementType::sale,
                         .referenceType = ReferenceType::sale, .referenceId = sold.id, .quantityOut = 1000,
                         .unitCost = 701, .notes = items[0].item.id });
    });

    // Three fates in one return: rice is restocked by default, oil is explicitly not, and the
    // delivery leaves restock at its default but has no stock.
    const SaleReturn credit = m_returns->createReturn(
        m_session,
        { { .saleItemId = items[0].item.id, .quantity = 1000 },
          { .saleItemId = items[1].item.id, .quantity = 1000, .restock = false },
          { .saleItemId = items[2].item.id, .quantity = 1000 } },
        QStringLiteral("Erreur de commande"), m_cardMethod, sold.id);

    const auto movement = m_database->stockMovements().selectOne(QStringLiteral("movement_type = 'return_in'"));
    ASSERT_TRUE(movement);
    EXPECT_EQ(movement->productId, m_rice);
    EXPECT_EQ(movement->quantityIn, 1000);
    EXPECT_EQ(movement->unitCost, 551);  // (400 + 701) / 2, rounded away from zero
    EXPECT_EQ(movement->referenceType, QStringLiteral("sale_return"));
    EXPECT_EQ(movement->referenceId, credit.id);
    EXPECT_EQ(movement->notes, items[0].item.id);
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("movement_type = 'return_in'")), 1);
    // The sale and the extra exit took 1000 each, and the return puts 1000 back.
    EXPECT_EQ(stock(m_rice), 10000 - 2000 + 1000);
    EXPECT_EQ(stock(m_oil), 8000);
    // The delivery was not marked as restocked although its input did not decline it: the row
    // records what happened, not what was asked.
    EXPECT_EQ(count(QStringLiteral("sale_return_items"), QStringLiteral("restocked = 1")), 1);
    // Goods that are not restocked are still paid back in full.
    EXPECT_EQ(credit.totalAmount, 3000 + 2000 + 1500);
}

TEST_F(ReturnsTest, LoyaltyPointsOfTheReturnedValueAreTakenBack)
{
    LoyaltyService loyalty(*m_database);
    // Switched on before the sale, because the points are earned at checkout.
    loyalty.saveSettings(m_session, { .enabled = true });
    const Sale sold = m_service->checkout(m_session, { .lines = { line(m_rice, 10000, 1250) }, .customerId = m_customer,
                                                       .payments = { card(12500) } })
                          .sale;
    // 12500 earns 12 points, so the odd 500 earns nothing.
    ASSERT_EQ(loyalty.balance(m_customer), 12);
    const QString item = onlyItem(sold).id;

    // 3200 of 10000 thousandths of 12500 is 4000, which takes back 4 points.
    const SaleReturn first = giveBack(sold, item, 3200, m_cardMethod);
    EXPECT_EQ(first.totalAmount, 4000);
    EXPECT_EQ(loyalty.balance(m_customer), 8);
    // Read while there is a single reversal; the second return below comes afterwards. Points
    // taken back are a new entry with a negative number.
    const auto reverse = m_database->loyaltyTransactions().selectOne(QStringLiteral("type = 'reverse'"));
    ASSERT_TRUE(reverse);
    EXPECT_EQ(reverse->points, -4);
    EXPECT_EQ(reverse->notes, QStringLiteral("Retour ") + first.returnNumber);

    // The rest of the line is worth 12500 − 4000 = 8500 and takes back the 8 points that remain,
    // so the customer ends at zero.
    EXPECT_EQ(giveBack(sold, item, 6800, m_cardMethod).totalAmount, 8500);
    EXPECT_EQ(loyalty.balance(m_customer), 0);
}

TEST_F(ReturnsTest, ARefusedReturnChangesNothing)
{
    const Sale sold = m_service->checkout(m_session, simple(8000, { card(8000) })).sale;
    const QString item = onlyItem(sold).id;
    const Sale cancelled = m_service->checkout(m_session, simple(2000, { card(2000) })).sale;
    // Read before the cancellation, so that a real line can be used both with its own cancelled
    // sale and with the wrong sale.
    const QString cancelledItem = onlyItem(cancelled).id;
    m_service->cancel(m_session, cancelled.id, QStringLiteral("Erreur"));
    // Exists in this establishment but is inactive, which is a different case from an id that was
    // never stored.
    PaymentMethodsCompanion retired = PaymentMethodsCompanion::insert(newId(), m_shop, QStringLiteral("Chèque"),
                                                                      QStringLiteral("cheque"));
    retired.isActive = false;
    const QString retiredMethod = m_database->paymentMethods().insertReturning(retired).id;

    struct Case {
        const char* name;
        std::vector<ReturnLineInput> lines;
        QString reason;
        std::optional<QString> method;
        QString saleId;
        QString message;
    };
    const QString reason = QStringLiteral("Défaut");
    // Every case breaks one rule and keeps the rest valid, so the message shows which check
    // answered. The line given twice adds up to 300 of the 1000 sold, so the quantity is not what
    // is refused. The missing method matters because this sale is paid and its value must go out
    // as money.
    const std::vector<Case> cases {
        { "blank reason", { { item, 1000 } }, QStringLiteral("   "), m_cardMethod, sold.id,
          QStringLiteral("Indiquez le motif du retour.") },
        { "nothing returned", { { item, 0 } }, reason, m_cardMethod, sold.id,
          QStringLiteral("Indiquez au moins un article à retourner.") },
        { "one line twice", { { item, 100 }, { item, 200 } }, reason, m_cardMethod, sold.id,
          QStringLiteral("Un article figure deux fois dans le retour.") },
        { "cancelled sale", { { cancelledItem, 1000 } }, reason, m_cardMethod, cancelled.id,
          QStringLiteral("Seule une vente validée peut faire l'objet d'un retour.") },
        { "line of another sale", { { cancelledItem, 1000 } }, reason, m_cardMethod, sold.id,
          QStringLiteral("Article absent de la vente.") },
        { "more than sold", { { item, 1001 } }, reason, m_cardMethod, sold.id,
          QStringLiteral("Riz 5 kg : on ne peut rendre plus que la quantité vendue restante.") },
        { "refund without method", { { item, 1000 } }, reason, std::nullopt, sold.id,
          QStringLiteral("Choisissez le mode de remboursement.") },
        { "inactive method", { { item, 1000 } }, reason, retiredMethod, sold.id,
          QStringLiteral("Moyen de paiement invalide.") },
    };
    // Taken after the sales, the cancellation and the retired method are in place, then compared
    // after every case so that a stray write is reported under the name of its case.
    const auto before = snapshot();
    for (const Case& refused : cases) {
        EXPECT_EQ(businessRefusalOf([&] {
                      m_returns->createReturn(m_session, refused.lines, refused.reason, refused.method, refused.saleId);
                  }),
                  refused.message)
            << refused.name;
        EXPECT_EQ(snapshot(), before) << refused.name;
    }
    // Left until last, since the cases above need the right. The change to m_session ends with
    // this test, as each test gets its own fixture object.
    m_session.permissions.remove(QStringLiteral("retail.validate"));
    EXPECT_NE(businessRefusalOf<PermissionDeniedException>([&] { giveBack(sold, item, 1000, m_cardMethod); }), QString());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ReturnsTest, FindsASaleByItsNumberOrItsOnlyEnding)
{
    std::vector<Sale> sales;
    // Eleven sales are the fewest that give two numbers ending in 1.
    for (int i = 0; i < 11; ++i)
        sales.push_back(
            m_service->checkout(m_session, { .lines = { line(m_rice, 100, 1000) }, .payments = { card(100) } }).sale);
    // The references are taken once the vector has stopped growing; a later push_back could leave
    // them dangling.
    const Sale& first = sales[0];   // …-000001
    const Sale& eleventh = sales[10]; // …-000011

    EXPECT_EQ(m_returns->findSale(m_shop, QStringLiteral("  ") + first.invoiceNumber + QStringLiteral(" "))->id, first.id);
    EXPECT_EQ(m_returns->findSale(m_shop, QStringLiteral("011"))->id, eleventh.id);
    EXPECT_EQ(m_returns->findSale(m_shop, first.invoiceNumber.toLower())->id, first.id);
    // An ending shared by several sales finds nothing rather than picking one of them.
    EXPECT_EQ(m_returns->findSale(m_shop, QStringLiteral("1")), std::nullopt);  // 000001 and 000011
    EXPECT_EQ(m_returns->findSale(m_shop, QStringLiteral("%")), std::nullopt);
    // Read as a wildcard, the underscore would match the 0 of 000011 and find that sale, so an
    // empty result shows that the typed text is taken literally.
    EXPECT_EQ(m_returns->findSale(m_shop, QStringLiteral("_11")), std::nullopt);  // typed letters, not wildcards
    EXPECT_EQ(m_returns->findSale(m_shop, QStringLiteral("   ")), std::nullopt);
    // The number exists, but the search is limited to the establishment given.
    EXPECT_EQ(m_returns->findSale(newId(), first.invoiceNumber), std::nullopt);
}

} // namespace
