#pragma once

// The one holder through which the screens and the automatic timer drive synchronisation: a run
// `firstDelay` (20 s) after `build`, then every `period` (300 s) counted from that same moment,
// each completed by the exchange of attachment files and the automatic online backup.
//
// States
//   no state      before build;
//   idle          running false: config and pending as last read, the last result and message;
//   running       from the start of syncNow until its outcome reloads the state.
//   build → idle; syncNow: idle → running → idle (a fresh read with the result and message, or
//   the refusal's message); reload: config and pending read again, everything else kept.
//
// Threads. The run goes through the shared background runner (the engine and the online storage
// on a worker); the state changes only on the interface thread, announced by `stateChanged`.
// The engine's own running flag keeps two runs apart whoever starts them.
//
// Texts. The summary and the suffix are shown as they stand in both interface languages.

#include "features/sync/application/sync_state.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

class CloudService;
class SyncService;

// When the automatic runs happen: the first `firstDelay` after build, then every `period`.
struct SyncIntervals {
    std::chrono::milliseconds firstDelay = std::chrono::seconds(20);
    std::chrono::milliseconds period = std::chrono::seconds(300);
};

class SyncController final : public QObject
{
    Q_OBJECT

public:
    struct Sources {
        SyncService& sync;
        CloudService& cloud;
        // Whether someone is signed in now.
        std::function<bool()> signedIn;
        // The conflicts open on this computer now, as the conflicts tab counts them; without it a
        // run's text counts the conflicts of that run alone.
        std::function<int()> openConflicts = {};
    };
    using Intervals = SyncIntervals;

    SyncController(Sources sources, Intervals intervals = {}, QObject* parent = nullptr);

    // Cancels the timers of an earlier build, starts the one-shot and the periodic timer, and sets
    // the state to a fresh read (running false).
    void build();

    const std::optional<SyncState>& state() const { return m_state; }

    // The timers' action: starts a silent run only when the state exists and is not running, the
    // engine is not running, the settings hold a non-empty token and someone is signed in.
    void runAuto();

    // What a run reports when it ends: its result, or nothing after a refusal, with the refusal's
    // text (or the unexpected failure's) for a manual run to show.
    using Done = std::function<void(const std::optional<SyncResult>& result, const QString& failure)>;
    // One run: running set and the message cleared at once; on the worker the engine's run, then
    // the file exchange and the automatic backup (the suffix below); back here a fresh read with
    // the result and the run's text (runMessage). A run that moved nothing (no count, no suffix)
    // after one that did keeps that run's result, time and text: the timer's keeps them as they
    // are, one by hand says there is nothing new since. A refusal sets the fresh read's message
    // to its text; any other failure leaves no message. `done` (when given) runs after the state
    // changed.
    //
    // Suffix, starting empty: when files sent + received >= 1, " · <sent> pièce(s) jointe(s)
    // envoyée(s), <received> reçue(s)"; when the exchange had errors, " · pièces jointes : " and
    // the first; when an automatic backup was made, " · sauvegarde en ligne effectuée"; when either
    // step failed, " · stockage en ligne : " and its text, the rest skipped.
    void syncNow(bool silent = false, Done done = {});

    // Link and unlink through the engine (their refusals propagate), then reload.
    void connect(const QString& email, const QString& password, const QString& address);
    void disconnect();

    // Reads config and pending again; running, the last result and the message stay.
    void reload();

    // The suffix of the online storage's step, from its outcomes (see syncNow).
    static QString storageSuffix(int filesSent, int filesReceived, const QStringList& fileErrors, bool backupMade,
                                 const std::optional<QString>& failure);

    // Automatic runs failed one after the other since the last run that went through.
    int automaticFailures() const { return m_automaticFailures; }
    static constexpr int failuresBeforeNotice = 3;

signals:
    void stateChanged();
    // Once, when the third automatic run in a row has failed: the notice to show, with the
    // failure's reason. Said again only after a run has gone through.
    void repeatedFailure(const QString& notice);

private:
    SyncState _load() const;
    void setState(SyncState state);
    // The text of a run that went through: "Synchronisation automatique de HH:mm : <summary>"
    // for the timer's; for a run by hand its summary, or, when it found nothing left just after
    // a run that did something, that run's time and summary. The summary counts the conflicts
    // open now (those of the conflicts tab), not only the run's.
    QString runMessage(const SyncResult& result, const QString& suffix, bool automatic, const QDateTime& at) const;
    // `result`'s summary with the conflicts open now.
    QString summaryOf(const SyncResult& result) const;
    static bool moved(const SyncResult& result) { return result.sent + result.received + result.conflicts + result.failed > 0; }
    // Counts an automatic run's outcome; emits repeatedFailure at the third failure in a row.
    void countAutomatic(bool failed, const QString& reason);

    SyncService& m_sync;
    CloudService& m_cloud;
    std::function<bool()> m_signedIn;
    std::function<int()> m_openConflicts;
    Intervals m_intervals;
    QTimer m_first;
    QTimer m_periodic;
    std::optional<SyncState> m_state;
    // The text of the run whose result the state keeps.
    QString m_resultMessage;
    int m_automaticFailures = 0;
};
