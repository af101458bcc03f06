// The monthly pay over the real encrypted database: the figures of a month's draft, a paid month
// read back as it was paid, and the payment written once with its expense and advance links.

#include "staff_fixture.h"

#include "features/expenses/data/expense_service.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/security_tables.h"
#include "core/utils/ids.h"

#include <gtest/gtest.h>

namespace {

// Builds a local date and time, since a QDateTime made without a time zone is local. Hour and
// minute default to zero, so a bare date means its midnight, the exact instant where one month
// ends and the next begins.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

class StaffPayrollTest : public StaffFixture
{
protected:
    // The base set-up has to run first, because the next call already uses m_database and
    // m_session, which come from the base fixture. The default categories are ensured before each
    // test since a payment files its expense under a category, read back below as "Salaires".
    void SetUp() override
    {
        StaffFixture::SetUp();
        ExpenseService(*m_database).ensureDefaultCategories(m_session);
    }

    // Advances in these tests go out by card, so they need no open cash session. The refusal test
    // relies on this: its cash session is opened only after the advance, with an exact amount.
    void giveAdvance(const Employee& employee, qint64 amount)
    {
        m_service->giveAdvance(m_session, employee.id, amount, m_cardMethod);
    }
};

TEST_F(StaffPayrollTest, AMonthsFiguresComeFromItsAttendanceAndItsUsersSales)
{
    using Records = std::function<void(const Employee&, const QString& seller)>;
    // One row of the table: what the employee is, what is recorded, and the figures the draft must
    // then show. The bonus is the same for all rows and stays out of the table.
    struct Case {
        const char* name;
        qint64 base;
        // Basis points of the sales: 250 is 2.5 %, 1000 is 10 %.
        qint64 rateBp;
        // A seller is created for every row; this only decides whether the employee is tied to it.
        // Unlinked, the seller's sales must earn the employee nothing.
        bool linked;
        QString period;
        Records records;
        // Absence in tenths of a day, which keeps half days in whole numbers: "absent" counts 10,
        // "half" counts 5, while "late", "leave" and "present" count 0.
        qint64 tenths;
        qint64 deduction;
        qint64 salesBase;
        qint64 commissions;
    };
    // Turns a list of day and status pairs into a recorder. The list is captured by value because
    // the recorder runs later, in the loop, when the argument passed here is gone.
    const auto days = [this](std::vector<std::pair<const char*, const char*>> marks) -> Records {
        return [this, marks](const Employee& e, const QString&) {
            for (const auto& [day, status] : marks)
                addAttendance(e.id, QString::fromLatin1(day), QString::fromLatin1(status));
        };
    };
    // Shared by two rows that expect no commission. With no linked user, or with a rate of 0, the
    // sales base itself is expected to be 0 too, not 1000000 with a zero commission.
    const Records marchSale = [this](const Employee&, const QString& seller) {
        addSale(seller, 1000000, at(2026, 3, 5, 10));
    };
    // The expected deduction is base x tenths / (26 working days x 10), capped at the base. One
    // absent and one half day on 260000 give 260000 x 15 / 260 = 15000. Thirty-one absent days
    // would give 310000, so the cap brings it to 260000. A base of 13 with one absence gives
    // exactly 0.5, which must become 1.
    const std::vector<Case> cases = {
        { "no attendance", 260000, 0, false, "2026-03", days({}), 0, 0, 0, 0 },
        { "absent and half, other months apart", 260000, 0, false, "2026-03",
          days({ { "2026-03-02", "absent" }, { "2026-03-03", "half" }, { "2026-03-04", "present" },
                 { "2026-02-28", "absent" }, { "2026-04-01", "absent" } }),
          15, 15000, 0, 0 },
        { "late and leave", 260000, 0, false, "2026-03", days({ { "2026-03-02", "late" }, { "2026-03-03", "leave" } }),
          0, 0, 0, 0 },
        { "31 absent days capped at the salary", 260000, 0, false, "2026-03",
          [this](const Employee& e, const QString&) {
              for (int day = 1; day <= 31; ++day)
                  addAttendance(e.id, QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0')),
                                QStringLiteral("absent"));
          },
          310, 260000, 0, 0 },
        { "a zero base", 0, 0, false, "2026-03", days({ { "2026-03-02", "absent" } }), 10, 0, 0, 0 },
        { "half a unit rounded away from zero", 13, 0, false, "2026-03", days({ { "2026-03-02", "absent" } }), 10, 1, 0, 0 },
        { "no linked user", 100000, 250, false, "2026-03", marchSale, 0, 0, 0, 0 },
        { "rate 0", 100000, 0, true, "2026-03", marchSale, 0, 0, 0, 0 },
        { "250 bp of the month's own sales in this shop", 100000, 250, true, "2026-03",
          [this](const Employee&, const QString& seller) {
              // The first two sales sit on the edges of the month, its first midnight and its last
              // minute, and both count: 600000 + 400000 = 1000000, and 2.5 % of that is 25000.
              addSale(seller, 600000, at(2026, 3, 1));
              addSale(seller, 400000, at(2026, 3, 31, 23, 59));
              // Just past the end: midnight of the first belongs to April. If this or any other
              // sale of 7000 leaked in, the base would read 1007000 or more.
              addSale(seller, 7000, at(2026, 4, 1));
              addSale(seller, 7000, at(2026, 2, 28, 23, 59));
              for (const char* status : { "cancelled", "refunded", "draft" })
                  addSale(seller, 7000, at(2026, 3, 5), QString::fromLatin1(status));
              // Same seller and a day inside the month, but another shop. The status is spelled
              // out here to reach the shop argument after it.
              addSale(seller, 7000, at(2026, 3, 5), QStringLiteral("completed"), otherShop());
          },
          0, 0, 1000000, 25000 },
        { "December ends on the first of January", 100000, 1000, true, "2025-12",
          [this](const Employee&, const QString& seller) {
              // 10 % of 5005 is 500.5, expected as 501, so commissions round a half up as the
              // deduction does. The two sales of 9000 lie in the neighbouring months, one of them
              // in the next year.
              addSale(seller, 5005, at(2025, 12, 31, 23, 59));
              addSale(seller, 9000, at(2026, 1, 1));
              addSale(seller, 9000, at(2025, 11, 30, 23, 59));
          },
          0, 0, 5005, 501 },
    };
    // Numbers the user names, so that the sellers, all added to one database and organization,
    // have distinct ones.
    int users = 0;
    for (const Case& c : cases) {
        // Each case sells under its own user.
        const QString seller = m_database->users()
                                   .insertReturning(UsersCompanion::insert(newId(), m_session.organization.id,
                                                                           QString::fromLatin1(c.name),
                                                                           QStringLiteral("vendeur%1").arg(++users),
                                                                           QStringLiteral("-")))
                                   .id;
        // Employees, sales and attendance of earlier rows stay in the database, so a draft that
        // picked up someone else's records would show wrong figures here.
        const Employee employee = addEmployee(QString::fromLatin1(c.name), c.base, c.rateBp,
                                              c.linked ? std::optional<QString>(seller) : std::nullopt);
        c.records(employee, seller);
        const PayslipDraft draft = m_service->compute(m_session, employee.id, c.period, 2000);
        EXPECT_EQ(draft.absenceTenths, c.tenths) << c.name;
        EXPECT_EQ(draft.absenceDeduction, c.deduction) << c.name;
        EXPECT_EQ(draft.salesBase, c.salesBase) << c.name;
        EXPECT_EQ(draft.commissions, c.commissions) << c.name;
        // No advances are given in this test, so the net has no term for them. With the salary
        // fully deducted, only the bonus of 2000 remains.
        EXPECT_EQ(draft.netPay(), c.base + c.commissions + 2000 - c.deduction) << c.name;
        EXPECT_EQ(draft.workingDays, 26) << c.name;
        EXPECT_FALSE(draft.existing) << c.name;
    }
}

TEST_F(StaffPayrollTest, PayingRecordsTheExpensePayslipLinksAndAuditOnce)
{
    // Linked to the session's own user, so the sale recorded below for that user earns the 2.5 %
    // commission.
    const Employee awa = addEmployee(QStringLiteral("Awa Diallo"), 260000, 250, m_session.user.id);
    addAttendance(awa.id, QStringLiteral("2026-03-02"), QStringLiteral("absent"));
    addSale(m_session.user.id, 1000000, at(2026, 3, 4, 9));
    giveAdvance(awa, 30000);
    // An advance given after the month still counts in its unpaid draft.
    m_clock.fixAt(at(2026, 4, 3, 9));
    giveAdvance(awa, 5000);

    const PayslipDraft march = m_service->compute(m_session, awa.id, QStringLiteral("2026-03"), 7000);
    EXPECT_EQ(march.advances, 35000);
    EXPECT_EQ(march.netPay(), 260000 - 10000 + 25000 + 7000 - 35000);
    // The draft computed above is what gets paid. The payslip is then checked field by field
    // against it: 260000 - 10000 + 25000 + 7000 - 35000 = 247000.
    const Payslip payslip = m_service->pay(m_session, march, m_cardMethod);

    EXPECT_EQ(payslip.period, QStringLiteral("2026-03"));
    EXPECT_EQ(payslip.baseSalary, 260000);
    EXPECT_EQ(payslip.workingDays, 26);
    EXPECT_EQ(payslip.absenceTenths, 10);
    EXPECT_EQ(payslip.absenceDeduction, 10000);
    EXPECT_EQ(payslip.salesBase, 1000000);
    EXPECT_EQ(payslip.commissions, 25000);
    EXPECT_EQ(payslip.bonus, 7000);
    EXPECT_EQ(payslip.advances, 35000);
    EXPECT_EQ(payslip.netPay, 247000);
    EXPECT_EQ(payslip.status, QStringLiteral("paid"));
    // The payment carries the clock's time, in April, although the period paid is March. The
    // expense below is dated the same way.
    EXPECT_EQ(payslip.paidAt, at(2026, 4, 3, 9));
    EXPECT_EQ(payslip.userId, m_session.user.id);
    const Expense expense = m_database->expenses().findById(payslip.expenseId.value()).value();
    EXPECT_EQ(expense.description, QStringLiteral("Salaire 2026-03 — Awa Diallo"));
    EXPECT_EQ(expense.amount, 247000);
    EXPECT_EQ(expense.payee, QStringLiteral("Awa Diallo"));
    EXPECT_EQ(expense.expenseDate, at(2026, 4, 3, 9));
    EXPECT_EQ(m_database->expenseCategories().findById(expense.categoryId.value())->name, QStringLiteral("Salaires"));
    // Both advances, the one given before the clock moved and the one given after, must point to
    // this payslip. This link is what keeps them from being withheld again.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM salary_advances WHERE payslip_id = ?"), { payslip.id }).toInt(), 2);
    // The text is compared exactly, so the order of the keys and the net written as a plain
    // integer are part of the expectation.
    EXPECT_EQ(value(QStringLiteral("SELECT new_values FROM audit_logs WHERE action = 'payslip_paid'")),
              QStringLiteral("{\"period\":\"2026-03\",\"net\":247000}"));

    // Withheld advances no longer count for the next month.
    EXPECT_EQ(m_service->compute(m_session, awa.id, QStringLiteral("2026-04")).advances, 0);
    // The old draft also carries advances that are now withheld, yet the refusal reported is the
    // one for a month already paid.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->pay(m_session, march, m_cardMethod); }),
              QStringLiteral("Le salaire de ce mois est déjà payé."));
}

