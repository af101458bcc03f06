// The monthly pay of StaffService: computing a month's draft and paying it once.

#include "features/staff/data/staff_service.h"
#include "features/staff/domain/hire_month.h"

#include "core/database/date_time_conditions.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/synchronization/policies/one_time_change.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/input_bounds.h"
#include "core/utils/money.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

// Kind names passed along with each write. staff_service.cpp has its own constant for salary
// advances, and the two texts must stay equal so that rows of one table are written under one
// name.
const QString entityPayslip = QStringLiteral("payslip");
const QString entityAdvance = QStringLiteral("salary_advance");

// The first instant of the period "YYYY-MM", local time; refused when the text is no month.
QDateTime monthStart(const QString& period)
{
    // The pattern limits the month to 01 to 12 and wants two digits: "2024-05" gives 1 May 2024 at
    // midnight, while "2024-5" and "2024-13" are refused.
    static const QRegularExpression form(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
    if (!form.match(period).hasMatch())
        throw ValidationException(tr(QStringLiteral("Période invalide.")));
    return QDateTime(QDate(period.left(4).toInt(), period.mid(5, 2).toInt(), 1), QTime(0, 0));
}

// sales × rate ÷ 10000, halves away from zero, without forming the whole product: the whole
// ten-thousandths of the sales times the rate, plus the rounded share of the remainder.
qint64 commissionOn(qint64 salesBase, qint64 rateBp)
{
    // Sales of 123456 at 250 give 12 × 250 = 3000, plus 3456 × 250 ÷ 10000 = 86.4 rounded to 86,
    // so 3086. The remainder stays under 10000 and saveEmployee caps the rate at 10000, so that
    // second product stays below 100 million.
    return addAmounts(multiplyAmounts(salesBase / 10000, rateBp), divRoundHalfUp((salesBase % 10000) * rateBp, 10000));
}

// The ids as a JSON array, bound as one value and read in SQL with json_each.
QString idList(const QStringList& ids)
{
    // Made an array explicitly: a default json value would dump as null, whereas an empty list has
    // to give [], from which json_each yields no row.
    nlohmann::json list = nlohmann::json::array();
    for (const QString& id : ids)
        list.push_back(id.toStdString());
    return QString::fromStdString(list.dump());
}

} // namespace

// Converts to local time before cutting, so an instant close to midnight at a month's end falls in
// the month of the local calendar, as the bounds from monthStart do.
QString StaffService::periodKey(const QDateTime& at)
{
    return CalendarDay::of(at.toLocalTime()).left(7);
}

// A deleted payslip does not count, so its month reads as unpaid here, as it does in computeMonth.
std::optional<Payslip> StaffService::storedPayslip(const QString& employeeId, const QString& period)
{
    return m_database.payslips().selectOne(QStringLiteral("employee_id = ? AND period = ? AND deleted_at IS NULL"),
                                           { employeeId, period });
}

// The one-employee case of computeMonth. front() always has an element, because computeMonth
// returns a draft for every id asked for or throws.
PayslipDraft StaffService::compute(const AppSession& session, const QString& employeeId, const QString& period,
                                   qint64 bonus)
{
    return computeMonth(session, { employeeId }, period, { { employeeId, bonus } }).front();
}

