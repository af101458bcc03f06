/*
 * Keeps the employees, their attendance and their salary advances, and supplies the lookups that
 * the pay code shares. A changing method checks the permission and the input first, then opens a
 * transaction in which employeeOf confirms that the employee belongs to the session's
 * establishment before m_writes touches a row. An advance also creates an expense, under the
 * category that salaryCategory finds or makes. For reading, the watch methods return live queries,
 * and the matching static methods turn their rows into typed values.
 */
#include "features/staff/data/staff_service.h"

#include "features/staff/domain/attendance_status.h"

#include "core/database/watched_query.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/input_bounds.h"
#include "core/utils/text.h"

namespace {

// Kind names handed to m_writes with each write; the employee one also names the subject of the
// log entries.
const QString entityEmployee = QStringLiteral("employee");
const QString entityAttendance = QStringLiteral("staff_attendance");
const QString entityAdvance = QStringLiteral("salary_advance");
const QString entityCategory = QStringLiteral("expense_category");

// The employees column's own bound.
constexpr qsizetype maxNameLength = 200;

// One attendance row per employee and day, under the same id on every computer that marks it:
// two computers marking the day apart write one row, and a difference between them is one
// conflict to settle, not a second row refused for good.
QString attendanceId(const QString& employeeId, const QString& day)
{
    return stableId(QStringLiteral("staff_attendance"), employeeId + u'/' + day);
}

// Row must offer a static fromRow. The result keeps the order of the query and is a separate list,
// so it does not follow later changes of the query and has to be built again.
template <typename Row>
std::vector<Row> rowsOf(const WatchedQuery& query)
{
    std::vector<Row> rows;
    rows.reserve(query.rows().size());
    for (const SqlRow& row : query.rows())
        rows.push_back(Row::fromRow(row));
    return rows;
}

} // namespace

StaffService::StaffService(AppDatabase& database, SystemClock clock)
    : m_database(database)
    , m_clock(clock)
    , m_writes(database, clock)
    , m_logger(database, clock)
    , m_expenses(database, clock)
{
}

// The gate for every change to an employee: missing, deleted and belonging to another
// establishment all give the same error. Several callers drop the result and call it just for this
// check. It does not look at is_active, so an inactive employee is still found.
Employee StaffService::employeeOf(const AppSession& session, const QString& employeeId)
{
    const std::optional<Employee> employee = m_database.employees().selectOne(
        QStringLiteral("id = ? AND establishment_id = ? AND deleted_at IS NULL"),
        { employeeId, session.establishment.id });
    if (!employee)
        throw BusinessException(tr(QStringLiteral("Employé introuvable.")));
    return *employee;
}

// Without an id it creates, with one it updates, and each way has its own permission. Everything
// is validated before the transaction, on the trimmed name, so a name made only of spaces is
// refused as empty.
Employee StaffService::saveEmployee(const AppSession& session, const EmployeeDraft& draft,
                                    const std::optional<QString>& id)
{
    session.require(id ? QStringLiteral("staff.update") : QStringLiteral("staff.create"));
    const QString name = draft.fullName.trimmed();
    if (name.isEmpty())
        throw ValidationException(tr(QStringLiteral("Le nom est obligatoire.")));
    Bounds::requireText(tr(QStringLiteral("Nom")), name, maxNameLength);
    if (draft.baseSalary < 0)
        throw ValidationException(tr(QStringLiteral("Salaire invalide.")));
    Bounds::requireAmount(draft.baseSalary);
    // The rate is in hundredths of a percent: 250 is 2.5 % and 10000 is 100 %. The commission
    // computed for a month relies on this upper limit.
    if (draft.commissionRateBp < 0 || draft.commissionRateBp > 10000)
        throw ValidationException(tr(QStringLiteral("Commission entre 0 et 100 %.")));
    const std::optional<QString> phone = trimmedOrAbsent(draft.phone);
    const std::optional<QString> position = trimmedOrAbsent(draft.position);
    const std::optional<QString> hireDate = trimmedOrAbsent(draft.hireDate);
    Bounds::requireText(tr(QStringLiteral("Téléphone")), phone);
    Bounds::requireText(tr(QStringLiteral("Poste")), position);
    Bounds::requireText(tr(QStringLiteral("Date d'embauche")), hireDate);
    // Built once for both branches, so a creation and an update leave the same two figures in the
    // log.
    const nlohmann::ordered_json audited { { "name", name.toStdString() }, { "salary", draft.baseSalary } };

    return m_database.transaction([&] {
        EmployeesCompanion values;
        values.fullName = name;
        values.phone = phone;
        values.position = position;
        values.hireDate = hireDate;
        values.baseSalary = draft.baseSalary;
        values.commissionRateBp = draft.commissionRateBp;
        values.userId = draft.userId;
        if (id) {
            // Called for its check alone. The update below is given nothing but the id, so this
            // line is what keeps an employee of another establishment out of reach.
            employeeOf(session, *id);
            const Employee saved =
                m_writes.update(m_database.employees(), *id, values, session.deviceId, entityEmployee);
            m_logger.log(session, QStringLiteral("update"), entityEmployee,
                         { .entityId = saved.id, .newValues = audited });
            return saved;
        }
        // These fields are set only on creation; an update leaves the id, the establishment and
        // the creation time as they were.
        const QDateTime now = m_clock.now();
        values.id = newId();
        values.establishmentId = session.establishment.id;
        values.createdAt = now;
        values.updatedAt = now;
        const Employee created = m_writes.insert(m_database.employees(), values, session.deviceId, entityEmployee);
        m_logger.log(session, QStringLiteral("create"), entityEmployee,
                     { .entityId = created.id, .newValues = audited });
        return created;
    });
}