TEST_F(StaffPayrollTest, APaidMonthReadsAsItWasPaid)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"), 260000, 250, m_session.user.id);
    // Half a day is 5 tenths: 260000 x 5 / 260 = 5000 deducted. With 10000 of commission, a bonus
    // of 3000 and 20000 of advances, the net paid is 248000.
    addAttendance(awa.id, QStringLiteral("2026-03-02"), QStringLiteral("half"));
    addSale(m_session.user.id, 400000, at(2026, 3, 4, 9));
    giveAdvance(awa, 20000);
    const Payslip payslip = m_service->pay(m_session, m_service->compute(m_session, awa.id, QStringLiteral("2026-03"), 3000),
                                           m_cardMethod);

    // Later records, a raise and a new rate change nothing of what the month says was paid.
    addAttendance(awa.id, QStringLiteral("2026-03-20"), QStringLiteral("absent"));
    addSale(m_session.user.id, 900000, at(2026, 3, 21, 9));
    giveAdvance(awa, 1000);
    EmployeeDraft raise { .fullName = QStringLiteral("Awa"), .baseSalary = 300000, .commissionRateBp = 1000,
                          .userId = m_session.user.id };
    m_service->saveEmployee(m_session, raise, awa.id);

    // The bonus passed here must be ignored: for a paid month the draft is filled from the
    // payslip, so 3000 comes back instead of 99999.
    const PayslipDraft paid = m_service->compute(m_session, awa.id, QStringLiteral("2026-03"), 99999);
    ASSERT_TRUE(paid.existing);
    EXPECT_EQ(paid.existing->id, payslip.id);
    EXPECT_EQ(paid.baseSalary, 260000);
    EXPECT_EQ(paid.absenceTenths, 5);
    EXPECT_EQ(paid.salesBase, 400000);
    EXPECT_EQ(paid.commissions, 10000);
    EXPECT_EQ(paid.bonus, 3000);
    EXPECT_EQ(paid.advances, 20000);
    EXPECT_EQ(paid.netPay(), payslip.netPay);
    EXPECT_EQ(paid.commissionRateBp(), 250);
    // The employee inside the draft is the current record, raise included, while the draft's own
    // baseSalary and rate stay those of the payment. Code that shows a paid month must read the
    // draft's figures.
    EXPECT_EQ(paid.employee.baseSalary, 300000);
    // The next month uses the current salary and rate.
    const PayslipDraft april = m_service->compute(m_session, awa.id, QStringLiteral("2026-04"));
    EXPECT_EQ(april.baseSalary, 300000);
    EXPECT_EQ(april.commissionRateBp(), 1000);
    // Only the advance given after March was paid is left; the 20000 withheld in March does not
    // return.
    EXPECT_EQ(april.advances, 1000);
}

