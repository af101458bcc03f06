/*
 * Reads and writes the customised templates, fills their placeholders and builds the chat link. A
 * stored text passes from templates() through render() to whatsappUri(), which takes the number
 * from waNumber(). The last three are static and keep no state, so they can be used without a
 * database.
 */
#include "features/messaging/messaging_service.h"

#include "core/database/app_settings.h"
#include "core/security/app_session.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

const QString settingsKeyText = QString::fromLatin1(MessagingService::settingsKey);

// WhatsApp's click-to-chat service: the number follows the slash.
constexpr char chatOrigin[] = "https://wa.me/";

} // namespace

MessagingService::MessagingService(AppDatabase& database)
    : m_database(database)
{
}

std::map<MessageKind, QString> MessagingService::templates() const
{
    Json stored = Json::object();
    // Anything other than a JSON object leaves the empty object in place, so every kind then gets
    // its default.
    if (std::optional<Json> parsed = AppSettings(m_database).readJson(settingsKeyText); parsed && parsed->is_object())
        stored = std::move(*parsed);
    std::map<MessageKind, QString> templates;
    for (const MessageKind kind : allMessageKinds) {
        const auto text = stored.find(messageKindKey(kind).toStdString());
        QString value;
        if (text != stored.end() && text->is_string())
            value = QString::fromStdString(text->get<std::string>());
        // Trimming serves only the blank test; a stored text is returned with its own spacing.
        templates[kind] = value.trimmed().isEmpty() ? defaultTemplate(kind) : value;
    }
    return templates;
}

void MessagingService::saveTemplates(const AppSession& session, const std::vector<std::pair<MessageKind, QString>>& texts)
{
    // The permission check comes before any work, so a refusal leaves the row untouched.
    session.require(QStringLiteral("settings.update"));
    // Starting from an empty object replaces the whole row: a kind missing from `texts` loses its
    // stored text and returns to its default.
    Json stored = Json::object();
    for (const auto& [kind, text] : texts) {
        const QString trimmed = text.trimmed();
        // A text equal to the default is not stored, so that kind keeps following
        // defaultTemplate() if its wording changes.
        if (trimmed == defaultTemplate(kind))
            continue;
        stored[messageKindKey(kind).toStdString()] = trimmed.toStdString();
    }
    AppSettings(m_database).write(settingsKeyText, QString::fromStdString(stored.dump()));
}

QString MessagingService::render(const QString& text, const MessageVariables& variables)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([a-z_]+)\\}"));
    static const QRegularExpression spaces(QStringLiteral(" {2,}"));
    QString filled;
    qsizetype from = 0;
    // Copies the text between matches and puts the values in between. Inserted values are not
    // scanned again, so a customer name containing "{date}" stays as it is. "{Client}" does not
    // match either, because capitals are outside the pattern.
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        filled += text.mid(from, match.capturedStart() - from);
        const auto variable = variables.find(match.captured(1));
        if (variable != variables.end() && variable->second)
            filled += *variable->second;
        from = match.capturedEnd();
    }
    filled += text.mid(from);
    // Runs of spaces must shrink first: "prêt  ." becomes "prêt ." and then "prêt.". Line breaks
    // are kept, as only the space character is matched.
    filled.replace(spaces, QStringLiteral(" "));
    filled.replace(QStringLiteral(" ."), QStringLiteral("."));
    filled.replace(QStringLiteral(" ,"), QStringLiteral(","));
    return filled.trimmed();
}

std::optional<QString> MessagingService::waNumber(const QString& phone)
{
    QString digits;
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    if (digits.startsWith(QLatin1String("00")))
        digits.remove(0, 2);
    if (digits.isEmpty())
        return std::nullopt;
    // "6 90 12 34 56" gives 9 digits and becomes "237690123456"; "00237690123456" has lost its
    // "00" and stays at 12 digits.
    if (digits.size() < 10)
        digits.prepend(QLatin1String("237"));
    // Still too short after the prefix: "123456" becomes "237123456", 9 digits, and is refused.
    if (digits.size() < 10)
        return std::nullopt;
    return digits;
}

QUrl MessagingService::whatsappUri(const QString& phone, const QString& message)
{
    // The message is one query value: encoded as a URI component, none of its characters can
    // end it or start another parameter.
    const QByteArray encoded = QUrl::toPercentEncoding(message, QByteArrayLiteral("!~*'()"));
    // The bytes are already encoded, so they are parsed as such: "A & B" travels as "A%20%26%20B".
    // Without a usable number the path is just the slash.
    return QUrl::fromEncoded(QByteArray(chatOrigin) + waNumber(phone).value_or(QString()).toLatin1() + "?text=" + encoded,
                             QUrl::StrictMode);
}
