// Stored totals after a pulled page: recounted from their ledgers whatever figure was sent,
// without a new version or a queued row; what a person decided (a cancellation, a count) stays.

#include "sync_fixture.h"

#include "core/synchronization/sync_applier.h"
#include "core/utils/ids.h"

namespace {

class LedgerTotalsTest : public SyncFixture
{
protected:
    void SetUp() override
    {
        SyncFixture::SetUp();
        m_applier = std::make_unique<SyncApplier>(*m_database);
        m_register = newId();
        m_database->customStatement(QStringLiteral("INSERT INTO cash_registers (id, establishment_id, name, code) "
                                                   "VALUES (?, ?, 'Caisse', 'CAISSE01')"),
                                    { m_register, m_session.establishment.id });
        m_method = newId();
        m_database->customStatement(QStringLiteral("INSERT INTO payment_methods (id, establishment_id, name, code) "
                                                   "VALUES (?, ?, 'Mobile', 'mobile_money')"),
                                    { m_method, m_session.establishment.id });
    }

    void pull(const std::vector<RemoteChange>& page)
    {
        const ApplyReport report = m_applier->apply(page);
        EXPECT_EQ(report.errors, QStringList());
    }

    RemoteChange session(const QString& id, qint64 version, qint64 expected, std::optional<qint64> counted) const
    {
        nlohmann::ordered_json payload { { "cashRegisterId", m_register.toStdString() },
                                         { "userId", m_session.user.id.toStdString() },
                                         { "openedAt", "2026-03-05T08:00:00.000+01:00" },
                                         { "openingBalance", 100 },
                                         { "expectedBalance", expected },
                                         { "status", counted ? "closed" : "open" },
                                         { "version", version } };
        if (counted) {
            payload["countedBalance"] = *counted;
            payload["difference"] = *counted - expected;
            payload["closedAt"] = "2026-03-05T20:00:00.000+01:00";
        }
        return change(QStringLiteral("cash_session"), id, version, payload);
    }

    static RemoteChange cashMovement(const QString& sessionId, const char* type, qint64 amount)
    {
        const QString id = newId();
        return change(QStringLiteral("cash_transaction"), id, 1,
                      { { "cashSessionId", sessionId.toStdString() }, { "transactionType", type },
                        { "referenceType", "sale" }, { "amount", amount },
                        { "transactionDate", "2026-03-05T09:00:00.000+01:00" }, { "version", 1 } });
    }

    RemoteChange sale(const QString& id, qint64 version, qint64 paid, const char* status) const
    {
        return change(QStringLiteral("sale"), id, version,
                      { { "establishmentId", m_session.establishment.id.toStdString() },
                        { "userId", m_session.user.id.toStdString() },
                        { "invoiceNumber", "FAC-2026-P02-000001" },
                        { "saleDate", "2026-03-05T09:00:00.000+01:00" },
                        { "currencyCode", "XAF" },
                        { "subtotal", 1000 },
                        { "totalAmount", 1000 },
                        { "paidAmount", paid },
                        { "balanceDue", std::string(status) == "cancelled" ? 0 : 1000 - paid },
                        { "status", status },
                        { "version", version } });
    }

    // A payment received (or paid back, below 0) for the sale, with its link.
    std::vector<RemoteChange> payment(const QString& saleId, qint64 amount) const
    {
        const QString paymentId = newId();
        return { change(QStringLiteral("payment"), paymentId, 1,
                        { { "establishmentId", m_session.establishment.id.toStdString() },
                          { "paymentMethodId", m_method.toStdString() },
                          { "amount", std::abs(amount) },
                          { "currencyCode", "XAF" },
                          { "paymentDate", "2026-03-05T10:00:00.000+01:00" },
                          { "direction", amount > 0 ? "in" : "out" },
                          { "version", 1 } }),
                 change(QStringLiteral("sale_payment"), newId(), 1,
                        { { "saleId", saleId.toStdString() }, { "paymentId", paymentId.toStdString() },
                          { "amount", amount }, { "version", 1 } }) };
    }

