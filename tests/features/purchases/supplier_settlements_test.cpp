// Supplier payments, refunds, returns and cancellation: the amounts owed, the cash drawer, the
// payment method checks and refusals that leave the database as it was.

#include "purchases_test.h"

#include "features/inventory/domain/stock_movement_types.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/inventory_tables.h"
#include "core/database/generated/purchase_tables.h"

namespace {

// Exercises supplier payments, refunds, returns and cancellation through m_service on top of the
// PurchasesTest fixture. A test usually starts from a purchase of 10 000 with 6 000 of goods
// received, moves money or stock, then reads the returned Purchase and the tables behind it.
// Amounts owed follow goods received minus goods returned minus money paid, so a negative balance
// is an advance held by the supplier. Refusals are matched on their exact French message, and
// database snapshots taken around them show that nothing was written.
class SupplierSettlementsTest : public PurchasesTest
{
protected:
    // An order of 10 000 with 3 of its 5 units received (6 000).
    Purchase partlyReceived()
    {
        // Quantities are in thousandths of a unit, so 3000 is 3 units at 2 000 apiece. The
        // purchase returned is the one from receive(), since the earlier copy does not carry the
        // new status.
        const Purchase ordered = orderOfTenThousand();
        return m_service->receive(m_session, ordered.id, { { itemsOf(ordered.id)[0].id, 3000 } });
    }
};

// The ceiling for a payment is the whole order, not just the goods received: 10 001 is refused and
// 10 000 accepted although only 6 000 has arrived.
TEST_F(SupplierSettlementsTest, PaymentsGoUpToThePayableRemainder)
{
    const Purchase purchase = partlyReceived();
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf<ValidationException>(
                  [&] { m_service->pay(m_session, purchase.id, 10001, m_transfer, QString()); }),
              QStringLiteral("Le montant dépasse le reste à payer sur cet achat."));
    // Zero and negative amounts get their own message, so a refund can't be slipped in as a
    // negative payment.
    for (qint64 amount : { 0, -5 })
        EXPECT_EQ(businessRefusalOf<ValidationException>(
                      [&] { m_service->pay(m_session, purchase.id, amount, m_transfer, QString()); }),
                  QStringLiteral("Montant invalide."));
    EXPECT_EQ(snapshot(), before);

    // An advance for the goods still expected is accepted, up to the whole order.
    const Purchase paid = m_service->pay(m_session, purchase.id, 10000, m_transfer, QStringLiteral("VIR-9"));
    EXPECT_EQ(paid.paidAmount, 10000);
    EXPECT_EQ(paid.status, PurchaseStatus::partiallyReceived);
    // 6 000 received minus 10 000 paid gives -4 000: the supplier holds an advance of 4 000.
    EXPECT_EQ(balanceDue(paid), -4000);
    const std::vector<Payment> payments = m_database->payments().select();
    // ASSERT rather than EXPECT, because the lines below index payments[0] and must not run on an
    // empty list.
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].direction, QStringLiteral("out"));
    EXPECT_EQ(payments[0].partyType, QStringLiteral("supplier"));
    EXPECT_EQ(payments[0].partyId, m_supplier);
    EXPECT_EQ(payments[0].currencyCode, m_session.organization.currencyCode);
    EXPECT_EQ(count(QStringLiteral("purchase_payments"), QStringLiteral("amount = 10000")), 1);
    // A transfer leaves the cash drawer alone, and no cash session had to be open for it.
    EXPECT_EQ(count(QStringLiteral("cash_transactions")), 0);
}

TEST_F(SupplierSettlementsTest, AnUnknownInactiveOrForeignMethodIsRefusedBeforeAnyWrite)
{
    const Purchase purchase = partlyReceived();
    const QString inactive = addMethod(m_shop, QStringLiteral("Chèque"), QStringLiteral("cheque"), false, false);
    // This method is valid in itself but belongs to another establishment, so a lookup by id alone
    // would wrongly accept it.
    const QString foreign = addMethod(seedEstablishment(), QStringLiteral("Virement"), QStringLiteral("transfer"), false);
    const DatabaseSnapshot before = snapshot();
    for (const QString& method : { QStringLiteral("unknown"), inactive, foreign }) {
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->pay(m_session, purchase.id, 100, method, QString()); }),
                  QStringLiteral("Moyen de paiement introuvable ou désactivé."));
    }
    EXPECT_EQ(snapshot(), before);
}

