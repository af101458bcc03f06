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

#include <optional>

class AuthService;

class SessionNotifier final : public QObject
{
    Q_OBJECT

public:
    // `auth` is borrowed and must outlive the holder.
    explicit SessionNotifier(AuthService& auth, QObject* parent = nullptr);

    // The current session, or none.
    const std::optional<AppSession>& session() const { return m_session; }
    // The last session set, kept after logout; none until a first session opens.
    const std::optional<AppSession>& lastSession() const { return m_lastSession; }

    // Signs in through AuthService::login and holds the session. Its refusals reach the caller
    // unchanged.
    void login(const QString& identifier, const QString& password);
    // Holds the session of `userId` built without password or audit (right after the first-run
    // set-up). The refusals of AuthService::buildSession reach the caller unchanged.
    void openFor(const QString& userId);
    // Back to no session.
    void logout();

    // Replaces the state: for the holder's own operations and for a flow that built the session
    // elsewhere (the login run on a worker thread, the switch to another shop).
    void setSession(std::optional<AppSession> session);

signals:
    void sessionChanged();

private:
    AuthService& m_auth;
    std::optional<AppSession> m_session;
    std::optional<AppSession> m_lastSession;
};
