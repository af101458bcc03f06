/*
 * Converts the SMTP settings to and from a JSON object and tells whether they count as configured.
 * toJson and fromJson share the same eight keys, so a key renamed on one side must be renamed on
 * the other. Reading does not reject an object for one bad field: each field falls back on its
 * own.
 */
#include "features/settings/domain/email_settings.h"

namespace {

using Json = nlohmann::ordered_json;

// Null when the key is absent. The pointer reaches into json, so it must not outlive it; a stored
// JSON null still gives a pointer, hence the type tests in the callers.
const Json* member(const Json& json, const char* key)
{
    const auto found = json.find(key);
    return found == json.end() ? nullptr : &*found;
}

QString textOr(const Json& json, const char* key, const QString& fallback)
{
    const Json* value = member(json, key);
    if (!value || !value->is_string())
        return fallback;
    return QString::fromStdString(value->get<std::string>());
}

int portOr(const Json& json, int fallback)
{
    const Json* value = member(json, "port");
    if (!value || !value->is_number_integer())
        return fallback;
    // Read wider than int so the range test sees the real number: 4294967883 would shrink to 587
    // in 32 bits, but here it gives the fallback.
    const auto port = value->get<long long>();
    // Outside the range of a port the value cannot be one the settings were saved with.
    return port >= 0 && port <= 65535 ? int(port) : fallback;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

bool EmailSettings::isConfigured() const
{
    // A host made of spaces counts as empty; port, user name and password play no part.
    return !host.trimmed().isEmpty() && !fromAddress.trimmed().isEmpty();
}

nlohmann::ordered_json EmailSettings::toJson() const
{
    return Json {
        { "host", utf8(host) },
        { "port", port },
        { "security", utf8(smtpSecurityName(security)) },
        { "username", utf8(username) },
        { "password", utf8(password) },
        { "fromAddress", utf8(fromAddress) },
        { "fromName", utf8(fromName) },
        { "reportRecipients", utf8(reportRecipients) },
    };
}

EmailSettings EmailSettings::fromJson(const nlohmann::ordered_json& json)
{
    const EmailSettings defaults;
    if (!json.is_object())
        return defaults;
    EmailSettings settings;
    settings.host = textOr(json, "host", defaults.host);
    settings.port = portOr(json, defaults.port);
    const Json* security = member(json, "security");
    // A missing or non-string value is passed as nullopt, so parseSmtpSecurity decides that case,
    // not defaults.security.
    settings.security = parseSmtpSecurity(security && security->is_string()
                                              ? std::optional(QString::fromStdString(security->get<std::string>()))
                                              : std::nullopt);
    settings.username = textOr(json, "username", defaults.username);
    settings.password = textOr(json, "password", defaults.password);
    settings.fromAddress = textOr(json, "fromAddress", defaults.fromAddress);
    settings.fromName = textOr(json, "fromName", defaults.fromName);
    settings.reportRecipients = textOr(json, "reportRecipients", defaults.reportRecipients);
    return settings;
}
