#include "core/database/idle_checkpoint.h"

#include <QMetaObject>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

IdleCheckpoint::IdleCheckpoint(std::function<void()> checkpoint, int idleDelay)
    : m_checkpoint(std::move(checkpoint))
    , m_idle(new QTimer(this))
    , m_paced(new QTimer(this))
{
    m_idle->setSingleShot(true);
    m_idle->setInterval(idleDelay);
    connect(m_idle, &QTimer::timeout, this, &IdleCheckpoint::startOnWorker);
    m_paced->setSingleShot(true);
    connect(m_paced, &QTimer::timeout, this, &IdleCheckpoint::startOnWorker);
}

IdleCheckpoint::~IdleCheckpoint()
{
    waitForRunning();
}

void IdleCheckpoint::committed(int walPages)
{
    // The timer belongs to this object's thread: restarted there, whichever thread committed.
    QMetaObject::invokeMethod(m_idle, qOverload<>(&QTimer::start), Qt::AutoConnection);
    if (walPages < boundedPages)
        return;
    {
        std::lock_guard guard(m_runningLock);
        const auto sinceLast = m_lastStart ? std::chrono::steady_clock::now() - *m_lastStart
                                           : std::chrono::steady_clock::duration::max();
        if (sinceLast < std::chrono::milliseconds(boundedIntervalMs)) {
            // Too soon after the last one: the log is taken once the second is over, by the next
            // commit past the bound or, when none comes, by this timer.
            const auto left = std::chrono::milliseconds(boundedIntervalMs)
                              - std::chrono::duration_cast<std::chrono::milliseconds>(sinceLast);
            QMetaObject::invokeMethod(m_paced, [timer = m_paced, left] {
                if (!timer->isActive())
                    timer->start(int(left.count()) + 1);
            }, Qt::AutoConnection);
            return;
        }
    }
    startOnWorker();
}

void IdleCheckpoint::waitForRunning()
{
    QFuture<void> running;
    {
        std::lock_guard guard(m_runningLock);
        running = m_running;
    }
    if (running.isValid())
        running.waitForFinished();
}

void IdleCheckpoint::startOnWorker()
{
    bool idle = false;
    if (!m_busy.compare_exchange_strong(idle, true))
        return;  // one is already running; the next commit asks again
    std::lock_guard guard(m_runningLock);
    m_lastStart = std::chrono::steady_clock::now();
    m_running = QtConcurrent::run([this] {
        try {
            m_checkpoint();
        } catch (...) {
            // A failed checkpoint leaves the log as it was; the next one takes it.
        }
        m_busy = false;
    });
}
