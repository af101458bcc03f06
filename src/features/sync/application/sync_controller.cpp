/*
 * Runs synchronisation on a worker and turns each outcome into one state for the screens. The
 * timers go through runAuto(), which filters and then calls syncNow(true); a run by hand calls
 * syncNow() directly. The worker hands back a RunOutcome, and the callbacks on the interface
 * thread build the new state from a fresh read. Every change of state passes through setState(),
 * which announces it. The last result kept in m_state, together with m_resultMessage, decides what
 * a run that moved nothing will show.
 */
#include "features/sync/application/sync_controller.h"

#include "features/backup/data/cloud_service.h"

#include "core/errors/failure_text.h"
#include "core/errors/failures.h"
#include "core/i18n/translation.h"
#include "core/synchronization/sync_api_exception.h"
#include "core/synchronization/sync_service.h"
#include "shared/widgets/run_in_background.h"

namespace {

// What a run brings back from the worker: the result and the storage's suffix, or a refusal.
struct RunOutcome {
    // Empty after a refusal; the interface side tests this and not the refusal's text.
    std::optional<SyncResult> result;
    QString suffix;
    QString refusal;
};

} // namespace

SyncController::SyncController(Sources sources, Intervals intervals, QObject* parent)
    : QObject(parent)
    , m_sync(sources.sync)
    , m_cloud(sources.cloud)
    , m_signedIn(std::move(sources.signedIn))
    , m_openConflicts(std::move(sources.openConflicts))
    , m_intervals(intervals)
{
    m_first.setSingleShot(true);
    // Precise: a coarse timer may fire a little early, before the promised delay.
    m_first.setTimerType(Qt::PreciseTimer);
    m_periodic.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_first, &QTimer::timeout, this, &SyncController::runAuto);
    QObject::connect(&m_periodic, &QTimer::timeout, this, &SyncController::runAuto);
}

// Both timers count from this call, so with the default intervals runs are tried at 20 s, 300 s,
// 600 s and so on. The state is replaced whole, which drops an earlier result and message.
void SyncController::build()
{
    m_first.stop();
    m_periodic.stop();
    m_periodic.start(int(m_intervals.period.count()));
    m_first.start(int(m_intervals.firstDelay.count()));
    setState(_load());
}

// Leaves the result, time and message at their defaults; a caller that wants to keep them must
// carry them over with copyWith.
SyncState SyncController::_load() const
{
    SyncState state;
    state.config = m_sync.config();
    state.pending = m_sync.pendingCount();
    return state;
}

void SyncController::setState(SyncState state)
{
    // Stored before the signal, so a slot that calls state() sees the new value.
    m_state = std::move(state);
    emit stateChanged();
}

// A tick that fails a test is dropped, not queued; the next try is the next tick. The engine is
// asked as well as the state, because a run may have been started elsewhere. An empty signedIn
// function counts as nobody signed in.
void SyncController::runAuto()
{
    if (!m_state || m_state->running || m_sync.isRunning())
        return;
    if (!m_sync.config().connected() || !m_signedIn || !m_signedIn())
        return;
    syncNow(true);
}

// Each piece brings its own separator, so the whole can be appended straight to a summary: 2 sent,
// 1 received and a backup give " · 2 pièce(s) jointe(s) envoyée(s), 1 reçue(s) · sauvegarde en
// ligne effectuée". An empty suffix tells syncNow() that the storage step has nothing to report.
QString SyncController::storageSuffix(int filesSent, int filesReceived, const QStringList& fileErrors, bool backupMade,
                                      const std::optional<QString>& failure)
{
    QString suffix;
    if (filesSent + filesReceived >= 1)
        suffix += QStringLiteral(" · %1 pièce(s) jointe(s) envoyée(s), %2 reçue(s)").arg(filesSent).arg(filesReceived);
    if (!fileErrors.isEmpty())
        suffix += QStringLiteral(" · pièces jointes : ") + fileErrors.front();
    if (backupMade)
        suffix += QStringLiteral(" · sauvegarde en ligne effectuée");
    if (failure)
        suffix += QStringLiteral(" · stockage en ligne : ") + *failure;
    return suffix;
}