std::vector<PayslipDraft> StaffService::computeMonth(const AppSession& session, const QStringList& employeeIds,
                                                     const QString& period, const std::map<QString, qint64>& bonuses)
{
    // The permission, the period and the bonuses are all checked before anything is read. The
    // period must pass monthStart first because it is also put into a LIKE pattern below, where it
    // may hold nothing but digits and a dash.
    session.require(QStringLiteral("staff.view"));
    const QDateTime from = monthStart(period);
    for (const auto& [id, bonus] : bonuses) {
        if (bonus < 0)
            throw ValidationException(tr(QStringLiteral("Prime invalide.")));
        Bounds::requireAmount(bonus);
    }
    const QString shop = session.establishment.id;
    const QString ids = idList(employeeIds);

    // One read transaction: the figures of the month are of one moment. Each kind of row is read
    // once for all the employees, so the month's sales are scanned once, not once per employee.
    return m_database.transaction([&] {
        std::map<QString, Employee> employees;
        // Limited to the session's establishment, so an id from elsewhere is simply absent from
        // the map and is refused as unknown when the drafts are built.
        for (const Employee& employee : m_database.employees().select(
                 QStringLiteral("establishment_id = ? AND deleted_at IS NULL AND id IN (SELECT value FROM json_each(?))"),
                 { shop, ids }))
            employees.emplace(employee.id, employee);
        std::map<QString, Payslip> paid;
        for (const Payslip& payslip : m_database.payslips().select(
                 QStringLiteral("period = ? AND deleted_at IS NULL AND employee_id IN (SELECT value FROM json_each(?))"),
                 { period, ids }))
            paid.emplace(payslip.employeeId, payslip);
        std::map<QString, qint64> tenths;
        // Absence is counted in tenths of a day to stay in whole numbers: three absent days and
        // one half day give 35. Any other status adds nothing. The pattern for May 2024 is
        // "2024-05-%", which matches the days stored as text.
        for (const SqlRow& row : m_database.customSelect(
                 QStringLiteral("SELECT employee_id, SUM(CASE status WHEN 'absent' THEN 10 WHEN 'half' THEN 5 ELSE 0 END) "
                                "AS tenths FROM staff_attendance WHERE day LIKE ? AND deleted_at IS NULL "
                                "AND employee_id IN (SELECT value FROM json_each(?)) GROUP BY employee_id"),
                 { period + QStringLiteral("-%"), ids }))
            tenths[row.value(QStringLiteral("employee_id")).toString()] = exactFigure(row.value(QStringLiteral("tenths")));

        // Sales matter only for an unpaid employee with a linked user and a commission rate; a
        // paid month takes its commission from the payslip. With no such employee the sales query
        // is skipped altogether.
        QStringList sellers;
        for (const auto& [id, employee] : employees)
            if (!paid.count(id) && employee.userId && !employee.userId->isEmpty() && employee.commissionRateBp >= 1)
                sellers << *employee.userId;
        std::map<QString, qint64> sales;
        if (!sellers.isEmpty()) {
            // The period runs from the first of the month to the first of the next, so "2024-12"
            // ends at 1 January 2025.
            const SqlCondition month = dateTimeWithin(QStringLiteral("sale_date"), from, from.addMonths(1));
            SqlParams params { shop, idList(sellers) };
            // The order follows the question marks in the statement: establishment, sellers, then
            // the date condition, whose SQL is appended after them.
            params << month.params;
            for (const SqlRow& row : m_database.customSelect(
                     QStringLiteral("SELECT user_id, SUM(total_amount) AS total FROM standing_sales WHERE establishment_id = ? "
                                    "AND user_id IN (SELECT value FROM json_each(?)) "
                                    "AND status NOT IN ('cancelled', 'refunded', 'draft') AND ")
                         + month.sql + QStringLiteral(" GROUP BY user_id"),
                     params))
                sales[row.value(QStringLiteral("user_id")).toString()] = exactFigure(row.value(QStringLiteral("total")));
        }

        // Splits the ids by whether the month is paid, because the two groups find their advances
        // differently in the query below.
        QStringList unpaidIds;
        QStringList payslipIds;
        for (const QString& id : employeeIds) {
            const auto stored = paid.find(id);
            if (stored == paid.end())
                unpaidIds << id;
            else
                payslipIds << stored->second.id;
        }
        // An unpaid employee gets every advance not yet tied to a payslip, whatever its date, so
        // one left over from an earlier month is still withheld. A paid one gets the advances tied
        // to the payslip of this period. Sorting by date, then rowid, gives each draft's advances
        // a fixed order.
        std::map<QString, std::vector<SalaryAdvance>> advances;
        for (const SalaryAdvance& advance : m_database.salaryAdvances().select(
                 QStringLiteral("(payslip_id IS NULL AND deleted_at IS NULL AND employee_id IN (SELECT value FROM json_each(?))) "
                                "OR payslip_id IN (SELECT value FROM json_each(?))"),
                 { idList(unpaidIds), idList(payslipIds) }, QStringLiteral("advance_date, rowid")))
            advances[advance.employeeId].push_back(advance);

        std::vector<PayslipDraft> drafts;
        drafts.reserve(std::size_t(employeeIds.size()));
        // Drafts come back in the order of the ids given, and a single unknown id fails the whole
        // call rather than leaving a gap.
        for (const QString& id : employeeIds) {
            const auto found = employees.find(id);
            if (found == employees.end())
                throw BusinessException(tr(QStringLiteral("Employé introuvable.")));
            const Employee& employee = found->second;
            const auto bonus = bonuses.find(id);
            PayslipDraft draft { .employee = employee, .period = period, .workingDays = workingDays,
                                 .baseSalary = employee.baseSalary, .bonus = bonus == bonuses.end() ? 0 : bonus->second };
            // A paid month is shown as it was paid: the payslip's figures replace the employee's
            // present salary, and a bonus passed by the caller is ignored. Later changes to the
            // salary, the rate, the attendance or the sales therefore do not alter it.
            if (const auto stored = paid.find(id); stored != paid.end()) {
                const Payslip& payslip = stored->second;
                draft.existing = payslip;
                draft.baseSalary = payslip.baseSalary;
                draft.absenceTenths = payslip.absenceTenths;
                draft.absenceDeduction = payslip.absenceDeduction;
                draft.salesBase = payslip.salesBase;
                draft.commissions = payslip.commissions;
                draft.bonus = payslip.bonus;
            } else {
                // An employee with no attendance row for the month gets 0 here, so unmarked days
                // cost nothing.
                draft.absenceTenths = tenths[id];
                // The divisor is ten times the working days because the absence is in tenths. With
                // 25 working days, a salary of 100000 and 35 tenths, the deduction is 3500000 ÷
                // 250 = 14000. The clamp stops absences beyond the working days from taking more
                // than the salary, and the max keeps its upper bound from falling below its lower
                // one, which std::clamp requires.
                draft.absenceDeduction = std::clamp<qint64>(
                    divRoundHalfUp(employee.baseSalary * draft.absenceTenths, workingDays * 10), 0,
                    std::max<qint64>(employee.baseSalary, 0));
                // Must stay the same test as the one that filled sellers: an employee accepted
                // here but not there would find no total and be given sales of 0.
                if (employee.userId && !employee.userId->isEmpty() && employee.commissionRateBp >= 1) {
                    draft.salesBase = sales[*employee.userId];
                    draft.commissions = commissionOn(draft.salesBase, employee.commissionRateBp);
                }
            }
            for (const SalaryAdvance& advance : advances[id]) {
                // A paid month keeps the advances its payslip withheld, even one since deleted.
                if (draft.existing && advance.payslipId != draft.existing->id)
                    continue;
                // The sum and the ids grow together, since pay rechecks and ties exactly the
                // advances listed in the draft.
                draft.advances = addAmounts(draft.advances, advance.amount);
                draft.advanceIds << advance.id;
            }
            drafts.push_back(std::move(draft));
        }
        return drafts;
    });
}