    std::unique_ptr<SyncApplier> m_applier;
    QString m_register;
    QString m_method;
};

TEST_F(LedgerTotalsTest, AnOpenCashSessionExpectsItsMovementsAndAClosedOneKeepsItsClose)
{
    const QString id = newId();
    // The other till sent its open session with what it knew then; its movement comes with it.
    pull({ session(id, 2, 100, std::nullopt), cashMovement(id, "in", 1000) });
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("expected_balance")).toLongLong(), 1100);

    // It counted 1 500 and closed: 1 100 expected, 400 over.
    pull({ session(id, 3, 1100, 1500) });
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("difference")).toLongLong(), 400);

    // A sale and its refund recorded in it by a third till reach it after its close: on record
    // under the session, out of the figures of its close, each told.
    pull({ cashMovement(id, "in", 500), cashMovement(id, "out", 100) });
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("expected_balance")).toLongLong(), 1100);
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("difference")).toLongLong(), 400);
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("status")).toString(), QStringLiteral("closed"));
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT COUNT(*) FROM sync_conflicts WHERE resolution_status = 'open' "
                                              "AND entity_type = 'cash_transaction' AND json_extract(local_payload, '$._late_in') = ?"),
                           { id })
                  .toLongLong(),
              2);

    // Recounts are this computer's own reading of the ledger: nothing new to send.
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("sync_status")).toString(), QStringLiteral("synced"));
    EXPECT_TRUE(queue().empty());

    // A newer version of the session that never reached the close (a computer that did not see it
    // wrote to the session) undoes nothing of it: the close is sent again above that version.
    pull({ session(id, 4, 1600, std::nullopt) });
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("status")).toString(), QStringLiteral("closed"));
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("expected_balance")).toLongLong(), 1100);
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("counted_balance")).toLongLong(), 1500);
    EXPECT_EQ(stored(QStringLiteral("cash_sessions"), id, QStringLiteral("version")).toLongLong(), 5);
    EXPECT_EQ(queue().size(), 1u);
}

TEST_F(LedgerTotalsTest, ASaleIsPaidWhatItsPaymentsBroughtUntilItIsCancelled)
{
    const QString id = newId();
    std::vector<RemoteChange> page { sale(id, 2, 300, "partially_paid") };
    for (const qint64 amount : { 300, 400 })
        for (const RemoteChange& part : payment(id, amount))
            page.push_back(part);
    pull(page);
    EXPECT_EQ(stored(QStringLiteral("sales"), id, QStringLiteral("paid_amount")).toLongLong(), 700);
    EXPECT_EQ(stored(QStringLiteral("sales"), id, QStringLiteral("balance_due")).toLongLong(), 300);
    EXPECT_EQ(stored(QStringLiteral("sales"), id, QStringLiteral("status")).toString(), QStringLiteral("partially_paid"));

    // The rest arrives: paid.
    pull(payment(id, 300));
    EXPECT_EQ(stored(QStringLiteral("sales"), id, QStringLiteral("balance_due")).toLongLong(), 0);
    EXPECT_EQ(stored(QStringLiteral("sales"), id, QStringLiteral("status")).toString(), QStringLiteral("paid"));

    // Cancelled on another computer, its money paid back: the sale stays cancelled, nothing due,
    // and what was paid is still what was paid.
    std::vector<RemoteChange> cancelled { sale(id, 5, 1000, "cancelled") };
    for (const RemoteChange& part : payment(id, -1000))
        cancelled.push_back(part);
    pull(cancelled);
    EXPECT_EQ(stored(QStringLiteral("sales"), id, QStringLiteral("status")).toString(), QStringLiteral("cancelled"));
    EXPECT_EQ(stored(QStringLiteral("sales"), id, QStringLiteral("balance_due")).toLongLong(), 0);
    EXPECT_EQ(stored(QStringLiteral("sales"), id, QStringLiteral("paid_amount")).toLongLong(), 1000);
    EXPECT_TRUE(queue().empty());
}

} // namespace
