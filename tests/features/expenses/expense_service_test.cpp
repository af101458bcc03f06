// Expenses over the real encrypted database: the checks of an entry in their order, the payment,
// number and cash movement it writes, cancellation with the money put back, and the categories.

#include "support/database_snapshot.h"
#include "support/database_test.h"
#include "support/fixed_clock.h"
#include "support/refusals.h"
#include "support/sessions.h"

#include "features/expenses/data/expense_service.h"
#include "features/expenses/domain/default_expense_categories.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/organization_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"

#include <QObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The present moment for every test here. Dates are written as offsets from it, so none depends on
// the day the tests run.
const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0));

// Each test works with one shop, one register and two payment methods that differ in whether they
// touch the drawer. Expenses go through m_service, while m_cash opens and closes the sessions they
// draw on.
class ExpenseServiceTest : public DatabaseTest
{
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The session carries the rights for expenses and for the cash register, so a refusal in
        // these tests comes from the entry and not from a missing right.
        m_session = seedSession(*m_database, QStringLiteral("Gérant"),
                                { QStringLiteral("finance.create"), QStringLiteral("finance.cancel"),
                                  QStringLiteral("finance.update"), QStringLiteral("cash.create"),
                                  QStringLiteral("cash.validate") });
        m_database->cashRegisters().insertReturning(CashRegistersCompanion::insert(
            newId(), m_session.establishment.id, QStringLiteral("Caisse 1"), QStringLiteral("C1")));
        // affectsCash is the setting that matters: the cash method needs an open session and moves
        // the drawer, the card method does neither.
        m_cashMethod = addMethod(m_session.establishment.id, QStringLiteral("CASH"), true);
        m_cardMethod = addMethod(m_session.establishment.id, QStringLiteral("CARD"), false);
        m_service = std::make_unique<ExpenseService>(*m_database);
        m_cash = std::make_unique<CashService>(*m_database);
    }

    QString addMethod(const QString& establishmentId, const QString& code, bool affectsCash)
    {
        // The code also serves as the label.
        PaymentMethodsCompanion values = PaymentMethodsCompanion::insert(newId(), establishmentId, code, code);
        values.affectsCash = affectsCash;
        return m_database->paymentMethods().insertReturning(values).id;
    }

    QString otherShop()
    {
        // The counter is raised before use and one is added, so the first call gives EST02 and the
        // next EST03; two shops made in one test never share a code.
        const QString code = QStringLiteral("EST%1").arg(++m_shops + 1, 2, 10, QLatin1Char('0'));
        return m_database->establishments()
            .insertReturning(EstablishmentsCompanion::insert(newId(), m_session.organization.id,
                                                             QStringLiteral("Boutique %1").arg(code), code))
            .id;
    }

    // The label has spaces around it on purpose, so that every expense created from this draft
    // goes through trimming. The date and the category are left unset for the tests that need
    // them.
    ExpenseDraft draft(qint64 amount, const QString& method) const
    {
        return { .amount = amount, .description = QStringLiteral("  Loyer de mars "), .paymentMethodId = method };
    }

    QVariant value(const QString& sql) const { return m_database->connection().selectValue(sql); }
    // Reads the expected balance of the open session, so one must be open when it is called.
    qint64 drawer() { return m_cash->openSession(m_session).value().expectedBalance; }

    // Runs an operation that should be refused and returns its message for the caller to compare.
    // The snapshots before and after must be equal, so a check that refuses after a partial write
    // fails here even when its message is right.
    QString refusedWithoutWrites(const std::function<void()>& operation)
    {
        const DatabaseSnapshot before = databaseSnapshot(*m_database);
        const QString message = businessRefusalOf(operation);
        EXPECT_EQ(databaseSnapshot(*m_database), before) << message.toStdString();
        return message;
    }

    // Built with the fixture, before SetUp runs, so everything seeded or created there already
    // sees the fixed time.
    FixedClock m_clock { noon };
    int m_shops = 0;
    AppSession m_session;
    QString m_cashMethod;
    QString m_cardMethod;
    std::unique_ptr<ExpenseService> m_service;
    std::unique_ptr<CashService> m_cash;
};

