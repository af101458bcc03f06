#pragma once

// The one dialog through which a user e-mails a document that the system generates: a sale's
// invoice, a report. The caller proposes the title, subject, message and recipients, offers the
// formats the document can be attached in and says how to build the attachments; the user edits
// recipients, subject and message, picks the format and sends through EmailService, which checks
// the right, the settings and the recipients, talks to the server and audits the sending.
//
// Flow
//   - Opening: the settings are loaded on a worker thread behind a progress circle. When they
//     arrive, a recipients field still blank takes the settings' report recipients, but only
//     when the caller gave no recipients at all (an invoice always passes the customer's address
//     or an empty text, so it never gets them). Then the form shows; when e-mail is not
//     configured it says so and "Envoyer" stays disabled.
//   - Sending: the recipients are checked with parseRecipients, then the attachments are built
//     in the chosen format, then EmailService::send runs, all on a worker thread, in that order,
//     so a bad address is refused before anything is built. Meanwhile the fields, the format
//     choice and both buttons are disabled and the send icon turns into a progress circle.
//   - Outcome: a refusal or a failure shows as runGuarded's error notice on the dialog, which
//     stays open with everything as typed; a success shows "E-mail envoyé." on the screen that
//     opened the dialog and closes it with true.
//   - While a sending runs the dialog cannot be dismissed (Escape and the window's close are
//     ignored): the caller always learns whether the e-mail left, and the worker never outlives
//     the dialog, the service or what the builder holds.

#include "core/email/outgoing_email.h"
#include "shared/documents/export_format.h"
#include "shared/widgets/standard_dialog.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppContext;
class EmailService;
class ProgressCircle;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVariantAnimation;
class SegmentedControl;
struct AppSession;
struct EmailSettings;

// Builds the files to attach in the given format. It runs on a worker thread and must not touch
// widgets; capture what it needs by value. A BusinessException it throws is shown as its
// message, anything else as an unexpected failure; either way nothing is sent.
using EmailAttachmentBuilder = std::function<std::vector<EmailAttachment>(ExportFormat format)>;

// What the caller of the dialog gives, in the order of designated initialisers.
struct SendEmailRequest {
    // Shown as given: the caller translates it.
    QString title;
    // Proposed subject and message body, editable.
    QString subject;
    QString message;
    // Needed to send, for instance "sales.print" or "reports.export".
    QString permission;
    EmailAttachmentBuilder build;
    // Offered in this order, the first chosen at first; at least one. With one, no choice shows.
    std::vector<ExportFormat> formats = { ExportFormat::pdf };
    // None: the settings' report recipients are proposed. A text, even empty: it is proposed.
    std::optional<QString> initialRecipients;
    // The record sent, for the audit trail ("sale", "report"; the sale's id or none).
    QString entityType;
    std::optional<QString> entityId;
};

class SendEmailDialog final : public StandardDialog
{
    Q_OBJECT

public:
    // The signed-in session of the moment; may throw when there is none.
    using SessionSource = std::function<AppSession()>;

    // `service` must outlive the dialog. Loading the settings starts at once. Destroying the
    // dialog (the parent was destroyed mid-way) waits for a loading or a sending under way.
    SendEmailDialog(EmailService& service, SessionSource session, SendEmailRequest request, QWidget* parent);

    // The send button's action; does nothing while "Envoyer" is disabled.
    void send();

    // Ignored while a sending runs.
    void reject() override;

    bool hasSettings() const { return m_settingsLoaded; }
    bool isConfigured() const { return m_configured; }
    bool isSending() const { return m_sending; }
    ExportFormat chosenFormat() const { return m_format; }

    QLineEdit* recipientsField() const { return m_recipients; }
    QLineEdit* subjectField() const { return m_subject; }
    QPlainTextEdit* messageField() const { return m_message; }
    // Null when one format only is offered.
    SegmentedControl* formatChoice() const { return m_formatChoice; }
    QLabel* notConfiguredNotice() const { return m_notConfigured; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    // The settings have arrived (or failed to load) and the form is shown.
    void settingsArrived();
    // A sending ended; the dialog has been accepted when `sent`.
    void sendingFinished(bool sent);

private:
    QWidget* buildForm();
    // The settings, or the text of why they could not be read, have arrived: the form shows.
    void onSettingsLoaded(const std::optional<EmailSettings>& settings, const QString& failure);
    void setSending(bool sending);
    void refresh();
    void fitMessageHeight();
    void showSendingFrame(const QVariant& phase);

    EmailService& m_service;
    SessionSource m_session;
    SendEmailRequest m_request;
    ExportFormat m_format;
    bool m_settingsLoaded = false;
    bool m_configured = false;
    bool m_sending = false;

    ProgressCircle* m_loading;
    QWidget* m_form;
    QLabel* m_notConfigured;
    QWidget* m_noticeGap;
    QLineEdit* m_recipients;
    QLineEdit* m_subject;
    QPlainTextEdit* m_message;
    SegmentedControl* m_formatChoice = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_send;
    QVariantAnimation* m_sendingTurn;
};

// Opens the dialog over `place`'s window and returns true once the e-mail was sent, false when
// the dialog was closed otherwise. The service and the session come from `context`.
bool showSendEmailDialog(QWidget* place, AppContext& context, SendEmailRequest request);

// The same with the service and the session given.
bool showSendEmailDialog(QWidget* place, EmailService& service, SendEmailDialog::SessionSource session,
                         SendEmailRequest request);