TEST_F(StaffPayrollTest, ANetOfZeroMakesNoExpenseAndANegativeOneIsRefused)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"), 50000);
    // One unit more than the salary, so the net is -1, the smallest negative case.
    giveAdvance(awa, 50001);
    EXPECT_EQ(refusedWithoutWrites([&] {
                  m_service->pay(m_session, m_service->compute(m_session, awa.id, QStringLiteral("2026-03")), m_cardMethod);
              }),
              QStringLiteral("Les avances dépassent le salaire du mois : réduisez-les ou ajoutez une prime."));

    // A bonus of 1 lifts the net to exactly 0: 50000 + 1 - 50001. The refused attempt left the
    // advance open, so it is withheld here.
    const Payslip payslip =
        m_service->pay(m_session, m_service->compute(m_session, awa.id, QStringLiteral("2026-03"), 1), m_cardMethod);
    EXPECT_EQ(payslip.netPay, 0);
    EXPECT_EQ(payslip.expenseId, std::nullopt);
    // Even with nothing to pay out and no expense, the advance must be linked to the payslip. It
    // is the only advance in the table, so the query needs no filter.
    EXPECT_EQ(value(QStringLiteral("SELECT payslip_id FROM salary_advances")), payslip.id);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM expenses WHERE description LIKE 'Salaire %'")).toInt(), 0);
}

