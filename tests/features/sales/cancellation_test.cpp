// Cancelling a sale: stock and lots back, every payment refunded with its method (cash out of the
// open session), delivery notes, loyalty taken back, the sale and its invoice cancelled, and
// the refusals leaving everything as it was.

#include "sales_test.h"

#include "support/taken_back.h"

#include "core/database/generated/pharmacy_tables.h"
#include "core/database/generated/trade_tables.h"

namespace {

// Cancels sales through the sales service and checks that money, stock, lots, delivery notes,
// loyalty points and the sale's own record agree afterwards. The tests make their sales with the
// checkout of the base fixture, cancel them, then read the tables directly. Where a refusal is
// expected, a snapshot taken beforehand is compared with one taken after, so a half-done
// cancellation would show. Quantities are in thousandths while amounts are whole. Refunding cash
// needs an open cash session, so the tests that expect such a refund open one first.
class CancellationTest : public SalesTest
{
protected:
    void cancel(const Sale& sold, const QString& reason = QStringLiteral("Client a changé d'avis"))
    {
        m_service->cancel(m_session, sold.id, reason);
    }

    // Written straight to the table, so a test can choose a status such as delivered without going
    // through a delivery. The note names m_customer, whoever the sale is for.
    QString addNote(const Sale& sold, const QString& status)
    {
        DeliveryNotesCompanion values = DeliveryNotesCompanion::insert(newId(), m_shop, QStringLiteral("BL-1"), sold.id,
                                                                       m_customer, QStringLiteral("2026-03-11"),
                                                                       m_session.user.id);
        values.status = status;
        return m_database->deliveryNotes().insertReturning(values).id;
    }
};

TEST_F(CancellationTest, ACashSaleComesBackWhole)
{
    LoyaltyService loyalty(*m_database);
    loyalty.saveSettings(m_session, { .enabled = true });
    const CashSession till = openCash(20000);
    // 2 x 3000 + 2 x 2000 = 10000, paid whole in cash, which brings 10 points. The till goes from
    // 20000 to 30000 with the sale and must be back at 20000 after the refund.
    CheckoutRequest request { .lines = { line(m_rice, 2000, 3000), line(m_oil, 2000, 2000) },
                              .customerId = m_customer,
                              .payments = { cash(10000) },
                              .notes = QStringLiteral("Table 4") };
    const Sale sold = m_service->checkout(m_session, request).sale;
    EXPECT_EQ(loyalty.balance(m_customer), 10);
    const QString prepared = addNote(sold, QStringLiteral("prepared"));

    // The spaces around the reason can be followed below: the notes and the audit entry keep them
    // as typed, while the delivery note gets the reason trimmed.
    cancel(sold, QStringLiteral("  Erreur de caisse "));

    EXPECT_EQ(stock(m_rice), 10000);
    EXPECT_EQ(stock(m_oil), 10000);
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("movement_type = 'sale_cancel' AND reference_id = ?"),
                    { sold.id }),
              2);
    const auto refund = m_database->payments().selectOne(QStringLiteral("direction = 'out'"));
    ASSERT_TRUE(refund);
    EXPECT_EQ(refund->amount, 10000);
    EXPECT_EQ(refund->paymentMethodId, m_cashMethod);
    EXPECT_EQ(refund->transactionReference, QStringLiteral("REMB ") + sold.invoiceNumber);
    EXPECT_EQ(refund->partyId, m_customer);
    // The refund is tied to the sale as a negative share, so the sale's payments add up to 10000 -
    // 10000 = 0.
    EXPECT_EQ(count(QStringLiteral("sale_payments"), QStringLiteral("payment_id = ? AND amount = -10000"), { refund->id }), 1);
    const auto out = m_database->cashTransactions().selectOne(QStringLiteral("transaction_type = 'out'"));
    ASSERT_TRUE(out);
    EXPECT_EQ(out->amount, 10000);
    EXPECT_EQ(out->referenceType, QStringLiteral("sale_refund"));
    EXPECT_EQ(out->description, QStringLiteral("Remboursement ") + sold.invoiceNumber);
    EXPECT_EQ(m_database->cashSessions().findById(till.id)->expectedBalance, 20000);

    const Sale cancelled = sale(sold.id);
    EXPECT_EQ(cancelled.status, SaleStatus::cancelled);
    EXPECT_EQ(cancelled.balanceDue, 0);
    // The amount paid stays as it was; the money returned is told by the outgoing payment, not by
    // lowering this field.
    EXPECT_EQ(cancelled.paidAmount, 10000);
    EXPECT_EQ(cancelled.notes, QStringLiteral("Table 4\nAnnulée :   Erreur de caisse "));
    EXPECT_EQ(invoiceStatus(sold.id), QStringLiteral("cancelled"));
    const DeliveryNote note = *m_database->deliveryNotes().findById(prepared);
    EXPECT_EQ(note.status, QStringLiteral("cancelled"));
    EXPECT_EQ(note.cancelReason, QStringLiteral("Vente annulée : Erreur de caisse"));
    EXPECT_EQ(loyalty.balance(m_customer), 0);
    const auto audit = m_database->auditLogs().selectOne(QStringLiteral("action = 'sale_cancelled'"));
    ASSERT_TRUE(audit);
    EXPECT_EQ(audit->oldValues, QStringLiteral(R"({"status":"paid"})"));
    EXPECT_EQ(audit->newValues, QStringLiteral(R"({"status":"cancelled","reason":"  Erreur de caisse "})"));

    const auto before = snapshot();
    // Cancelling again must change nothing, or the money would be refunded and the goods restocked
    // twice.
    EXPECT_EQ(businessRefusalOf([&] { cancel(sold); }), QStringLiteral("Cette vente est déjà annulée."));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CancellationTest, LotsOfALotTrackedProductAreRestored)
{
    m_database->pharmacyProducts().insertReturning(PharmacyProductsCompanion::insert(newId(), m_oil));
    // The lot holds 10 units, so the sale of 3 leaves it at 7, and the cancellation must put those
    // 3 back in the lot they came from.
    PharmacyBatchesCompanion lot = PharmacyBatchesCompanion::insert(newId(), m_shop, m_oil, QStringLiteral("L1"),
                                                                    QStringLiteral("2027-01-01"), 10000, 10000);
    const QString lotId = m_database->pharmacyBatches().insertReturning(lot).id;
    const Sale sold = m_service->checkout(m_session, { .lines = { line(m_oil, 3000, 1000) }, .payments = { card(3000) } }).sale;
    EXPECT_EQ(m_database->pharmacyBatches().findById(lotId)->quantity, 7000);
    cancel(sold);
    EXPECT_EQ(m_database->pharmacyBatches().findById(lotId)->quantity, 10000);
}

