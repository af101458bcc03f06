#pragma once

// The signed-in session as the salon's screens read it for display (money, rights): null when
// nobody is signed in, so a screen can still be drawn. Operations take requireSession().

#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/security/session_notifier.h"

inline const AppSession* signedInSession(AppContext& context)
{
    const std::optional<AppSession>& session = context.sessionNotifier().session();
    return session ? &*session : nullptr;
}

// True when someone is signed in with `permission`.
inline bool sessionCan(AppContext& context, const QString& permission)
{
    const AppSession* session = signedInSession(context);
    return session && session->can(permission);
}