// Covers three states of the drawer in turn: no open session, a session holding too little, and
// one holding enough. The amount stays within what the purchase allows, so only the drawer can
// cause the refusals.
TEST_F(SupplierSettlementsTest, ACashPaymentNeedsAnOpenSessionHoldingTheAmount)
{
    const Purchase purchase = partlyReceived();
    DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->pay(m_session, purchase.id, 6000, m_cashMethod, QString()); }),
              QStringLiteral("Ouvrez une session de caisse pour payer en espèces."));
    EXPECT_EQ(snapshot(), before);

    const CashSession cash = openCash(5000);
    // Opening the session changes the database, so the snapshot must be taken again before the
    // next refusal is compared with it.
    before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->pay(m_session, purchase.id, 6000, m_cashMethod, QString()); }),
              QStringLiteral("Espèces insuffisantes dans la caisse."));
    EXPECT_EQ(snapshot(), before);

    m_service->pay(m_session, purchase.id, 4500, m_cashMethod, QString());
    // 5 000 in the drawer minus 4 500 paid leaves 500.
    EXPECT_EQ(m_database->cashSessions().findById(cash.id)->expectedBalance, 500);
    const std::vector<CashTransaction> moves = m_database->cashTransactions().select();
    // A single row shows that neither the two refused payments nor the opening of the session
    // recorded a cash movement.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].transactionType, QStringLiteral("out"));
    EXPECT_EQ(moves[0].referenceType, QStringLiteral("purchase"));
    EXPECT_EQ(moves[0].referenceId, purchase.id);
    EXPECT_EQ(moves[0].description, QStringLiteral("Paiement fournisseur ") + purchase.purchaseNumber);
}

// Follows one purchase through its balance: 6 000 received and 6 000 paid gives 0, a return of 2
// 000 gives -2 000, and a refund of 2 000 brings it back to 0.
TEST_F(SupplierSettlementsTest, AReturnBeyondWhatIsDueMakesAnAdvanceThatARefundCollects)
{
    const Purchase purchase = partlyReceived();  // received 6 000
    m_service->pay(m_session, purchase.id, 6000, m_transfer, QString());
    const QString line = itemsOf(purchase.id)[0].id;

    // With payments equal to the goods received there is no advance, so even an amount of 1 is
    // refused.
    EXPECT_EQ(businessRefusalOf([&] { m_service->refund(m_session, purchase.id, 1, m_transfer, QString()); }),
              QStringLiteral("Le fournisseur ne doit rien sur cet achat."));

    const Purchase returned = m_service->returnItems(m_session, purchase.id, { { line, 1000 } }, QStringLiteral(" Abîmé "));
    EXPECT_EQ(returned.returnedAmount, 2000);
    EXPECT_EQ(returned.status, PurchaseStatus::partiallyReceived);
    EXPECT_EQ(balanceDue(returned), -2000);
    // refundable() gives the advance as a positive amount, the opposite of the negative balance
    // above.
    EXPECT_EQ(refundable(returned), 2000);
    EXPECT_EQ(stockOf(m_rice), 2000);
    // Filtering on the movement type keeps the earlier receipt of the same goods out of the list.
    const std::vector<StockMovement> outs = m_database->stockMovements().select(
        QStringLiteral("movement_type = ?"), { MovementType::returnOut });
    ASSERT_EQ(outs.size(), 1u);
    EXPECT_EQ(outs[0].quantityOut, 1000);
    EXPECT_EQ(outs[0].notes, QStringLiteral(" Abîmé "));  // as typed

    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf<ValidationException>(
                  [&] { m_service->refund(m_session, purchase.id, 2001, m_transfer, QString()); }),
              QStringLiteral("Le remboursement dépasse le trop-perçu du fournisseur."));
    EXPECT_EQ(snapshot(), before);

    const Purchase refunded = m_service->refund(m_session, purchase.id, 2000, m_transfer, QString());
    // A refund lowers paidAmount, here 6 000 - 2 000, so the balance is 6 000 - 2 000 - 4 000 = 0.
    EXPECT_EQ(refunded.paidAmount, 4000);
    // The same refund is stored with two sign conventions: negative in purchase_payments, but
    // positive with direction 'in' in payments. Code that sums either table has to respect its own
    // convention.
    EXPECT_EQ(count(QStringLiteral("purchase_payments"), QStringLiteral("amount = -2000")), 1);
    EXPECT_EQ(count(QStringLiteral("payments"), QStringLiteral("amount = 2000 AND direction = 'in'")), 1);
}

