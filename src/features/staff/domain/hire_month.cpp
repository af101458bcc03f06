/*
 * Compares the month of the hire day with the pay period; the throwing check relies on the boolean
 * one, so both apply the same rule.
 */
#include "features/staff/domain/hire_month.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/utils/calendar_day.h"

bool onPayrollOf(const Employee& employee, const QString& period)
{
    // A missing or unreadable hire day never blocks pay, so requireOnPayroll reads hireDate only
    // when it holds a valid day.
    if (!employee.hireDate || !CalendarDay::isValid(*employee.hireDate))
        return true;
    // "YYYY-MM" texts compare in calendar order.
    return employee.hireDate->left(7) <= period;
}

void requireOnPayroll(const Employee& employee, const QString& period)
{
    if (onPayrollOf(employee, period))
        return;
    throw BusinessException(tr(QStringLiteral("{a} est embauché(e) le {b} : pas de salaire pour un mois antérieur."),
                               { { QStringLiteral("a"), employee.fullName },
                                 { QStringLiteral("b"), CalendarDay::display(*employee.hireDate) } }));
}
