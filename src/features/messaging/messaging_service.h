#pragma once

// Customer messages from templates: the business words each kind once for the whole
// installation, callers fill the placeholders, and the till opens WhatsApp's click-to-chat link
// or copies the text for an SMS. Nothing is ever sent by the program itself.
//
// Contract
//   - The templates are one `app_settings` row "messages.templates" for the whole installation
//     (empty establishment id): a JSON object from a kind's key to its text, holding only the
//     kinds whose text differs from the default. Read afresh every time; never synchronised;
//     saving writes no audit entry.
//   - A stored value that is not valid JSON reads as no stored template.

#include "core/database/app_database.h"
#include "features/messaging/message_kind.h"

#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <utility>
#include <vector>

struct AppSession;

// A template's variables by name; an absent value fills the empty text.
using MessageVariables = std::map<QString, std::optional<QString>>;

class MessagingService final
{
public:
    static constexpr const char* settingsKey = "messages.templates";

    explicit MessagingService(AppDatabase& database);

    // Every kind, in the enumeration's order, with its stored text when that is not blank, else
    // its default.
    std::map<MessageKind, QString> templates() const;

    // Stores the given texts, trimmed, leaving out those equal to their kind's default; a blank
    // text is stored empty (and reads back as the default). Refuses without "settings.update"
    // (PermissionDeniedException), storing nothing.
    void saveTemplates(const AppSession& session, const std::vector<std::pair<MessageKind, QString>>& texts);

    // Fills each placeholder ("{" a–z or "_" … "}") with its variable or the empty text (other
    // brace groups stay), then tidies what empty values leave: runs of spaces become one, " ."
    // becomes ".", then " ," becomes ",", and the ends are trimmed.
    static QString render(const QString& text, const MessageVariables& variables);

    // The number for WhatsApp, digits only: "00" dropped, "237" put before fewer than 10 digits;
    // absent when fewer than 10 digits remain.
    static std::optional<QString> waNumber(const QString& phone);

    // https://wa.me/<waNumber or nothing>?text=<message as a URI component>.
    static QUrl whatsappUri(const QString& phone, const QString& message);

private:
    AppDatabase& m_database;
};