// An advance can come from paying ahead as well as from a return: 8 000 paid against 6 000
// received leaves 2 000 to collect.
TEST_F(SupplierSettlementsTest, ACashRefundNeedsASessionButNoBalance)
{
    const Purchase purchase = partlyReceived();
    m_service->pay(m_session, purchase.id, 8000, m_transfer, QString());  // 2 000 ahead of the goods
    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf([&] { m_service->refund(m_session, purchase.id, 2000, m_cashMethod, QString()); }),
              QStringLiteral("Ouvrez une session de caisse pour encaisser des espèces."));
    EXPECT_EQ(snapshot(), before);
    // The drawer opens at 0 on purpose: a refund brings cash in, so the check for sufficient cash
    // that applies to payments must not block it.
    const CashSession cash = openCash(0);
    m_service->refund(m_session, purchase.id, 2000, m_cashMethod, QString());
    EXPECT_EQ(m_database->cashSessions().findById(cash.id)->expectedBalance, 2000);
    EXPECT_EQ(count(QStringLiteral("cash_transactions"), QStringLiteral("transaction_type = 'in' AND description = ?"),
                    { QStringLiteral("Remboursement fournisseur ") + purchase.purchaseNumber }),
              1);
}

TEST_F(SupplierSettlementsTest, RefusedReturnsLeaveEverythingAsItWas)
{
    // The last argument makes the product non-stockable, and its own price is 0, so the 500
    // checked at the end can only come from the order line.
    const QString service = addProduct(QStringLiteral("Transport"), 0, false);
    const Purchase purchase = order({ { m_rice, 2000, 1000 }, { service, 1000, 500 } }, true);
    const std::vector<PurchaseItem> items = itemsOf(purchase.id);
    // Stock sold meanwhile: only 500 of the rice is left to send back.
    m_database->transaction([&] {
        InventoryService(*m_database).applyMovement(m_session, { .warehouseId = m_warehouse, .productId = m_rice,
                                                                 .movementType = MovementType::sale,
                                                                 .referenceType = ReferenceType::manual,
                                                                 .quantityOut = 1500 });
    });
    struct Case {
        PurchaseQuantities quantities;
        QString reason;
        QString message;
    };
    // Rows rely on items[0] being the rice and items[1] the service. 2001 is one thousandth above
    // the 2000 received. In the last row the service line is valid and the 600 of rice is within
    // what was received but above the 500 in stock, so the whole return must be dropped, including
    // the valid line.
    const Case cases[] = {
        { { { items[0].id, 500 } }, QStringLiteral("   "), QStringLiteral("Le motif du retour est obligatoire.") },
        { { { items[0].id, 0 } }, QStringLiteral("Abîmé"), QStringLiteral("Aucune quantité à retourner.") },
        { { { QStringLiteral("x"), 500 } }, QStringLiteral("Abîmé"), QStringLiteral("Ligne de commande introuvable.") },
        { { { items[0].id, 2001 } }, QStringLiteral("Abîmé"), QStringLiteral("Quantité retournée invalide pour « Riz 25 kg ».") },
        { { { items[0].id, -1 } }, QStringLiteral("Abîmé"), QStringLiteral("Quantité retournée invalide pour « Riz 25 kg ».") },
        { { { items[1].id, 1000 }, { items[0].id, 600 } }, QStringLiteral("Abîmé"),
          QStringLiteral("Stock insuffisant pour « Riz 25 kg » : 0,5 disponible(s).") },
    };
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf([&] { m_service->returnItems(m_session, purchase.id, c.quantities, c.reason); }),
                  c.message);
    }
    EXPECT_EQ(snapshot(), before);

    // A line that is not stockable is returned without any movement.
    const Purchase after = m_service->returnItems(m_session, purchase.id, { { items[1].id, 1000 } }, QStringLiteral("Annulé"));
    // 1 unit at the line's cost of 500; the amount is credited even though no stock moves.
    EXPECT_EQ(after.returnedAmount, 500);
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("product_id = ?"), { service }), 0);
}

