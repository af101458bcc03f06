#pragma once

// Where the cashier says how an amount is paid: one amount field per payment method, in the
// methods' order, with the change to give back and the part left on the customer's account
// shown live. The first cash method (else the first method) starts with the whole amount, and
// that amount, as long as nobody wrote in its field, follows what the other fields leave to pay:
// 2 000 typed in the card field of a 2 000 sale empties the cash field (no change is owed on cash
// nobody handed over), 500 leaves 1 500 there. Once written in, the field keeps what was typed.
//
// Keys: Tab moves between the fields, Enter confirms (when the amounts settle), Escape cancels.
// The confirm button is enabled only while `PaymentSettlement::settle` accepts the amounts (a
// code scanned into the cash field is refused there); change above the amount due that no single
// note explains is given back only once the cashier said yes. The lines under the fields (change, credit, refusal) keep their
// room whether shown or not, so the fields and buttons never move while typing.
//
// A mobile-money method gets a button that asks the customer's phone for the payment through the
// mobile-money dialog; the reference it returns is kept with that method's input (its field is
// then read-only) until "Annuler la vérification".

#include "core/database/generated/finance_tables.h"
#include "core/utils/money.h"
#include "features/sales/domain/sale_values.h"
#include "shared/widgets/standard_dialog.h"

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppContext;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// What a caller runs with the confirmed inputs while the payment dialog is still open (`dialog`
// is the dialog, over which a refusal is shown): true when done, false when refused.
using PaymentOperation = std::function<bool(QWidget* dialog, const std::vector<PaymentInput>& payments)>;

class PaymentDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // `confirmLabel` is shown as given.
    PaymentDialog(AppContext& context, qint64 total, std::vector<PaymentMethod> methods, bool hasCustomer,
                  const QString& confirmLabel, QWidget* parent);

    // The inputs of the fields, in method order: blank and 0 skipped; nothing when a field does
    // not read as an amount or is negative.
    std::optional<std::vector<PaymentInput>> collect() const;
    // The inputs confirmed: set when "confirm" is pressed, so the submit action (see
    // StandardDialog::setSubmit) reads them; cleared again when that action refused.
    const std::optional<std::vector<PaymentInput>>& result() const { return m_result; }

    QLineEdit* field(const QString& methodId) const { return m_fields.value(methodId); }
    QToolButton* verifyButton(const QString& methodId) const { return m_verifyButtons.value(methodId); }
    QLabel* fieldLabel(const QString& methodId) const { return m_labels.value(methodId); }
    QPushButton* confirmButton() const { return m_confirm; }
    QLabel* changeLabel() const { return m_change; }
    QLabel* balanceLabel() const { return m_balance; }
    QLabel* errorLabel() const { return m_error; }

    // While busy (an operation started by the confirm runs elsewhere), the fields and buttons
    // are disabled and the dialog cannot be cancelled; leaving it enables them again as the
    // amounts allow.
    void setBusy(bool busy);
    // Runs `operation` with the confirmed inputs when "confirm" is pressed, the dialog open: done
    // closes it (accepted), a refusal leaves it open with the amounts typed.
    void setOperation(PaymentOperation operation);
    bool isBusy() const { return m_busy; }
    void reject() override;

    // Attaches a confirmed mobile-money reference to `methodId` for `amount`, as the
    // verification does on success (also used by tests).
    void setVerified(const QString& methodId, qint64 amount, const QString& reference);
    void clearVerified(const QString& methodId);

private:
    // False when the change needs a yes (PaymentSettlement::changeNeedsConfirmation) and the
    // cashier declines to give it back (the focus then goes back to the cash amount).
    bool changeAccepted(const std::vector<PaymentInput>& inputs);
    void verify(const QString& methodId);
    // The pre-filled amount, while untouched, becomes what the other fields leave to pay (empty
    // at 0 or below).
    void follow();
    void refresh();
    QString plain(qint64 amount) const;

    AppContext& m_context;
    qint64 m_total;
    std::vector<PaymentMethod> m_methods;
    bool m_hasCustomer;
    Currency m_currency;
    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, QLabel*> m_labels;
    QHash<QString, QLabel*> m_references;
    QHash<QString, QToolButton*> m_verifyButtons;
    QHash<QString, QString> m_verified;
    QLabel* m_change;
    QLabel* m_balance;
    QLabel* m_error;
    QPushButton* m_confirm;
    QPushButton* m_cancel;
    bool m_busy = false;
    // The method whose field holds the opening amount nobody changed yet; empty once written in.
    QString m_following;
    bool m_writingFollowed = false;
    QPointer<QWidget> m_focusBeforeBusy;
    std::optional<std::vector<PaymentInput>> m_result;
};

// Loads the session establishment's payment methods and opens the dialog over `place`; nothing
// when it is cancelled, the methods cannot be read, or `place` went away meanwhile. Kept beside
// the dialog rather than in the shared business widgets, which may not reach a feature.
// With `operation`, the confirmed inputs are given to it with the dialog, still open: it returns
// whether it was done (the dialog then closes) or refused (it shows its refusal, usually through
// runGuarded over the dialog, which stays open with what was typed).
std::optional<std::vector<PaymentInput>> askPayments(AppContext& context, QWidget* place, const QString& confirmLabel,
                                                     qint64 amount, bool hasCustomer = true,
                                                     const PaymentOperation& operation = {});
