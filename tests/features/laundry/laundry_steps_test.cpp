// The work steps of the pieces and the deposit status that follows them, the handover against
// the balance and the cancellation with its sale.

#include "laundry_test.h"

namespace {

// Adds a count of audit entries to the shared fixture, whose own helper reads just the latest
// entry and so cannot tell one record from two.
class LaundryStepsTest : public LaundryTest
{
protected:
    int auditCount(const QString& action, const QString& entityId) const
    {
        return m_database->connection()
            .selectValue(QStringLiteral("SELECT count(*) FROM audit_logs WHERE action = ? AND entity_id = ?"), { action, entityId })
            .toInt();
    }
};

// Runs each case on a fresh deposit of two pieces: bring both to their starting steps, change one,
// then compare the deposit's status, its ready time, the piece's version and the audit trail.
TEST_F(LaundryStepsTest, DepositStatusFollowsItsPieces)
{
    // A case changes the piece at index `piece` (0 or 1) to `step`. `ready` says whether that
    // change must leave the deposit ready, with a ready time and one new audit entry.
    struct Case {
        const char* name;
        QStringList before; // the two pieces' steps
        int piece;
        QString step;
        QString status;
        bool ready;
    };
    const QString received = LaundryStatus::received;
    const QString ready = LaundryStatus::ready;
    // The deposit is ready only when both pieces are, and received only when both are. Any mix
    // counts as in progress: with { received, received }, making piece 1 ready gives inProgress,
    // while { ready, ironing } with piece 1 made ready gives ready.
    const std::vector<Case> cases {
        { "first piece washed", { received, received }, 0, LaundryStep::washing, LaundryStatus::inProgress, false },
        { "back to received", { LaundryStep::washing, received }, 0, received, received, false },
        { "one of two ready", { received, received }, 1, ready, LaundryStatus::inProgress, false },
        { "last piece ready", { ready, LaundryStep::ironing }, 1, ready, ready, true },
        { "a ready piece back to ironing", { ready, ready }, 0, LaundryStep::ironing, LaundryStatus::inProgress, false },
        { "the same step again", { LaundryStep::washing, received }, 0, LaundryStep::washing, LaundryStatus::inProgress, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LaundryOrder created = deposit(2);
        const std::vector<LaundryItem> pieces = piecesOf(created.id);
        // The starting steps go through the service too, so the deposit's status has already
        // followed them before the tested change.
        for (int i = 0; i < 2; ++i)
            m_service->setItemStatus(m_session, pieces[i].id, c.before[i]);
        // Version and audit count are taken after the preparation, which already writes to both.
        // In the case starting from two ready pieces, one ready entry exists by now, and the move
        // back to ironing must leave it at one.
        const qint64 version = piecesOf(created.id)[c.piece].version;
        const int readyEntries = auditCount(QStringLiteral("laundry_ready"), created.id);

        m_service->setItemStatus(m_session, pieces[c.piece].id, c.step);
        const LaundryOrder after = order(created.id);
        EXPECT_EQ(after.status, c.status);
        EXPECT_EQ(after.readyAt.has_value(), c.ready);
        EXPECT_EQ(piecesOf(created.id)[c.piece].status, c.step);
        EXPECT_EQ(piecesOf(created.id)[c.piece].version, version + 1); // written even when unchanged
        EXPECT_EQ(auditCount(QStringLiteral("laundry_ready"), created.id), readyEntries + (c.ready ? 1 : 0));
    }
}

// Each return to ready leaves its own audit entry, and leaving ready clears the ready time.
// Refused calls must leave the stored data as it was.
TEST_F(LaundryStepsTest, ReadyTwiceIsRecordedTwiceAndUnknownStepsAreRefused)
{
    const LaundryOrder created = deposit(2);
    const QString first = piecesOf(created.id)[0].id;
    m_service->setAllItems(m_session, created.id);
    EXPECT_EQ(order(created.id).status, LaundryStatus::ready);
    EXPECT_EQ(order(created.id).readyAt, std::optional<QDateTime>(m_now));
    EXPECT_EQ(auditValues(QStringLiteral("laundry_ready"), created.id), QStringLiteral(R"({"reference":"PR-2026-P01-000001"})"));

    // Moving one piece back takes the whole deposit out of ready. Making that piece ready again
    // completes the set a second time, hence two entries below.
    m_service->setItemStatus(m_session, first, LaundryStep::ironing);
    EXPECT_EQ(order(created.id).readyAt, std::nullopt);
    m_service->setItemStatus(m_session, first, LaundryStatus::ready);
    EXPECT_EQ(auditCount(QStringLiteral("laundry_ready"), created.id), 2);

    const DatabaseSnapshot before = snapshot();
    // A deposit status is not automatically a piece step: delivered is reached through the
    // handover alone. The uppercase value shows that case matters, and the last value is a null
    // string.
    for (const QString& step : { LaundryStatus::delivered, QStringLiteral("READY"), QString() }) {
        SCOPED_TRACE(step.toStdString());
        EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->setItemStatus(m_session, first, step); }),
                  QStringLiteral("Étape inconnue."));
    }
    // Rights are removed from a copy, so m_session keeps its full set.
    AppSession noRight = m_session;
    noRight.permissions.remove(QStringLiteral("laundry.update"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->setAllItems(noRight, created.id); }),
              QStringLiteral("Action non autorisée (laundry.update)."));
    EXPECT_EQ(snapshot(), before);
}