// Prepares one purchase per obstacle to cancelling: an advance paid with nothing received, goods
// received with nothing paid, and an order already cancelled. Keeping them apart means a single
// rule explains the message expected for each.
TEST_F(SupplierSettlementsTest, CancellationRules)
{
    const Purchase advance = orderOfTenThousand();
    m_service->pay(m_session, advance.id, 1000, m_transfer, QString());
    const Purchase received = partlyReceived();
    const Purchase cancelled = orderOfTenThousand();
    m_service->cancel(m_session, cancelled.id, QStringLiteral("Erreur"));
    struct Case {
        QString purchaseId;
        QString reason;
        QString message;
    };
    // The first row has both a blank reason and a payment, which pins the order of the checks: the
    // reason is tested before the payment.
    const Case cases[] = {
        { advance.id, QStringLiteral("  "), QStringLiteral("Le motif d'annulation est obligatoire.") },
        { advance.id, QStringLiteral("Erreur"), QStringLiteral("Cet achat a déjà été payé : il ne peut pas être annulé.") },
        { received.id, QStringLiteral("Erreur"),
          QStringLiteral("Des marchandises ont été reçues : utilisez un retour fournisseur plutôt qu'une annulation.") },
        { cancelled.id, QStringLiteral("Erreur"), QStringLiteral("Cet achat est déjà annulé.") },
    };
    const DatabaseSnapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(businessRefusalOf([&] { m_service->cancel(m_session, c.purchaseId, c.reason); }), c.message);
    }
    // A cancelled purchase accepts nothing more.
    EXPECT_EQ(businessRefusalOf([&] { m_service->pay(m_session, cancelled.id, 10, m_transfer, QString()); }),
              QStringLiteral("Cet achat est annulé."));
    // A refund is refused for lack of an advance rather than for the cancelled status, as this
    // order was never paid.
    EXPECT_EQ(businessRefusalOf([&] { m_service->refund(m_session, cancelled.id, 10, m_transfer, QString()); }),
              QStringLiteral("Le fournisseur ne doit rien sur cet achat."));
    EXPECT_EQ(businessRefusalOf([&] {
                  m_service->returnItems(m_session, cancelled.id, { { itemsOf(cancelled.id)[0].id, 1 } }, QStringLiteral("x"));
              }),
              QStringLiteral("Cet achat est annulé."));
    EXPECT_EQ(businessRefusalOf([&] { m_service->receive(m_session, cancelled.id, { { itemsOf(cancelled.id)[0].id, 1 } }); }),
              QStringLiteral("Cet achat ne peut plus être réceptionné."));
    // Covers the refused cancellations as well as the four refused actions on the cancelled
    // purchase.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(purchase(cancelled.id).notes, QStringLiteral("Annulé : Erreur"));

    // Refunding the whole advance makes the order cancellable again; earlier notes are kept.
    PurchasesCompanion notes;
    notes.notes = std::optional<QString>(QStringLiteral("Livraison lundi"));
    // Writes the note straight to the table, so that the cancellation below finds existing text to
    // preserve.
    m_database->purchases().update(notes, QStringLiteral("id = ?"), { advance.id });
    // Brings the paid amount from 1 000 back to 0, which lifts the refusal seen for this same
    // purchase above.
    m_service->refund(m_session, advance.id, 1000, m_transfer, QString());
    m_service->cancel(m_session, advance.id, QStringLiteral("  Doublon  "));
    EXPECT_EQ(purchase(advance.id).status, PurchaseStatus::cancelled);
    // The reason is trimmed and added on a new line after the existing note, unlike the reason of
    // a return, which is stored as typed.
    EXPECT_EQ(purchase(advance.id).notes, QStringLiteral("Livraison lundi\nAnnulé : Doublon"));
}

} // namespace
