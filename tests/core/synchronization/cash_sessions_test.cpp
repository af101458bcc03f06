// Two tills of one shop, each its own computer and encrypted database, on the shop's one
// register: each opens its session, sells, takes a customer's payment and a return in cash, pays
// cash out and closes its day, with the owner at both tills or a manager at the second. No
// conflict arises; each session expects what its own drawer took, each close counts that drawer
// alone, and both computers hold the same rows. The conflict an earlier build kept between two
// such sessions settles itself after the upgrade.

#include "two_computers_fixture.h"

#include "support/refusals.h"

#include "features/cash/presentation/pages/cash_history.h"
#include "features/customers/data/customer_service.h"
#include "features/retail/data/return_service.h"
#include "features/users/data/user_service.h"

#include "core/database/generated/security_tables.h"
#include "core/database/generated/sync_tables.h"
#include "core/database/schema.h"
#include "core/utils/ids.h"

namespace {

struct SecondTill {
    const char* name;
    bool owner;  // else a manager signed in there
};

void PrintTo(const SecondTill& till, std::ostream* out)
{
    *out << till.name;
}

// One till of the day: its computer, who is signed in there, and the cash its drawer holds.
struct Till {
    AppDatabase* database;
    AppSession session;
    qint64 drawer;
};

} // namespace

