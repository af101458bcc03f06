// Money entering a reservation before it is billed: charges on the stay and their cancellation,
// deposits by card and in cash, and every refusal of both leaving the database as it was.

#include "hotel_stay_test.h"

namespace {

// Quantities are in thousandths of a unit and tax rates in basis points: a quantity of 3000 at a
// unit price of 800 is three units for 2400, and a rate of 1800 is 18 %.
class HotelMoneyTest : public HotelStayTest
{
protected:
    // An in-house guest of another establishment, with its own room, customer and payment method.
    struct Elsewhere {
        AppSession session;
        QString reservationId;
        QString roomId;
        QString methodId;
        QString productId;
    };
    // Builds the second establishment step by step, directly in the tables where the row is plain
    // and through the hotel service where its rules matter. The order counts: the room and the
    // customer must exist before the reservation, and the reservation before its check-in.
    Elsewhere elsewhere()
    {
        // The session starts as a copy of the test's own, so user and organization stay the same.
        // A refusal met later therefore comes from the establishment and not from missing rights.
        Elsewhere other { .session = m_session };
        // From here on the copied session acts for the annex, and m_session still acts for the
        // first establishment.
        other.session.establishment = m_database->establishments().insertReturning(EstablishmentsCompanion::insert(
            newId(), m_session.organization.id, QStringLiteral("Annexe"), QStringLiteral("EST02")));
        const QString shop = other.session.establishment.id;
        other.roomId =
            m_hotel->createRoom(other.session, 2, std::nullopt, QStringLiteral("101"), 15000, QStringLiteral("Double")).id;
        const QString customer =
            m_database->customers().insertReturning(CustomersCompanion::insert(newId(), shop, QStringLiteral("Eto"))).id;
        // The stay starts today because it is checked in right below, and runs two nights.
        other.reservationId = m_hotel
                                  ->createReservation(other.session, { .customerId = customer,
                                                                       .roomId = other.roomId,
                                                                       .checkIn = m_hotel->today(),
                                                                       .checkOut = HotelDay::add(m_hotel->today(), 2) })
                                  .id;
        // Without the check-in, a charge on this stay would be refused as for a guest who has not
        // arrived.
        m_hotel->checkIn(other.session, other.reservationId);
        PaymentMethodsCompanion method =
            PaymentMethodsCompanion::insert(newId(), shop, QStringLiteral("Carte"), QStringLiteral("card"));
        other.methodId = m_database->paymentMethods().insertReturning(method).id;
        ProductsCompanion soda = ProductsCompanion::insert(newId(), shop, QStringLiteral("Soda"));
        soda.isStockable = false;  // the annex keeps no stock: its minibar is billed as a service
        other.productId = m_database->products().insertReturning(soda).id;
        return other;
    }
};

TEST_F(HotelMoneyTest, AChargeKeepsTheTypedPriceAndTheProductsNameAndRate)
{
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    // Three units at 800 each. The price is typed here, while the description and the tax rate are
    // not passed and must come from the product.
    const HotelCharge charge = m_hotel->addCharge(m_session, id, m_soda, 3000, 800);
    EXPECT_EQ(charge.description, QStringLiteral("Soda minibar"));
    EXPECT_EQ(charge.quantity, 3000);
    EXPECT_EQ(charge.unitPrice, 800);
    EXPECT_EQ(charge.taxRateBp, 1800);
    EXPECT_EQ(charge.chargeDate, QDateTime(QDate(2026, 6, 10), QTime(9, 30)));
    EXPECT_EQ(charge.userId, m_session.user.id);
    // Taking the first stay is enough because this test checks in a single guest.
    EXPECT_EQ(charge.stayId, m_database->hotelStays().select().front().id);
    EXPECT_EQ(charge.saleId, std::nullopt);
    EXPECT_EQ(count(QStringLiteral("sync_queue"), QStringLiteral("entity_type = 'hotel_charge' AND entity_id = ?"),
                    { charge.id }), 1);
    EXPECT_EQ(count(QStringLiteral("audit_logs"), QStringLiteral("action = 'add_charge' AND entity_type = "
                                                                 "'hotel_reservation' AND entity_id = ?"), { id }), 1);

    // Later changes of the product leave the charge as it was written.
    m_database->customStatement(QStringLiteral("UPDATE products SET sale_price = 1500, tax_rate_bp = 0, name = 'Jus' "
                                               "WHERE id = ?"), { m_soda });
    // The whole row is compared, so a charge that followed the product's new name, price or rate
    // in any column would fail here.
    EXPECT_EQ(*m_database->hotelCharges().findById(charge.id), charge);
    // Read on the arrival day, the folio counts one night of 20000 although two are booked, plus 3
    // x 800 = 2400. Had the charge followed the product's new price, it would add 3 x 1500 = 4500.
    EXPECT_EQ(folio(id).total, 20000 + 2400);
}

TEST_F(HotelMoneyTest, ACancelledChargeKeepsItsReasonAndCannotBeCancelledTwice)
{
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    const HotelCharge charge = m_hotel->addCharge(m_session, id, m_laundry, 1000, 3000);
    // The clock moves on from the 09:30 of the charge, so that the cancellation time can't be
    // confused with the charge's own date.
    m_clock.fixAt(QDateTime(QDate(2026, 6, 10), QTime(18, 0)));
    // The reason is given with blanks around it to show that it is trimmed before it is stored and
    // audited.
    m_hotel->cancelCharge(m_session, charge.id, QStringLiteral("  Non consommé  "));
    // Cancelling marks the row and does not delete it, which is why it can still be read by its
    // id.
    const HotelCharge cancelled = *m_database->hotelCharges().findById(charge.id);
    EXPECT_EQ(cancelled.cancelReason, std::optional<QString>(QStringLiteral("Non consommé")));
    EXPECT_EQ(cancelled.cancelledAt, std::optional<QDateTime>(QDateTime(QDate(2026, 6, 10), QTime(18, 0))));
    // The JSON is compared as text, so the order of its keys counts too. The description is taken
    // from the charge, as the caller passes nothing but the reason.
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'cancel_charge' "
                                              "AND entity_type = 'hotel_charge' AND entity_id = ?"), { charge.id })
                  .toString(),
              QStringLiteral(R"({"reason":"Non consommé","description":"Blanchisserie"})"));
    EXPECT_EQ(refusedUnchanged([&] { m_hotel->cancelCharge(m_session, charge.id, QStringLiteral("Encore")); }),
              QStringLiteral("Prestation déjà facturée ou annulée."));
}

