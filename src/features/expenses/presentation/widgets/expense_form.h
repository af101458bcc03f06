#pragma once

// The new-expense dialog. It writes nothing itself: saving runs ExpenseService::create and the
// dialog closes with the created expense, or stays open with everything as typed after a refusal.

#include "core/database/generated/finance_tables.h"

#include <QDate>

#include <optional>
#include <vector>

class AppContext;
class DayField;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

#include "shared/widgets/standard_dialog.h"

class ExpenseForm final : public StandardDialog
{
    Q_OBJECT

public:
    ExpenseForm(AppContext& context, QWidget* parent);

    // The methods offered: the first becomes the chosen one (none for an empty list).
    void setPaymentMethods(std::vector<PaymentMethod> methods);
    const std::optional<Expense>& created() const { return m_created; }

    // The moment sent for a chosen day: none for today (the service stamps the current time),
    // else noon on that day.
    static std::optional<QDateTime> expenseMoment(const QDate& chosen, const QDateTime& now);

private:
    void save();
    void showCashHint();

    AppContext& m_context;
    QLineEdit* m_amount;
    DayField* m_date;
    QLineEdit* m_label;
    QComboBox* m_category;
    QComboBox* m_method;
    QLineEdit* m_payee;
    QLineEdit* m_receipt;
    QLabel* m_cashHint;
    QPushButton* m_save;
    std::vector<PaymentMethod> m_methods;
    std::optional<Expense> m_created;
};

// Opens the dialog; the expense created, or nothing when it was closed without saving.
std::optional<Expense> showExpenseForm(AppContext& context, QWidget* parent);
