#pragma once

// The five kinds of customer message. A kind's member name is its key among the stored
// templates; its label and its default template are French texts shown as they stand in both
// interface languages (the business words its messages in its customers' language).

#include <QString>

#include <array>

enum class MessageKind { invoice, debtReminder, appointment, orderReady, reservation };

inline constexpr std::array<MessageKind, 5> allMessageKinds {
    MessageKind::invoice, MessageKind::debtReminder, MessageKind::appointment, MessageKind::orderReady,
    MessageKind::reservation,
};

// "invoice", "debtReminder", "appointment", "orderReady", "reservation".
QString messageKindKey(MessageKind kind);
QString messageKindLabel(MessageKind kind);
QString defaultTemplate(MessageKind kind);
