#pragma once

// The staff of an establishment: employees, their daily attendance, salary advances and the
// monthly pay.
//
// Every writing operation checks a permission of the session first, runs in one transaction
// (joining the caller's when there is one) and writes through TrackedWrites, so a refusal leaves
// the database as it was. Advances and salaries leave as expenses of the salary category through
// ExpenseService, inside the same transaction: a refused expense (no open cash session, too little
// cash) undoes the advance or the payslip with it.
//
// An employee of another establishment is refused exactly as a missing one ("Employé
// introuvable."), whichever operation names it.

#include "features/staff/domain/payslip_draft.h"

#include "features/expenses/data/expense_service.h"

#include "core/database/app_database.h"
#include "core/database/generated/finance_tables.h"
#include "core/database/generated/staff_tables.h"
#include "core/database/tracked_writes.h"
#include "core/security/audit_logger.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

class QObject;
class WatchedQuery;
struct AppSession;

// What the employee form gives; texts as typed.
struct EmployeeDraft {
    QString fullName;
    std::optional<QString> phone {};
    // Job title.
    std::optional<QString> position {};
    // "YYYY-MM-DD".
    std::optional<QString> hireDate {};
    qint64 baseSalary = 0;
    // Commission on the linked user's sales, in basis points (10000 = 100 %).
    qint64 commissionRateBp = 0;
    std::optional<QString> userId {};
};

// The flags of an attendance mark.
struct AttendanceTimes {
    // Sets the check-in to now unless the day already has one.
    bool checkIn = false;
    // Sets the check-out to now, replacing an earlier one.
    bool checkOut = false;
};

class StaffService final
{
public:
    // The number of working days a month's salary is spread over.
    static constexpr qint64 workingDays = 26;

    // The database is borrowed and must outlive the service.
    explicit StaffService(AppDatabase& database, SystemClock clock = {});

    // Creates the employee when `id` is absent ("staff.create"), else rewrites it ("staff.update"),
    // leaving its establishment and whether it is active as they are.
    Employee saveEmployee(const AppSession& session, const EmployeeDraft& draft,
                          const std::optional<QString>& id = std::nullopt);
    // "staff.update".
    void setActive(const AppSession& session, const QString& employeeId, bool active);
    // The establishment's employees, active first, each group by name.
    WatchedQuery* watchEmployees(const QString& establishmentId, QObject* parent);
    static std::vector<Employee> employeesOf(const WatchedQuery& query);

    // "staff.create": records the employee's status for the day ("YYYY-MM-DD"); the times are
    // the current time whatever the day.
    void mark(const AppSession& session, const QString& employeeId, const QString& day, const QString& status,
              AttendanceTimes times = {});
    // The establishment's attendance rows of the day.
    WatchedQuery* watchDay(const QString& establishmentId, const QString& day, QObject* parent);
    static std::vector<StaffAttendanceData> attendanceOf(const WatchedQuery& query);

    // "staff.create": pays the amount out as an expense of the salary category and records the
    // advance, still to be withheld.
    SalaryAdvance giveAdvance(const AppSession& session, const QString& employeeId, qint64 amount,
                              const QString& paymentMethodId, const std::optional<QString>& notes = std::nullopt);
    // The establishment's advances, newest first.
    WatchedQuery* watchAdvances(const QString& establishmentId, QObject* parent);
    static std::vector<SalaryAdvance> advancesOf(const WatchedQuery& query);
    // Changes after every committed write to what computeMonth reads (employees, attendance,
    // sales, advances, payslips): a screen showing a month follows it.
    WatchedQuery* watchPayrollInputs(QObject* parent);

    // "YYYY-MM" of the local calendar day of `at`.
    static QString periodKey(const QDateTime& at);

    // "staff.view": the month's pay of the employee; writes nothing. A paid month gives its
    // stored figures, its stored base salary and the advances it withheld; `bonus` then plays
    // no part.
    PayslipDraft compute(const AppSession& session, const QString& employeeId, const QString& period,
                         qint64 bonus = 0);
    // The same for several employees at once, in their order, each with its bonus (0 when absent
    // from `bonuses`); any employee missing or of another shop refuses the whole month.
    std::vector<PayslipDraft> computeMonth(const AppSession& session, const QStringList& employeeIds,
                                           const QString& period, const std::map<QString, qint64>& bonuses = {});
    // "staff.validate": records the month's pay once: the expense of the net (none for a net of
    // 0), the payslip, the advances it withholds and the audit entry. The month must still be
    // unpaid and every advance of the draft still to be withheld when the payment is written.
    Payslip pay(const AppSession& session, const PayslipDraft& draft, const QString& paymentMethodId);

private:
    // The employee of the session's establishment, or "Employé introuvable.".
    Employee employeeOf(const AppSession& session, const QString& employeeId);
    // The establishment's salary category: the first by name whose name contains "salaire",
    // inactive ones included, else a new "Salaires et avances". Inside the caller's transaction.
    ExpenseCategory salaryCategory(const AppSession& session);
    std::optional<Payslip> storedPayslip(const QString& employeeId, const QString& period);

    AppDatabase& m_database;
    SystemClock m_clock;
    TrackedWrites m_writes;
    AuditLogger m_logger;
    ExpenseService m_expenses;
};
