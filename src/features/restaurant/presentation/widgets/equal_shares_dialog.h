#pragma once

// Equal shares of a bill, one payer each: a row per share with its amount (the shares at most
// one minor unit apart, the first ones carrying the extra units) and the payment method of that
// share, at first the first active method. Returns one payment per share, in share order; the
// checkout's payment rules judge them (a share of 0 is refused there).
//
// With no active payment method the dialog says so and cannot confirm. The payments are set when
// the shares are confirmed, so that a submit action (StandardDialog::setSubmit) reads them; a
// refusal of that action clears them and keeps the dialog open.

#include "features/restaurant/domain/restaurant_models.h"

#include "features/sales/domain/sale_values.h"

#include "core/database/generated/finance_tables.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
struct AppSession;

class EqualSharesDialog final : public StandardDialog
{
    Q_OBJECT

public:
    EqualSharesDialog(qint64 total, int shareCount, std::vector<PaymentMethod> methods, const AppSession* session,
                      QWidget* parent);

    const std::optional<std::vector<PaymentInput>>& result() const { return m_result; }
    const std::vector<qint64>& shares() const { return _shares; }
    const std::vector<QString>& methodIds() const { return _methods; }

    QComboBox* methodChoice(int share) const { return m_choices.at(std::size_t(share)); }
    QLabel* amountLabel(int share) const { return m_amounts.at(std::size_t(share)); }
    QPushButton* confirmButton() const { return m_confirm; }
    // Shown only without any active method.
    QLabel* warningLabel() const { return m_warning; }

private:
    void confirm();

    std::vector<PaymentMethod> m_methods;
    std::vector<qint64> _shares;
    std::vector<QString> _methods;
    std::vector<QComboBox*> m_choices;
    std::vector<QLabel*> m_amounts;
    QPushButton* m_confirm = nullptr;
    QLabel* m_warning = nullptr;
    std::optional<std::vector<PaymentInput>> m_result;
};