TEST_F(ExpenseServiceTest, ACashExpenseWritesItsPaymentNumberAndCashMovement)
{
    // The drawer opens with exactly the amount of the expense, to test the limit: 50000 less 50000
    // leaves 0 and is allowed.
    m_cash->open(m_session, 50000);
    ExpenseDraft entry = draft(50000, m_cashMethod);
    // An optional text made only of spaces is stored as absent, not as an empty string; the
    // reference is trimmed like the label.
    entry.payee = QStringLiteral("   ");
    entry.reference = QStringLiteral(" REC-12 ");
    const Expense expense = m_service->create(m_session, entry);

    EXPECT_EQ(expense.description, QStringLiteral("Loyer de mars"));
    EXPECT_EQ(expense.expenseNumber, QStringLiteral("DEP-2026-P01-000001"));
    EXPECT_EQ(expense.payee, std::nullopt);
    EXPECT_EQ(expense.reference, QStringLiteral("REC-12"));
    EXPECT_EQ(expense.status, QStringLiteral("validated"));
    // The link goes both ways: the expense holds the id of its payment, and the payment names the
    // expense as its party. The trimmed reference is copied to the payment.
    const Payment payment = m_database->payments().findById(expense.paymentId.value()).value();
    EXPECT_EQ(payment.direction, QStringLiteral("out"));
    EXPECT_EQ(payment.amount, 50000);
    EXPECT_EQ(payment.partyType, QStringLiteral("expense"));
    EXPECT_EQ(payment.partyId, expense.id);
    EXPECT_EQ(payment.transactionReference, QStringLiteral("REC-12"));
    // Exactly the drawer's content may leave it.
    EXPECT_EQ(drawer(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT description FROM cash_transactions WHERE reference_type = 'expense'")),
              QStringLiteral("Dépense DEP-2026-P01-000001 : Loyer de mars"));
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(value(QStringLiteral("SELECT new_values FROM audit_logs WHERE entity_type = 'expense'")),
              QStringLiteral("{\"number\":\"DEP-2026-P01-000001\",\"amount\":50000,"
                             "\"description\":\"Loyer de mars\",\"method\":\"CASH\"}"));

    // A card expense needs no session and moves no cash; one dated last year takes last year's counter.
    ExpenseDraft lastYear = draft(1, m_cardMethod);
    // The number follows the date of the expense, not the day of entry. The 2025 counter starts at
    // 000001, and the next 2026 expense takes 000002 as if nothing had come between.
    lastYear.expenseDate = QDateTime(QDate(2025, 12, 31), QTime(18, 0));
    EXPECT_EQ(m_service->create(m_session, lastYear).expenseNumber, QStringLiteral("DEP-2025-P01-000001"));
    EXPECT_EQ(m_service->create(m_session, draft(1, m_cardMethod)).expenseNumber, QStringLiteral("DEP-2026-P01-000002"));
    // Three expenses and one movement: only the cash expense wrote to the drawer.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM cash_transactions")).toInt(), 1);
}

TEST_F(ExpenseServiceTest, EntryRefusalsComeInOrderAndWriteNothing)
{
    // A real category of another shop, so the refusal below depends on the shop it belongs to and
    // not on an unknown id.
    const QString foreignCategory =
        m_database->expenseCategories()
            .insertReturning(ExpenseCategoriesCompanion::insert(newId(), otherShop(), QStringLiteral("Loyer")))
            .id;
    // Each case changes one valid draft; the name is printed when the case fails.
    struct Case {
        const char* name;
        std::function<ExpenseDraft(ExpenseDraft)> change;
        QString message;
    };
    // No session is open and the draft pays in cash, so the amount, label, date and category cases
    // would also fail the session check: getting their own message proves that they are checked
    // before it. The first case breaks two rules at once and shows the amount being checked before
    // the date.
    const std::vector<Case> cases = {
        { "no amount, even dated ahead", [](ExpenseDraft d) { d.amount = 0; d.expenseDate = noon.addDays(1); return d; },
          QStringLiteral("Le montant doit être positif.") },
        { "blank label", [](ExpenseDraft d) { d.description = QStringLiteral("   "); return d; },
          QStringLiteral("Le libellé est obligatoire.") },
        { "six minutes ahead", [](ExpenseDraft d) { d.expenseDate = noon.addSecs(360); return d; },
          QStringLiteral("Une dépense ne peut pas être datée dans le futur.") },
        { "unknown method", [](ExpenseDraft d) { d.paymentMethodId = newId(); return d; },
          QStringLiteral("Mode de paiement inconnu.") },
        { "another shop's category", [&](ExpenseDraft d) { d.categoryId = foreignCategory; return d; },
          QStringLiteral("Catégorie inconnue.") },
        { "cash without a session", [](ExpenseDraft d) { return d; },
          QStringLiteral("Ouvrez une session de caisse pour payer en espèces.") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusedWithoutWrites([&] { m_service->create(m_session, c.change(draft(100, m_cashMethod))); }),
                  c.message)
            << c.name;

    // One more than the drawer holds: 101 against 100 is refused.
    m_cash->open(m_session, 100);
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->create(m_session, draft(101, m_cashMethod)); }),
              QStringLiteral("Espèces insuffisantes dans la caisse."));
    ExpenseDraft soon = draft(100, m_cashMethod);
    // Five minutes ahead is still accepted, while the six minutes above were refused. The amount
    // is the whole drawer, so this entry also shows that the refused 101 took nothing from it.
    soon.expenseDate = noon.addSecs(300);
    EXPECT_NO_THROW(m_service->create(m_session, soon));
}

