/*
 * Converts the mail settings to and from a JSON object and tells whether they suffice for sending.
 * toJson() and fromJson() must agree on the key names; a text or port that cannot be read falls
 * back to its default without affecting the other fields.
 */
#include "features/email/domain/email_settings.h"

#include "core/utils/json_fields.h"

namespace {

using Json = nlohmann::ordered_json;

// Port 0 is accepted, because EmailService::save() leaves the port unchecked when the host is
// blank. A value such as 70000 gives the fallback.
int portOr(const Json& json, int fallback)
{
    const std::optional<int> port = jsonInt(json, "port");
    // Outside the range of a port the value cannot be one the settings were saved with.
    return port && *port >= 0 && *port <= 65535 ? *port : fallback;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

// Text made only of spaces counts as missing. User name and password are not required, as the
// transport can send without them.
bool EmailSettings::isConfigured() const
{
    return !host.trimmed().isEmpty() && !fromAddress.trimmed().isEmpty();
}

nlohmann::ordered_json EmailSettings::toJson() const
{
    // Includes the password in clear text, so a caller that logs the result has to remove it
    // first.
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
    // Valid JSON may also be a list or a bare number, which has no fields to read.
    if (!json.is_object())
        return defaults;
    EmailSettings settings;
    settings.host = jsonText(json, "host").value_or(defaults.host);
    settings.port = portOr(json, defaults.port);
    settings.security = parseSmtpSecurity(jsonText(json, "security"));
    settings.username = jsonText(json, "username").value_or(defaults.username);
    settings.password = jsonText(json, "password").value_or(defaults.password);
    settings.fromAddress = jsonText(json, "fromAddress").value_or(defaults.fromAddress);
    settings.fromName = jsonText(json, "fromName").value_or(defaults.fromName);
    settings.reportRecipients = jsonText(json, "reportRecipients").value_or(defaults.reportRecipients);
    return settings;
}
