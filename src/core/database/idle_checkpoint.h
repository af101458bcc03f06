#pragma once

// Folds the write-ahead log back into the database file away from every sale.
//
// Design notes
//   - The connection turns the engine's automatic checkpoint off: left on, the commit that
//     crosses its threshold copies the log into the file inside that commit, and a checkout
//     would wait for it.
//   - Instead a PASSIVE checkpoint runs on a worker thread, never on the committing one, on a
//     connection of its own (CheckpointConnection), so that a sale never waits for one:
//       * when the program is idle: `idleDelayMs` after the last commit with no other commit
//         since (the delay restarts on every commit; it runs on the event loop of the thread
//         that built the connection, so a program without an event loop has no idle runs);
//       * the idle delay is long enough that a till selling every few seconds never sees one.
//         A checkpoint that folded the whole log makes the next commit start the log afresh, and
//         with full synchronisation that new log's header is flushed before the commit's own
//         flush: with 1.5 s of idle a sale every 2 s paid two flushes instead of the raw
//         writer's one, and the copy itself ran between every two sales. Thirty seconds leaves
//         the log to the bound while the till works and folds it at the first real pause
//         (readers meanwhile find the newer pages through the log's index);
//       * when the log has passed `boundedPages` pages after a commit, at most once every
//         `boundedIntervalMs` (one held back by that pace starts when it allows, on the same
//         event loop), so that a shop that never pauses still keeps a bounded log. One
//         per commit past the bound would run hundreds of times a minute under back-to-back
//         sales, each competing with the sales for the disk.
//   - PASSIVE never waits on a reader or writer.
//   - At most one checkpoint runs at a time; the destructor waits for a running one.

#include <QObject>
#include <QFuture>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

class QTimer;

class IdleCheckpoint final : public QObject
{
    Q_OBJECT

public:
    static constexpr int idleDelayMs = 30'000;
    static constexpr int boundedPages = 4000;  // about 16 MB with 4 KiB pages
    static constexpr int boundedIntervalMs = 1000;

    // `checkpoint` runs the checkpoint itself; `idleDelay` is the pause after the last commit
    // that starts one (shorter in tests).
    explicit IdleCheckpoint(std::function<void()> checkpoint, int idleDelay = idleDelayMs);
    ~IdleCheckpoint() override;

    // Called after each commit, from the committing thread, with the log's size in pages.
    void committed(int walPages);

    // Waits until no checkpoint is running (tests and closing).
    void waitForRunning();

private:
    void startOnWorker();

    std::function<void()> m_checkpoint;
    QTimer* m_idle = nullptr;
    QTimer* m_paced = nullptr;  // a log past its bound held back by the pace, taken once it allows
    std::mutex m_runningLock;  // guards m_running, set and waited for from several threads
    QFuture<void> m_running;
    std::atomic<bool> m_busy { false };
    // When the last checkpoint started (steady clock), none yet while empty; under m_runningLock.
    std::optional<std::chrono::steady_clock::time_point> m_lastStart;
};
