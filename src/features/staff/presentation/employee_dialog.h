#pragma once

// The employee form: identity, pay and the linked user account whose sales earn the commission.
// It returns what was typed as an EmployeeDraft; the caller saves it once the dialog has closed.

#include "features/staff/data/staff_service.h"
#include "features/staff/presentation/staff_form_dialog.h"

#include "core/database/generated/security_tables.h"
#include "core/utils/money.h"

#include <optional>
#include <vector>

class AppContext;
class DayField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The salary as the field shows it: empty for 0, else the major units with exactly the
// currency's decimals, a point and no grouping (150000 in EUR reads 1500.00).
QString salaryFieldText(qint64 salary, const Currency& currency);
// The rate as the field shows it: empty for 0, else the percentage in its shortest form with at
// least one decimal and a point (500 reads 5.0, 1250 12.5, 33 0.33).
QString rateFieldText(qint64 rateBp);

class EmployeeDialog final : public StaffFormDialog
{
    Q_OBJECT

public:
    EmployeeDialog(const std::optional<Employee>& employee, const std::vector<User>& users, const Currency& currency,
                   QWidget* parent);

    // What was typed; valid once the dialog was accepted.
    const EmployeeDraft& draft() const { return m_draft; }

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* positionField() const { return m_position; }
    QLineEdit* phoneField() const { return m_phone; }
    DayField* hireField() const { return m_hire; }
    QLineEdit* salaryField() const { return m_salary; }
    QLineEdit* rateField() const { return m_rate; }
    QComboBox* userField() const { return m_user; }
    QPushButton* saveButton() const { return m_save; }

private:
    // Checks every field, showing each one's message; true when all pass, the draft then filled.
    bool check();

    Currency m_currency;
    EmployeeDraft m_draft;
    QLineEdit* m_name;
    QLineEdit* m_position;
    QLineEdit* m_phone;
    DayField* m_hire;
    QLineEdit* m_salary;
    QLineEdit* m_rate;
    QComboBox* m_user;
    QLabel* m_nameError;
    QLabel* m_salaryError;
    QLabel* m_rateError;
    QLabel* m_hireError;
    QPushButton* m_save;
};

// Opens the form over `place` (a new employee when `employee` is absent) and saves what it
// returns, with the notice "Employé enregistré.".
void showEmployeeDialog(AppContext& context, QWidget* place, const std::optional<Employee>& employee = std::nullopt);
