// Later payments of one sale and collections of a customer's debt over his sales, oldest first:
// what each writes, the invoice following its sale, the cash rule and the refusals.

#include "sales_test.h"

#include "support/taken_back.h"

namespace {

// Dates matter here because a collection settles sales by their date, so `creditSale` moves the
// shared clock for one checkout and then puts it back to `m_now`.
class LaterPaymentsTest : public SalesTest
{
protected:
    // A credit sale of `total` to the customer, dated `day` of March 2026.
    Sale creditSale(qint64 total, int day, qint64 paidByCard = 0)
    {
        // The clock is set before the checkout so that the sale carries this day; moving it
        // afterwards would leave the tests of payment order without distinct dates.
        m_clock.fixAt(QDateTime(QDate(2026, 3, day), QTime(9, 0)));
        std::vector<PaymentInput> payments;
        // With the default of 0 no payment is sent at all, so the whole total stays due and the
        // payments table stays empty until the test itself pays.
        if (paidByCard > 0)
            payments.push_back(card(paidByCard));
        const Sale created = m_service->checkout(m_session, simple(total, payments, m_customer)).sale;
        // Back to the common time, so that what the test does next is not dated on the day of the
        // sale.
        m_clock.fixAt(m_now);
        return created;
    }
};

TEST_F(LaterPaymentsTest, PayingTheWholeBalanceMarksTheSaleAndItsInvoicePaid)
{
    // Needed for the cash part below: without an open session the cash input would be refused.
    const CashSession till = openCash();
    const Sale owed = creditSale(6000, 1);
    // 2000 + 0 + 4000 covers the 6000 due. `paySale` returns what is still owed, hence 0.
    EXPECT_EQ(m_service->paySale(m_session, owed.id, { cash(2000), card(0), card(4000) }), 0);

    const Sale paid = sale(owed.id);
    EXPECT_EQ(paid.status, SaleStatus::paid);
    EXPECT_EQ(paid.paidAmount, 6000);
    EXPECT_EQ(paid.balanceDue, 0);
    EXPECT_EQ(invoiceStatus(owed.id), QStringLiteral("paid"));
    EXPECT_EQ(count(QStringLiteral("payments")), 2);  // the input of 0 is skipped
    EXPECT_EQ(count(QStringLiteral("sale_payments"), QStringLiteral("sale_id = ?"), { owed.id }), 2);
    // Only the cash part reaches the till: the 4000 by card writes a payment but no cash movement.
    const auto movements = m_database->cashTransactions().select();
    ASSERT_EQ(movements.size(), 1U);
    EXPECT_EQ(movements[0].amount, 2000);
    EXPECT_EQ(movements[0].cashSessionId, till.id);
    // One entry covers the whole call: it holds the sum of the inputs, 6000, and the balance after
    // them, not a line per method.
    const auto audit = m_database->auditLogs().selectOne(QStringLiteral("action = 'sale_payment'"));
    EXPECT_EQ(audit->newValues, QStringLiteral(R"({"amount":6000,"balance":0})"));
}

TEST_F(LaterPaymentsTest, APartPaymentLeavesTheRestDue)
{
    const Sale owed = creditSale(6000, 1);
    // 6000 - 2500 leaves 3500. The invoice stays issued while anything is due and turns paid only
    // with the sale.
    EXPECT_EQ(m_service->paySale(m_session, owed.id, { card(2500) }), 3500);
    EXPECT_EQ(sale(owed.id).status, SaleStatus::partiallyPaid);
    EXPECT_EQ(invoiceStatus(owed.id), QStringLiteral("issued"));
    EXPECT_EQ(m_service->paySale(m_session, owed.id, { card(3500) }), 0);
    EXPECT_EQ(sale(owed.id).status, SaleStatus::paid);
}

TEST_F(LaterPaymentsTest, PayingASaleRefusesWithoutWriting)
{
    // No cash session is opened in this test, which the cash case below depends on; the other
    // cases pay by card so that this rule cannot be what refuses them.
    const Sale owed = creditSale(6000, 1);
    const Sale settled = m_service->checkout(m_session, simple(1000, { card(1000) })).sale;
    const Sale cancelled = creditSale(2000, 2);
    m_service->cancel(m_session, cancelled.id, QStringLiteral("Erreur"));
    const Sale takenBack = creditSale(2000, 3);
    storeTakenBack(*m_database, takenBack.id);
    AppSession clerk = m_session;
    clerk.permissions = {};
    AppSession elsewhere = m_session;
    // The sale exists, but under another establishment: the session must be told it is not found.
    elsewhere.establishment.id = newId();

    struct Case {
        const AppSession* session;
        QString saleId;
        std::vector<PaymentInput> inputs;
        QString message;
    };
    // The pair 2000 and -1 adds up to 1999, positive and below the debt, so the refusal has to
    // come from the negative input and not from the total. A 0 is skipped beside other amounts,
    // but alone it leaves nothing to pay and is refused like an empty list.
    const Case cases[] = {
        { &clerk, owed.id, { card(1000) }, QStringLiteral("Action non autorisée (sales.create).") },
        { &m_session, owed.id, { card(0) }, QStringLiteral("Montant invalide.") },
        { &m_session, owed.id, {}, QStringLiteral("Montant invalide.") },
        { &m_session, owed.id, { card(2000), card(-1) }, QStringLiteral("Montant invalide.") },
        { &elsewhere, owed.id, { card(1000) }, QStringLiteral("Vente introuvable.") },
        { &m_session, settled.id, { card(1000) }, QStringLiteral("Cette vente n'a pas de reste dû.") },
        { &m_session, cancelled.id, { card(1000) }, QStringLiteral("Cette vente n'a pas de reste dû.") },
        { &m_session, owed.id, { card(7000) }, QStringLiteral("Le montant dépasse le reste dû.") },
        { &m_session, owed.id, { cash(1000) }, QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.") },
        { &m_session, takenBack.id, { card(1000) },
          QStringLiteral("Cette vente a été reprise par la synchronisation : elle ne peut être ni payée ni annulée.") },
    };
    // Taken once, after all the set-up: each refusal must leave this same state, so `owed` still
    // has its 6000 due for every case.
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf([&] { m_service->paySale(*c.session, c.saleId, c.inputs); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(LaterPaymentsTest, ACollectionPaysTheOldestSalesFirst)
{
    openCash();
    // Written newest first: the order comes from the sale date, not from the insertion.
    const Sale newer = creditSale(5000, 5);
    const Sale older = creditSale(3000, 2);
    // Another customer's debt, which the collection must leave at 9000.
    const Sale other = m_service->checkout(m_session, simple(9000, {}, addCustomer(QStringLiteral("Autre"), 0))).sale;

    // 4000 settles the older sale's 3000 and puts the remaining 1000 on the newer one, 5000 - 1000
    // = 4000 due. Unlike `paySale`, the result is the amount collected; it equals the remaining
    // debt here only by the choice of figures.
    EXPECT_EQ(m_service->recordCustomerPayment(m_session, 4000, m_customer, m_cashMethod), 4000);

    EXPECT_EQ(sale(older.id).status, SaleStatus::paid);
    EXPECT_EQ(sale(older.id).balanceDue, 0);
    EXPECT_EQ(invoiceStatus(older.id), QStringLiteral("paid"));
    EXPECT_EQ(sale(newer.id).status, SaleStatus::partiallyPaid);
    EXPECT_EQ(sale(newer.id).balanceDue, 4000);
    EXPECT_EQ(sale(newer.id).paidAmount, 1000);
    EXPECT_EQ(invoiceStatus(newer.id), QStringLiteral("issued"));
    EXPECT_EQ(sale(other.id).balanceDue, 9000);

    // Reading by rowid gives the order of writing, which shows the older sale was paid first, with
    // one payment for each sale reached.
    const auto payments = m_database->payments().select({}, {}, QStringLiteral("rowid"));
    ASSERT_EQ(payments.size(), 2U);
    EXPECT_EQ(payments[0].amount, 3000);
    EXPECT_EQ(payments[1].amount, 1000);
    const auto movements = m_database->cashTransactions().select({}, {}, QStringLiteral("rowid"));
    ASSERT_EQ(movements.size(), 2U);
    // A debt paid is a payment, not a sale: the till's journal says so.
    EXPECT_EQ(movements[0].description, QStringLiteral("Règlement ") + older.invoiceNumber);
    EXPECT_EQ(movements[1].description, QStringLiteral("Règlement ") + newer.invoiceNumber);
    // Two sales were touched, but the collection is logged once, with its full amount.
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'customer_payment'")), 1);
    EXPECT_EQ(m_database->auditLogs().selectOne(QStringLiteral("action = 'customer_payment'"))->newValues,
              QStringLiteral(R"({"amount":4000,"method":"cash"})"));

    // The rest exactly: every sale of the customer is paid.
    m_service->recordCustomerPayment(m_session, 4000, m_customer, m_cardMethod);
    // 1000 + 4000 reaches the 5000 of the sale.
    EXPECT_EQ(sale(newer.id).status, SaleStatus::paid);
    EXPECT_EQ(invoiceStatus(newer.id), QStringLiteral("paid"));
}

TEST_F(LaterPaymentsTest, ACollectionRefusesWithoutWriting)
{
    // The two debts make 8000, so the 9000 tried below exceeds the total owed.
    creditSale(3000, 2);
    creditSale(5000, 5);
    AppSession clerk = m_session;
    // The right that `paySale` asks for is not enough here: a collection requires `sales.update`.
    clerk.permissions = { QStringLiteral("sales.create") };
    struct Case {
        const AppSession* session;
        qint64 amount;
        QString method;
        QString message;
    };
    const Case cases[] = {
        { &clerk, 1000, m_cardMethod, QStringLiteral("Action non autorisée (sales.update).") },
        { &m_session, 0, m_cardMethod, QStringLiteral("Montant invalide.") },
        { &m_session, 9000, m_cardMethod, QStringLiteral("Le montant dépasse la créance du client.") },
        { &m_session, 1000, m_cashMethod, QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.") },
        { &m_session, 1000, QStringLiteral("inconnu"), QStringLiteral("Moyen de paiement invalide.") },
    };
    // As nothing may be written, the full 8000 is still owed after the loop, and the closing
    // collection can take all of it.
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf([&] { m_service->recordCustomerPayment(*c.session, c.amount, m_customer, c.method); }),
                  c.message);
        EXPECT_EQ(snapshot(), before);
    }
    // A card collection needs no cash session.
    EXPECT_EQ(m_service->recordCustomerPayment(m_session, 8000, m_customer, m_cardMethod), 8000);
}

} // namespace
