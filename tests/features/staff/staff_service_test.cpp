// Staff records over the real encrypted database: the employee form's checks, the list order,
// attendance times, advances paid out as expenses of the salary category, and employees of
// another shop refused as missing ones.

#include "staff_fixture.h"

#include "features/expenses/data/expense_service.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/watched_query.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Tests act through the staff service, then check what it returned against the tables, the audit
// log and the watched lists. Refusals go through refusedWithoutWrites, whose result is compared
// with the exact French message. The two helpers supply a valid draft to spoil one field at a time
// and a direct read of an attendance row, so a check does not depend on the service reading back
// its own work.
class StaffServiceTest : public StaffFixture
{
protected:
    // A draft that passes the form's checks with just a name and a salary. Fields left out keep
    // their defaults, so a test that changes one field knows which check answered.
    EmployeeDraft draft(const QString& name) const { return { .fullName = name, .baseSalary = 100000 }; }

    // Empty when the employee was not marked that day. Callers that use the result with an arrow
    // count on an earlier mark.
    std::optional<StaffAttendanceData> attendance(const QString& employeeId, const QString& day) const
    {
        return m_database->staffAttendance().selectOne(QStringLiteral("employee_id = ? AND day = ?"),
                                                       { employeeId, day });
    }
};

TEST_F(StaffServiceTest, TheEmployeeFormIsCheckedBeforeAnythingIsWritten)
{
    struct Case {
        const char* name;
        std::function<void(EmployeeDraft&)> change;
        QString message;
    };
    // The numbers sit just past the limits: a rate of 10001 is refused while 10000 is accepted
    // below, and 201 characters is one more than the 200 named in the message. Spaces and a tab
    // alone count as no name.
    const std::vector<Case> cases = {
        { "blank name", [](EmployeeDraft& d) { d.fullName = QStringLiteral("  \t"); }, QStringLiteral("Le nom est obligatoire.") },
        { "negative salary", [](EmployeeDraft& d) { d.baseSalary = -1; }, QStringLiteral("Salaire invalide.") },
        { "rate below 0", [](EmployeeDraft& d) { d.commissionRateBp = -1; }, QStringLiteral("Commission entre 0 et 100 %.") },
        { "rate above 100 %", [](EmployeeDraft& d) { d.commissionRateBp = 10001; }, QStringLiteral("Commission entre 0 et 100 %.") },
        { "name past its column", [](EmployeeDraft& d) { d.fullName = QString(201, QLatin1Char('a')); },
          QStringLiteral("Nom : texte trop long (200 caractères au plus).") },
    };
    for (const Case& c : cases) {
        // A new draft for each case, so the fault of one case cannot answer for the next.
        EmployeeDraft entry = draft(QStringLiteral("Awa"));
        c.change(entry);
        EXPECT_EQ(refusedWithoutWrites([&] { m_service->saveEmployee(m_session, entry); }), c.message) << c.name;
    }

    // The accepted counterpart: name and phone lose their outer spaces, a position made of spaces
    // is stored as null rather than as blank text, and the rate is exactly 100 %.
    EmployeeDraft full = draft(QStringLiteral("  Moussa Kamga "));
    full.phone = QStringLiteral(" 699 11 22 33 ");
    full.position = QStringLiteral("   ");
    full.hireDate = QStringLiteral("2025-01-06");
    full.commissionRateBp = 10000;
    full.userId = m_session.user.id;
    const Employee created = m_service->saveEmployee(m_session, full);
    EXPECT_EQ(created.fullName, QStringLiteral("Moussa Kamga"));
    EXPECT_EQ(created.phone, QStringLiteral("699 11 22 33"));
    EXPECT_EQ(created.position, std::nullopt);
    EXPECT_EQ(created.commissionRateBp, 10000);
    EXPECT_EQ(created.userId, m_session.user.id);
    EXPECT_TRUE(created.isActive);
    // The query filters on the action alone, so it relies on this being the one creation audited
    // so far. The entry holds the trimmed name and the salary, not the phone or the rate.
    EXPECT_EQ(value(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'create'")),
              QStringLiteral("{\"name\":\"Moussa Kamga\",\"salary\":100000}"));

    // A rewrite keeps the shop and whether the employee is active.
    m_service->setActive(m_session, created.id, false);
    // A rewrite replaces the form's fields as a whole. This draft names no user, so the link to a
    // user made above becomes null instead of being kept.
    const Employee saved = m_service->saveEmployee(m_session, draft(QStringLiteral("Moussa K.")), created.id);
    EXPECT_FALSE(saved.isActive);
    EXPECT_EQ(saved.establishmentId, m_session.establishment.id);
    EXPECT_EQ(saved.userId, std::nullopt);
    EXPECT_EQ(value(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'update'")),
              QStringLiteral("{\"name\":\"Moussa K.\",\"salary\":100000}"));
}

TEST_F(StaffServiceTest, AnotherShopsEmployeeIsRefusedAsAMissingOne)
{
    const Employee foreign = addEmployee(QStringLiteral("Ailleurs"), 100000, 0, std::nullopt, otherShop());
    // The open session holds far more than the advance of 1000, so a refusal about cash cannot
    // take the place of the one about the employee.
    m_cash->open(m_session, 50000);
    // The first id exists in another shop, the second nowhere. Both must end in the same message,
    // so the answer does not tell them apart.
    for (const QString& id : { foreign.id, newId() }) {
        // Built anew in each turn of the loop because the lambdas hold the id by reference.
        const std::vector<std::pair<const char*, std::function<void()>>> operations = {
            { "rewrite", [&] { m_service->saveEmployee(m_session, draft(QStringLiteral("X")), id); } },
            { "activation", [&] { m_service->setActive(m_session, id, false); } },
            { "mark", [&] { m_service->mark(m_session, id, QStringLiteral("2026-03-10"), QStringLiteral("present")); } },
            { "advance", [&] { m_service->giveAdvance(m_session, id, 1000, m_cashMethod); } },
            { "compute", [&] { m_service->compute(m_session, id, QStringLiteral("2026-03")); } },
        };
        for (const auto& [name, operation] : operations)
            EXPECT_EQ(refusedWithoutWrites(operation), QStringLiteral("Employé introuvable.")) << name;
    }
}

TEST_F(StaffServiceTest, TheListShowsActiveEmployeesFirstEachGroupInNameOrder)
{
    for (const QString& name : { QStringLiteral("bruno"), QStringLiteral("Zoé"), QStringLiteral("Élise"),
                                 QStringLiteral("Aline"), QStringLiteral("Yves") })
        addEmployee(name);
    // Found again by name, since the loop above drops what addEmployee returns.
    const QString yves = m_database->employees().selectOne(QStringLiteral("full_name = 'Yves'"))->id;
    const QString aline = m_database->employees().selectOne(QStringLiteral("full_name = 'Aline'"))->id;
    // Yves is switched off before Aline, so the expected order of the inactive group cannot come
    // from the order of these two calls.
    m_service->setActive(m_session, yves, false);
    m_service->setActive(m_session, aline, false);
    // Must stay out of the names below, as the list is limited to one shop.
    addEmployee(QStringLiteral("Autre boutique"), 0, 0, std::nullopt, otherShop());

    // No parent is given, so the test owns the watched query and the smart pointer frees it.
    std::unique_ptr<WatchedQuery> query(m_service->watchEmployees(m_session.establishment.id, nullptr));
    QStringList names;
    for (const Employee& employee : StaffService::employeesOf(*query))
        names << employee.fullName;
    // Byte order: capitals before small letters, accented letters after z.
    EXPECT_EQ(names, (QStringList { QStringLiteral("Zoé"), QStringLiteral("bruno"), QStringLiteral("Élise"),
                                    QStringLiteral("Aline"), QStringLiteral("Yves") }));
}

TEST_F(StaffServiceTest, TheFirstCheckInStaysAndTheLastCheckOutWins)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"));
    const QString day = QStringLiteral("2026-03-10");
    // Status and times are separate: being marked late without the check-in flag records no time.
    m_service->mark(m_session, awa.id, day, QStringLiteral("late"));
    EXPECT_EQ(attendance(awa.id, day)->checkIn, std::nullopt);

    m_service->mark(m_session, awa.id, day, QStringLiteral("late"), { .checkIn = true });
    m_clock.fixAt(noon.addSecs(3600));
    // One hour later both flags are set. The check-in keeps the time of the earlier mark, while
    // the check-out is recorded for the first time.
    m_service->mark(m_session, awa.id, day, QStringLiteral("present"), { .checkIn = true, .checkOut = true });
    m_clock.fixAt(noon.addSecs(7200));
    // A second check-out replaces the first, so the row ends with noon plus 7200 seconds and not
    // 3600.
    m_service->mark(m_session, awa.id, day, QStringLiteral("present"), { .checkOut = true });
    // A status change alone keeps both times.
    m_service->mark(m_session, awa.id, day, QStringLiteral("half"));

    const StaffAttendanceData row = attendance(awa.id, day).value();
    EXPECT_EQ(row.status, QStringLiteral("half"));
    EXPECT_EQ(row.checkIn, noon);
    EXPECT_EQ(row.checkOut, noon.addSecs(7200));
    // Five marks of the same employee and day have updated one row instead of adding new ones.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM staff_attendance")).toInt(), 1);
    // Counts the whole audit table: marking attendance leaves no entry there.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM audit_logs")).toInt(), 0);

    // A check-in for another day still records the current time.
    m_service->mark(m_session, awa.id, QStringLiteral("2026-03-01"), QStringLiteral("present"), { .checkIn = true });
    EXPECT_EQ(attendance(awa.id, QStringLiteral("2026-03-01"))->checkIn, noon.addSecs(7200));
    std::unique_ptr<WatchedQuery> query(m_service->watchDay(m_session.establishment.id, day, nullptr));
    // Awa now has two attendance rows on different days, and the watched day returns just its own.
    ASSERT_EQ(StaffService::attendanceOf(*query).size(), 1U);

    // Status codes are compared exactly, capitals included, so PRESENT is not taken for present.
    // The row already stored for that day has to stay as it was.
    for (const QString& status : { QStringLiteral("PRESENT"), QStringLiteral(""), QStringLiteral("sick") })
        EXPECT_EQ(refusedWithoutWrites([&] { m_service->mark(m_session, awa.id, day, status); }),
                  QStringLiteral("Statut de pointage inconnu."))
            << status.toStdString();
    // Well formed but not a day of the calendar, so a check of the text's shape alone would let it
    // through.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->mark(m_session, awa.id, QStringLiteral("2026-02-30"), QStringLiteral("present")); }),
              QStringLiteral("Date invalide."));
}

