#pragma once

// Folds the write-ahead log back into the database file away from every sale.
//
// Design notes
//   - The connection turns the engine's automatic checkpoint off: left on, the commit that
//     crosses its threshold copies the log into the file inside that commit, and a checkout
//     would wait for it.
//   - Instead a PASSIVE checkpoint runs on a worker thread, never on the committing one:
//       * when the program is idle: `idleDelayMs` after the last commit with no other commit
//         since (the delay restarts on every commit; it runs on the event loop of the thread
//         that built the connection, so a program without an event loop has no idle runs);
//       * when the log passes `boundedPages` pages after a commit, at once, so that a shop
//         that never pauses still keeps a bounded log.
//   - The checkpoint takes the connection's lock like any statement, so it never runs inside a
//     transaction; PASSIVE never waits on a reader or writer of another process.
//   - At most one checkpoint runs at a time; the destructor waits for a running one.

#include <QObject>
#include <QFuture>

#include <atomic>
#include <functional>
#include <mutex>

class QTimer;

class IdleCheckpoint final : public QObject
{
    Q_OBJECT

public:
    static constexpr int idleDelayMs = 1500;
    static constexpr int boundedPages = 4000;  // about 16 MB with 4 KiB pages

    // `checkpoint` runs the checkpoint itself (under the connection's lock).
    explicit IdleCheckpoint(std::function<void()> checkpoint);
    ~IdleCheckpoint() override;

    // Called after each commit, from the committing thread, with the log's size in pages.
    void committed(int walPages);

    // Waits until no checkpoint is running (tests and closing).
    void waitForRunning();

private:
    void startOnWorker();

    std::function<void()> m_checkpoint;
    QTimer* m_idle = nullptr;
    std::mutex m_runningLock;  // guards m_running, set and waited for from several threads
    QFuture<void> m_running;
    std::atomic<bool> m_busy { false };
};
