/*
 * A tool button that holds what one customer message needs and hands it to showSendMessage() on a
 * click. The variables come from a callback, so they reflect the moment of the click, while the
 * phone is fixed at construction.
 */
#include "features/messaging/whatsapp_button.h"

#include "core/i18n/translation.h"
#include "features/messaging/send_dialog.h"
#include "shared/widgets/app_icons.h"

WhatsAppButton::WhatsAppButton(AppContext& context, MessageKind kind, std::optional<QString> phone,
                               std::function<MessageVariables()> variables, const QString& tooltip, QWidget* parent)
    : QToolButton(parent)
    , m_context(context)
    , m_kind(kind)
    , m_phone(std::move(phone))
    , m_variables(std::move(variables))
{
    setObjectName(QStringLiteral("whatsAppButton"));
    setAutoRaise(true);
    setIcon(appIcon(AppIconKind::send, QColor::fromRgb(0x2E, 0x7D, 0x32)));
    setIconSize(QSize(20, 20));
    // The default tooltip for an invoice reads "Facture / reçu par WhatsApp / SMS" in French.
    setToolTip(tooltip.isEmpty()
                   ? ::tr(QStringLiteral("{a} par WhatsApp / SMS"), { { QStringLiteral("a"), messageKindLabel(kind) } })
                   : tooltip);
    connect(this, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, so a button without a callback sends no
        // variables.
        const MessageVariables values = m_variables ? m_variables() : MessageVariables {};
        showSendMessage(m_context, this, m_kind, m_phone, values);
    });
}