TEST_F(HotelMoneyTest, ACashDepositFillsTheTillAndACardDepositWritesNoCashMovement)
{
    // A cash deposit needs an open till. Its opening 10000 is counted in the expected cash below.
    openCash(10000);
    const QString id = reserve(m_room201, QStringLiteral("2026-06-12"), QStringLiteral("2026-06-14"));
    // A reference made of blanks counts as none, and the payment then receives a generated one:
    // "Arrhes" followed by the reservation number.
    const HotelDeposit cash = m_hotel->addDeposit(m_session, id, 15000, m_cashMethod, QStringLiteral("   "));
    EXPECT_EQ(cash.status, HotelDepositStatus::held);
    EXPECT_EQ(cash.amount, 15000);
    EXPECT_EQ(cash.userId, m_session.user.id);
    // The deposit holds no payment details of its own here: they are read from the payment row
    // that it points to.
    const Payment received = *m_database->payments().findById(cash.paymentId);
    EXPECT_EQ(received.direction, QStringLiteral("in"));
    EXPECT_EQ(received.amount, 15000);
    EXPECT_EQ(received.currencyCode, QStringLiteral("XAF"));
    EXPECT_EQ(received.paymentMethodId, m_cashMethod);
    EXPECT_EQ(received.transactionReference, std::optional<QString>(QStringLiteral("Arrhes RES-2026-P01-000001")));
    EXPECT_EQ(received.partyType, std::optional<QString>(QStringLiteral("customer")));
    EXPECT_EQ(received.partyId, std::optional<QString>(m_customer));
    // 10000 at opening plus the 15000 received.
    EXPECT_EQ(expectedCash(), 25000);
    const std::vector<CashTransaction> movements = m_database->cashTransactions().select();
    // The opening amount is not itself a movement, so the deposit's row stands alone. The
    // assertion stops the test before movements[0] is read from an empty list.
    ASSERT_EQ(movements.size(), 1u);
    EXPECT_EQ(movements[0].referenceType, QStringLiteral("hotel_deposit"));
    EXPECT_EQ(movements[0].transactionType, QStringLiteral("in"));
    // The movement points to the reservation, not to the deposit, even though its reference type
    // is "hotel_deposit".
    EXPECT_EQ(movements[0].referenceId, std::optional<QString>(id));
    EXPECT_EQ(movements[0].description, std::optional<QString>(QStringLiteral("Arrhes RES-2026-P01-000001")));

    // A card deposit, here on a guest in house, with its own reference.
    setToday(QStringLiteral("2026-06-12"));
    // The guest arrives on the first booked day, hence the change of date just before. A deposit
    // is accepted both before arrival and during the stay.
    m_hotel->checkIn(m_session, id);
    const HotelDeposit byCard = m_hotel->addDeposit(m_session, id, 5000, m_cardMethod, QStringLiteral(" TX-42 "));
    EXPECT_EQ(m_database->payments().findById(byCard.paymentId)->transactionReference,
              std::optional<QString>(QStringLiteral("TX-42")));
    // Still the one movement of the cash deposit, and the expected cash is unchanged as well.
    EXPECT_EQ(count(QStringLiteral("cash_transactions")), 1);
    EXPECT_EQ(expectedCash(), 25000);
    // The cash deposit wrote an audit row under the same action, so the latest one by rowid is
    // picked.
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'deposit' "
                                              "ORDER BY rowid DESC LIMIT 1"))
                  .toString(),
              QStringLiteral(R"({"amount":5000,"method":"card"})"));
    // 15000 in cash and 5000 by card: held deposits add up whatever their payment method.
    EXPECT_EQ(folio(id).heldDeposits(), 20000);
}