// Delivered and cancelled are both final. Neither kind of deposit accepts a step, a bulk change to
// ready, a cancellation or a handover.
TEST_F(LaundryStepsTest, ClosedDepositsRefuseEveryStep)
{
    // One shirt at 1 000 is paid in full, so the handover below passes without using the account.
    const LaundryOrder delivered = deposit(1, { card(1000) });
    m_service->setAllItems(m_session, delivered.id);
    m_service->deliver(m_session, delivered.id, false, QStringLiteral("Awa"), {});
    const LaundryOrder cancelled = deposit(1);
    m_service->cancel(m_session, cancelled.id, QStringLiteral("Client parti"));

    const DatabaseSnapshot before = snapshot();
    for (const LaundryOrder& closed : { delivered, cancelled }) {
        // The status is read again from the database, because the two local copies date from
        // creation, before the deposits were closed.
        SCOPED_TRACE(order(closed.id).status.toStdString());
        const QString piece = piecesOf(closed.id).front().id;
        for (const QString& step : LaundryStep::all())
            EXPECT_EQ(businessRefusalOf([&] { m_service->setItemStatus(m_session, piece, step); }),
                      QStringLiteral("Ce dépôt est clôturé."));
        EXPECT_EQ(businessRefusalOf([&] { m_service->setAllItems(m_session, closed.id); }), QStringLiteral("Ce dépôt est clôturé."));
        EXPECT_EQ(businessRefusalOf([&] { m_service->cancel(m_session, closed.id, QStringLiteral("Encore")); }),
                  QStringLiteral("Ce dépôt est clôturé."));
        // Handover tests for the ready status, so a closed deposit gets the "not ready" message
        // rather than the "closed" one. On account is allowed here, which rules out the balance as
        // the reason.
        EXPECT_EQ(businessRefusalOf([&] { m_service->deliver(m_session, closed.id, true, QString(), {}); }),
                  QStringLiteral("Le dépôt n'est pas prêt : tous les articles doivent être prêts."));
    }
    EXPECT_EQ(snapshot(), before);
    // The database holds the final status even against a direct write.
    EXPECT_EQ(refusalOf([&] {
                  // This goes round the service, so the refusal has to come from the database
                  // itself, with the same message the service gives.
                  m_database->customStatement(QStringLiteral("UPDATE laundry_orders SET status = 'ready' WHERE id = ?"), { cancelled.id });
              }),
              QStringLiteral("Ce dépôt est clôturé."));
}

// Two shirts at 1 000 are covered by the 2 000 paid at deposit, so the handover needs neither a
// payment nor the account. A recipient made of spaces is stored as no recipient.
TEST_F(LaundryStepsTest, HandoverPaidInFullAsksNothingMore)
{
    const LaundryOrder created = deposit(2, { card(2000) });
    m_service->setAllItems(m_session, created.id);
    m_service->deliver(m_session, created.id, false, QStringLiteral("  "), {});
    const LaundryOrder after = order(created.id);
    EXPECT_EQ(after.status, LaundryStatus::delivered);
    EXPECT_EQ(after.deliveredAt, std::optional<QDateTime>(m_now));
    EXPECT_EQ(after.deliveredTo, std::nullopt);
    for (const LaundryItem& piece : piecesOf(created.id))
        EXPECT_EQ(piece.status, LaundryStatus::delivered);
    // The audit entry's `paid` counts what was taken at the handover, so it is 0 here and not the
    // 2 000 paid earlier.
    EXPECT_EQ(auditValues(QStringLiteral("laundry_delivered"), created.id),
              QStringLiteral(R"({"reference":"PR-2026-P01-000001","paid":0,"credit":0})"));
}

