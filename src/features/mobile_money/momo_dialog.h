#pragma once

// The till's mobile-money dialog, opened by the payment dialog for a mobile-money line.
//
// Verified mode (settings configured and the organisation counts in XAF): the cashier types the
// customer's number and sends CamPay's payment request; the dialog then follows the transaction
// and closes by itself 900 ms after the operator confirmed it. Manual mode (otherwise): the
// cashier reads the transaction number of the operator's confirmation SMS and types it.
//
// States of the verified mode (see `State`):
//   idle       opened, or a request failed (its message shown), or the follow-up broke down
//   sending    the request is on its way             send disabled, phone enabled
//   waiting    CamPay accepted it                    send and phone disabled, progress shown
//   confirmed  the operator confirmed                closes 900 ms later
//   refused    the operator refused / time ran out   "Renvoyer la demande", phone enabled
//
// Closing by any means cancels the follow-up (a query already under way ends unheard); the CamPay
// transaction itself is not cancelled. One request at a time.

#include "features/mobile_money/mobile_money_service.h"
#include "shared/widgets/standard_dialog.h"

#include <QPointer>

#include <optional>

class AppContext;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class ProgressCircle;

class MomoDialog final : public StandardDialog
{
    Q_OBJECT

public:
    enum class State { loading, manual, idle, sending, waiting, confirmed, refused };

    // `amount` in the organisation's minor units, handed to the request unchanged; `label` is the
    // amount as the caller shows it, for the title only.
    MomoDialog(AppContext& context, qint64 amount, const QString& label, QWidget* parent);
    ~MomoDialog() override;

    // Set when the dialog closed with a payment reference.
    const std::optional<QString>& result() const { return m_result; }
    State state() const;
    const QString& errorText() const { return m_error; }

    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* referenceField() const { return m_referenceField; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* validateButton() const { return m_validate; }
    QPushButton* cancelButton() const { return m_cancel; }

    void done(int result) override;
    // Enter in the reference field validates it; elsewhere it sends the request.
    QPushButton* mainButton() const override;

private:
    void settingsLoaded(const MobileMoneySettings& settings);
    void sendRequest();
    void follow(const QString& reference);
    void stopFollowing();
    void refresh();

    AppContext& m_context;
    MobileMoneyService& m_service;
    qint64 m_amount;
    QString m_currencyCode;

    bool m_loaded = false;
    bool m_verified = false;
    bool m_testMode = false;
    bool m_sending = false;
    std::optional<MomoStatus> m_status;
    std::optional<QString> m_reference;
    QString m_error;
    std::optional<QString> m_result;
    QPointer<MomoFollowUp> m_followUp;

    ProgressCircle* m_loading;
    QWidget* m_verifiedPanel;
    QWidget* m_manualPanel;
    QLabel* m_manualNote;
    QLineEdit* m_phone;
    QLabel* m_testHint;
    QWidget* m_waitingPanel;
    QWidget* m_confirmedPanel;
    QLabel* m_refusedLabel;
    QLabel* m_errorLabel;
    QLabel* m_referenceLabel;
    QLineEdit* m_referenceField;
    QPushButton* m_cancel;
    QPushButton* m_send;
    QPushButton* m_validate;
};

// Opens the dialog modally over `parent` and returns, once it closed:
//   verified payment   "Mobile Money +2376XXXXXXXX · <CamPay reference>"
//   typed number       "Mobile Money · <typed number, trimmed>"
//   "Annuler"          nothing.
std::optional<QString> showMobileMoneyDialog(AppContext& context, QWidget* parent, qint64 amount, const QString& label);
