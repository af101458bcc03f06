#pragma once

// A refusal of the account server, or a failure to reach it, as the client reports it: a French
// sentence ready to be shown, the server's error code (or one derived from the status, or "error"
// for a network failure) and the HTTP status, 0 when no answer came at all.
//
// Callers tell an unreachable server (status 0) from a refusal, and a refused batch (422) from
// the rest. It is not a BusinessException: the engine turns it into one, with the same message,
// before it reaches a screen. No message ever holds the token or the password.

#include <QString>

#include <stdexcept>

class SyncApiException final : public std::runtime_error
{
public:
    SyncApiException(const QString& message, const QString& code, int statusCode);

    const QString& message() const noexcept { return m_message; }
    const QString& code() const noexcept { return m_code; }
    int statusCode() const noexcept { return m_statusCode; }

private:
    QString m_message;
    QString m_code;
    int m_statusCode;
};