TEST_F(ExpenseServiceTest, CancellingPutsTheMoneyBackOnce)
{
    // 1000 less 400 leaves 600, the amount counted at closing, so the session ends without a
    // difference.
    m_cash->open(m_session, 1000);
    const Expense expense = m_service->create(m_session, draft(400, m_cashMethod));
    m_cash->close(m_session, 600);
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->cancel(m_session, expense.id, QStringLiteral("Erreur")); }),
              QStringLiteral("Ouvrez une session de caisse pour remettre les espèces."));
    // Still no open session, yet the answer is about the reason: the reason, and below it the
    // existence of the expense, are checked before the session.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->cancel(m_session, expense.id, QStringLiteral("  ")); }),
              QStringLiteral("Le motif d'annulation est obligatoire."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->cancel(m_session, newId(), QStringLiteral("Erreur")); }),
              QStringLiteral("Dépense introuvable."));

    // The money goes back into the canceller's session of the moment.
    m_cash->open(m_session, 0);
    const Expense cancelled = m_service->cancel(m_session, expense.id, QStringLiteral(" Saisie en double "));
    EXPECT_EQ(cancelled.status, QStringLiteral("cancelled"));
    EXPECT_EQ(cancelled.cancelReason, QStringLiteral("Saisie en double"));
    // The time of cancellation is the clock's, and the reason is stored trimmed.
    EXPECT_EQ(cancelled.cancelledAt, noon);
    EXPECT_EQ(drawer(), 400);
    // The money returns as a second payment in the other direction, which carries the number of
    // the expense in its reference.
    EXPECT_EQ(value(QStringLiteral("SELECT transaction_reference FROM payments WHERE direction = 'in'")),
              QStringLiteral("Annulation DEP-2026-P01-000001"));
    // A session is open and the reason is filled in, so only the status of the expense can cause
    // this refusal. Without it, a second cancellation would put the 400 back again.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->cancel(m_session, expense.id, QStringLiteral("Erreur")); }),
              QStringLiteral("Cette dépense est déjà annulée."));
}

TEST_F(ExpenseServiceTest, AnExpenseWithoutNumberIsCancelledByItsLabel)
{
    // Written before expenses were numbered.
    ExpensesCompanion old = ExpensesCompanion::insert(newId(), m_session.establishment.id, m_session.user.id, 300,
                                                      QStringLiteral("Taxi"), noon.addDays(-3));
    // Inserted straight into the table, because create() would give it a number and a payment.
    // Only the method is set, which is enough for the cancellation to know that cash has to go
    // back.
    old.paymentMethodId = std::optional<QString>(m_cashMethod);
    const QString id = m_database->expenses().insertReturning(old).id;
    m_cash->open(m_session, 0);
    m_service->cancel(m_session, id, QStringLiteral("Erreur"));
    // With no number to add, the reference is the bare word, with no trailing space; the cash
    // movement falls back on the label of the expense.
    EXPECT_EQ(value(QStringLiteral("SELECT transaction_reference FROM payments WHERE direction = 'in'")),
              QStringLiteral("Annulation"));
    // No condition is needed: opening a session writes no movement, so the cancellation's is the
    // only row.
    EXPECT_EQ(value(QStringLiteral("SELECT description FROM cash_transactions")), QStringLiteral("Annulation dépense Taxi"));
    EXPECT_EQ(drawer(), 300);
}

