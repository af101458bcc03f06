// Cash sessions over the real encrypted database: opening with its refusals, movements and the
// expected balance, manual cash in and out, closing with the difference; each computer's own
// session of the register, also for the sessions an earlier build stored.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/cash/data/cash_service.h"

#include "core/database/database_connection.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/database/schema.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Drives CashService through opening, movements, closing and refusals, then checks the outcome
// through the service, the generated tables and raw SQL. SetUp seeds one signed-in session with
// its cash rights and one register, and builds the service over the same database. The helpers
// copy that session and change the user, the shop or the computer, so a test can show which of
// these decides who owns a drawer. Refused operations go through a helper that compares the
// database before and after. The service is built on the current database object, so a test that
// reopens the database must rebuild the service too.
class CashServiceTest : public DatabaseTest
{
protected:
    // The base set-up runs first because everything after it writes through m_database. A register
    // has to exist before any test opens a session, since opening without an active one is
    // refused.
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
    AppSession colleague(const QString& username = QStringLiteral("moussa"))
    {
        // The copy keeps the rights, the shop and the device id, so a refusal met by this user
        // comes from who holds the session, not from a missing right or another computer.
        AppSession other = m_session;
        other.user = m_database->users().insertReturning(UsersCompanion::insert(
            newId(), m_session.organization.id, QStringLiteral("Moussa Kane"), username, QStringLiteral("x")));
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

    // The same person, or `user`, at another computer of the shop: the rows that computer writes
    // reach this database as they stand.
    AppSession atAnotherComputer(const AppSession& user) const
    {
        // Only the device fields change and no row is written: to the service, another computer is
        // just another device id in the session it is given.
        AppSession other = user;
        other.deviceId = newId();
        other.deviceShortCode = QStringLiteral("P02");
        return other;
    }

    // value() throws when no session is open, so a missing session fails the test instead of
    // reading as a balance of 0.
    qint64 expected() { return m_service->openSession(m_session).value().expectedBalance; }

    int count(const QString& table) const
    {
        // SQL cannot bind a table name as a parameter, so it is placed in the text as a quoted
        // identifier.
        return m_database->connection().selectValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table)).toInt();
    }

    // A refusal leaves every table, the sync queue and the audit journal included, as it was.
    QString refusedWithoutWrites(const std::function<void()>& operation)
    {
        // The snapshot must be taken before the operation runs. Anything the lambda itself inserts
        // counts as a write, so callers create extra users and sessions outside it.
        const DatabaseSnapshot before = databaseSnapshot(*m_database);
        const QString message = businessRefusalOf(operation);
        EXPECT_EQ(databaseSnapshot(*m_database), before) << message.toStdString();
        return message;
    }

    AppSession m_session;
    // Declared in the derived class, so it is destroyed before the database that the base class
    // holds.
    std::unique_ptr<CashService> m_service;
};

TEST_F(CashServiceTest, OpensWithItsFloatAndAnAuditEntry)
{
    const CashSession opened = m_service->open(m_session, 0);
    EXPECT_EQ(opened.status, QStringLiteral("open"));
    EXPECT_EQ(opened.openingBalance, 0);
    EXPECT_EQ(opened.expectedBalance, 0);
    // Each optional is tested for presence, not value: a difference already stored as 0 would fail
    // here.
    EXPECT_FALSE(opened.closedAt || opened.countedBalance || opened.difference);
    EXPECT_EQ(m_service->openSession(m_session)->id, opened.id);
    EXPECT_EQ(m_database->connection()
                  .selectValue(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'cash_open'"))
                  .toString(),
              QStringLiteral("{\"opening_balance\":0}"));
    // Counted while only one session has been opened, before the second shop opens its own.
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
    // The user is inserted here rather than in the lambda, where the new row would make the
    // snapshots differ.
    const AppSession other = colleague();
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(other, 0); }),
              QStringLiteral("Cette caisse est déjà ouverte par un autre utilisateur."));

    // The colleague was just refused because of the open session. With the register inactive the
    // answer changes, so the lack of an active register is reported ahead of that session.
    m_database->connection().execute(QStringLiteral("UPDATE cash_registers SET is_active = 0"));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(other, 0); }), QStringLiteral("Aucune caisse active."));

    // This user still has an open session and the register is still inactive, yet the missing
    // right is what gets reported: it takes precedence over both.
    AppSession withoutRight = m_session;
    withoutRight.permissions.remove(QStringLiteral("cash.create"));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(withoutRight, 0); }),
              QStringLiteral("Action non autorisée (cash.create)."));
}