TEST_F(StaffServiceTest, AnAdvanceIsAnExpenseOfTheSeededSalaryCategory)
{
    // Seeds the category Salaires first. Without one that matches, the service would create its
    // own, as the next test shows.
    ExpenseService(*m_database).ensureDefaultCategories(m_session);
    const Employee awa = addEmployee(QStringLiteral("Awa Diallo"));
    m_cash->open(m_session, 30000);
    const SalaryAdvance advance = m_service->giveAdvance(m_session, awa.id, 20000, m_cashMethod, QStringLiteral("  Loyer "));

    EXPECT_EQ(advance.amount, 20000);
    EXPECT_EQ(advance.advanceDate, noon);
    // A new advance belongs to no payslip yet.
    EXPECT_EQ(advance.payslipId, std::nullopt);
    EXPECT_EQ(advance.userId, m_session.user.id);
    EXPECT_EQ(advance.notes, QStringLiteral("Loyer"));
    // The advance carries the id of the expense written with it. That expense names the employee
    // both in its description and as payee.
    const Expense expense = m_database->expenses().findById(advance.expenseId.value()).value();
    EXPECT_EQ(expense.description, QStringLiteral("Avance sur salaire — Awa Diallo"));
    EXPECT_EQ(expense.payee, QStringLiteral("Awa Diallo"));
    EXPECT_EQ(expense.amount, 20000);
    EXPECT_EQ(m_database->expenseCategories().findById(expense.categoryId.value())->name, QStringLiteral("Salaires"));
    // Paid from the cash method, the advance lowers the balance expected in the drawer: 30000 -
    // 20000 = 10000.
    EXPECT_EQ(m_cash->openSession(m_session)->expectedBalance, 10000);
    EXPECT_EQ(value(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'salary_advance'")),
              QStringLiteral("{\"amount\":20000}"));
    // The card method keeps cash rules out of this case, leaving the amount of 0 as the reason for
    // the refusal.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->giveAdvance(m_session, awa.id, 0, m_cardMethod); }),
              QStringLiteral("Montant invalide."));
}