// Deactivating is not deleting: the employee stays in watchEmployees, sorted after the active
// ones.
void StaffService::setActive(const AppSession& session, const QString& employeeId, bool active)
{
    session.require(QStringLiteral("staff.update"));
    m_database.transaction([&] {
        employeeOf(session, employeeId);
        EmployeesCompanion change;
        change.isActive = active;
        m_writes.update(m_database.employees(), employeeId, change, session.deviceId, entityEmployee);
    });
}

// Active employees come first because is_active sorts downwards; rowid settles equal names so the
// list does not shuffle between refreshes. Rows are read whole because employeesOf builds complete
// employees from them.
WatchedQuery* StaffService::watchEmployees(const QString& establishmentId, QObject* parent)
{
    return m_database.watch(QStringLiteral("SELECT * FROM employees WHERE establishment_id = ? AND deleted_at IS NULL "
                                           "ORDER BY is_active DESC, full_name, rowid"),
                            { establishmentId }, parent);
}

std::vector<Employee> StaffService::employeesOf(const WatchedQuery& query)
{
    return rowsOf<Employee>(query);
}

// Creates the day's attendance row on the first mark and changes it afterwards. The status is
// replaced every time, while a check-in or check-out is touched only when its flag in times is
// set.
void StaffService::mark(const AppSession& session, const QString& employeeId, const QString& day,
                        const QString& status, AttendanceTimes times)
{
    session.require(QStringLiteral("staff.create"));
    if (!AttendanceStatus::isKnown(status))
        throw ValidationException(tr(QStringLiteral("Statut de pointage inconnu.")));
    if (!CalendarDay::isValid(day))
        throw ValidationException(tr(QStringLiteral("Date invalide.")));
    // Taken once, so a mark that sets both check-in and check-out gives them the same instant.
    const QDateTime now = m_clock.now();

    m_database.transaction([&] {
        employeeOf(session, employeeId);
        const std::optional<StaffAttendanceData> existing = m_database.staffAttendance().selectOne(
            QStringLiteral("employee_id = ? AND day = ? AND deleted_at IS NULL"), { employeeId, day });
        if (!existing) {
            // The id comes from the employee and the day rather than from newId, which is what
            // lets marks made on separate computers meet in one row.
            StaffAttendanceCompanion values =
                StaffAttendanceCompanion::insert(attendanceId(employeeId, day), session.establishment.id, employeeId, day, status);
            values.createdAt = now;
            values.updatedAt = now;
            values.checkIn = times.checkIn ? std::optional<QDateTime>(now) : std::nullopt;
            values.checkOut = times.checkOut ? std::optional<QDateTime>(now) : std::nullopt;
            m_writes.insert(m_database.staffAttendance(), values, session.deviceId, entityAttendance);
            return;
        }
        // Only the fields assigned here are meant to change. Checked in at 08:00 and marked again
        // with checkIn at 09:00, the row keeps 08:00; checked out at 17:00 and again at 18:00, it
        // ends with 18:00.
        StaffAttendanceCompanion change;
        change.status = status;
        // A check-in, once set, is never moved; a later check-out replaces an earlier one.
        if (times.checkIn)
            change.checkIn = std::optional<QDateTime>(existing->checkIn.value_or(now));
        if (times.checkOut)
            change.checkOut = std::optional<QDateTime>(now);
        m_writes.update(m_database.staffAttendance(), existing->id, change, session.deviceId, entityAttendance);
    });
}