TEST_F(CancellationTest, EveryPaymentIsRefundedWithItsMethod)
{
    openCash();
    // The deposit exists as an incoming payment before the sale, which then claims it through
    // prepaid instead of taking the money again. The 13000 are made of 4000 by card, this 3000,
    // and 6000 left owing and paid later in cash.
    PaymentsCompanion deposit = PaymentsCompanion::insert(newId(), m_shop, m_momoMethod, 3000, QStringLiteral("XAF"),
                                                          m_now, QStringLiteral("in"));
    const QString depositId = m_database->payments().insertReturning(deposit).id;
    CheckoutRequest request = simple(13000, { card(4000) }, m_customer);
    request.prepaid = { { .paymentId = depositId, .amount = 3000 } };
    const Sale sold = m_service->checkout(m_session, request).sale;
    m_service->paySale(m_session, sold.id, { cash(6000) });

    cancel(sold);
    // Sorting by rowid gives the order of writing, so the refunds can be matched by position:
    // card, deposit, then the later cash.
    const auto refunds = m_database->payments().select(QStringLiteral("direction = 'out'"), {}, QStringLiteral("rowid"));
    ASSERT_EQ(refunds.size(), 3U);
    EXPECT_EQ(refunds[0].amount, 4000);
    EXPECT_EQ(refunds[0].paymentMethodId, m_cardMethod);
    EXPECT_EQ(refunds[1].amount, 3000);
    EXPECT_EQ(refunds[1].paymentMethodId, m_momoMethod);
    EXPECT_EQ(refunds[2].amount, 6000);
    EXPECT_EQ(refunds[2].paymentMethodId, m_cashMethod);
    EXPECT_EQ(count(QStringLiteral("cash_transactions"), QStringLiteral("transaction_type = 'out' AND amount = 6000")), 1);
    // With the line above, this shows that the 6000 is the one refund to leave the till; the card
    // and the deposit do not touch it.
    EXPECT_EQ(count(QStringLiteral("cash_transactions"), QStringLiteral("transaction_type = 'out'")), 1);
}

