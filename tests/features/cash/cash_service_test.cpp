// Cash sessions over the real encrypted database: opening with its refusals, movements and the
// expected balance, manual cash in and out, closing with the difference.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/cash/data/cash_service.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class CashServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                                { QStringLiteral("cash.create"), QStringLiteral("cash.update"),
                                  QStringLiteral("cash.validate") });
        addRegister(m_session.establishment.id);
        m_service = std::make_unique<CashService>(*m_database);
    }

    void addRegister(const QString& establishmentId)
    {
        m_database->cashRegisters().insertReturning(
            CashRegistersCompanion::insert(newId(), establishmentId, QStringLiteral("Caisse 1"), QStringLiteral("C1")));
    }

    // Another user of the same shop, with the same rights.
    AppSession colleague()
    {
        AppSession other = m_session;
        other.user = m_database->users().insertReturning(UsersCompanion::insert(
            newId(), m_session.organization.id, QStringLiteral("Moussa Kane"), QStringLiteral("moussa"),
            QStringLiteral("x")));
        return other;
    }

    // The same user signed in to a second shop of the organisation, which has its own register.
    AppSession inSecondShop()
    {
        AppSession other = m_session;
        other.establishment = m_database->establishments().insertReturning(EstablishmentsCompanion::insert(
            newId(), m_session.organization.id, QStringLiteral("Boutique 2"), QStringLiteral("EST02")));
        addRegister(other.establishment.id);
        return other;
    }

    qint64 expected() { return m_service->openSession(m_session).value().expectedBalance; }

    int count(const QString& table) const
    {
        return m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
    }

    // A refusal leaves every table, the sync queue and the audit journal included, as it was.
    QString refusedWithoutWrites(const std::function<void()>& operation)
    {
        const DatabaseSnapshot before = databaseSnapshot(*m_database);
        const QString message = businessRefusalOf(operation);
        EXPECT_EQ(databaseSnapshot(*m_database), before) << message.toStdString();
        return message;
    }

    AppSession m_session;
    std::unique_ptr<CashService> m_service;
};

TEST_F(CashServiceTest, OpensWithItsFloatAndAnAuditEntry)
{
    const CashSession opened = m_service->open(m_session, 0);
    EXPECT_EQ(opened.status, QStringLiteral("open"));
    EXPECT_EQ(opened.openingBalance, 0);
    EXPECT_EQ(opened.expectedBalance, 0);
    EXPECT_FALSE(opened.closedAt || opened.countedBalance || opened.difference);
    EXPECT_EQ(m_service->openSession(m_session)->id, opened.id);
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'cash_open'"))
                  .toString(),
              QStringLiteral("{\"opening_balance\":0}"));
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT count(*) FROM sync_queue WHERE entity_type = 'cash_session'"))
                  .toInt(),
              1);

    // The same user may hold a session in each of two shops.
    EXPECT_NO_THROW(m_service->open(inSecondShop(), 500));
}

TEST_F(CashServiceTest, OpeningRefusalsWriteNothing)
{
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(m_session, -1); }), QStringLiteral("Fond de caisse invalide."));

    m_service->open(m_session, 1000);
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(m_session, 1000); }),
              QStringLiteral("Une session de caisse est déjà ouverte."));
    const AppSession other = colleague();
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(other, 0); }),
              QStringLiteral("Cette caisse est déjà ouverte par un autre utilisateur."));

    m_database->connection().execute(QStringLiteral("UPDATE cash_registers SET is_active = 0"));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(other, 0); }), QStringLiteral("Aucune caisse active."));

    AppSession withoutRight = m_session;
    withoutRight.permissions.remove(QStringLiteral("cash.create"));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(withoutRight, 0); }),
              QStringLiteral("Action non autorisée (cash.create)."));
}