TEST_F(CashServiceTest, MovementsMoveTheExpectedBalanceByDirection)
{
    const CashSession opened = m_service->open(m_session, 1000);
    // Counted after the opening, so the comparison concerns the two calls below alone.
    const int before = count(QStringLiteral("cash_transactions"));
    m_database->transaction([&] {
        // Amounts of 0 and -5 are ignored rather than refused: no exception, no row, and the
        // balance stays at 1000.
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
        // The direction can also be a plain string, and this one counts as cash going out: 1000 +
        // 700 - 200 - 100 = 1400.
        m_service->addTransaction(m_session, 100, opened.id, std::nullopt, CashReference::expense,
                                  QStringLiteral("withdrawal"));
    });
    EXPECT_EQ(expected(), 1400);

    const std::vector<CashTransaction> rows = m_database->cashTransactions().select(
        QStringLiteral("reference_type = 'sale'"), {});
    // Stops the test before front() is called on an empty list. A size of 1 also shows that the
    // ignored amounts, which had the same reference type, left no row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().referenceId, QStringLiteral("sale-1"));
    EXPECT_EQ(rows.front().description, QStringLiteral("Vente"));
    EXPECT_EQ(rows.front().amount, 700);
}

TEST_F(CashServiceTest, ManualCashOutIsBoundedByTheDrawer)
{
    // The last argument is true for cash in and false for cash out. Even cash in needs an open
    // session.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->manualMovement(m_session, 100, QStringLiteral("Monnaie"), true); }),
              QStringLiteral("Aucune session de caisse n'est ouverte."));
    m_service->open(m_session, 500);

    // One more than the 500 in the drawer is refused, while exactly 500 is accepted below: the
    // limit includes the whole balance.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->manualMovement(m_session, 501, QStringLiteral("Banque"), false); }),
              QStringLiteral("Montant supérieur aux espèces disponibles."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->manualMovement(m_session, 0, QStringLiteral("Banque"), false); }),
              QStringLiteral("Montant invalide."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->manualMovement(m_session, 10, QStringLiteral("   "), true); }),
              QStringLiteral("Le libellé est obligatoire."));

    // A label of blanks alone is refused, but an accepted one is stored as typed, with its outer
    // spaces.
    m_service->manualMovement(m_session, 500, QStringLiteral(" Dépôt banque "), false);
    EXPECT_EQ(expected(), 0);
    EXPECT_EQ(m_database->cashTransactions().select(QStringLiteral("reference_type = 'manual'"), {}).front().description,
              QStringLiteral(" Dépôt banque "));
    m_service->manualMovement(m_session, 250, QStringLiteral("Monnaie"), true);
    EXPECT_EQ(expected(), 250);
    // The inner query sorts by rowid so the actions are joined in the order they were written. The
    // refused attempts above add nothing to the list.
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
    // The difference is counted minus expected, negative when cash is missing: 0 - 800 = -800 and
    // 850 - 800 = 50. Each round opens again on the same register, so a closed session must not
    // block the next one.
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
    // This user has no open session either, yet the amount is what gets refused: it is checked
    // before the session is looked up.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->close(m_session, -1); }),
              QStringLiteral("Montant compté invalide."));
}

// Each computer of the shop holds its own session of the one register, whoever signs in on it:
// its movements and its close are its drawer's alone.
TEST_F(CashServiceTest, EachComputerHoldsItsOwnSessionOfTheRegister)
{
    const struct {
        const char* who;
        bool sameUser;
    } cases[] = { { "the same person at both", true }, { "a colleague at the other", false } };
    // Both cases share one database, so each round must close its two sessions or the next round's
    // opening would be refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who);
        const AppSession there = atAnotherComputer(c.sameUser ? m_session : colleague());
        const CashSession own = m_service->open(m_session, 1000);
        EXPECT_EQ(own.deviceId, std::optional<QString>(m_session.deviceId));
        EXPECT_FALSE(m_service->openSession(there)) << "a session opened elsewhere is not that computer's drawer";
        const CashSession theirs = m_service->open(there, 400);
        EXPECT_EQ(theirs.cashRegisterId, own.cashRegisterId);
        EXPECT_EQ(m_service->openSession(m_session)->id, own.id);
        EXPECT_EQ(m_service->openSession(there)->id, theirs.id);
        // On each computer the register still holds one open session.
        EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(there, 0); }), QStringLiteral("Une session de caisse est déjà ouverte."));
        // A third user at the other computer. The first three letters of the case text keep the
        // username different in each round: "fatou-the", then "fatou-a c".
        AppSession nextThere = colleague(QStringLiteral("fatou-") + QString::fromLatin1(c.who).left(3));
        nextThere.deviceId = there.deviceId;
        EXPECT_EQ(refusedWithoutWrites([&] { m_service->open(nextThere, 0); }),
                  QStringLiteral("Cette caisse est déjà ouverte par un autre utilisateur."));

        m_service->manualMovement(there, 400, QStringLiteral("Banque"), false);
        m_service->manualMovement(m_session, 250, QStringLiteral("Monnaie"), true);
        // Read by id because expected() only sees this computer's session. The movements stay
        // apart: 400 - 400 = 0 there, 1000 + 250 = 1250 here.
        EXPECT_EQ(m_database->cashSessions().findById(theirs.id)->expectedBalance, 0);
        EXPECT_EQ(expected(), 1250);
        // The other drawer is empty: this one's cash cannot leave through it.
        EXPECT_EQ(refusedWithoutWrites([&] { m_service->manualMovement(there, 1, QStringLiteral("Banque"), false); }),
                  QStringLiteral("Montant supérieur aux espèces disponibles."));

        EXPECT_EQ(m_service->close(there, 0).difference, std::optional<qint64>(0));
        EXPECT_EQ(m_service->openSession(m_session)->id, own.id) << "closing there leaves this drawer open";
        EXPECT_EQ(m_service->close(m_session, 1250).difference, std::optional<qint64>(0));
        EXPECT_FALSE(m_service->openSession(m_session));
    }
}