TEST_F(StaffPayrollTest, ARefusedExpenseOrAStaleDraftWritesNothing)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"), 100000);
    giveAdvance(awa, 10000);
    // Both drafts are taken before any payment, so each withholds the same 10000 and has a net of
    // 90000.
    const PayslipDraft march = m_service->compute(m_session, awa.id, QStringLiteral("2026-03"));
    const PayslipDraft april = m_service->compute(m_session, awa.id, QStringLiteral("2026-04"));

    EXPECT_EQ(refusedWithoutWrites([&] { m_service->pay(m_session, march, m_cashMethod); }),
              QStringLiteral("Ouvrez une session de caisse pour payer en espèces."));
    // One unit short of the net of 90000, which pins the limit of the cash check.
    m_cash->open(m_session, 89999);
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->pay(m_session, march, m_cashMethod); }),
              QStringLiteral("Espèces insuffisantes dans la caisse."));

    // Both drafts withhold the same advance: once April is paid, March must be computed again.
    m_service->pay(m_session, april, m_cardMethod);
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->pay(m_session, march, m_cardMethod); }),
              QStringLiteral("Les avances ont changé : recalculez le salaire du mois."));
    // A draft computed before its own month was paid.
    const PayslipDraft may = m_service->compute(m_session, awa.id, QStringLiteral("2026-05"));
    // The month is paid through a second draft, leaving the first one stale. No advance is open by
    // now, so the refusal below can only come from the month being paid.
    m_service->pay(m_session, m_service->compute(m_session, awa.id, QStringLiteral("2026-05")), m_cardMethod);
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->pay(m_session, may, m_cardMethod); }),
              QStringLiteral("Le salaire de ce mois est déjà payé."));

    EXPECT_EQ(m_service->compute(m_session, awa.id, QStringLiteral("2026-03")).advances, 0);
    // A month must have two digits and exist: "2026-3" lacks its zero and "2026-13" is past
    // December. The refusal already comes from compute, before any payment.
    for (const QString& period : { QStringLiteral("2026-3"), QStringLiteral("2026-13"), QStringLiteral("") })
        EXPECT_EQ(refusedWithoutWrites([&] { m_service->compute(m_session, awa.id, period); }),
                  QStringLiteral("Période invalide."))
            << period.toStdString();
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->compute(m_session, awa.id, QStringLiteral("2026-03"), -1); }),
              QStringLiteral("Prime invalide."));
}

