// The checkout: everything a cash sale writes, in one transaction; the credit limit on both sides;
// the cash session rule; prepayments, composite lines and points; refusals before and inside the
// transaction leaving every table and the queue as they were; numbers without gaps.

#include "sales_test.h"

#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"

#include <QSignalSpy>

#include <nlohmann/json.hpp>

namespace {

// Drives m_service->checkout on the database the SalesTest fixture prepares, then reads the
// outcome back from the tables. Quantities are in thousandths, so line(m_rice, 2000, 3000) is 2
// units at 3000 and comes to 6000. A test first puts in place what its sale depends on, such as an
// open till, loyalty settings or a stored deposit, then builds a CheckoutRequest and compares the
// returned sale and items with stored rows. For a refusal it takes snapshot() before the call and
// compares it afterwards, so setup writes have to come before the snapshot. Sales made within one
// test share stock, invoice numbers and customer debt, which makes the order of calls matter.
class CheckoutTest : public SalesTest
{
};

// Follows one cash sale with change through the tables it touches. The lines are 2 × 3000 = 6000
// and 1.5 × 2000 = 3000, so the total is 9000; the later figures for payment, drawer, points and
// audit derive from it.
TEST_F(CheckoutTest, ACashSaleWritesEveryRowInOneTransaction)
{
    // Loyalty has to be enabled before the sale, or no points would be earned and the
    // loyalty_transactions checks below would fail.
    LoyaltyService(*m_database).saveSettings(m_session, { .enabled = true });
    const CashSession till = openCash(5000);
    // The spy is attached after the settings and the till are written, so the single announcement
    // expected below can only come from checkout.
    QSignalSpy announced(&m_database->connection().changes(), &DatabaseChanges::tablesChanged);

    CheckoutRequest request { .lines = { line(m_rice, 2000, 3000), line(m_oil, 1500, 2000) },
                              .customerId = m_customer,
                              .payments = { cash(12000) },
                              .notes = QStringLiteral("Livraison demain") };
    // Set on the cart line so that the skuSnapshot check below has a value to find.
    request.lines[0].sku = QStringLiteral("RIZ5");
    const CheckoutResult result = m_service->checkout(m_session, request);

    // One commit announces every table at once.
    ASSERT_EQ(announced.count(), 1);
    // The first front() is the first emission, the second its first argument: the list of changed
    // tables.
    const QStringList tables = announced.front().front().toStringList();
    for (const char* table : { "sales", "sale_items", "stock_movements", "stock_balances", "payments", "sale_payments",
                               "cash_transactions", "cash_sessions", "invoices", "loyalty_transactions", "audit_logs",
                               "document_sequences", "sync_queue" })
        EXPECT_TRUE(tables.contains(QString::fromLatin1(table))) << table;

    const Sale stored = sale(result.sale.id);
    // Compares the whole row read back with the returned object, so a value changed in memory but
    // not stored, or the reverse, shows up here.
    EXPECT_EQ(stored, result.sale);
    EXPECT_EQ(stored.invoiceNumber, QStringLiteral("FAC-2026-P01-000001"));
    EXPECT_EQ(stored.status, SaleStatus::paid);
    EXPECT_EQ(stored.subtotal, 9000);
    EXPECT_EQ(stored.totalAmount, 9000);
    EXPECT_EQ(stored.paidAmount, 9000);
    EXPECT_EQ(stored.balanceDue, 0);
    EXPECT_EQ(stored.cashSessionId, till.id);
    EXPECT_EQ(stored.warehouseId, m_warehouse);
    EXPECT_EQ(stored.currencyCode, m_session.organization.currencyCode);
    EXPECT_EQ(stored.customerId, m_customer);
    EXPECT_EQ(stored.notes, QStringLiteral("Livraison demain"));
    EXPECT_EQ(stored.saleDate, m_now);
    // 12000 is handed over for 9000: 9000 is applied, nothing stays owed and 3000 goes back as
    // change.
    EXPECT_EQ(result.settlement, (PaymentSettlement { { 9000 }, 9000, 0, 3000 }));

    ASSERT_EQ(result.items.size(), 2U);
    EXPECT_EQ(result.items[0].productId, m_rice);
    EXPECT_EQ(result.items[0].skuSnapshot, QStringLiteral("RIZ5"));
    EXPECT_EQ(result.items[0].lineTotal, 6000);
    EXPECT_EQ(result.items[1].productNameSnapshot, QStringLiteral("Huile 1 l"));
    EXPECT_EQ(result.items[1].quantity, 1500);
    for (const SaleItem& item : result.items) {
        SCOPED_TRACE(item.productNameSnapshot.toStdString());
        // A sale's stock movement carries the sale item's id in its notes, which is how a movement
        // is traced to its line; referenceId only leads to the sale.
        const auto movements = m_database->stockMovements().select(QStringLiteral("notes = ?"), { item.id });
        ASSERT_EQ(movements.size(), 1U);
        EXPECT_EQ(movements[0].movementType, QStringLiteral("sale"));
        EXPECT_EQ(movements[0].referenceId, stored.id);
        EXPECT_EQ(movements[0].quantityOut, item.quantity);
        EXPECT_EQ(movements[0].unitCost, 400);
    }
    // Both products start at 10000: 10000 − 2000 = 8000 here, and 10000 − 1500 = 8500 for the oil.
    EXPECT_EQ(stock(m_rice), 8000);
    EXPECT_EQ(stock(m_oil), 8500);

    const auto payments = m_database->payments().select();
    ASSERT_EQ(payments.size(), 1U);
    // The payment is stored net of change, 9000 and not the 12000 handed over. The sale_payments
    // link and the cash movement must carry the same figure.
    EXPECT_EQ(payments[0].amount, 9000);
    EXPECT_EQ(payments[0].direction, QStringLiteral("in"));
    EXPECT_EQ(payments[0].partyType, QStringLiteral("customer"));
    EXPECT_EQ(payments[0].partyId, m_customer);
    EXPECT_EQ(count(QStringLiteral("sale_payments"), QStringLiteral("payment_id = ? AND amount = 9000"), { payments[0].id }), 1);

    const auto movements = m_database->cashTransactions().select();
    ASSERT_EQ(movements.size(), 1U);
    EXPECT_EQ(movements[0].amount, 9000);
    EXPECT_EQ(movements[0].description, QStringLiteral("Vente FAC-2026-P01-000001"));
    EXPECT_EQ(movements[0].referenceType, QStringLiteral("sale"));
    EXPECT_EQ(movements[0].referenceId, stored.id);
    // The opening float of 5000 plus the 9000 kept gives 14000; counting the 12000 received would
    // leave the drawer 3000 short at closing.
    EXPECT_EQ(m_database->cashSessions().findById(till.id)->expectedBalance, 14000);

    EXPECT_EQ(invoiceStatus(stored.id), QStringLiteral("paid"));
    EXPECT_EQ(m_database->invoices().selectOne(QStringLiteral("sale_id = ?"), { stored.id })->invoiceNumber,
              stored.invoiceNumber);
    // 9000 spent earns 9 points, one for each 1000.
    EXPECT_EQ(LoyaltyService(*m_database).balance(m_customer), 9);

    const auto audit = m_database->auditLogs().selectOne(QStringLiteral("action = 'sale_validated'"));
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->entityId, stored.id);
    // Compared as text, so the order of the keys matters as well as their values. Keys for
    // redeemed points or prepayments are absent because this sale has neither.
    EXPECT_EQ(audit->newValues,
              QStringLiteral(R"({"loyalty_earned":9,"invoice_number":"FAC-2026-P01-000001","total":9000,"paid":9000,"lines":2})"));