TEST_F(StaffServiceTest, WithoutASalaryCategoryOneIsCreatedOnceAndReused)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"));
    // A category that has nothing to do with salaries, so the service has to look for a match and
    // cannot just take the one that exists.
    m_database->expenseCategories().insertReturning(
        ExpenseCategoriesCompanion::insert(newId(), m_session.establishment.id, QStringLiteral("Loyer")));
    const SalaryAdvance first = m_service->giveAdvance(m_session, awa.id, 1000, m_cardMethod);
    const SalaryAdvance second = m_service->giveAdvance(m_session, awa.id, 1000, m_cardMethod);
    const QVariant category = value(QStringLiteral("SELECT category_id FROM expenses WHERE id = ?"), { first.expenseId.value() });
    // The second advance finds the category created by the first instead of adding another.
    EXPECT_EQ(value(QStringLiteral("SELECT category_id FROM expenses WHERE id = ?"), { second.expenseId.value() }), category);
    EXPECT_EQ(value(QStringLiteral("SELECT name FROM expense_categories WHERE id = ?"), { category }),
              QStringLiteral("Salaires et avances"));

    // A deactivated match is still used; among matches the first by name wins.
    ExpenseCategoriesCompanion off =
        ExpenseCategoriesCompanion::insert(newId(), m_session.establishment.id, QStringLiteral("Avance SALAIRE"));
    // Matches despite its capitals and being switched off. It also sorts before Salaires et
    // avances, A coming before S, so the third advance goes to it and not to the category used so
    // far.
    off.isActive = false;
    const QString offId = m_database->expenseCategories().insertReturning(off).id;
    const SalaryAdvance third = m_service->giveAdvance(m_session, awa.id, 1000, m_cardMethod);
    EXPECT_EQ(value(QStringLiteral("SELECT category_id FROM expenses WHERE id = ?"), { third.expenseId.value() }), offId);
}