// An employee not yet marked that day has no row here, so the caller must treat absence from the
// result as "not marked", not as the absent status.
WatchedQuery* StaffService::watchDay(const QString& establishmentId, const QString& day, QObject* parent)
{
    return m_database.watch(QStringLiteral("SELECT * FROM staff_attendance WHERE establishment_id = ? AND day = ? "
                                           "AND deleted_at IS NULL"),
                            { establishmentId, day }, parent);
}

std::vector<StaffAttendanceData> StaffService::attendanceOf(const WatchedQuery& query)
{
    return rowsOf<StaffAttendanceData>(query);
}

// Reuses the first category whose name contains "salaire" in any letter case, so one the
// establishment already has is preferred. The name given to a new one contains the word too, so
// the next call finds it. Both callers run it inside their transaction, so a category made for a
// payment that then fails is not kept.
ExpenseCategory StaffService::salaryCategory(const AppSession& session)
{
    for (const ExpenseCategory& category : m_expenses.categories(session.establishment.id))
        if (category.name.toLower().contains(QStringLiteral("salaire")))
            return category;
    const QDateTime now = m_clock.now();
    // The id is derived from the establishment, so two computers that each need the category while
    // apart create the same row, not two.
    ExpenseCategoriesCompanion values =
        ExpenseCategoriesCompanion::insert(stableId(QStringLiteral("salary_category"), session.establishment.id),
                                           session.establishment.id, QStringLiteral("Salaires et avances"));
    values.createdAt = now;
    values.updatedAt = now;
    return m_writes.insert(m_database.expenseCategories(), values, session.deviceId, entityCategory);
}

// Pays money out at once and leaves the advance open, tied to no payslip, until pay withholds it
// from a month's salary. Unlike a bonus, which may be 0, the amount must be above 0.
SalaryAdvance StaffService::giveAdvance(const AppSession& session, const QString& employeeId, qint64 amount,
                                        const QString& paymentMethodId, const std::optional<QString>& notes)
{
    session.require(QStringLiteral("staff.create"));
    if (amount <= 0)
        throw ValidationException(tr(QStringLiteral("Montant invalide.")));
    Bounds::requireAmount(amount);
    const std::optional<QString> note = trimmedOrAbsent(notes);
    Bounds::requireText(tr(QStringLiteral("Notes")), note);

    return m_database.transaction([&] {
        const Employee employee = employeeOf(session, employeeId);
        const ExpenseCategory category = salaryCategory(session);
        // Created before the advance because the advance stores the expense's id. Both are in one
        // transaction, so neither is kept without the other.
        const Expense expense = m_expenses.create(
            session, { .amount = amount,
                       .description = QStringLiteral("Avance sur salaire — ") + employee.fullName,
                       .paymentMethodId = paymentMethodId,
                       .categoryId = category.id,
                       .payee = employee.fullName });
        const QDateTime now = m_clock.now();
        SalaryAdvancesCompanion values = SalaryAdvancesCompanion::insert(
            newId(), session.establishment.id, employee.id, amount, now, session.user.id);
        values.createdAt = now;
        values.updatedAt = now;
        values.expenseId = std::optional<QString>(expense.id);
        values.notes = note;
        const SalaryAdvance advance =
            m_writes.insert(m_database.salaryAdvances(), values, session.deviceId, entityAdvance);
        m_logger.log(session, QStringLiteral("salary_advance"), entityEmployee,
                     { .entityId = employee.id, .newValues = nlohmann::ordered_json { { "amount", amount } } });
        return advance;
    });
}

// Sorts through julianday so that dates compare as instants, not as text, with the newest first;
// rowid puts the later of two equal ones on top.
WatchedQuery* StaffService::watchAdvances(const QString& establishmentId, QObject* parent)
{
    return m_database.watch(QStringLiteral("SELECT * FROM salary_advances WHERE establishment_id = ? "
                                           "AND deleted_at IS NULL ORDER BY julianday(advance_date) DESC, rowid DESC"),
                            { establishmentId }, parent);
}

// Lists the tables whose changes can alter what computeMonth returns, so its drafts can be
// computed again. A table newly read there has to be added here, or its changes would go
// unnoticed. Sales are read through standing_sales but watched under the name sales.
WatchedQuery* StaffService::watchPayrollInputs(QObject* parent)
{
    return m_database.watchTables({ QStringLiteral("employees"), QStringLiteral("staff_attendance"), QStringLiteral("sales"),
                                    QStringLiteral("salary_advances"), QStringLiteral("payslips") },
                                  parent);
}

// Meant for the query from watchAdvances, whose rows have all the columns of the table.
std::vector<SalaryAdvance> StaffService::advancesOf(const WatchedQuery& query)
{
    return rowsOf<SalaryAdvance>(query);
}