TEST_F(CancellationTest, ACreditSaleWithNothingPaidNeedsNoCashSession)
{
    const Sale sold = m_service->checkout(m_session, simple(5000, {}, m_customer)).sale;
    cancel(sold);
    EXPECT_EQ(sale(sold.id).status, SaleStatus::cancelled);
    EXPECT_EQ(stock(m_rice), 10000);
    // No payment came in, so no refund of zero is written either.
    EXPECT_EQ(count(QStringLiteral("payments")), 0);
}

TEST_F(CancellationTest, RefusalsLeaveEverythingAsItWas)
{
    openCash();
    const Sale byCash = m_service->checkout(m_session, simple(10000, { cash(10000) })).sale;
    // Closed after the cash sale, so its refund has no open session to come from. The sales that
    // follow are paid by card and need none.
    CashService(*m_database).close(m_session, 10000);
    const Sale delivered = m_service->checkout(m_session, simple(1000, { card(1000) }, m_customer)).sale;
    addNote(delivered, QStringLiteral("prepared"));
    // One delivered note is enough to block the cancellation, even beside one that is merely
    // prepared.
    addNote(delivered, QStringLiteral("delivered"));
    const Sale returned = m_service->checkout(m_session, simple(1000, { card(1000) })).sale;
    // A return worth 500 of the 1000 already blocks the cancellation, though part of the sale is
    // still with the customer.
    SaleReturnsCompanion values = SaleReturnsCompanion::insert(newId(), m_shop, returned.id, QStringLiteral("AV-1"), m_now,
                                                               500, QStringLiteral("Abîmé"), m_session.user.id);
    m_database->saleReturns().insertReturning(values);
    const Sale takenBack = m_service->checkout(m_session, simple(1000, { card(1000) })).sale;
    storeTakenBack(*m_database, takenBack.id);
    AppSession clerk = m_session;
    clerk.permissions = {};
    AppSession elsewhere = m_session;
    // The same user and rights in another establishment: the sale must look as if it did not
    // exist, with the same sentence as an unknown identifier.
    elsewhere.establishment.id = newId();

    struct Case {
        const AppSession* session;
        QString saleId;
        QString reason;
        QString message;
    };
    // The first three cases share the cash sale whose session is closed. Getting the message on
    // rights, or on the reason, shows that both are checked before the cash session.
    const Case cases[] = {
        { &clerk, byCash.id, QStringLiteral("x"), QStringLiteral("Action non autorisée (sales.cancel).") },
        { &m_session, byCash.id, QStringLiteral("   "), QStringLiteral("Le motif d'annulation est obligatoire.") },
        { &m_session, byCash.id, QStringLiteral("x"), QStringLiteral("Ouvrez une session de caisse pour rembourser des espèces.") },
        { &elsewhere, byCash.id, QStringLiteral("x"), QStringLiteral("Vente introuvable.") },
        { &m_session, newId(), QStringLiteral("x"), QStringLiteral("Vente introuvable.") },
        { &m_session, delivered.id, QStringLiteral("x"),
          QStringLiteral("Des marchandises de cette vente ont été livrées : enregistrez un retour au lieu d'annuler la vente.") },
        { &m_session, returned.id, QStringLiteral("x"),
          QStringLiteral("Des articles de cette vente ont déjà été retournés : enregistrez un retour pour le reste au lieu "
                         "d'annuler la vente.") },
        { &m_session, takenBack.id, QStringLiteral("x"),
          QStringLiteral("Cette vente a été reprise par la synchronisation : elle ne peut être ni payée ni annulée.") },
    };
    const auto before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf([&] { m_service->cancel(*c.session, c.saleId, c.reason); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

} // namespace