class CashSessionsTest : public LinkedComputersTest, public testing::WithParamInterface<SecondTill>
{
protected:
    void SetUp() override
    {
        LinkedComputersTest::SetUp();
        m_product = productOnA(QStringLiteral("Savon de Marseille"), 1500, 500, 100'000);
        m_customer = CustomerService(*m_database).create(m_a, { .fullName = QStringLiteral("Mme Ngo") }).id;
        // What the customer owes: a sale of 3 000 on credit.
        m_credit = SalesService(*m_database)
                       .checkout(m_a, { .lines = { soap(2000) }, .customerId = m_customer })
                       .sale.id;
        if (!GetParam().owner) {
            const Role manager = *m_database->roles().selectOne(QStringLiteral("code = 'manager'"));
            UserService(*m_database, PasswordHasher(4))
                .create(m_a, NewUser { .fullName = QStringLiteral("Moussa Kane"), .password = QStringLiteral("secret456"),
                                       .roleId = manager.id, .username = QStringLiteral("moussa") });
        }
        converge();
        m_atB = GetParam().owner ? m_b
                                 : AuthService(*m_second, m_registry, PasswordHasher(4))
                                       .login(QStringLiteral("moussa"), QStringLiteral("secret456"));
    }

    CartLine soap(qint64 quantity) const
    {
        return { .productId = m_product.id, .name = m_product.name, .quantity = quantity, .unitPrice = 1500,
                 .isStockable = true, .unitCost = 500 };
    }

    // The day at one till, apart from the other: two soaps paid with 5 000 in cash (2 000 given
    // back), `collected` of the customer's debt in cash, one soap handed back and refunded in cash,
    // `paidOut` taken to the bank. Returns the sale.
    QString dayAt(Till& till, qint64 collected, qint64 paidOut)
    {
        AppDatabase& database = *till.database;
        const QString cash = methodOf(database, "cash");
        const CheckoutResult sale = SalesService(database).checkout(
            till.session, { .lines = { soap(2000) }, .payments = { { .paymentMethodId = cash, .amount = 5000, .affectsCash = true } } });
        till.drawer += 3000;
        SalesService(database).recordCustomerPayment(till.session, collected, m_customer, cash);
        till.drawer += collected;
        ReturnService(database).createReturn(till.session, { { .saleItemId = sale.items.front().id, .quantity = 1000 } },
                                             QStringLiteral("Abîmé"), cash, sale.sale.id);
        till.drawer -= 1500;
        CashService(database).manualMovement(till.session, paidOut, QStringLiteral("Dépôt banque"), false);
        till.drawer -= paidOut;
        return sale.sale.id;
    }

    Product m_product;
    QString m_customer;
    QString m_credit;
    AppSession m_atB;
};

TEST_P(CashSessionsTest, EachTillOfTheShopsOneRegisterCountsItsOwnDrawer)
{
    Till a { m_database.get(), m_a, 10'000 };
    Till b { m_second.get(), m_atB, 5'000 };
    const CashSession onA = CashService(*a.database).open(a.session, a.drawer);
    converge();

    // B knows the session opened on A, which holds A's drawer, not B's: cash taken on B waits for
    // B's own session.
    ASSERT_TRUE(b.database->cashSessions().findById(onA.id));
    EXPECT_FALSE(CashService(*b.database).openSession(b.session));
    EXPECT_EQ(businessRefusalOf([&] {
                  SalesService(*b.database).recordCustomerPayment(b.session, 2000, m_customer, methodOf(*b.database, "cash"));
              }),
              QStringLiteral("Ouvrez une session de caisse avant d'encaisser des espèces."));
    EXPECT_EQ(b.database->cashSessions().findById(onA.id)->expectedBalance, 10'000);

    const CashSession onB = CashService(*b.database).open(b.session, b.drawer);
    EXPECT_EQ(onB.cashRegisterId, onA.cashRegisterId) << "the shop's one register";
    const QString soldOnA = dayAt(a, 1000, 700);
    const QString soldOnB = dayAt(b, 2000, 400);
    converge();

    const std::pair<const CashSession*, const Till*> tills[] = { { &onA, &a }, { &onB, &b } };
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        SCOPED_TRACE(database == m_database.get() ? "on A" : "on B");
        EXPECT_EQ(openConflictCount(*database), 0);
        for (const auto& [session, till] : tills) {
            const CashSession held = *database->cashSessions().findById(session->id);
            EXPECT_EQ(held.status, QStringLiteral("open"));
            EXPECT_EQ(held.expectedBalance, till->drawer);
            EXPECT_EQ(held.deviceId, std::optional<QString>(till->session.deviceId));
        }
        // Each sale, and each part of the customer's payment, in the session of the till that took it.
        EXPECT_EQ(database->sales().findById(soldOnA)->cashSessionId, std::optional<QString>(onA.id));
        EXPECT_EQ(database->sales().findById(soldOnB)->cashSessionId, std::optional<QString>(onB.id));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT group_concat(amount) FROM (SELECT amount FROM cash_transactions "
                                                    "WHERE reference_id = ? AND cash_session_id = ?)"),
                          { m_credit, onA.id }),
                  1000);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT group_concat(amount) FROM (SELECT amount FROM cash_transactions "
                                                    "WHERE reference_id = ? AND cash_session_id = ?)"),
                          { m_credit, onB.id }),
                  2000);
        EXPECT_EQ(database->sales().findById(m_credit)->balanceDue, 0);
    }
    // Each computer's session is the one it opened, and holds only what that computer recorded.
    for (const auto& [session, till] : tills) {
        const std::optional<CashSession> own = CashService(*till->database).openSession(till->session);
        EXPECT_EQ(own ? own->id : QString(), session->id);
        EXPECT_EQ(integer(*till->database, QStringLiteral("SELECT COUNT(*) FROM cash_transactions WHERE cash_session_id = ?"),
                          { session->id }),
                  4);
        EXPECT_EQ(integer(*till->database, QStringLiteral("SELECT COUNT(*) FROM cash_transactions t WHERE cash_session_id = ? "
                                                          "AND NOT EXISTS (SELECT 1 FROM sync_queue q WHERE q.entity_id = t.id "
                                                          "AND q.operation = 'create')"),
                          { session->id }),
                  0);
    }

    // Each till counts its own drawer and closes, apart: A's count is right, B's 100 short.
    const CashSession closedA = CashService(*a.database).close(a.session, a.drawer);
    const CashSession closedB = CashService(*b.database).close(b.session, b.drawer - 100);
    EXPECT_EQ(closedA.expectedBalance, 11'800);
    EXPECT_EQ(closedA.difference, std::optional<qint64>(0));
    EXPECT_EQ(closedB.expectedBalance, 8'100);
    EXPECT_EQ(closedB.difference, std::optional<qint64>(-100));
    converge();
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(openConflictCount(*database), 0);
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM cash_sessions WHERE status = 'open'")), 0);
        for (const CashSession& closed : { closedA, closedB }) {
            const CashSession held = *database->cashSessions().findById(closed.id);
            EXPECT_EQ(held.status, QStringLiteral("closed"));
            EXPECT_EQ(held.countedBalance, closed.countedBalance);
            EXPECT_EQ(held.difference, closed.difference);
        }
    }
    EXPECT_FALSE(CashService(*a.database).openSession(a.session));
    EXPECT_FALSE(CashService(*b.database).openSession(b.session));

    // The history at each till: the user's sessions of both computers, each naming its computer,
    // this one's marked; the manager at B and the owner at A each see their own.
    const QString nameOfA =
        m_database->connection().selectValue(QStringLiteral("SELECT device_name FROM devices WHERE is_current = 1")).toString();
    for (const Till* till : { &a, &b }) {
        SCOPED_TRACE(till == &a ? "history on A" : "history on B");
        QObject owner;
        QStringList shown;
        for (const ClosedSession& entry :
             closedSessionsOf(*watchClosedSessions(*till->database, till->session.establishment.id, till->session.user.id,
                                                   till->session.deviceId, lastDays(QDate::currentDate(), 1), &owner)))
            shown << entry.session.id + u' ' + entry.computer + (entry.here ? QStringLiteral(" (ici)") : QString());
        QStringList expected;
        for (const auto& [session, opener] : tills) {
            if (opener->session.user.id == till->session.user.id)
                expected << session->id + u' ' + (opener == &a ? nameOfA : QStringLiteral("Caisse 2"))
                        + (opener == till ? QStringLiteral(" (ici)") : QString());
        }
        shown.sort();
        expected.sort();
        EXPECT_EQ(shown, expected);
    }
    for (const char* table : { "cash_sessions", "cash_transactions", "sales", "payments", "sale_returns" })
        expectAlike(QString::fromLatin1(table));
}

