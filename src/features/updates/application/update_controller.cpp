/*
 * Runs the two update jobs, asking for a release and fetching its installer, on a worker and turns
 * their results into state changes. Each job tests the busy flags, sets its own through
 * setState(), then hands runInBackground() two functions: one that works with the service and
 * returns an Outcome, one that receives it and writes the state. Exceptions become text before
 * leaving the worker. The release stored by a successful check() is what install() starts from.
 */
#include "features/updates/application/update_controller.h"

#include "features/updates/domain/update_exception.h"

#include "core/i18n/translation.h"
#include "core/synchronization/sync_api_exception.h"
#include "shared/widgets/run_in_background.h"

#include <QDateTime>

#include <cmath>
#include <exception>
#include <memory>

namespace {

// What a worker brings back: the value, or the reason of its failure as it is shown.
template <typename Value>
struct Outcome {
    // A worker fills one of the two. For a check the value is itself an optional: set but holding
    // nothing means the server answered and no newer version exists, which is not a failure.
    std::optional<Value> value;
    std::optional<QString> failure;
};

// Rethrows the stored exception to choose its text by type, so `failure` must hold one.
// UpdateException derives from std::runtime_error, hence its place before the general handler; "?"
// is left for a thrown object outside std::exception.
QString reasonOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const UpdateException& refusal) {
        return refusal.message();
    } catch (const SyncApiException& refusal) {
        return refusal.message();
    } catch (const std::exception& other) {
        return QString::fromStdString(other.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}

} // namespace

UpdateController::UpdateController(const UpdateService& service, AddressSource serverAddress, UpdateCheckTiming timing,
                                   QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_serverAddress(std::move(serverAddress))
{
    // Without this the first timer would repeat at its short interval, as the periodic one does.
    // Both count from here, so with the defaults the checks fall at 30 s, 24 h, 48 h; a tick that
    // finds the controller busy is dropped, not postponed.
    m_firstCheck.setSingleShot(true);
    m_firstCheck.setInterval(timing.firstCheck);
    m_periodicCheck.setInterval(timing.period);
    connect(&m_firstCheck, &QTimer::timeout, this, [this] { check(true); });
    connect(&m_periodicCheck, &QTimer::timeout, this, [this] { check(true); });
    m_firstCheck.start();
    m_periodicCheck.start();
}

void UpdateController::setState(const UpdateStateChange& change)
{
    // The new state is in place before the signal, so a slot that reads state() sees the change.
    // Progress and message vanish unless `change` names them.
    m_state = m_state.copy(change);
    emit stateChanged();
}

void UpdateController::check(bool silent)
{
    if (m_state.checking || m_state.downloading)
        return;
    setState({ .checking = true });

    // The worker gets the service and a copy of the address, not the controller; the address
    // source is called here, on the caller's thread, at each check.
    const UpdateService& service = m_service;
    const QString address = m_serverAddress();
    runInBackground(
        this,
        [&service, address]() -> Outcome<std::optional<AppRelease>> {
            try {
                return { .value = service.check(address) };
            } catch (...) {
                return { .failure = reasonOf(std::current_exception()) };
            }
        },
        [this, silent](const Outcome<std::optional<AppRelease>>& outcome) {
            if (outcome.failure) {
                // The release of an earlier check stays: copy() keeps it when none is given.
                setState({ .checking = false,
                           .message = silent ? std::nullopt
                                             : std::optional(QStringLiteral("Vérification impossible : ") + *outcome.failure) });
                return;
            }
            // Reading the value is valid because the failure was ruled out above.
            const std::optional<AppRelease>& release = *outcome.value;
            // A null release alone would make copy() keep the earlier one, so clearRelease is
            // raised when the server offers nothing newer. checkedAt moves only here, not after a
            // failure.
            setState({ .release = release,
                       .checking = false,
                       .message = release ? std::nullopt
                                          : std::optional(::tr(QStringLiteral("OStrel {a} est à jour."),
                                                             { { QStringLiteral("a"), version() } })),
                       .checkedAt = QDateTime::currentDateTime(),
                       .clearRelease = !release });
        });
}

void UpdateController::reportProgress(std::optional<double> fraction)
{
    // Only while the transfer runs: once verified, the state carries its message.
    if (m_state.downloading && !m_state.message)
        setState({ .downloading = true, .progress = fraction });
}

void UpdateController::install()
{
    if (!m_state.release || m_state.downloading || m_state.checking)
        return;
    // A copy, since setState() replaces m_state while the worker still needs the release.
    const AppRelease release = *m_state.release;
    setState({ .downloading = true, .progress = 0.0 });

    // Called on the worker after each chunk: only a change of the whole percentage (or the
    // first unknown share) is carried to the interface thread, so a large installer does not
    // flood it.
    auto lastPercent = std::make_shared<int>(-1);
    UpdateProgress progress = [this, lastPercent](std::optional<double> fraction) {
        // 0.426 and 0.429 both give 42, so the second is dropped. The unknown size gives -2,
        // distinct from the starting -1, so it is reported once and then held back until a share
        // is known.
        const int percent = fraction ? int(std::floor(*fraction * 100.0)) : -2;
        if (percent == *lastPercent)
            return;
        *lastPercent = percent;
        // Queued because this runs on the worker: the state is touched later, by the controller's
        // own thread.
        QMetaObject::invokeMethod(this, [this, fraction] { reportProgress(fraction); }, Qt::QueuedConnection);
    };

    const UpdateService& service = m_service;
    runInBackground(
        this,
        [&service, release, progress]() -> Outcome<VerifiedInstaller> {
            try {
                return { .value = service.download(release, progress) };
            } catch (...) {
                return { .failure = reasonOf(std::current_exception()) };
            }
        },
        [this, release](const Outcome<VerifiedInstaller>& outcome) {
            if (outcome.failure) {
                // Progress is not named and so is cleared; the release stays for another try.
                setState({ .downloading = false, .message = outcome.failure });
                return;
            }
            // `downloading` stays true while the installer starts, which keeps check() and
            // install() shut, and the message makes reportProgress() ignore late reports.
            setState({ .downloading = true,
                       .progress = 1.0,
                       .message = QStringLiteral("Installation de OStrel ") + release.version + QStringLiteral("…") });
            try {
                m_service.install(*outcome.value);
            } catch (...) {
                setState({ .downloading = false, .message = reasonOf(std::current_exception()) });
            }
        });
}
