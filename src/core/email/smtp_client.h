#pragma once

// Sending one e-mail to an SMTP server, through libcurl.
//
//   security  starttls: plain connection upgraded with STARTTLS, refused when the server does
//                       not offer it (no fallback to clear text);
//             ssl:      TLS from the first byte;
//             none:     clear text, no upgrade attempted (a relay on the local network).
//   TLS       the server's certificate and host name are always verified, against the system's
//             trusted certificates or the file the options name.
//   login     only when both a user name and a password are given; libcurl picks the
//             strongest mechanism the server offers.
//   message   composed by composeMimeMessage; every address of `to` is an envelope recipient.
//
// The exchange runs synchronously on the calling thread (screens call it from a worker) and
// keeps nothing between calls. Nothing of it is logged: libcurl's trace is only read for the
// server's replies, so a credential sent in AUTH never reaches a message.

#include "core/email/mime_message.h"
#include "core/email/outgoing_email.h"
#include "core/email/smtp_security.h"

#include <QString>

#include <chrono>
#include <optional>

struct SmtpServer {
    // Host name or address, without blanks around it.
    QString host;
    int port = 587;
    SmtpSecurity security = SmtpSecurity::starttls;
    std::optional<QString> username;
    std::optional<QString> password;
};

struct SmtpClientOptions {
    // A PEM file of the certificates to trust in place of the system's (a company's own
    // authority, the tests' loopback server). Empty: the system's store.
    QString caCertificatesFile;
    // Establishing the connection, TLS included.
    std::chrono::seconds connectTimeout { 30 };
    // Waiting for any one reply of the server, or for the upload to move.
    std::chrono::seconds responseTimeout { 60 };
};

class SmtpClient final
{
public:
    explicit SmtpClient(SmtpClientOptions options = {});

    // Returns once the server accepted the message (its reply to the end of the data).
    //
    // Throws SmtpFailure (see its kinds):
    //   - before connecting, `refused` when `to` is empty or an address could break the
    //     envelope or a header (no "@", blanks, control characters, "<", ">", ",", ";"), and
    //     `unreachable` for a host that is not a valid host name or address or a port outside
    //     1–65535;
    //   - during the exchange, the kind of libcurl's failure.
    // Other failures of libcurl (out of memory, a build without SMTP) throw std::runtime_error.
    void send(const SmtpServer& server, const MailSender& from, const OutgoingEmail& email) const;

private:
    SmtpClientOptions m_options;
};
