#pragma once

// The green chat button that screens put beside a customer: pressing it computes the message's
// variables at that moment and opens the send dialog of its kind with the customer's phone (an
// empty phone field when there is none). Always enabled.

#include "features/messaging/messaging_service.h"

#include <QToolButton>

#include <functional>
#include <optional>

class AppContext;

class WhatsAppButton final : public QToolButton
{
    Q_OBJECT

public:
    // `tooltip` empty: "<kind's label> par WhatsApp / SMS".
    WhatsAppButton(AppContext& context, MessageKind kind, std::optional<QString> phone,
                   std::function<MessageVariables()> variables, const QString& tooltip, QWidget* parent);

private:
    AppContext& m_context;
    MessageKind m_kind;
    std::optional<QString> m_phone;
    std::function<MessageVariables()> m_variables;
};
