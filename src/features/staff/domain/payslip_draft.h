#pragma once

// The pay of one employee for one month, as computed from the month's records or as stored once
// paid. Built only by StaffService::compute; nobody changes it afterwards.

#include "core/database/generated/staff_tables.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

struct PayslipDraft {
    Employee employee;
    // "YYYY-MM".
    QString period;
    qint64 workingDays = 26;
    // The employee's current salary for an unpaid month; the stored one for a paid month, so that
    // a paid month reads as it was paid.
    qint64 baseSalary = 0;
    // Tenths of a day: a full day is 10.
    qint64 absenceTenths = 0;
    qint64 absenceDeduction = 0;
    qint64 salesBase = 0;
    qint64 commissions = 0;
    qint64 bonus = 0;
    qint64 advances = 0;
    // The advances this payslip withholds (or withheld), in the order they were read.
    QStringList advanceIds;
    // The stored payslip when the month is already paid.
    std::optional<Payslip> existing;

    // Base + commissions + bonus − absences.
    qint64 grossPay() const { return baseSalary + commissions + bonus - absenceDeduction; }
    // Gross − advances; may be negative.
    qint64 netPay() const { return grossPay() - advances; }
    // The rate the commissions were earned at: the employee's rate for an unpaid month, the rate
    // of the stored figures for a paid one (commissions × 10000 ÷ sales base, rounded).
    qint64 commissionRateBp() const;
};