// A file of the previous version: the open session this computer made there (its queue holds its
// creation) is still its own; one brought in from another computer is that computer's.
TEST_F(CashServiceTest, SessionsOfAnEarlierBuildStayWithTheComputerThatMadeThem)
{
    const QString made = newId();
    const QString pulled = newId();
    const QString registerId = m_service->registers(m_session.establishment.id).front().id;
    {
        // The file as the previous version left it: sessions without their computer.
        DatabaseConnection& old = m_database->connection();
        // SQLite cannot add a column that already exists, so what the upgrade will add has to be
        // removed before the file is reopened.
        for (const char* added : { "device_name", "device_id" })
            old.execute(QStringLiteral("ALTER TABLE cash_sessions DROP COLUMN ") + QString::fromLatin1(added));
        // What later steps added.
        old.execute(QStringLiteral("DROP INDEX idx_sale_items_order_line"));
        old.execute(QStringLiteral("ALTER TABLE sale_items DROP COLUMN restaurant_order_item_id"));
        old.execute(QStringLiteral("ALTER TABLE restaurant_orders DROP COLUMN merged_into"));
        // The index goes before its column, because SQLite refuses to drop a column that an index
        // still uses.
        old.execute(QStringLiteral("DROP INDEX idx_sales_held_ticket"));
        old.execute(QStringLiteral("ALTER TABLE sales DROP COLUMN held_ticket_id"));
        for (const char* added : { "trg_rest_resa_slot", "trg_rest_resa_slot_upd" })
            old.execute(QStringLiteral("DROP TRIGGER ") + QString::fromLatin1(added));
        // The stored version number makes the next opening treat the file as an older one and
        // upgrade it.
        old.execute(QStringLiteral("PRAGMA user_version = 14"));
        const QString insert = QStringLiteral("INSERT INTO cash_sessions (id, cash_register_id, user_id, opened_at, "
                                              "opening_balance, expected_balance, status) VALUES (?, ?, ?, ?, ?, ?, 'open')");
        // Both sessions have the same user and register, so only the queue row below can tell
        // which one this computer made.
        old.execute(insert, { made, registerId, m_session.user.id, QStringLiteral("2026-12-28 08:00:00"), 1000, 1500 });
        old.execute(insert, { pulled, registerId, m_session.user.id, QStringLiteral("2026-12-28 08:05:00"), 0, 2000 });
        old.execute(QStringLiteral("INSERT INTO sync_queue (id, device_id, entity_type, entity_id, operation, payload) "
                                   "VALUES (?, ?, 'cash_session', ?, 'create', '{}')"),
                    { newId(), m_session.deviceId, made });
    }
    // The service goes before the database it was built on is replaced, and a new one is built on
    // the reopened database.
    m_service.reset();
    m_database = openDatabase();
    m_service = std::make_unique<CashService>(*m_database);

    EXPECT_EQ(m_database->connection().selectValue(QStringLiteral("PRAGMA user_version")).toInt(), Schema::currentVersion);
    EXPECT_EQ(m_database->cashSessions().findById(made)->deviceId, std::optional<QString>(m_session.deviceId));
    // With no creation in the queue, the session keeps no device id instead of being given to this
    // computer.
    EXPECT_EQ(m_database->cashSessions().findById(pulled)->deviceId, std::nullopt);
    EXPECT_EQ(m_service->openSession(m_session)->id, made);
    // The session without a device id is not offered to just any other computer either.
    EXPECT_FALSE(m_service->openSession(atAnotherComputer(m_session)));
    EXPECT_EQ(m_service->close(m_session, 1500).difference, std::optional<qint64>(0));
    EXPECT_FALSE(m_service->openSession(m_session)) << "the other computer's session is not closed here";
    EXPECT_EQ(m_database->cashSessions().findById(pulled)->status, QStringLiteral("open"));
    // The pulled session is still open for the same user and register, but having no device id it
    // does not block a new opening here.
    EXPECT_NO_THROW(m_service->open(m_session, 0));
}

} // namespace
