/*
 * Holds the session in memory; the sign-in operations build the new session first and then pass it
 * to setSession, so one that throws changes nothing.
 */
#include "features/auth/application/session_notifier.h"

#include "features/auth/data/auth_service.h"
#include "features/establishments/establishment_service.h"

SessionNotifier::SessionNotifier(AuthService& auth, EstablishmentService& shops, QObject* parent)
    : QObject(parent)
    , m_auth(auth)
    , m_shops(shops)
{
}

void SessionNotifier::switchTo(const QString& establishmentId)
{
    if (!m_session)
        return;
    AppSession next = m_auth.buildSession(m_session->user.id, establishmentId);
    m_shops.setDeviceEstablishment(m_session->deviceId, establishmentId);
    setSession(std::move(next));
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
    // Skipped for an empty session, which is how the previous one survives logout.
    if (session)
        m_lastSession = session;
    // Both fields are set before the signal, so its slots read the new state.
    m_session = std::move(session);
    emit sessionChanged();
}
