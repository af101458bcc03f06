// Salon checkout through the sale engine, with the commissions frozen on the lines, and the
// monthly commission report.

#include "beauty_test.h"

#include "support/taken_back.h"

#include "features/sales/data/sales_service.h"

#include "core/security/app_session.h"

namespace {

// Drives bookings through payment and compares what the sale engine, the appointment lines and the
// commission report then hold. Most tests book with the fixture's staff and services, pay through
// `checkout`, and read the rows back from the database instead of trusting the returned objects
// alone. The commission is worked out once, at checkout, and stored on the appointment line; the
// report adds up those stored amounts. The line also keeps the id of its sale line, and the
// appointment keeps the id of the sale, which the report needs to leave out sales undone later.
class CheckoutTest : public BeautyTest
{
protected:
    // The table and the condition are spliced into the SQL text and just `params` is bound, so
    // values belong in `params` and the two strings must stay literals written in the tests.
    int count(const QString& table, const QString& where, const SqlParams& params)
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where), params)
            .toInt();
    }

    // Books `services` with A at `start` (with the known customer when asked) and pays it whole.
    BeautyAppointment paid(const QDateTime& start, const QStringList& services, const QString& staff = {})
    {
        const BeautyAppointment booked = book(staff.isEmpty() ? m_a : staff, start, services);
        // The amount is read back after booking, so the payment equals the total whatever the
        // services cost. A smaller one would leave a rest, which is refused for an appointment
        // without a customer.
        m_service->checkout(m_session, booked.id, { card(m_service->detail(booked.id).total()) });
        return booked;
    }

    std::vector<CommissionLine> march()
    {
        // The end is the first instant of April, not 31 March, so that the last day is covered up
        // to midnight.
        return m_service->commissions(m_session, QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                                      QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
    }
};

TEST_F(CheckoutTest, OneSaleLinePerLiveLineWithFrozenCommissions)
{
    const BeautyAppointment booked = book(m_a, at(10, 0), { m_cut, m_manicure, m_braid });
    // Index 1 is the manicure, since the lines come back in the order they were booked.
    const QString removed = liveItems(booked.id)[1].id;
    m_service->removeItem(m_session, removed);

    // 8 000 is 5 000 for the cut and 3 000 for the braid. Were the removed manicure of 10 001
    // still charged, this payment would leave a rest and be refused for want of a customer.
    const CheckoutResult result = m_service->checkout(m_session, booked.id, { card(8000) });

    EXPECT_EQ(result.sale.totalAmount, 8000);
    EXPECT_EQ(result.sale.status, QStringLiteral("paid"));
    EXPECT_EQ(result.sale.notes, QStringLiteral("Rendez-vous RDV-2026-P01-000001 — Fatou"));
    ASSERT_EQ(result.items.size(), 2u);
    // The condition `1` holds for every row, so this counts the whole table: selling services
    // moves no stock.
    EXPECT_EQ(count(QStringLiteral("stock_movements"), QStringLiteral("1"), {}), 0);

    const std::vector<BeautyAppointmentItem> items = liveItems(booked.id);
    ASSERT_EQ(items.size(), 2u);
    // 5 000 and 3 000 at 19,25 %: 4 193 and 2 516 without tax; 10 % and the braid's own 0 %.
    EXPECT_EQ(items[0].commissionBase, 4193);
    // The rate applies to the rounded base without tax: 10 % of 4 193 is 419,3, stored as 419.
    // Taken on the price with tax it would be 500.
    EXPECT_EQ(items[0].commissionAmount, 419);
    EXPECT_EQ(items[0].saleItemId, result.items[0].id);
    EXPECT_EQ(items[1].commissionBase, 2516);
    // A service's own rate of 0 is a rate, not a missing one. If it fell back to 10 %, this line
    // would hold 252.
    EXPECT_EQ(items[1].commissionAmount, 0);
    EXPECT_EQ(items[1].saleItemId, result.items[1].id);
    EXPECT_EQ(result.items[0].unitPrice, 5000);
    EXPECT_EQ(result.items[1].unitPrice, 3000);
    // The removed line is neither sold nor paid a commission.
    EXPECT_EQ(m_database->beautyAppointmentItems().findById(removed)->saleItemId, std::nullopt);

    const BeautyAppointment done = appointment(booked.id);
    EXPECT_EQ(done.status, QStringLiteral("done"));
    EXPECT_EQ(done.saleId, result.sale.id);
}

TEST_F(CheckoutTest, CommissionRoundsHalfAwayFromZero)
{
    // 10 001 without tax at the manicure's own 25 %: 2 500,25 gives 2 500.
    const BeautyAppointment booked = paid(at(10, 0), { m_manicure });
    const BeautyAppointmentItem item = liveItems(booked.id).front();
    EXPECT_EQ(item.commissionBase, 10001);
    EXPECT_EQ(item.commissionAmount, 2500);
}

