#pragma once

// The one rule on when an employee's pay begins: from the month of the hire day on. The payroll
// lists no one for a month before it and the payment refuses such a month.

#include "core/database/generated/staff_tables.h"

#include <QString>

// Whether `employee` is on the payroll of `period` ("YYYY-MM"): an employee without a hire day
// always is; one hired on 2027-06-01 is from 2027-06 on.
bool onPayrollOf(const Employee& employee, const QString& period);

// BusinessException "{a} est embauché(e) le {b} : pas de salaire pour un mois antérieur." when
// `employee` is not on the payroll of `period` ({a} the full name, {b} the hire day as DD/MM/YYYY).
void requireOnPayroll(const Employee& employee, const QString& period);
