/*
 * Exceptions that keep the Qt text beside the standard one, so message() needs no conversion back.
 */
#include "core/database/database_error.h"

DatabaseError::DatabaseError(const QString& message, int extendedCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_extendedCode(extendedCode)
{
}

InvalidDataError::InvalidDataError(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

bool DatabaseError::isIntegerOverflow() const noexcept
{
    // The low byte is the primary result code; the text separates this case from other errors with
    // code 1.
    return (m_extendedCode & 0xff) == 1 && m_message == QLatin1String("integer overflow");
}
