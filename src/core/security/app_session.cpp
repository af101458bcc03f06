/*
 * Joins module and action into a permission code, and turns a missing permission into an
 * exception.
 */
#include "core/security/app_session.h"

#include "core/errors/failures.h"

QString perm(const QString& moduleCode, const QString& action)
{
    return moduleCode + u'.' + action;
}

void AppSession::require(const QString& code) const
{
    if (!can(code))
        throw PermissionDeniedException(code);
}
