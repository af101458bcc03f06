// Tables of the staff domain: employees, attendance, advances, payslips.

#include "core/database/tables/domains.h"

TableGroup staffTables()
{
    TableGroup group { .domain = "staff" };

    // The personnel of an establishment; an employee who leaves is deactivated, never removed.
    group.tables.push_back({
        .name = "employees",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "full_name", .type = ColumnType::Text, .minLength = 1, .maxLength = 200 },
            { .name = "phone", .type = ColumnType::Text, .nullable = true },
            // The job title.
            { .name = "position", .type = ColumnType::Text, .nullable = true },
            // Calendar day "YYYY-MM-DD".
            { .name = "hire_date", .type = ColumnType::Text, .nullable = true },
            // Gross monthly salary, before absences.
            { .name = "base_salary", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // Share of the sales cashed under the linked user account.
            { .name = "commission_rate_bp", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // Deliberately without a reference: any text is accepted.
            { .name = "user_id", .type = ColumnType::Text, .nullable = true },
            { .name = "is_active", .type = ColumnType::Boolean, .defaultValue = defaultBoolean(true) },
        }),
        .createdIn = 13,
        .entityName = "employee",
    });

    // The attendance of an employee on one calendar day, with the check-in and check-out times.
    group.tables.push_back({
        .name = "staff_attendance",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "employee_id", .type = ColumnType::Text, .references = "employees" },
            // Calendar day "YYYY-MM-DD"; a month is selected by its "YYYY-MM-" prefix.
            { .name = "day", .type = ColumnType::Text },
            // "present", "late", "half", "absent" or "leave"; checked by the staff module only.
            { .name = "status", .type = ColumnType::Text },
            { .name = "check_in", .type = ColumnType::DateTime, .nullable = true },
            { .name = "check_out", .type = ColumnType::DateTime, .nullable = true },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
        }),
        .createdIn = 13,
        .entityName = "staff_attendance",
    });

    // Advances on salary, still to deduct until the payslip that deducts them is recorded.
    group.tables.push_back({
        .name = "salary_advances",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "employee_id", .type = ColumnType::Text, .references = "employees" },
            { .name = "amount", .type = ColumnType::Integer },
            { .name = "advance_date", .type = ColumnType::DateTime },
            // The expense that records the cash handed out; this id and the two below are plain
            // texts, without references.
            { .name = "expense_id", .type = ColumnType::Text, .nullable = true },
            // Null while still to deduct; the only column changed after the insert.
            { .name = "payslip_id", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
        }),
        .createdIn = 13,
        .entityName = "salary_advance",
    });

    // The pay of one employee for one month, written once, when it is paid.
    group.tables.push_back({
        .name = "payslips",
        .columns = withSyncColumns({
            { .name = "establishment_id", .type = ColumnType::Text, .references = "establishments" },
            { .name = "employee_id", .type = ColumnType::Text, .references = "employees" },
            // The month paid, "YYYY-MM".
            { .name = "period", .type = ColumnType::Text },
            { .name = "base_salary", .type = ColumnType::Integer },
            // The days on which absences are valued; no default, every insert gives it.
            { .name = "working_days", .type = ColumnType::Integer },
            // Absences in tenths of a day.
            { .name = "absence_tenths", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "absence_deduction", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "sales_base", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "commissions", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            { .name = "bonus", .type = ColumnType::Integer, .defaultValue = defaultInteger(0) },
            // The total of the advances this payslip deducts.
            { .name = "advances", .type = ColumnType::Integer, .defaultValue = defaultInteger(0), .total = true },
            { .name = "net_pay", .type = ColumnType::Integer },
            // "paid", the only value written.
            { .name = "status", .type = ColumnType::Text },
            { .name = "paid_at", .type = ColumnType::DateTime, .nullable = true },
            // Plain ids without references; no expense when the net pay is 0.
            { .name = "expense_id", .type = ColumnType::Text, .nullable = true },
            { .name = "user_id", .type = ColumnType::Text },
            { .name = "notes", .type = ColumnType::Text, .nullable = true },
        }),
        .createdIn = 13,
        .entityName = "payslip",
    });

    // One live attendance row per employee and day.
    group.statements.push_back({
        .name = "idx_attendance_day",
        .sql = "CREATE UNIQUE INDEX idx_attendance_day ON staff_attendance (employee_id, day) WHERE deleted_at IS NULL;",
    });
    // The advances of an employee, read when a month's pay is computed.
    group.statements.push_back({
        .name = "idx_advances_employee",
        .sql = "CREATE INDEX idx_advances_employee ON salary_advances (employee_id);",
    });
    // One live payslip per employee and month.
    group.statements.push_back({
        .name = "idx_payslips_period",
        .sql = "CREATE UNIQUE INDEX idx_payslips_period ON payslips (employee_id, period) WHERE deleted_at IS NULL;",
    });
    // Checked at insert only.
    group.statements.push_back({
        .name = "trg_employees_values",
        .sql = "CREATE TRIGGER trg_employees_values BEFORE INSERT ON employees "
               "WHEN NEW.base_salary < 0 OR NEW.commission_rate_bp < 0 OR NEW.commission_rate_bp > 10000 "
               "BEGIN SELECT RAISE(ABORT, 'Salaire ou commission invalide.'); END;",
    });

    return group;
}