void SyncController::syncNow(bool silent, Done done)
{
    setState((m_state ? *m_state : _load()).copyWith({ .running = true, .clearMessage = true }));
    // Taken as references so that the worker's function does not capture the controller; both
    // services must outlive the run.
    SyncService& sync = m_sync;
    CloudService& cloud = m_cloud;
    runInBackground(
        this,
        [&sync, &cloud] {
            RunOutcome outcome;
            // Only a business refusal is turned into an outcome here, and it skips the storage
            // step. Any other exception leaves the function and ends in the failure callback
            // below.
            try {
                outcome.result = sync.syncNow();
            } catch (const BusinessException& refusal) {
                outcome.refusal = refusal.message();
                return outcome;
            }
            FileSyncResult files;
            bool backupMade = false;
            std::optional<QString> failure;
            // A failure here does not discard the engine's result; it only adds to the suffix. If
            // the backup throws after the files were exchanged, their counts are still reported.
            try {
                files = cloud.syncFiles();
                backupMade = cloud.autoBackupIfDue();
            } catch (const SyncApiException& error) {
                failure = error.message();
            } catch (...) {
                failure = failureText(std::current_exception());
            }
            outcome.suffix = storageSuffix(files.sent, files.received, files.errors, backupMade, failure);
            return outcome;
        },
        [this, silent, done](const RunOutcome& outcome) {
            if (!outcome.result) {
                // Built on a fresh read, so the earlier result goes too, and a later run by hand
                // has none to refer to.
                setState(_load().copyWith({ .message = outcome.refusal }));
                if (silent)
                    countAutomatic(true, outcome.refusal);
                if (done)
                    done(std::nullopt, silent ? QString() : outcome.refusal);
                return;
            }
            const QDateTime now = QDateTime::currentDateTime();
            // Must come before setState(), because runMessage() compares with the earlier result
            // still held in m_state.
            const QString message = runMessage(*outcome.result, outcome.suffix, silent, now);
            // For example, a run at 10:00 sent 3 items and the one at 10:05 moves nothing: the
            // 10:00 figures stay. A non-empty suffix is enough to replace them.
            const bool keptBefore = !moved(*outcome.result) && outcome.suffix.isEmpty() && m_state && m_state->lastResult
                                    && m_state->lastResultAt && moved(*m_state->lastResult);
            if (keptBefore)
                // The figures of the run that moved something stay; the timer's adds nothing to them.
                setState(_load().copyWith({ .lastResult = m_state->lastResult,
                                            .lastResultAt = m_state->lastResultAt,
                                            .lastResultAutomatic = m_state->lastResultAutomatic,
                                            .message = silent ? m_resultMessage : message }));
            else {
                // Set in this branch only, so after a "rien de nouveau" text the timer's next
                // empty run puts back the text of the run that did the work.
                m_resultMessage = message;
                setState(_load().copyWith(
                    { .lastResult = outcome.result, .lastResultAt = now, .lastResultAutomatic = silent, .message = message }));
            }
            // A run by hand that goes through also ends the series of automatic failures.
            countAutomatic(false, {});
            if (done)
                done(outcome.result, QString());
        },
        [this, silent, done](const QString& failure) {
            // The fresh read is what clears the running flag here.
            setState(_load());
            if (silent)
                countAutomatic(true, failure);
            if (done)
                done(std::nullopt, failure);
        });
}

// Works on a copy so that the stored result keeps its own conflict count, which moved() tests. A
// run with no conflict while 2 are open shows 2, yet still counts as having moved nothing.
QString SyncController::summaryOf(const SyncResult& result) const
{
    if (!m_openConflicts)
        return result.summary();
    SyncResult shown = result;
    shown.conflicts = m_openConflicts();
    return shown.summary();
}

QString SyncController::runMessage(const SyncResult& result, const QString& suffix, bool automatic, const QDateTime& at) const
{
    const QString summary = summaryOf(result) + suffix;
    const auto hour = [](const QDateTime& moment) { return moment.toLocalTime().toString(QStringLiteral("HH:mm")); };
    if (automatic)
        return ::tr(QStringLiteral("Synchronisation automatique de {a} : {b}"),
                    { { QStringLiteral("a"), hour(at) }, { QStringLiteral("b"), summary } });
    // A run by hand just after another finds nothing left: what was done is the other's.
    if (!moved(result) && m_state && m_state->lastResult && m_state->lastResultAt && moved(*m_state->lastResult)) {
        // The earlier run's summary is made again now, so it shows the conflicts open at this
        // moment.
        const QString before = summaryOf(*m_state->lastResult);
        const QString a = hour(*m_state->lastResultAt);
        return (m_state->lastResultAutomatic
                    ? ::tr(QStringLiteral("rien de nouveau depuis la synchronisation automatique de {a}, qui a fait : {b}"),
                           { { QStringLiteral("a"), a }, { QStringLiteral("b"), before } })
                    : ::tr(QStringLiteral("rien de nouveau depuis la synchronisation de {a}, qui a fait : {b}"),
                           { { QStringLiteral("a"), a }, { QStringLiteral("b"), before } }))
               + suffix;
    }
    return summary;
}

void SyncController::countAutomatic(bool failed, const QString& reason)
{
    if (!failed) {
        m_automaticFailures = 0;
        return;
    }
    // Compared for equality, so failures 1 and 2 are silent, the third emits, and the fourth and
    // later stay silent until a success resets the count.
    if (++m_automaticFailures != failuresBeforeNotice)
        return;
    emit repeatedFailure(::tr(QStringLiteral("La synchronisation automatique a échoué {a} fois de suite : {b}"),
                            { { QStringLiteral("a"), QString::number(failuresBeforeNotice) }, { QStringLiteral("b"), reason } }));
}

// This name hides QObject::connect inside the class, which is why the constructor spells out
// QObject::. If the engine throws, reload() is skipped and the state stays as it was.
void SyncController::connect(const QString& email, const QString& password, const QString& address)
{
    m_sync.connect(email, password, address);
    reload();
}

void SyncController::disconnect()
{
    m_sync.disconnect();
    reload();
}

// Before build() there is nothing to keep, so the fresh read becomes the state. Later the running
// flag is carried over, so a reload during a run does not make it look finished.
void SyncController::reload()
{
    const SyncState fresh = _load();
    if (!m_state) {
        setState(fresh);
        return;
    }
    setState(m_state->copyWith({ .config = fresh.config, .pending = fresh.pending }));
}