namespace {

// An employee's month paid once: one set of its rows on every computer that makes it, under ids derived from it.
const OneTimeChangeKind monthPay { "month_pay", "employee and month", "the payslip, the salary expense, its payment and cash" };

} // namespace

// Writes the draft's figures as they were shown, without computing the month again. A draft of a
// paid month or with a negative net is turned down before the transaction opens; what may have
// changed since the draft was made is checked inside it, together with the writes, so a refusal
// there leaves nothing behind.
Payslip StaffService::pay(const AppSession& session, const PayslipDraft& draft, const QString& paymentMethodId)
{
    session.require(QStringLiteral("staff.validate"));
    const QString paidAlready = tr(QStringLiteral("Le salaire de ce mois est déjà payé."));
    if (draft.existing)
        throw BusinessException(paidAlready);
    const qint64 net = draft.netPay();
    if (net < 0)
        throw BusinessException(
            tr(QStringLiteral("Les avances dépassent le salaire du mois : réduisez-les ou ajoutez une prime.")));

    return m_database.transaction([&] {
        const Employee employee = employeeOf(session, draft.employee.id);
        requireOnPayroll(employee, draft.period);
        // Paid on two computers apart, the month has one payslip and one expense.
        const OneTimeChange once(monthPay, employee.id + u'/' + draft.period);
        // The draft may be older than another payment: the month, or one of its advances, may
        // have been paid meanwhile.
        if (storedPayslip(employee.id, draft.period))
            throw BusinessException(paidAlready);
        // An advance that was deleted or withheld by another payslip since the draft would make
        // its total wrong, so the payment stops and the month has to be computed again.
        for (const QString& advanceId : draft.advanceIds)
            if (!m_database.salaryAdvances().selectOne(
                    QStringLiteral("id = ? AND employee_id = ? AND payslip_id IS NULL AND deleted_at IS NULL"),
                    { advanceId, employee.id }))
                throw BusinessException(tr(QStringLiteral("Les avances ont changé : recalculez le salaire du mois.")));

        // Stays empty when the net is 0, for instance when advances take up the whole pay: the
        // month is still recorded as paid, but no money leaves. Advances had their own expense in
        // giveAdvance, so only the net is spent here: with 30000 already advanced on a pay of
        // 100000, the expense is 70000.
        std::optional<QString> expenseId;
        if (net >= 1) {
            const ExpenseCategory category = salaryCategory(session);
            expenseId = m_expenses
                            .create(session, { .amount = net,
                                               .description = QStringLiteral("Salaire ") + draft.period
                                                   + QStringLiteral(" — ") + employee.fullName,
                                               .paymentMethodId = paymentMethodId,
                                               .categoryId = category.id,
                                               .payee = employee.fullName })
                            .id;
        }

        // One instant serves for the creation, the update and the payment, so the three agree on
        // the new row.
        const QDateTime now = m_clock.now();
        PayslipsCompanion values =
            PayslipsCompanion::insert(newId(), session.establishment.id, employee.id, draft.period, draft.baseSalary,
                                      workingDays, net, QStringLiteral("paid"), session.user.id);
        values.createdAt = now;
        values.updatedAt = now;
        values.absenceTenths = draft.absenceTenths;
        values.absenceDeduction = draft.absenceDeduction;
        values.salesBase = draft.salesBase;
        values.commissions = draft.commissions;
        values.bonus = draft.bonus;
        values.advances = draft.advances;
        values.paidAt = std::optional<QDateTime>(now);
        values.expenseId = expenseId;
        const Payslip payslip = m_writes.insert(m_database.payslips(), values, session.deviceId, entityPayslip);

        // Runs after the insert because it needs the payslip's id. Once tied, an advance no longer
        // matches the "payslip_id IS NULL" test, so no later month withholds it again, and
        // computeMonth finds it through this payslip instead.
        for (const QString& advanceId : draft.advanceIds) {
            SalaryAdvancesCompanion link;
            link.payslipId = std::optional<QString>(payslip.id);
            m_writes.update(m_database.salaryAdvances(), advanceId, link, session.deviceId, entityAdvance);
        }
        m_logger.log(session, QStringLiteral("payslip_paid"), QStringLiteral("employee"),
                     { .entityId = employee.id,
                       .newValues = nlohmann::ordered_json { { "period", draft.period.toStdString() },
                                                             { "net", net } } });
        return payslip;
    });
}