INSTANTIATE_TEST_SUITE_P(Tills, CashSessionsTest,
                         testing::Values(SecondTill { "TheOwnerAtBoth", true }, SecondTill { "AManagerAtTheSecond", false }),
                         [](const auto& info) { return std::string(info.param.name); });

// The conflict that an earlier build kept, day after day, between the sessions one cashier opened
// at the two tills of the register: once each computer has marked the sessions it made as its own
// (the upgrade of its file), the next run closes that conflict on both, and both sessions stay
// with their money.
class EarlierBuildCashSessionsTest : public LinkedComputersTest
{
protected:
    // What an earlier build wrote: sessions, and their queued changes, without their computer.
    static void asAnEarlierBuild(AppDatabase& database)
    {
        database.customStatement(QStringLiteral("UPDATE cash_sessions SET device_id = NULL"));
        database.customStatement(QStringLiteral("UPDATE sync_queue SET payload = json_remove(payload, '$.deviceId') "
                                                "WHERE entity_type = 'cash_session'"));
    }

    // The upgrade's own statement, run on the file as it stands.
    static void upgrade(AppDatabase& database)
    {
        for (const Schema::StatementList& list : Schema::current().statementLists()) {
            for (const StatementDeclaration* statement : list.statements) {
                if (statement->name == "idx_cash_sessions_device_fill")
                    database.customStatement(QString::fromStdString(statement->sql));
            }
        }
    }
};

TEST_F(EarlierBuildCashSessionsTest, TheirConflictOfTwoTillsSettlesItselfAfterTheUpgrade)
{
    const CashSession onA = CashService(*m_database).open(m_a, 1000);
    const CashSession onB = CashService(*m_second).open(m_b, 2000);
    asAnEarlierBuild(*m_database);
    asAnEarlierBuild(*m_second);
    converge();
    // Each computer holds the conflict the earlier build recorded for the other's session.
    const QString reason = QStringLiteral("Une autre session de ce caissier est déjà ouverte sur la caisse « %1 » : "
                                          "clôturez l'une des deux.")
                               .arg(m_database->connection().selectValue(QStringLiteral("SELECT name FROM cash_registers")).toString());
    for (const auto& [database, other] : { std::pair { m_database.get(), onB.id }, std::pair { m_second.get(), onA.id } }) {
        const nlohmann::ordered_json local { { "_error", reason.toStdString() }, { "_row_kept", true } };
        database->syncConflicts().insert(SyncConflictsCompanion::insert(newId(), QStringLiteral("cash_session"), other,
                                                                        QString::fromStdString(local.dump()), QStringLiteral("{}")));
        EXPECT_EQ(openConflictCount(*database), 1);
    }

    upgrade(*m_database);
    upgrade(*m_second);
    EXPECT_EQ(m_database->cashSessions().findById(onA.id)->deviceId, std::optional<QString>(m_a.deviceId));
    EXPECT_EQ(m_database->cashSessions().findById(onB.id)->deviceId, std::nullopt);
    EXPECT_EQ(m_second->cashSessions().findById(onB.id)->deviceId, std::optional<QString>(m_b.deviceId));
    const std::optional<CashSession> ownOnA = CashService(*m_database).openSession(m_a);
    const std::optional<CashSession> ownOnB = CashService(*m_second).openSession(m_b);
    EXPECT_EQ(ownOnA ? ownOnA->id : QString(), onA.id);
    EXPECT_EQ(ownOnB ? ownOnB->id : QString(), onB.id);

    cleanRun(service());
    cleanRun(*m_secondSync);
    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        EXPECT_EQ(openConflictCount(*database), 0);
        EXPECT_EQ(database->cashSessions().findById(onA.id)->expectedBalance, 1000);
        EXPECT_EQ(database->cashSessions().findById(onB.id)->expectedBalance, 2000);
    }
}