TEST_F(HotelMoneyTest, EveryRefusalOfChargesAndDepositsLeavesTheDatabaseAsItWas)
{
    // The rows below give one reservation for each state that the cases need: awaiting arrival,
    // cancelled, in house and checked out. The two bookings of room 102 take separate nights and
    // so don't collide.
    const QString confirmed = reserve(m_room102, QStringLiteral("2026-06-11"), QStringLiteral("2026-06-12"));
    const QString cancelled = reserve(m_room102, QStringLiteral("2026-06-13"), QStringLiteral("2026-06-14"));
    m_hotel->cancelReservation(m_session, cancelled, false, QStringLiteral("Annulé"), false);
    const QString inHouse = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-12"));
    // This charge stays open, so that the two refused cancellations below fail on the right or on
    // the reason and not because the charge is closed.
    const HotelCharge charge = m_hotel->addCharge(m_session, inHouse, m_soda, 1000, 1000);
    const QString left = checkedIn(m_room201, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"));
    // One night in room 201 costs 50000, paid in full by card, which needs no till.
    m_hotel->checkOut(m_session, left, { card(50000) });

    struct Case {
        const char* what;
        std::function<void()> action;
        QString message;
    };
    // Each case spoils one thing and keeps the rest valid, so the message tells which rule
    // refused. The last case relies on openCash not being called in this test: with an open till
    // the cash deposit would be accepted.
    const Case cases[] = {
        { "charge without the right", [&] { m_hotel->addCharge(without(QStringLiteral("hotel.create")), inHouse, m_soda, 1000, 1000); },
          QStringLiteral("Action non autorisée (hotel.create).") },
        { "charge of no quantity", [&] { m_hotel->addCharge(m_session, inHouse, m_soda, 0, 1000); },
          QStringLiteral("Quantité invalide.") },
        { "charge before arrival", [&] { m_hotel->addCharge(m_session, confirmed, m_soda, 1000, 1000); },
          QStringLiteral("Le client n'est pas en séjour.") },
        { "charge after departure", [&] { m_hotel->addCharge(m_session, left, m_soda, 1000, 1000); },
          QStringLiteral("Le client n'est pas en séjour.") },
        { "charge at a negative price", [&] { m_hotel->addCharge(m_session, inHouse, m_soda, 1000, -1); },
          QStringLiteral("Prix invalide.") },
        { "cancellation without the right",
          [&] { m_hotel->cancelCharge(without(QStringLiteral("hotel.cancel")), charge.id, QStringLiteral("Erreur")); },
          QStringLiteral("Action non autorisée (hotel.cancel).") },
        { "cancellation without a reason", [&] { m_hotel->cancelCharge(m_session, charge.id, QStringLiteral(" \t")); },
          QStringLiteral("Le motif est obligatoire.") },
        { "deposit without the right",
          [&] { m_hotel->addDeposit(without(QStringLiteral("hotel.create")), confirmed, 1000, m_cardMethod, QString()); },
          QStringLiteral("Action non autorisée (hotel.create).") },
        { "deposit of nothing", [&] { m_hotel->addDeposit(m_session, confirmed, 0, m_cardMethod, QString()); },
          QStringLiteral("Montant invalide.") },
        { "deposit on a cancelled reservation", [&] { m_hotel->addDeposit(m_session, cancelled, 1000, m_cardMethod, QString()); },
          QStringLiteral("Cette réservation est clôturée.") },
        { "deposit after departure", [&] { m_hotel->addDeposit(m_session, left, 1000, m_cardMethod, QString()); },
          QStringLiteral("Cette réservation est clôturée.") },
        { "cash deposit without a till", [&] { m_hotel->addDeposit(m_session, confirmed, 1000, m_cashMethod, QString()); },
          QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces.") },
    };
    // A refused action writes nothing, so the cases share one setup and don't depend on their
    // order. The label tells which one failed.
    for (const Case& c : cases)
        EXPECT_EQ(refusedUnchanged(c.action), c.message) << c.what;
}

TEST_F(HotelMoneyTest, ABilledChargeIsFrozen)
{
    const QString id = checkedIn(m_room101, QStringLiteral("2026-06-10"), QStringLiteral("2026-06-11"));
    const HotelCharge charge = m_hotel->addCharge(m_session, id, m_soda, 1000, 1000);
    // One night at 20000 and one soda at 1000 make the 21000 that settle the stay. This check-out
    // is what bills the charge.
    m_hotel->checkOut(m_session, id, { card(21000) });
    // A billed charge is refused with the same message as one already cancelled.
    EXPECT_EQ(refusedUnchanged([&] { m_hotel->cancelCharge(m_session, charge.id, QStringLiteral("Erreur")); }),
              QStringLiteral("Prestation déjà facturée ou annulée."));
}

TEST_F(HotelMoneyTest, AnotherEstablishmentsRowsReadAsUnknown)
{
    const Elsewhere other = elsewhere();
    // Both guests are in house at once, each in a room numbered 101, so a lookup by number alone
    // could confuse them.
    const QString mine = checkedIn(m_room101, m_hotel->today(), HotelDay::add(m_hotel->today(), 2));
    // The annex may charge its own guest. This gives a valid charge that the first establishment
    // then tries to cancel.
    const HotelCharge theirs = m_hotel->addCharge(other.session, other.reservationId, other.productId, 1000, 500);

    // This call stands apart from those below: a charge on a foreign reservation is answered with
    // the ordinary refusal for a guest not in house, not with a state error.
    EXPECT_EQ(refusedUnchanged([&] { m_hotel->addCharge(m_session, other.reservationId, m_soda, 1000, 1000); }),
              QStringLiteral("Le client n'est pas en séjour."));
    // isStateError tells the kind of failure, not whether rows changed, so one snapshot is taken
    // here and compared after the last attempt.
    const DatabaseSnapshot before = snapshot();
    // The reservation is the shop's own and the product is foreign. The later calls vary which of
    // the two sides belongs to the annex.
    EXPECT_TRUE(isStateError([&] { m_hotel->addCharge(m_session, mine, other.productId, 1000, 1000); }));
    EXPECT_TRUE(isStateError([&] { m_hotel->cancelCharge(m_session, theirs.id, QStringLiteral("Erreur")); }));
    EXPECT_TRUE(isStateError([&] { m_hotel->addDeposit(m_session, other.reservationId, 1000, m_cardMethod, QString()); }));
    // An own reservation with a foreign payment method fails just as a foreign reservation does.
    EXPECT_TRUE(isStateError([&] { m_hotel->addDeposit(m_session, mine, 1000, other.methodId, QString()); }));
    // Nor can its guest be moved, checked out or cancelled from here, nor a guest of here moved there.
    EXPECT_TRUE(isStateError([&] { m_hotel->moveRoom(m_session, other.reservationId, m_room102, true, std::nullopt); }));
    // The reverse direction: an own guest, but a target room of the annex.
    EXPECT_TRUE(isStateError([&] { m_hotel->moveRoom(m_session, mine, other.roomId, true, std::nullopt); }));
    EXPECT_TRUE(isStateError([&] { m_hotel->checkOut(m_session, other.reservationId, {}); }));
    EXPECT_TRUE(isStateError(
        [&] { m_hotel->cancelReservation(m_session, other.reservationId, false, QStringLiteral("Erreur"), false); }));
    EXPECT_EQ(snapshot(), before);
}

} // namespace
