/*
 * Holds the current session and announces its changes. Sign-in, opening by user, switching
 * establishment and logout all end in setSession, which stores the value before emitting
 * sessionChanged. If a source throws, setSession is not reached and the current session stays.
 */
#include "core/security/session_notifier.h"

SessionNotifier::SessionNotifier(Sources sources, QObject* parent)
    : QObject(parent)
    , m_sources(std::move(sources))
{
}

void SessionNotifier::switchTo(const QString& establishmentId)
{
    if (!m_session)
        return;
    // Built before the choice is recorded, so a build that throws records nothing.
    AppSession next = m_sources.build(m_session->user.id, establishmentId);
    m_sources.recordShop(m_session->deviceId, establishmentId);
    setSession(std::move(next));
}

void SessionNotifier::login(const QString& identifier, const QString& password)
{
    setSession(m_sources.login(identifier, password));
}

void SessionNotifier::openFor(const QString& userId)
{
    setSession(m_sources.build(userId, std::nullopt));
}

void SessionNotifier::logout()
{
    setSession(std::nullopt);
}

void SessionNotifier::setSession(std::optional<AppSession> session)
{
    // Copied before the move below takes the contents. Logout skips this, so m_lastSession still
    // holds the session that ended.
    if (session)
        m_lastSession = session;
    m_session = std::move(session);
    emit sessionChanged();
}
