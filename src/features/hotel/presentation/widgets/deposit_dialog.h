#pragma once

// The dialog of a deposit: the payment method (every active method by name), the amount with the
// folio's current total under it, and a free reference. It checks nothing: "Encaisser" takes what
// was entered (entry()) and runs the submit action its caller gave, where the service refuses an
// empty or zero amount while the dialog stays open with what was typed.

#include "core/database/generated/finance_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

struct DepositEntry {
    QString methodId;
    QString amountText;
    QString reference;
};

class DepositDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // The method chosen first: the first that does not affect cash, else the first.
    static std::size_t firstChoice(const std::vector<PaymentMethod>& methods);

    // `title` ("Acompte" or "Arrhes") and `totalText` (the folio's total, formatted) as shown;
    // `methods` not empty.
    DepositDialog(const QString& title, std::vector<PaymentMethod> methods, const QString& totalText,
                  const QString& currencySymbol, QWidget* parent = nullptr);

    // What was entered at the last press of "Encaisser"; nothing before.
    const std::optional<DepositEntry>& entry() const { return m_entry; }

    QComboBox* methodChoice() const { return m_method; }
    QLineEdit* amountField() const { return m_amount; }
    QLabel* totalLabel() const { return m_total; }
    QLineEdit* referenceField() const { return m_reference; }
    QPushButton* collectButton() const { return m_collect; }

private:
    std::vector<PaymentMethod> m_methods;
    std::optional<DepositEntry> m_entry;
    QComboBox* m_method;
    QLineEdit* m_amount;
    QLabel* m_total;
    QLineEdit* m_reference;
    QPushButton* m_collect;
};