TEST_F(StaffPayrollTest, NoMonthBeforeTheHiringMonthIsPaid)
{
    const Employee awa = addEmployee(QStringLiteral("Awa Ndiaye"), 150000);
    // Only the hiring date is set on the companion, and the row is updated directly in the table
    // by its id.
    EmployeesCompanion hired;
    hired.hireDate = std::optional<QString>(QStringLiteral("2027-06-01"));
    m_database->employees().update(hired, QStringLiteral("id = ?"), { awa.id });
    // The first period has a higher month number than the hiring month but an earlier year, so
    // comparing months alone would let it through. The second is the month just before hiring.
    for (const QString& period : { QStringLiteral("2026-12"), QStringLiteral("2027-05") }) {
        // Computing an early month is allowed and stays outside the checked call; it is the
        // payment that refuses.
        const PayslipDraft early = m_service->compute(m_session, awa.id, period);
        EXPECT_EQ(refusedWithoutWrites([&] { m_service->pay(m_session, early, m_cardMethod); }),
                  QStringLiteral("Awa Ndiaye est embauché(e) le 01/06/2027 : pas de salaire pour un mois antérieur."))
            << period.toStdString();
    }
    // From the hiring month on, she is paid.
    EXPECT_NO_THROW(m_service->pay(m_session, m_service->compute(m_session, awa.id, QStringLiteral("2027-06")), m_cardMethod));
}

TEST_F(StaffPayrollTest, AWholeMonthGivesEachEmployeeTheDraftOfItsOwn)
{
    const Employee awa = addEmployee(QStringLiteral("Awa"), 260000, 250, m_session.user.id);
    const Employee bruno = addEmployee(QStringLiteral("Bruno"), 130000);
    addAttendance(bruno.id, QStringLiteral("2026-03-02"), QStringLiteral("absent"));
    addSale(m_session.user.id, 200000, at(2026, 3, 4, 9));
    giveAdvance(awa, 10000);
    giveAdvance(bruno, 3000);
    // Bruno's March is settled before the whole month is computed, so the list mixes a paid month
    // with an open one. The advance of 4000 given next must not show in his paid March.
    m_service->pay(m_session, m_service->compute(m_session, bruno.id, QStringLiteral("2026-03"), 700), m_cardMethod);
    giveAdvance(bruno, 4000);

    // Bruno is asked for first although he was added second, so the result must follow the order
    // of the ids passed. Bonuses are matched by employee id, and the 99 for Bruno has no effect
    // since his month is paid.
    const std::vector<PayslipDraft> month = m_service->computeMonth(
        m_session, { bruno.id, awa.id }, QStringLiteral("2026-03"), { { awa.id, 1000 }, { bruno.id, 99 } });
    // An assertion that stops the test, because the checks below index the first two drafts.
    ASSERT_EQ(month.size(), 2U);
    // Each draft is the one compute() gives alone.
    for (const PayslipDraft& draft : month) {
        const PayslipDraft alone = m_service->compute(m_session, draft.employee.id, QStringLiteral("2026-03"),
                                                      draft.employee.id == awa.id ? 1000 : 99);
        EXPECT_EQ(draft.employee.id, alone.employee.id);
        EXPECT_EQ(draft.netPay(), alone.netPay()) << draft.employee.fullName.toStdString();
        EXPECT_EQ(draft.advanceIds, alone.advanceIds) << draft.employee.fullName.toStdString();
        EXPECT_EQ(draft.existing.has_value(), alone.existing.has_value());
    }
    EXPECT_EQ(month[0].employee.id, bruno.id);
    EXPECT_TRUE(month[0].existing);
    EXPECT_EQ(month[0].bonus, 700);
    EXPECT_EQ(month[0].advances, 3000);
    EXPECT_EQ(month[1].commissions, 5000);
    EXPECT_EQ(month[1].bonus, 1000);
    EXPECT_EQ(month[1].advances, 10000);

    const Employee foreign = addEmployee(QStringLiteral("Ailleurs"), 1000, 0, std::nullopt, otherShop());
    // One employee of another shop among the ids refuses the whole call, even though the other id
    // is valid.
    EXPECT_EQ(refusedWithoutWrites([&] { m_service->computeMonth(m_session, { awa.id, foreign.id }, QStringLiteral("2026-03")); }),
              QStringLiteral("Employé introuvable."));
}

TEST_F(StaffPayrollTest, ThePeriodKeyIsTheLocalMonth)
{
    // The last minute of the year still belongs to December, and the midnight after it opens the
    // next year's first period. The month is always written with two digits, the form compute
    // accepts.
    EXPECT_EQ(StaffService::periodKey(at(2026, 12, 31, 23, 59)), QStringLiteral("2026-12"));
    EXPECT_EQ(StaffService::periodKey(at(2027, 1, 1)), QStringLiteral("2027-01"));
}

} // namespace