TEST_F(LaundryStepsTest, HandoverWithARestNeedsTheCustomersAccount)
{
    const LaundryOrder created = deposit(3, { card(1000) }); // 2 000 due
    // The recipient has spaces around it in each call, and the test later expects it stored as
    // "Moussa".
    const auto deliverWith = [&](bool onAccount, std::vector<PaymentInput> payments) {
        m_service->deliver(m_session, created.id, onAccount, QStringLiteral(" Moussa "), payments);
    };
    EXPECT_EQ(businessRefusalOf([&] { deliverWith(false, {}); }),
              QStringLiteral("Le dépôt n'est pas prêt : tous les articles doivent être prêts."));
    m_service->setAllItems(m_session, created.id);

    const DatabaseSnapshot before = snapshot();
    // A rest of one unit is refused, and the payment of the same call is not kept.
    EXPECT_EQ(businessRefusalOf([&] { deliverWith(false, { card(1999) }); }),
              QStringLiteral("Reste à payer avant le retrait : %1.").arg(m_session.currency().format(1)));
    EXPECT_EQ(saleOf(created.id).paidAmount, 1000);
    // The account does not permit overpaying: 2 001 against 2 000 due is refused even with on
    // account allowed.
    EXPECT_EQ(businessRefusalOf([&] { deliverWith(true, { card(2001) }); }), QStringLiteral("Le montant dépasse le reste dû."));
    // No cash session is opened in this test, so a payment through the drawer is refused while
    // card payments go through.
    EXPECT_EQ(businessRefusalOf([&] { deliverWith(true, { cash(500) }); }),
              QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    EXPECT_EQ(snapshot(), before);

    // Of the 3 000 total, 1 000 was paid at deposit and 500 now. That makes 1 500 paid and 1 500
    // left, the same figure the audit entry gives as credit.
    deliverWith(true, { card(500) });
    const Sale sale = saleOf(created.id);
    EXPECT_EQ(sale.paidAmount, 1500);
    EXPECT_EQ(sale.balanceDue, 1500);
    EXPECT_EQ(order(created.id).deliveredTo, std::optional<QString>(QStringLiteral("Moussa")));
    EXPECT_EQ(auditValues(QStringLiteral("laundry_delivered"), created.id),
              QStringLiteral(R"({"reference":"PR-2026-P01-000001","paid":500,"credit":1500})"));
}

// Cancelling a deposit also cancels its sale and pays back what was received. It needs a reason
// and the right to cancel sales.
TEST_F(LaundryStepsTest, CancellationRefundsThroughTheSale)
{
    // The drawer must be open before the deposit, since the 1 500 is paid in cash.
    openCash();
    const LaundryOrder created = deposit(2, { cash(1500) });
    m_service->setItemStatus(m_session, piecesOf(created.id)[0].id, LaundryStep::washing);

    const DatabaseSnapshot before = snapshot();
    EXPECT_EQ(businessRefusalOf<ValidationException>([&] { m_service->cancel(m_session, created.id, QStringLiteral("  ")); }),
              QStringLiteral("Le motif est obligatoire."));
    // The laundry right is kept and only the sales one removed, which shows that the cancellation
    // asks for both.
    AppSession noSaleRight = m_session;
    noSaleRight.permissions.remove(QStringLiteral("sales.cancel"));
    EXPECT_EQ(businessRefusalOf([&] { m_service->cancel(noSaleRight, created.id, QStringLiteral("Erreur")); }),
              QStringLiteral("Action non autorisée (sales.cancel)."));
    EXPECT_EQ(snapshot(), before);

    m_service->cancel(m_session, created.id, QStringLiteral(" Client parti "));
    const LaundryOrder after = order(created.id);
    EXPECT_EQ(after.status, LaundryStatus::cancelled);
    EXPECT_EQ(after.cancelReason, std::optional<QString>(QStringLiteral("Client parti")));
    EXPECT_EQ(piecesOf(created.id)[0].status, LaundryStep::washing); // pieces keep their steps
    const Sale sale = saleOf(created.id);
    EXPECT_EQ(sale.status, QStringLiteral("cancelled"));
    EXPECT_TRUE(sale.notes->contains(QStringLiteral("Dépôt PR-2026-P01-000001 annulé : Client parti")));
    // The query names no sale. It can expect exactly one outgoing payment because this test makes
    // a single deposit in its own database.
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT count(*) FROM payments WHERE direction = 'out' AND amount = 1500"))
                  .toInt(),
              1);
}

} // namespace
