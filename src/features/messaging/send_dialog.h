#pragma once

// The send dialog of a customer message: the phone and the text, both still editable, then
// "Copier (SMS)" (the text to the clipboard; the dialog stays) or "WhatsApp" (WhatsApp's
// click-to-chat link with the number and the text as they stand, opened by the desktop; the
// dialog closes once it opened). "WhatsApp" is enabled only while the phone gives a WhatsApp
// number.

#include "features/messaging/messaging_service.h"
#include "shared/widgets/standard_dialog.h"

#include <optional>

class AppContext;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class SendDialog final : public StandardDialog
{
    Q_OBJECT

public:
    SendDialog(MessageKind kind, const std::optional<QString>& phone, const QString& text, QWidget* parent);

    QLineEdit* phoneField() const { return m_phone; }
    QPlainTextEdit* messageField() const { return m_message; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* whatsAppButton() const { return m_whatsApp; }

private:
    void openWhatsApp();

    QLineEdit* m_phone;
    QPlainTextEdit* m_message;
    QPushButton* m_close;
    QPushButton* m_copy;
    QPushButton* m_whatsApp;
};

// Opens a link with the desktop only when it is an http or https address with a host; the link
// travels as one URL, never through a shell. False when refused or when the desktop could not
// open it.
bool openChatLink(const QUrl& link);

// Fills the template of `kind` with "entreprise" = the session's organisation name, then the
// caller's `variables` (which may replace it), and opens the send dialog over `parent` with
// `phone` (empty when absent); returns once it closed.
void showSendMessage(AppContext& context, QWidget* parent, MessageKind kind, const std::optional<QString>& phone,
                     const MessageVariables& variables);