// A cash movement that reaches a session after its till counted and closed it. B records 500 in
// the session A opened (as an earlier build did: in the session it knew), and A counts its drawer
// and closes, its close sent before B's movement or after it. The close stands on both computers
// with the figures it was made with; the 500 stays on record under the session, beside its close,
// and each computer tells the person, naming the session, the movement and its amount.
class LateCashMovementTest : public LinkedComputersTest, public testing::WithParamInterface<bool>
{
protected:
    // The notices about the session or its movement on `database`, with their reasons.
    static QStringList toldOf(AppDatabase& database, const QString& session, const QString& movement)
    {
        QStringList reasons;
        for (const SqlRow& row : database.customSelect(
                 QStringLiteral("SELECT json_extract(local_payload, '$._error') FROM sync_conflicts WHERE resolution_status = 'open' "
                                "AND entity_id IN (?, ?) AND json_extract(local_payload, '$._error') IS NOT NULL ORDER BY id"),
                 { session, movement }))
            reasons << row.at(0).toString();
        return reasons;
    }
};

TEST_P(LateCashMovementTest, AMovementThatReachesAClosedSessionIsToldAndLeavesItsCloseAsItWas)
{
    const bool closeSentFirst = GetParam();
    const CashSession opened = CashService(*m_database).open(m_a, 1000);
    converge();
    m_second->transaction([&] {
        CashService(*m_second).addTransaction(m_b, 500, opened.id, QStringLiteral("Vente comptoir"), CashReference::sale,
                                              CashDirection::in);
    });
    const QString movement =
        m_second->connection()
            .selectValue(QStringLiteral("SELECT id FROM cash_transactions WHERE cash_session_id = ?"), { opened.id })
            .toString();
    if (!closeSentFirst)
        cleanRun(*m_secondSync);
    // A's drawer holds its float: the count is right.
    const CashSession closed = CashService(*m_database).close(m_a, 1000);
    ASSERT_EQ(closed.difference, std::optional<qint64>(0));
    cleanRun(service());
    EXPECT_EQ(m_database->cashSessions().findById(opened.id)->status, QStringLiteral("closed")) << "never reopened by a copy";
    converge();
    // What A's push met, if anything: nothing to choose but the close, kept as the dialog opens.
    for (const SyncConflict& conflict : m_database->syncConflicts().select(
             QStringLiteral("resolution_status = 'open' AND entity_type = 'cash_session' AND local_payload NOT LIKE '%\"_error\"%'")))
        ConflictResolver(*m_database).resolve(m_a, conflict, {});
    converge();

    for (AppDatabase* database : { m_database.get(), m_second.get() }) {
        SCOPED_TRACE(database == m_database.get() ? "on A" : "on B");
        const CashSession held = *database->cashSessions().findById(opened.id);
        EXPECT_EQ(held.status, QStringLiteral("closed"));
        EXPECT_EQ(held.countedBalance, std::optional<qint64>(1000));
        EXPECT_EQ(held.expectedBalance, 1000) << "the close's figures";
        EXPECT_EQ(held.difference, std::optional<qint64>(0));
        EXPECT_EQ(integer(*database, QStringLiteral("SELECT COUNT(*) FROM cash_transactions WHERE cash_session_id = ?"), { opened.id }),
                  1)
            << "the movement stays on record beside the close";
        const QStringList told = toldOf(*database, opened.id, movement);
        ASSERT_EQ(told.size(), 1) << told.join(u'\n').toStdString();
        EXPECT_TRUE(told.front().contains(QStringLiteral("500"))) << told.front().toStdString();
        EXPECT_TRUE(told.front().contains(QStringLiteral("Caisse principale"))) << told.front().toStdString();
        EXPECT_EQ(openConflictCount(*database), 1) << "nothing else left open";
    }
    expectAlike(QStringLiteral("cash_sessions"));
    expectAlike(QStringLiteral("cash_transactions"));
}

INSTANTIATE_TEST_SUITE_P(BothOrders, LateCashMovementTest, testing::Bool(),
                         [](const auto& info) { return info.param ? "CloseSentFirst" : "MovementSentFirst"; });