TEST_F(CashServiceTest, MovementsMoveTheExpectedBalanceByDirection)
{
    const CashSession opened = m_service->open(m_session, 1000);
    const int before = count(QStringLiteral("cash_transactions"));
    m_database->transaction([&] {
        m_service->addTransaction(m_session, 0, opened.id, std::nullopt, CashReference::sale, CashDirection::in);
        m_service->addTransaction(m_session, -5, opened.id, std::nullopt, CashReference::sale, CashDirection::in);
    });
    EXPECT_EQ(count(QStringLiteral("cash_transactions")), before);
    EXPECT_EQ(expected(), 1000);

    m_database->transaction([&] {
        m_service->addTransaction(m_session, 700, opened.id, QStringLiteral("Vente"), CashReference::sale,
                                  CashDirection::in, QStringLiteral("sale-1"));
        m_service->addTransaction(m_session, 200, opened.id, std::nullopt, CashReference::saleRefund,
                                  CashDirection::out);
        m_service->addTransaction(m_session, 100, opened.id, std::nullopt, CashReference::expense,
                                  QStringLiteral("withdrawal"));
    });
    EXPECT_EQ(expected(), 1400);

    const std::vector<CashTransaction> rows = m_database->cashTransactions().select(
        QStringLiteral("reference_type = 'sale'"), {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().referenceId, QStringLiteral("sale-1"));
    EXPECT_EQ(rows.front().description, QStringLiteral("Vente"));
    EXPECT_EQ(rows.front().amount, 700);
}

TEST_F(CashServiceTest, ManualCashOutIsBoundedByTheDrawer)
{
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->manualMovement(m_session, 100, QStringLiteral("Monnaie"), true); }),
              QStringLiteral("Aucune session de caisse n'est ouverte."));
    m_service->open(m_session, 500);

    EXPECT_EQ(refusedWithoutWrites([&] { m_service->manualMovement(m_session, 501, QStringLiteral("Banque"), false); }),
              QStringLiteral("Montant supérieur aux espèces disponibles."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->manualMovement(m_session, 0, QStringLiteral("Banque"), false); }),
              QStringLiteral("Montant invalide."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->manualMovement(m_session, 10, QStringLiteral("   "), true); }),
              QStringLiteral("Le libellé est obligatoire."));

    m_service->manualMovement(m_session, 500, QStringLiteral(" Dépôt banque "), false);
    EXPECT_EQ(expected(), 0);
    EXPECT_EQ(m_database->cashTransactions().select(QStringLiteral("reference_type = 'manual'"), {}).front().description,
              QStringLiteral(" Dépôt banque "));
    m_service->manualMovement(m_session, 250, QStringLiteral("Monnaie"), true);
    EXPECT_EQ(expected(), 250);
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT group_concat(action) FROM (SELECT action FROM audit_logs "
                                              "WHERE action LIKE 'cash_%' ORDER BY rowid)"))
                  .toString(),
              QStringLiteral("cash_open,cash_out,cash_in"));
}

TEST_F(CashServiceTest, ClosingRecordsTheDifference)
{
    struct Case {
        qint64 counted;
        qint64 difference;
    };
    for (const Case& c : { Case { 0, -800 }, Case { 800, 0 }, Case { 850, 50 } }) {
        m_service->open(m_session, 800);
        const CashSession closed = m_service->close(m_session, c.counted);
        EXPECT_EQ(closed.status, QStringLiteral("closed"));
        EXPECT_EQ(closed.countedBalance, c.counted);
        EXPECT_EQ(closed.difference, c.difference);
        EXPECT_TRUE(closed.closedAt.has_value());
        EXPECT_FALSE(m_service->openSession(m_session));
    }
}

TEST_F(CashServiceTest, ClosingRefusals)
{
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->close(m_session, 0); }),
              QStringLiteral("Aucune session de caisse n'est ouverte."));
    // Another user's open session on the register is not this user's to close.
    m_service->open(colleague(), 300);
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->close(m_session, 300); }),
              QStringLiteral("Aucune session de caisse n'est ouverte."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->close(m_session, -1); }),
              QStringLiteral("Montant compté invalide."));
}

} // namespace
