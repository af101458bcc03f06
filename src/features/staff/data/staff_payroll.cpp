// The monthly pay of StaffService: computing a month's draft and paying it once.

#include "features/staff/data/staff_service.h"

#include "core/database/date_time_conditions.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/security/app_session.h"
#include "core/utils/calendar_day.h"
#include "core/utils/ids.h"
#include "core/utils/input_bounds.h"
#include "core/utils/money.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

const QString entityPayslip = QStringLiteral("payslip");
const QString entityAdvance = QStringLiteral("salary_advance");

// The first instant of the period "YYYY-MM", local time; refused when the text is no month.
QDateTime monthStart(const QString& period)
{
    static const QRegularExpression form(QStringLiteral("^\\d{4}-(0[1-9]|1[0-2])$"));
    if (!form.match(period).hasMatch())
        throw ValidationException(tr(QStringLiteral("Période invalide.")));
    return QDateTime(QDate(period.left(4).toInt(), period.mid(5, 2).toInt(), 1), QTime(0, 0));
}

// sales × rate ÷ 10000, halves away from zero, without forming the whole product: the whole
// ten-thousandths of the sales times the rate, plus the rounded share of the remainder.
qint64 commissionOn(qint64 salesBase, qint64 rateBp)
{
    return addAmounts(multiplyAmounts(salesBase / 10000, rateBp), divRoundHalfUp((salesBase % 10000) * rateBp, 10000));
}

} // namespace

QString StaffService::periodKey(const QDateTime& at)
{
    return CalendarDay::of(at.toLocalTime()).left(7);
}

std::optional<Payslip> StaffService::storedPayslip(const QString& employeeId, const QString& period)
{
    return m_database.payslips().selectOne(QStringLiteral("employee_id = ? AND period = ? AND deleted_at IS NULL"),
                                           { employeeId, period });
}

PayslipDraft StaffService::compute(const AppSession& session, const QString& employeeId, const QString& period,
                                   qint64 bonus)
{
    session.require(QStringLiteral("staff.view"));
    const QDateTime from = monthStart(period);
    if (bonus < 0)
        throw ValidationException(tr(QStringLiteral("Prime invalide.")));
    Bounds::requireAmount(bonus);

    // One read transaction: the figures of the draft are of one moment.
    return m_database.transaction([&] {
        const Employee employee = employeeOf(session, employeeId);
        PayslipDraft draft { .employee = employee, .period = period, .workingDays = workingDays,
                             .baseSalary = employee.baseSalary, .bonus = bonus,
                             .existing = storedPayslip(employee.id, period) };

        if (draft.existing) {
            const Payslip& paid = *draft.existing;
            draft.baseSalary = paid.baseSalary;
            draft.absenceTenths = paid.absenceTenths;
            draft.absenceDeduction = paid.absenceDeduction;
            draft.salesBase = paid.salesBase;
            draft.commissions = paid.commissions;
            draft.bonus = paid.bonus;
        } else {
            draft.absenceTenths = exactFigure(m_database.connection().selectValue(
                QStringLiteral("SELECT COALESCE(SUM(CASE status WHEN 'absent' THEN 10 WHEN 'half' THEN 5 ELSE 0 END), 0) "
                               "FROM staff_attendance WHERE employee_id = ? AND day LIKE ? AND deleted_at IS NULL"),
                { employee.id, period + QStringLiteral("-%") }));
            draft.absenceDeduction = std::clamp<qint64>(
                divRoundHalfUp(employee.baseSalary * draft.absenceTenths, workingDays * 10), 0,
                std::max<qint64>(employee.baseSalary, 0));
            if (employee.userId && !employee.userId->isEmpty() && employee.commissionRateBp >= 1) {
                const SqlCondition month = dateTimeWithin(QStringLiteral("sale_date"), from, from.addMonths(1));
                SqlParams params { *employee.userId, session.establishment.id };
                params << month.params;
                draft.salesBase = exactFigure(m_database.connection().selectValue(
                    QStringLiteral("SELECT COALESCE(SUM(total_amount), 0) FROM sales WHERE user_id = ? "
                                   "AND establishment_id = ? AND status NOT IN ('cancelled', 'refunded', 'draft') "
                                   "AND deleted_at IS NULL AND ")
                        + month.sql,
                    params));
                draft.commissions = commissionOn(draft.salesBase, employee.commissionRateBp);
            }
        }

        const std::vector<SalaryAdvance> advances = draft.existing
            ? m_database.salaryAdvances().select(QStringLiteral("payslip_id = ?"), { draft.existing->id },
                                                 QStringLiteral("advance_date, rowid"))
            : m_database.salaryAdvances().select(
                  QStringLiteral("employee_id = ? AND payslip_id IS NULL AND deleted_at IS NULL"), { employee.id },
                  QStringLiteral("advance_date, rowid"));
        for (const SalaryAdvance& advance : advances) {
            draft.advances = addAmounts(draft.advances, advance.amount);
            draft.advanceIds << advance.id;
        }
        return draft;
    });
}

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
        // The draft may be older than another payment: the month, or one of its advances, may
        // have been paid meanwhile.
        if (storedPayslip(employee.id, draft.period))
            throw BusinessException(paidAlready);
        for (const QString& advanceId : draft.advanceIds)
            if (!m_database.salaryAdvances().selectOne(
                    QStringLiteral("id = ? AND employee_id = ? AND payslip_id IS NULL AND deleted_at IS NULL"),
                    { advanceId, employee.id }))
                throw BusinessException(tr(QStringLiteral("Les avances ont changé : recalculez le salaire du mois.")));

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
