#pragma once

// The one holder of the update state for the run: it checks for a newer version 30 s after it
// is built and then once a day (both silently), and drives the installation. The screens (the
// chip of the top bar, the settings card, the dialog) show its state and call check() and
// install(); it is built when the shell is first shown after sign-in and lives for the rest of
// the run.
//
// The network work runs on a worker thread through the shared background runner; the state
// lives and changes on the interface thread only. The flags `checking` and `downloading` are
// tested and set before any work starts, so a timer firing during a manual check, a second
// press or a check during an installation does nothing.
//
// Failures never reach the notices: a manual check shows "Vérification impossible : " and the
// reason; an automatic one clears the message; the release found earlier stays either way.

#include "features/updates/data/update_service.h"
#include "features/updates/domain/update_state.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// When the automatic checks run, counted from the controller's building (tests shorten them).
struct UpdateCheckTiming {
    std::chrono::milliseconds firstCheck = std::chrono::seconds(30);
    std::chrono::milliseconds period = std::chrono::seconds(86'400);
};

class UpdateController final : public QObject
{
    Q_OBJECT

public:
    // The server address to ask (the computer's account server, or the product's).
    using AddressSource = std::function<QString()>;

    // Starts both timers now. The service must outlive the controller.
    UpdateController(const UpdateService& service, AddressSource serverAddress, UpdateCheckTiming timing = {},
                     QObject* parent = nullptr);

    const UpdateState& state() const noexcept { return m_state; }
    // The running program's version, as compared and shown.
    const QString& version() const { return m_service.version(); }

    // Asks the server for a newer version, unless a check or an installation is running.
    //   success: the release found (or none, with "OStrel {a} est à jour."), checkedAt now;
    //   failure: silent, no message; else "Vérification impossible : " and the reason.
    void check(bool silent = false);

    // Downloads, verifies and starts the installer of the release found, unless there is none
    // or an installation is running; on success the program ends. A failure sets its message
    // and keeps the release, so the user can try again.
    void install();

signals:
    void stateChanged();

private:
    void setState(const UpdateStateChange& change);
    void reportProgress(std::optional<double> fraction);

    const UpdateService& m_service;
    AddressSource m_serverAddress;
    UpdateState m_state;
    QTimer m_firstCheck;
    QTimer m_periodicCheck;
};
