#include "core/errors/failures.h"

BusinessException::BusinessException(const QString& message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

PermissionDeniedException::PermissionDeniedException(const QString& permissionCode)
    : BusinessException(QStringLiteral("Action non autorisée (%1).").arg(permissionCode))
    , m_permissionCode(permissionCode)
{
}
