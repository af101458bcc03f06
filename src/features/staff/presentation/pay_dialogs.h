#pragma once

// The money dialogs of the staff screen: an advance on salary, a month's bonus and the payment
// of a month, with their payment-method field and the summary box of the payment.

#include "features/staff/domain/payslip_draft.h"
#include "features/staff/presentation/staff_form_dialog.h"

#include "core/database/generated/finance_tables.h"
#include "core/database/generated/staff_tables.h"
#include "core/utils/money.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A drop-down "Payé par" of the methods, valued by id, starting on the first one.
QComboBox* methodField(const std::vector<PaymentMethod>& methods, QWidget* parent);

// The summary of a payment: one row per line, then the total in bold, larger, in the primary colour.
class Recap final : public QFrame
{
    Q_OBJECT

public:
    // Labels and values as shown.
    Recap(const std::vector<std::pair<QString, QString>>& lines, const QString& totalLabel, const QString& totalValue,
          QWidget* parent = nullptr);
};

struct AdvanceRequest {
    qint64 amount = 0;
    Employee employee;
    QString paymentMethodId;
    std::optional<QString> notes;
};

class AdvanceDialog final : public StaffFormDialog
{
    Q_OBJECT

public:
    AdvanceDialog(const std::vector<Employee>& employees, const std::vector<PaymentMethod>& methods,
                  const Currency& currency, QWidget* parent);

    // What was typed; set once the dialog was accepted.
    const std::optional<AdvanceRequest>& request() const { return m_request; }
    // Records the advance typed before the dialog closes: a refusal is shown over the dialog,
    // which stays open with what was typed.
    void setRecord(std::function<void(const AdvanceRequest&)> record) { m_record = std::move(record); }
    QComboBox* employeeField() const { return m_employee; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* methodBox() const { return m_method; }
    QLineEdit* notesField() const { return m_notes; }

private:
    bool check();
    void showSalaryHelp();

    std::vector<Employee> m_employees;
    Currency m_currency;
    QComboBox* m_employee;
    QLabel* m_salaryHelp;
    QLabel* m_employeeError;
    QLineEdit* m_amount;
    QLabel* m_amountError;
    QComboBox* m_method;
    QLineEdit* m_notes;
    std::optional<AdvanceRequest> m_request;
    std::function<void(const AdvanceRequest&)> m_record;
};

class BonusDialog final : public StaffFormDialog
{
    Q_OBJECT

public:
    BonusDialog(const PayslipDraft& draft, const QString& monthLabel, const Currency& currency, QWidget* parent);

    // The bonus typed (0 for an empty field); set once the dialog was accepted.
    std::optional<qint64> bonus() const { return m_bonus; }
    QLineEdit* amountField() const { return m_amount; }

private:
    bool check();

    Currency m_currency;
    QLineEdit* m_amount;
    QLabel* m_error;
    std::optional<qint64> m_bonus;
};

class PayDialog final : public StaffFormDialog
{
    Q_OBJECT

public:
    PayDialog(const PayslipDraft& draft, const QString& monthLabel, const std::vector<PaymentMethod>& methods,
              const Currency& currency, QWidget* parent);

    // The chosen method; set once the dialog was accepted.
    const std::optional<QString>& paymentMethodId() const { return m_methodId; }
    // Records the payment by the chosen method before the dialog closes: a refusal is shown over
    // the dialog, which stays open.
    void setRecord(std::function<void(const QString& methodId)> record) { m_record = std::move(record); }
    QComboBox* methodBox() const { return m_method; }
    QPushButton* payButton() const { return m_pay; }

private:
    QComboBox* m_method;
    QPushButton* m_pay;
    std::optional<QString> m_methodId;
    std::function<void(const QString&)> m_record;
};
