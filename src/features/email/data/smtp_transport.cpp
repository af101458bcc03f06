/*
 * Turns the settings and a message into one SmtpClient::send call, through sendWith() for both
 * entry points. One makes a client for each message, the other keeps a configured client inside
 * the function it returns.
 */
#include "features/email/data/smtp_transport.h"

namespace {

void sendWith(const SmtpClient& client, const EmailSettings& settings, const OutgoingEmail& email)
{
    SmtpServer server { .host = settings.host.trimmed(), .port = settings.port, .security = settings.security };
    const QString username = settings.username.trimmed();
    if (!username.isEmpty())
        server.username = username;
    // Not trimmed, unlike the user name, since spaces can belong to a password.
    if (!settings.password.isEmpty())
        server.password = settings.password;
    const MailSender from { .address = settings.fromAddress.trimmed(), .displayName = settings.fromName.trimmed() };
    client.send(server, from, email);
}

} // namespace

void smtpTransport(const EmailSettings& settings, const OutgoingEmail& email)
{
    sendWith(SmtpClient(), settings, email);
}

EmailTransport smtpTransportWith(SmtpClientOptions options)
{
    // The function owns its client, so it stays usable after `options` is gone.
    return [client = SmtpClient(std::move(options))](const EmailSettings& settings, const OutgoingEmail& email) {
        sendWith(client, settings, email);
    };
}
