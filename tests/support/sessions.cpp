/*
 * Gives tests a signed-in session in two ways. Over a bare database, the rows are seeded and the
 * session is assembled by hand and returned by value. Over an AppContext, the user must already
 * exist: the session notifier opens the session and keeps it, and callers get a reference to the
 * one it holds.
 */
#include "support/sessions.h"

#include "support/database_test.h"

#include "core/database/app_database.h"
#include "core/providers/app_context.h"
#include "core/utils/ids.h"
#include "core/security/session_notifier.h"

#include <stdexcept>

AppSession seedSession(AppDatabase& database, const QString& roleName, const QSet<QString>& permissions)
{
    // The shop comes first: its row gives the organisation's id, which the user's row needs in
    // turn.
    const Establishment establishment = *database.establishments().findById(seedEstablishment(database));
    const Organization organization = *database.organizations().findById(establishment.organizationId);
    const User user = database.users().insertReturning(UsersCompanion::insert(
        newId(), organization.id, QStringLiteral("Awa Diallo"), QStringLiteral("awa"), QStringLiteral("$2b$12$hash")));
    return AppSession { .user = user,
                        .organization = organization,
                        .establishment = establishment,
                        .roleName = roleName,
                        .permissions = permissions,
                        .deviceId = newId(),
                        .deviceShortCode = QStringLiteral("P01") };
}

const AppSession& seedSession(AppContext& context, const QString& userId, const std::optional<QSet<QString>>& permissions)
{
    context.sessionNotifier().openFor(userId);
    if (permissions)
        return narrowSession(context, *permissions);
    return *context.sessionNotifier().session();
}

const AppSession& narrowSession(AppContext& context, const QSet<QString>& permissions)
{
    const std::optional<AppSession>& held = context.sessionNotifier().session();
    if (!held)
        throw std::logic_error("narrowSession needs a signed-in session");
    // The held session is const here, so a copy is changed and handed back through setSession();
    // the result is then read again from the holder.
    AppSession narrowed = *held;
    narrowed.permissions = permissions;
    context.sessionNotifier().setSession(std::move(narrowed));
    return *context.sessionNotifier().session();
}
