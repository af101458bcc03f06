#pragma once

// Why an SMTP exchange failed, in the terms the e-mail service words for the user. `detail` is
// the client's own account (the server's error reply when there was one), never a credential.

#include <QString>

#include <stdexcept>

class SmtpFailure final : public std::runtime_error
{
public:
    enum class Kind {
        // The server refused the user name or the password.
        authenticationRefused,
        // STARTTLS was required and the server does not offer it.
        notSecure,
        // An error reply, no proper greeting, or a message the client would not send.
        refused,
        // The server could not be reached or the connection broke (socket failure).
        unreachable,
        // No answer within the connection or response time-out.
        timedOut,
        // The TLS handshake failed, including a certificate that does not verify.
        tlsFailed,
    };

    SmtpFailure(Kind kind, const QString& detail)
        : std::runtime_error(detail.toStdString())
        , m_kind(kind)
        , m_detail(detail)
    {
    }

    Kind kind() const noexcept { return m_kind; }
    const QString& detail() const noexcept { return m_detail; }

private:
    Kind m_kind;
    QString m_detail;
};
