/*
 * The base keeps UTF-8 text for what(), the members the Qt strings.
 */
#include "core/synchronization/sync_api_exception.h"

SyncApiException::SyncApiException(const QString& message, const QString& code, int statusCode)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_code(code)
    , m_statusCode(statusCode)
{
}