    // At least one queued entry is required for each type rather than an exact number, since a
    // sale writes several rows of some types, such as its two items.
    for (const char* entity : { "sale", "sale_item", "stock_movement", "payment", "sale_payment", "cash_transaction",
                                "invoice", "loyalty_transaction" })
        EXPECT_GE(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = ?"), { QString::fromLatin1(entity) }), 1)
            << entity;
}

// Each customer first buys 6000 on credit, then tries 10000 more, which makes a debt of 16000. A
// limit of 15000 refuses it, 16000 is reached exactly and passes, and 0 means no limit.
TEST_F(CheckoutTest, TheCreditLimitMayBeReachedButNotPassed)
{
    struct Case {
        qint64 limit;
        bool accepted;
    };
    for (const Case& c : { Case { 15000, false }, Case { 16000, true }, Case { 0, true } }) {
        SCOPED_TRACE(c.limit);
        // A new customer for each case keeps one case's debt out of the next. The limit is part of
        // the name, which is why the refusal can be expected to name "Client 15000", the one case
        // that is refused.
        const QString customer = addCustomer(QStringLiteral("Client %1").arg(c.limit), c.limit);
        // Already owes 6000 (a cancelled sale would not count).
        m_service->checkout(m_session, simple(6000, {}, customer));
        // Taken after the first credit sale, so that sale belongs to the state the refusal must
        // preserve.
        const auto before = snapshot();
        const auto attempt = [&] { m_service->checkout(m_session, simple(10000, {}, customer)); };
        if (!c.accepted) {
            EXPECT_EQ(businessRefusalOf(attempt), QStringLiteral("Plafond de crédit dépassé pour Client 15000."));
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        const CheckoutResult result = m_service->checkout(m_session, simple(10000, {}, customer));
        EXPECT_EQ(result.sale.status, SaleStatus::validated);
        EXPECT_EQ(result.sale.paidAmount, 0);
        EXPECT_EQ(result.sale.balanceDue, 10000);
        // No till is open in this test: a sale wholly on credit takes no cash and goes through
        // without a session.
        EXPECT_FALSE(result.sale.cashSessionId);
        EXPECT_EQ(invoiceStatus(result.sale.id), QStringLiteral("issued"));
    }
}

// Starts without a till, so the first half shows what is refused and what still passes, then opens
// one and repeats the card sale.
TEST_F(CheckoutTest, CashNeedsAnOpenSessionAndACardDoesNot)
{
    const auto before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->checkout(m_session, simple(10000, { cash(10000) })); }),
              QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    // Even a cash input wholly given back as change needs the drawer.
    EXPECT_EQ(businessRefusalOf([&] { m_service->checkout(m_session, simple(5000, { card(5000), cash(100) })); }),
              QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    // One comparison covers both refusals above, as neither may write anything.
    EXPECT_EQ(snapshot(), before);

    const CheckoutResult byCard = m_service->checkout(m_session, simple(10000, { card(10000) }));
    EXPECT_EQ(byCard.sale.status, SaleStatus::paid);
    EXPECT_FALSE(byCard.sale.cashSessionId);
    EXPECT_EQ(count(QStringLiteral("cash_transactions")), 0);

    // With a session, a card sale still records the session on the sale.
    const CashSession till = openCash();
    // The session is noted on the sale although no money enters the drawer, hence the count of
    // cash movements staying at 0 on the next line.
    EXPECT_EQ(m_service->checkout(m_session, simple(10000, { card(10000) })).sale.cashSessionId, till.id);
    EXPECT_EQ(count(QStringLiteral("cash_transactions")), 0);
}

// Runs a table of bad requests, each spoiled in one respect so that the expected sentence
// identifies the rule that stopped it.
TEST_F(CheckoutTest, RefusalsLeaveEveryTableAndTheQueueAsTheyWere)
{
    // With a till open, the missing session cannot be what refuses the cash requests below.
    openCash();
    CheckoutRequest tooMuchStock = simple(1000, { cash(6000) });
    // The rice is in stock and the oil is one thousandth over its 10000, so the refusal has to
    // come from the second line. The 6000 in cash covers the total, which rules out a credit
    // refusal.
    tooMuchStock.lines = { line(m_rice, 1000, 500), line(m_oil, 10001, 500) };
    CheckoutRequest prepaidAbove = simple(1000, {}, m_customer);
    // One above the total of 1000. No payment "x" exists, yet the sentence expected is the one
    // about the amount, so amounts are checked before the deposit is looked up.
    prepaidAbove.prepaid = { { .paymentId = QStringLiteral("x"), .amount = 1001 } };
    CheckoutRequest prepaidZero = simple(1000, { cash(1000) });
    // A zero prepayment is refused with the same sentence as one that is too large.
    prepaidZero.prepaid = { { .paymentId = QStringLiteral("x"), .amount = 0 } };
    CheckoutRequest noLines = simple(1000, { cash(1000) });
    noLines.lines.clear();
    CheckoutRequest points = simple(1000, {}, m_customer);
    // Loyalty is not enabled in this test, so asking to spend points is refused whatever the
    // customer's balance.
    points.loyaltyPoints = 100;
    CheckoutRequest unknownDeposit = simple(1000, {});
    // The amount matches the total exactly, so the amount check passes and the lookup of the
    // deposit is what fails.
    unknownDeposit.prepaid = { { .paymentId = QStringLiteral("inconnu"), .amount = 1000 } };
    AppSession clerk = m_session;
    // An empty permission set on an otherwise valid request: the refusal names the permission that
    // is lacking.
    clerk.permissions = {};

    struct Case {
        // A pointer, because the cases differ in who is acting; clerk and m_session both outlive
        // the table.
        const AppSession* session;
        CheckoutRequest request;
        QString message;
    };
    const Case cases[] = {
        { &clerk, simple(1000, { cash(1000) }), QStringLiteral("Action non autorisée (sales.create).") },
        { &m_session, noLines, QStringLiteral("Le panier est vide.") },
        { &m_session, points, QStringLiteral("Le programme de fidélité est désactivé.") },
        { &m_session, prepaidAbove, QStringLiteral("Les acomptes imputés dépassent le montant de la vente.") },
        { &m_session, prepaidZero, QStringLiteral("Les acomptes imputés dépassent le montant de la vente.") },
        { &m_session, simple(1000, { card(1001) }),
          QStringLiteral("Les paiements hors espèces dépassent le montant de la vente.") },
        { &m_session, simple(1000, { cash(999) }),
          QStringLiteral("Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.") },
        { &m_session, tooMuchStock, QStringLiteral("Stock insuffisant pour « Huile 1 l » : 10 disponible(s).") },
        // The cash flag must be the method's own, and the method one of this shop's.
        { &m_session, simple(1000, { { .paymentMethodId = m_cardMethod, .amount = 1000, .affectsCash = true } }),
          QStringLiteral("Moyen de paiement invalide.") },
        { &m_session, simple(1000, { { .paymentMethodId = QStringLiteral("inconnu"), .amount = 1000 } }),
          QStringLiteral("Moyen de paiement invalide.") },
        { &m_session, unknownDeposit, QStringLiteral("Cet acompte est introuvable ou déjà imputé.") },
    };
    // Taken once for all cases. It holds throughout because no case may change anything, so a row
    // left by one case would also fail those after it.
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf([&] { m_service->checkout(*c.session, c.request); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

// Makes the audit insert fail in the middle of a checkout and checks that the invoice number
// already drawn is reused, then does the same with a refusal and a change of year.
TEST_F(CheckoutTest, AFailureAtTheLastStepUndoesEverythingAndGivesTheNumberBack)
{
    openCash();
    LoyaltyService(*m_database).saveSettings(m_session, { .enabled = true });
    EXPECT_EQ(m_service->checkout(m_session, simple(5000, { cash(5000) }, m_customer)).sale.invoiceNumber,
              QStringLiteral("FAC-2026-P01-000001"));

    // From here until stopFailing(), the audit row that checkout writes makes the call throw,
    // after the other steps have done their work.
    failInsertsInto(QStringLiteral("audit_logs"));
    const auto before = snapshot();
    // Two products, a customer, cash and card: 3000 + 2000 is paid by 4000 + 1000, so stock,
    // drawer, payments and points all have something to undo.
    CheckoutRequest request { .lines = { line(m_rice, 1000, 3000), line(m_oil, 1000, 2000) },
                              .customerId = m_customer,
                              .payments = { cash(4000), card(1000) } };
    // A technical failure surfaces as std::runtime_error, not as a business refusal with a
    // sentence for the user.
    EXPECT_THROW(m_service->checkout(m_session, request), std::runtime_error);
    EXPECT_EQ(snapshot(), before);
    stopFailing();

    // The same request now succeeds with number 2, the one the failed attempt had drawn. Number 3
    // here would mean a gap.
    EXPECT_EQ(m_service->checkout(m_session, request).sale.invoiceNumber, QStringLiteral("FAC-2026-P01-000002"));
    // A refusal inside the transaction gives its number back too.
    const QString limited = addCustomer(QStringLiteral("Limité"), 1);
    EXPECT_EQ(businessRefusalOf([&] { m_service->checkout(m_session, simple(1000, {}, limited)); }),
              QStringLiteral("Plafond de crédit dépassé pour Limité."));
    // Numbering follows the year of the clock: the first sale of 2027 starts again at 1.
    m_clock.fixAt(QDateTime(QDate(2027, 1, 2), QTime(8, 0)));
    EXPECT_EQ(m_service->checkout(m_session, simple(1000, { cash(1000) })).sale.invoiceNumber,
              QStringLiteral("FAC-2027-P01-000001"));
    m_clock.fixAt(m_now);
    // Back in 2026 the sequence resumes at 3, so neither the refused credit sale nor the 2027 sale
    // used up a 2026 number.
    EXPECT_EQ(m_service->checkout(m_session, simple(1000, { cash(1000) })).sale.invoiceNumber,
              QStringLiteral("FAC-2026-P01-000003"));
}

// A prepayment is money already stored in payments. Checkout only adds a sale_payments link to it,
// and one deposit cannot be credited beyond its amount.
TEST_F(CheckoutTest, PrepaymentsAreLinkedWithoutANewPaymentOrCash)
{
    const QDateTime now = m_now;
    PaymentsCompanion deposit = PaymentsCompanion::insert(newId(), m_shop, m_cashMethod, 4000, QStringLiteral("XAF"), now,
                                                          QStringLiteral("in"));
    // Inserted straight into the table, so the deposit brings no cash movement of its own and the
    // count of 0 below speaks for checkout alone.
    const QString depositId = m_database->payments().insertReturning(deposit).id;

    CheckoutRequest request = simple(10000, { card(6000) });
    // 4000 from the deposit and 6000 by card make the 10000 due. No till is needed even though the
    // deposit was in cash, because checkout itself receives none.
    request.prepaid = { { .paymentId = depositId, .amount = 4000 } };
    const CheckoutResult result = m_service->checkout(m_session, request);
    EXPECT_EQ(result.sale.status, SaleStatus::paid);
    EXPECT_EQ(result.sale.paidAmount, 10000);
    // Two links, one to the deposit and one to the card payment; the payments table also holds
    // just those two rows.
    EXPECT_EQ(count(QStringLiteral("sale_payments"), QStringLiteral("sale_id = ?"), { result.sale.id }), 2);
    EXPECT_EQ(count(QStringLiteral("payments")), 2);
    EXPECT_EQ(count(QStringLiteral("cash_transactions")), 0);
    const auto audit = m_database->auditLogs().selectOne(QStringLiteral("entity_id = ?"), { result.sale.id });
    EXPECT_EQ(nlohmann::json::parse(audit->newValues->toStdString())["prepaid"], 4000);

    // The deposit is wholly credited: crediting it again would count the money twice.
    const auto before = snapshot();
    CheckoutRequest again = simple(1, {});
    again.prepaid = { { .paymentId = depositId, .amount = 1 } };
    // Even 1 is too much once all 4000 is used. The expected type is ValidationException, with the
    // sentence also given for an unknown deposit.
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->checkout(m_session, again); }),
              QStringLiteral("Cet acompte est introuvable ou déjà imputé."));
    EXPECT_EQ(snapshot(), before);

    // Prepayments covering the whole total: paid without any new payment.
    PaymentsCompanion whole = deposit;
    // The copy keeps the shop, method and currency of the first deposit but needs its own id, or
    // the insert would collide with the stored row.
    whole.id = newId();
    whole.amount = qint64(2500);
    const QString wholeId = m_database->payments().insertReturning(whole).id;
    CheckoutRequest covered = simple(2500, {});
    covered.prepaid = { { .paymentId = wholeId, .amount = 2500 } };
    EXPECT_EQ(m_service->checkout(m_session, covered).sale.status, SaleStatus::paid);
    // The first deposit, the card payment and this second deposit: the covered sale adds no
    // payment row.
    EXPECT_EQ(count(QStringLiteral("payments")), 3);
}

// Selling a dish moves its components instead of the dish. A component's quantity is per unit
// sold, so each movement is line quantity × component quantity / 1000.
TEST_F(CheckoutTest, ACompositeLineTakesItsIngredientsOutOfStock)
{
    const QString meat = addProduct(QStringLiteral("Viande"), 0);
    const QString salt = addProduct(QStringLiteral("Sel"), 0);
    const QString dish = m_database->products().insertReturning(
        ProductsCompanion::insert(newId(), m_shop, QStringLiteral("Ndolé"))).id;
    CartLine line { .productId = dish, .name = QStringLiteral("Ndolé"), .quantity = 3000, .unitPrice = 2500,
                    .components = { { .productId = meat, .quantity = 250, .unitCost = 900 },
                                    { .productId = salt, .quantity = 1, .unitCost = 3 } } };
    // The same dish and components at 0.4 of a unit, small enough for the salt to round away.
    CartLine small = line.copyWith(400);
    // A plain line without components. It points at the rice product but is built without the
    // line() helper, and it moves no stock: what the line carries decides this, not the product.
    CartLine service { .productId = m_rice, .name = QStringLiteral("Livraison"), .quantity = 1000, .unitPrice = 500 };
    const CheckoutResult result = m_service->checkout(
        m_session, { .lines = { line, small, service }, .payments = { card(7500 + 1000 + 500) } });

    const auto movementsOf = [&](const SaleItem& item) {
        // Sorting by rowid returns the movements in the order they were inserted, so they can be
        // matched with the components by position.
        return m_database->stockMovements().select(QStringLiteral("notes = ?"), { item.id }, QStringLiteral("rowid"));
    };
    const auto first = movementsOf(result.items[0]);
    ASSERT_EQ(first.size(), 2U);
    EXPECT_EQ(first[0].productId, meat);
    // 3000 × 250 / 1000 = 750 of meat, and 3000 × 1 / 1000 = 3 of salt further down. The cost
    // recorded is the ingredient's own, not the price of the dish.
    EXPECT_EQ(first[0].quantityOut, 750);
    EXPECT_EQ(first[0].unitCost, 900);
    EXPECT_EQ(first[1].productId, salt);
    EXPECT_EQ(first[1].quantityOut, 3);
    const auto second = movementsOf(result.items[1]);
    ASSERT_EQ(second.size(), 1U);  // 400 × 1 / 1000 rounds to 0: skipped
    // 400 × 250 / 1000 = 100 of meat.
    EXPECT_EQ(second[0].quantityOut, 100);
    EXPECT_TRUE(movementsOf(result.items[2]).empty());
    // Starting from 0, less 750 and 100. An ordinary line is refused when stock is short, but an
    // ingredient is not.
    EXPECT_EQ(stock(meat), -850);  // ingredients may go below zero
    EXPECT_EQ(stock(m_rice), 10000);
}

// 100 points take 500 off a sale of 5000, leaving 4500 for the card to pay.
TEST_F(CheckoutTest, PointsSpentAreADiscountAndAreRecorded)
{
    LoyaltyService loyalty(*m_database);
    loyalty.saveSettings(m_session, { .enabled = true });
    // Grants the balance the sale will draw on; without it there would be no points to spend.
    loyalty.adjust(m_session, m_customer, 150, QStringLiteral("Bienvenue"));
    CheckoutRequest request = simple(5000, { card(4500) }, m_customer);
    request.loyaltyPoints = 100;
    const CheckoutResult result = m_service->checkout(m_session, request);
    EXPECT_EQ(result.sale.discountAmount, 500);
    EXPECT_EQ(result.sale.totalAmount, 4500);
    // The discount is carried by the line as well as by the sale, so the line figures still add up
    // to the total.
    EXPECT_EQ(result.items[0].discountAmount, 500);
    // Points are earned on what remains after the discount: 4500 gives 4, the part below 1000
    // being dropped, where the full 5000 would have given 5. The balance ends at 54.
    EXPECT_EQ(loyalty.balance(m_customer), 150 - 100 + 4);
    const auto audit = m_database->auditLogs().selectOne(QStringLiteral("entity_id = ?"), { result.sale.id });
    EXPECT_EQ(nlohmann::json::parse(audit->newValues->toStdString())["loyalty_redeemed"], 100);
}

TEST_F(CheckoutTest, PaymentMethodsAreTheShopsActiveOnesInStoredOrder)
{
    PaymentMethodsCompanion off = PaymentMethodsCompanion::insert(newId(), m_shop, QStringLiteral("Chèque"),
                                                                  QStringLiteral("cheque"));
    // The row belongs to the same shop, so being inactive is the one thing that can keep it out of
    // the list.
    off.isActive = false;
    m_database->paymentMethods().insertReturning(off);
    std::vector<QString> ids;
    for (const PaymentMethod& method : m_service->paymentMethods(m_shop))
        ids.push_back(method.id);
    // Compared as an ordered list: a method in another position fails the test as surely as a
    // missing one.
    EXPECT_EQ(ids, (std::vector<QString> { m_cashMethod, m_cardMethod, m_momoMethod }));
}

} // namespace