TEST_F(CheckoutTest, RefusalsLeaveEverythingAsItWas)
{
    const BeautyAppointment walkIn = book(m_a, at(10, 0), { m_cut });
    // Taken after the booking, so that the appointment itself is part of the state each refusal
    // must leave alone.
    const DatabaseSnapshot before = snapshot();
    struct Case {
        const char* name;
        AppSession session;
        std::vector<PaymentInput> payments;
        QString message;
    };
    // Each case has one fault. 3 000 out of 5 000 leaves a rest with nobody to owe it, while the
    // two cases about rights pay the whole price, so that the missing right is the sole reason to
    // refuse.
    const std::vector<Case> cases {
        { "rest left by a walk-in customer", m_session, { card(3000) },
          QStringLiteral("Un client doit être sélectionné pour une vente à crédit ou un paiement partiel.") },
        { "no salon right", without(QStringLiteral("beauty.validate")), { card(5000) },
          QStringLiteral("Action non autorisée (beauty.validate).") },
        { "no selling right", without(QStringLiteral("sales.create")), { card(5000) },
          QStringLiteral("Action non autorisée (sales.create).") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(businessRefusalOf([&] { m_service->checkout(c.session, walkIn.id, c.payments); }), c.message);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(appointment(walkIn.id).status, QStringLiteral("booked"));
}

TEST_F(CheckoutTest, AKnownCustomerMayLeaveARest)
{
    AppointmentDraft draft { .customerId = m_customer, .staffId = m_a, .start = at(10, 0), .lines = { { m_cut } } };
    const BeautyAppointment booked = m_service->book(m_session, draft);
    // 2 000 out of 5 000 leaves 3 000 owed. The same kind of partial payment is refused for a
    // walk-in; here the draft carries a customer who can owe it.
    const CheckoutResult result = m_service->checkout(m_session, booked.id, { card(2000) });
    EXPECT_EQ(result.sale.customerId, m_customer);
    EXPECT_EQ(result.sale.balanceDue, 3000);
    EXPECT_EQ(appointment(booked.id).status, QStringLiteral("done"));
}

TEST_F(CheckoutTest, ReportGroupsByTheLinesStaffMemberHighestFirst)
{
    const BeautyAppointment shared = book(m_a, at(10, 0), { m_cut });
    // The appointment belongs to A but this line is done by B, so the report has to group by the
    // line's staff member and not by the appointment's.
    m_service->addService(m_session, shared.id, m_manicure, m_b);
    m_service->checkout(m_session, shared.id, { card(15001) });
    paid(at(14, 0), { m_cut });
    paid(at(9, 0), { m_braid }, m_c);

    const std::vector<CommissionLine> report = march();
    ASSERT_EQ(report.size(), 3u);
    EXPECT_EQ(report[0].staff.id, m_b);
    EXPECT_EQ(report[0].count, 1);
    EXPECT_EQ(report[0].base, 10001);
    EXPECT_EQ(report[0].commission, 2500);
    EXPECT_EQ(report[1].staff.id, m_a);
    EXPECT_EQ(report[1].count, 2);
    EXPECT_EQ(report[1].base, 2 * 4193);
    // The sum of two stored amounts, 838. Working the rate out again on the summed base of 8 386
    // would give 838,6 and round to 839, so this also shows that the report adds the frozen
    // figures.
    EXPECT_EQ(report[1].commission, 2 * 419);
    EXPECT_EQ(report[2].staff.id, m_c);
    // A staff member whose commission comes to 0 still has a line in the report.
    EXPECT_EQ(report[2].commission, 0);

    EXPECT_EQ(businessRefusalOf([&] {
                  m_service->commissions(without(QStringLiteral("beauty.view")), QDateTime(), QDateTime());
              }),
              QStringLiteral("Action non autorisée (beauty.view)."));
}

TEST_F(CheckoutTest, ReportDropsCancelledRefundedAndTakenBackSales)
{
    const BeautyAppointment cancelled = paid(at(10, 0), { m_cut });
    const BeautyAppointment refunded = paid(at(11, 0), { m_cut });
    const BeautyAppointment takenBack = paid(at(13, 0), { m_cut });
    paid(at(12, 0), { m_cut });
    SalesService(*m_database).cancel(m_session, *appointment(cancelled.id).saleId, QStringLiteral("Erreur"));
    // The status is written straight into the table, so this case rests on the report reading the
    // sale's status and not on how a refund is made.
    m_database->customStatement(QStringLiteral("UPDATE sales SET status = 'refunded' WHERE id = ?"),
                                { *appointment(refunded.id).saleId });
    storeTakenBack(*m_database, *appointment(takenBack.id).saleId);

    const std::vector<CommissionLine> report = march();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].count, 1);
    // Cancelling the sale leaves its appointment at `done`, so the appointment's status alone
    // cannot tell the report what to drop.
    EXPECT_EQ(appointment(cancelled.id).status, QStringLiteral("done"));
}

TEST_F(CheckoutTest, ALateStartCountsInItsOwnMonth)
{
    const BeautyAppointment booked = book(m_a, at(23, 30, 31), { m_cut });
    // The clock moves to April between the booking and the payment: the sale is made on 1 April
    // for an appointment that started on 31 March at 23:30. The report goes by the start.
    m_clock.fixAt(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    m_service->checkout(m_session, booked.id, { card(5000) });

    ASSERT_EQ(march().size(), 1u);
    EXPECT_EQ(march()[0].count, 1);
    // The same line must be missing from April, otherwise its commission would be counted in two
    // months.
    EXPECT_TRUE(m_service
                    ->commissions(m_session, QDateTime(QDate(2026, 4, 1), QTime(0, 0)),
                                  QDateTime(QDate(2026, 5, 1), QTime(0, 0)))
                    .empty());
}

} // namespace