TEST_F(StaffServiceTest, ARefusedCashAdvanceLeavesNoAdvanceExpenseOrCategory)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"));
    // No cash session is open yet, and no salary category exists either. A category prepared for
    // the refused advance would therefore show up as a write.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->giveAdvance(m_session, awa.id, 5000, m_cashMethod); }),
              QStringLiteral("Ouvrez une session de caisse pour payer en espèces."));
    // One unit short of the advance of 5000, so the drawer's balance is compared with the exact
    // amount.
    m_cash->open(m_session, 4999);
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->giveAdvance(m_session, awa.id, 5000, m_cashMethod); }),
              QStringLiteral("Espèces insuffisantes dans la caisse."));
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->giveAdvance(m_session, awa.id, 5000, newId()); }),
              QStringLiteral("Mode de paiement inconnu."));
    std::unique_ptr<WatchedQuery> query(m_service->watchAdvances(m_session.establishment.id, nullptr));
    EXPECT_TRUE(StaffService::advancesOf(*query).empty());
}

TEST_F(StaffServiceTest, EachOperationNeedsItsRight)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"));
    // Computed with the full session, because the pay case needs a draft that the restricted
    // session may not compute itself.
    const PayslipDraft march = m_service->compute(m_session, awa.id, QStringLiteral("2026-03"));
    AppSession viewer = m_session;
    // Same user and shop, but a single right from outside staff. An advance also writes an
    // expense, yet finance.create does not open it: the staff right is asked for.
    viewer.permissions = { QStringLiteral("finance.create") };
    struct Case {
        const char* code;
        std::function<void()> operation;
    };
    // Saving asks for a different right depending on the id: staff.create for a new employee,
    // staff.update for a rewrite. Each message must quote the code of the right that is lacking.
    const std::vector<Case> cases = {
        { "staff.create", [&] { m_service->saveEmployee(viewer, draft(QStringLiteral("X"))); } },
        { "staff.update", [&] { m_service->saveEmployee(viewer, draft(QStringLiteral("X")), awa.id); } },
        { "staff.update", [&] { m_service->setActive(viewer, awa.id, false); } },
        { "staff.create", [&] { m_service->mark(viewer, awa.id, QStringLiteral("2026-03-10"), QStringLiteral("present")); } },
        { "staff.create", [&] { m_service->giveAdvance(viewer, awa.id, 1000, m_cardMethod); } },
        { "staff.view", [&] { m_service->compute(viewer, awa.id, QStringLiteral("2026-03")); } },
        { "staff.validate", [&] { m_service->pay(viewer, march, m_cardMethod); } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusedWithoutWrites(c.operation), QStringLiteral("Action non autorisée (%1).").arg(QLatin1String(c.code)))
            << c.code;
}

} // namespace