TEST_F(ExpenseServiceTest, Categories)
{
    m_service->ensureDefaultCategories(m_session);
    // The second call must add nothing; the size checked below would be doubled otherwise.
    m_service->ensureDefaultCategories(m_session);
    std::vector<ExpenseCategory> categories = m_service->categories(m_session.establishment.id);
    ASSERT_EQ(categories.size(), defaultExpenseCategories().size());

    // Only the defaults exist at this point, so the name is refused for matching one of them once
    // the spaces around it are dropped.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->createCategory(m_session, QStringLiteral("  loyer ")); }),
              QStringLiteral("Cette catégorie existe déjà."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->createCategory(m_session, QStringLiteral("  ")); }),
              QStringLiteral("Le nom de la catégorie est obligatoire."));
    const ExpenseCategory fuel = m_service->createCategory(m_session, QStringLiteral(" Carburant "));
    EXPECT_EQ(fuel.name, QStringLiteral("Carburant"));
    EXPECT_TRUE(fuel.isActive);

    // Switching a category off keeps its row. categories() lists inactive ones too, hence the
    // defaults plus one.
    m_service->setCategoryActive(m_session, fuel.id, false);
    EXPECT_FALSE(m_database->expenseCategories().findById(fuel.id)->isActive);
    EXPECT_EQ(m_service->categories(m_session.establishment.id).size(), categories.size() + 1);

    // Another shop's category is not this shop's to switch.
    const QString foreign =
        m_database->expenseCategories()
            .insertReturning(ExpenseCategoriesCompanion::insert(newId(), otherShop(), QStringLiteral("Loyer")))
            .id;
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->setCategoryActive(m_session, foreign, false); }),
              QStringLiteral("Catégorie introuvable."));

    // A shop whose only categories are inactive gets no defaults.
    AppSession second = m_session;
    second.establishment.id = otherShop();
    const QString only =
        m_database->expenseCategories()
            .insertReturning(ExpenseCategoriesCompanion::insert(newId(), second.establishment.id, QStringLiteral("X")))
            .id;
    m_service->setCategoryActive(second, only, false);
    // The defaults are for a shop with no category at all. An inactive one counts as a category,
    // so the list stays at one.
    m_service->ensureDefaultCategories(second);
    EXPECT_EQ(m_service->categories(second.establishment.id).size(), 1u);
}

TEST_F(ExpenseServiceTest, TheListFollowsItsFilter)
{
    // Two card expenses, so no session is needed: one a day old with a category, the other at
    // noon, without a category and cancelled.
    const ExpenseCategory fuel = m_service->createCategory(m_session, QStringLiteral("Carburant"));
    ExpenseDraft withCategory = draft(100, m_cardMethod);
    withCategory.categoryId = fuel.id;
    withCategory.expenseDate = noon.addDays(-1);
    const Expense kept = m_service->create(m_session, withCategory);
    const Expense dropped = m_service->create(m_session, draft(200, m_cardMethod));
    m_service->cancel(m_session, dropped.id, QStringLiteral("Erreur"));
    // Switched off after use: the expense must still show its category's name in the list.
    m_service->setCategoryActive(m_session, fuel.id, false);

    QObject owner;
    // The range takes in both expenses, and cancelled ones are left out unless asked for, so the
    // first list differs from the next by the status alone.
    ExpenseFilter filter { .categoryId = std::nullopt, .from = noon.addDays(-7), .to = noon.addDays(1) };
    WatchedQuery* validated = m_service->watchExpenses(m_session.establishment.id, filter, &owner);
    // The query is refreshed by hand so that its rows are there to read on the next line, without
    // waiting for an event loop.
    validated->refresh();
    std::vector<ExpenseRow> rows = ExpenseService::expensesOf(*validated);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().expense.id, kept.id);
    EXPECT_EQ(rows.front().category->name, QStringLiteral("Carburant"));
    EXPECT_EQ(rows.front().method->code, QStringLiteral("CARD"));
    EXPECT_EQ(rows.front().userName, QStringLiteral("Awa Diallo"));

    filter.includeCancelled = true;
    WatchedQuery* all = m_service->watchExpenses(m_session.establishment.id, filter, &owner);
    all->refresh();
    rows = ExpenseService::expensesOf(*all);
    ASSERT_EQ(rows.size(), 2u);
    // Most recent first: the cancelled expense is dated noon, the other one the day before.
    EXPECT_EQ(rows[0].expense.id, dropped.id);
    EXPECT_EQ(rows[1].expense.id, kept.id);

    // Cancelled expenses are still included here. The one that drops out does so because it has no
    // category, which leaves one of the two.
    filter.categoryId = fuel.id;
    WatchedQuery* byCategory = m_service->watchExpenses(m_session.establishment.id, filter, &owner);
    byCategory->refresh();
    EXPECT_EQ(ExpenseService::expensesOf(*byCategory).size(), 1u);
}

} // namespace
