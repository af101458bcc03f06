#pragma once

// The failure of an update step (reading the announcement, downloading, verifying or starting
// the installer), carrying the sentence shown to the user, already translated.

#include <QString>

#include <stdexcept>

class UpdateException final : public std::runtime_error
{
public:
    explicit UpdateException(const QString& message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};
