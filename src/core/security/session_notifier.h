#pragma once

// The session holder: the one place that knows who is signed in on this computer for the run.
// Screens read the current session from it and follow `sessionChanged`; the router guard sends
// the user to the login screen while there is none.
//
// States:  no session --login / openFor--> session --logout--> no session
//          (a second login, or the switch to another shop, replaces an open session)
//
// Invariants
//   (1) `lastSession` is the last session that was set; logout does not clear it, so screens
//       still closing after a logout can finish with it.
//   (2) A refused login or openFor leaves the state and `lastSession` as they were and emits
//       nothing.
//   (3) Every change of the state emits `sessionChanged` once, also when it becomes none.
//   (4) Nothing of the session is written to disk.
//
// Lives on the UI thread.

#include "core/security/app_session.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class SessionNotifier final : public QObject
{
    Q_OBJECT

public:
    // What the holder asks of the account and shop services; the composition root fills it.
    // Each function raises the service's own refusals.
    struct Sources {
        // Checks the identifier and password and builds the session (AuthService::login).
        std::function<AppSession(const QString& identifier, const QString& password)> login;
        // The session of a user, in the given shop or the computer's (AuthService::buildSession).
        std::function<AppSession(const QString& userId, const std::optional<QString>& establishmentId)> build;
        // Records the shop this computer works for (EstablishmentService::setDeviceEstablishment).
        std::function<void(const QString& deviceId, const QString& establishmentId)> recordShop;
    };

    explicit SessionNotifier(Sources sources, QObject* parent = nullptr);

    // The current session, or none.
    const std::optional<AppSession>& session() const { return m_session; }
    // The last session set, kept after logout; none until a first session opens.
    const std::optional<AppSession>& lastSession() const { return m_lastSession; }

    // Signs in through the login source and holds the session. Its refusals reach the caller
    // unchanged.
    void login(const QString& identifier, const QString& password);
    // Holds the session of `userId` built without password or audit (right after the first-run
    // set-up). The refusals of the build source reach the caller unchanged.
    void openFor(const QString& userId);
    // Back to no session.
    void logout();
    // Works for another shop: the session is built again for the same user in that shop, then
    // the computer records the shop, then the holder takes the new session. Does nothing without
    // a session; a refusal ("Accès refusé à cet établissement.") changes nothing.
    void switchTo(const QString& establishmentId);

    // Replaces the state: for the holder's own operations and for a flow that built the session
    // elsewhere (the login run on a worker thread, the switch to another shop).
    void setSession(std::optional<AppSession> session);

signals:
    void sessionChanged();

private:
    Sources m_sources;
    std::optional<AppSession> m_session;
    std::optional<AppSession> m_lastSession;
};
