#pragma once

// The way EmailService hands a message to the mail server: a synchronous call that returns once
// the server accepted the message and throws SmtpFailure when the exchange fails. Tests give the
// service a transport of their own; the application uses `smtpTransport`.

#include "core/email/outgoing_email.h"
#include "core/email/smtp_client.h"
#include "features/email/domain/email_settings.h"

#include <functional>

using EmailTransport = std::function<void(const EmailSettings& settings, const OutgoingEmail& email)>;

// Sends through the settings' server with SmtpClient: the trimmed host, the port and the
// security mode; the trimmed user name (none when blank) and the password as stored (none when
// empty); the sender is the trimmed address with the trimmed display name (none when blank).
void smtpTransport(const EmailSettings& settings, const OutgoingEmail& email);

// The same transport with client options: certificates to trust, time-outs.
EmailTransport smtpTransportWith(SmtpClientOptions options);
