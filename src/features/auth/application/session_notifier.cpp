#include "features/auth/application/session_notifier.h"

#include "features/auth/data/auth_service.h"

SessionNotifier::SessionNotifier(AuthService& auth, QObject* parent)
    : QObject(parent)
    , m_auth(auth)
{
}

void SessionNotifier::login(const QString& identifier, const QString& password)
{
    setSession(m_auth.login(identifier, password));
}

void SessionNotifier::openFor(const QString& userId)
{
    setSession(m_auth.buildSession(userId));
}

void SessionNotifier::logout()
{
    setSession(std::nullopt);
}

void SessionNotifier::setSession(std::optional<AppSession> session)
{
    if (session)
        m_lastSession = session;
    m_session = std::move(session);
    emit sessionChanged();
}
