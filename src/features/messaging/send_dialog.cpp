/*
 * Turns a template and its variables into a text the user can correct, then copies it or opens it
 * in WhatsApp. showSendMessage() prepares the text and runs the dialog; the dialog reads its two
 * fields again at each click, so edits count. The WhatsApp path checks the number, builds the link
 * with the messaging service and passes it through openChatLink() before the dialog closes.
 */
#include "features/messaging/send_dialog.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/theme/app_theme.h"
#include "shared/documents/document_files.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notices.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int contentWidth = 460;
// The sample of the phone hint: a Cameroonian mobile in its national grouping.
constexpr char samplePhone[] = "6 90 12 34 56";
const QColor whatsAppGreen = QColor::fromRgb(0x25, 0xD3, 0x66);

} // namespace

bool openChatLink(const QUrl& link)
{
    const QString scheme = link.scheme().toLower();
    if (!link.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || link.host().isEmpty())
        return false;
    // The fully encoded form keeps "%26" from turning back into "&", which would cut the message
    // short.
    return openExternal(link.toString(QUrl::FullyEncoded));
}

SendDialog::SendDialog(MessageKind kind, const std::optional<QString>& phone, const QString& text, QWidget* parent)
    : StandardDialog(messageKindLabel(kind), parent)
{
    setObjectName(QStringLiteral("sendMessageDialog"));
    auto* content = new QWidget(this);
    content->setFixedWidth(contentWidth);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    body()->addWidget(content);

    auto* phoneLabel = new QLabel(::tr(QStringLiteral("Téléphone du client")), content);
    phoneLabel->setProperty("role", "fieldLabel");
    layout->addWidget(phoneLabel);
    m_phone = new QLineEdit(phone.value_or(QString()), content);
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_phone->setPlaceholderText(QString::fromLatin1(samplePhone));
    // The hint only steers on-screen keyboards. Other characters can still be typed or pasted, and
    // waNumber() skips them.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    layout->addWidget(m_phone);
    layout->addSpacing(6);

    auto* messageLabel = new QLabel(::tr(QStringLiteral("Message")), content);
    messageLabel->setProperty("role", "fieldLabel");
    layout->addWidget(messageLabel);
    m_message = new QPlainTextEdit(text, content);
    m_message->setObjectName(QStringLiteral("messageField"));
    const int line = QFontMetrics(m_message->font()).lineSpacing();
    // Four to eight lines plus 16 pixels: with a line spacing of 15 that is 76 to 136 pixels.
    m_message->setMinimumHeight(4 * line + 16);
    m_message->setMaximumHeight(8 * line + 16);
    layout->addWidget(m_message);

    m_close = addButton(::tr(QStringLiteral("Fermer")), "text", QStringLiteral("closeButton"));
    // Push buttons in a QDialog are auto-default, so Enter in the phone field would press one of
    // them. Each of the three buttons turns this off.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_copy = addButton(::tr(QStringLiteral("Copier (SMS)")), "", QStringLiteral("copyButton"));
    m_copy->setAutoDefault(false);
    m_copy->setIcon(appIcon(AppIconKind::clipboard, AppTheme::light().primary()));
    connect(m_copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_message->toPlainText());
        showNotice(this, ::tr(QStringLiteral("Message copié : collez-le dans un SMS.")));
    });
    m_whatsApp = addButton(::tr(QStringLiteral("WhatsApp")), "filled", QStringLiteral("whatsAppButton"));
    m_whatsApp->setAutoDefault(false);
    m_whatsApp->setIcon(appIcon(AppIconKind::send, AppTheme::onColour()));
    // The disabled rule needs its own lighter green, since the first rule would otherwise paint a
    // disabled button like an enabled one.
    m_whatsApp->setStyleSheet(QStringLiteral("QPushButton { background: %1; border-color: %1; color: white; }"
                                             "QPushButton:disabled { background: %2; border-color: %2; }")
                                  .arg(whatsAppGreen.name(), whatsAppGreen.lighter(150).name()));
    connect(m_whatsApp, &QPushButton::clicked, this, &SendDialog::openWhatsApp);

    const auto refresh = [this] { m_whatsApp->setEnabled(MessagingService::waNumber(m_phone->text()).has_value()); };
    connect(m_phone, &QLineEdit::textChanged, this, refresh);
    // The phone was set before the connection existed, so the first state must be computed by
    // hand.
    refresh();
}

void SendDialog::openWhatsApp()
{
    // whatsappUri() accepts a phone without a usable number and builds a link with no recipient,
    // so the number is checked here as well.
    if (!MessagingService::waNumber(m_phone->text()))
        return;
    const QUrl link = MessagingService::whatsappUri(m_phone->text(), m_message->toPlainText());
    // On failure the dialog stays open with the text intact, so it can still be copied for an SMS.
    if (!openChatLink(link)) {
        showNotice(this, ::tr(QStringLiteral("WhatsApp n'a pas pu être ouvert sur cet ordinateur.")),
                   { .kind = NoticeKind::error });
        return;
    }
    accept();
}

void showSendMessage(AppContext& context, QWidget* parent, MessageKind kind, const std::optional<QString>& phone,
                     const MessageVariables& variables)
{
    // Tracks the parent, which may be destroyed while the session and the templates are being
    // read.
    QPointer<QWidget> caller(parent);
    const AppSession& session = context.requireSession();
    const std::map<MessageKind, QString> templates = context.service<MessagingService>().templates();
    // The organisation name goes in first so that a caller's own "entreprise" overwrites it.
    MessageVariables filled { { QStringLiteral("entreprise"), session.organization.name } };
    for (const auto& [name, value] : variables)
        filled[name] = value;
    const QString text = MessagingService::render(templates.at(kind), filled);
    // A parent that was given but is now gone or hidden cancels the dialog. A null parent is
    // allowed and opens it without an owner window.
    if (parent && (!caller || !caller->isVisible()))
        return;
    SendDialog dialog(kind, phone, text, parent);
    // exec() blocks until the dialog closes, which is why it can live on the stack.
    dialog.exec();
}
