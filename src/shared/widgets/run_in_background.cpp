#include "shared/widgets/run_in_background.h"

#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"

#include "core/database/statement_stop.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QThread>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <exception>
#include <memory>

namespace {

// The object name of the watchers of readings, found under an owner to stop them.
const QString readingName = QStringLiteral("backgroundReading");

// A child of the owner, so that the owner's destruction takes it along and no outcome is
// delivered to a screen that is gone; it waits for the work first, which may still be using the
// services the owner borrows (a reading is stopped before).
class BackgroundWatcher final : public QFutureWatcher<std::exception_ptr>
{
public:
    BackgroundWatcher(detail::BackgroundKind kind, QObject* owner)
        : QFutureWatcher(owner)
        , m_stoppable(kind == detail::BackgroundKind::reading)
    {
        if (m_stoppable)
            setObjectName(readingName);
    }

    ~BackgroundWatcher() override
    {
        stop();
        waitForFinished();
    }

    // Shared with the work, which may outlive the watcher's own reading of it.
    const std::shared_ptr<std::atomic<bool>>& stopped() const { return m_stopped; }
    void stop()
    {
        if (m_stoppable)
            *m_stopped = true;
    }

private:
    bool m_stoppable;
    std::shared_ptr<std::atomic<bool>> m_stopped = std::make_shared<std::atomic<bool>>(false);
};

} // namespace

void stopBackgroundReadings(QObject* owner)
{
    for (QObject* child : owner->findChildren<QObject*>(readingName))
        if (auto* watcher = dynamic_cast<BackgroundWatcher*>(child))
            watcher->stop();
}

void detail::startInBackground(QObject* owner, std::function<void()> work, std::function<void()> deliver,
                               BackgroundFailureHook onFailure, BackgroundKind kind)
{
    Q_ASSERT(owner);
    Q_ASSERT(owner->thread() == QThread::currentThread());
    auto* watcher = new BackgroundWatcher(kind, owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, owner, deliver = std::move(deliver), onFailure = std::move(onFailure)] {
                         const std::exception_ptr failure = watcher->result();
                         // The work is over: the watcher leaves the owner, so that a callback
                         // deleting the owner does not delete the watcher inside its own signal.
                         watcher->setParent(nullptr);
                         watcher->deleteLater();
                         // A stopped reading's outcome (often its interruption) is nobody's.
                         if (*watcher->stopped())
                             return;
                         if (!failure) {
                             deliver();
                             return;
                         }
                         const QString text = guardedFailureText(failure);
                         if (onFailure)
                             onFailure(text);
                         else if (auto* place = qobject_cast<QWidget*>(owner))
                             showNotice(place, text, { .kind = NoticeKind::error });
                         else
                             qWarning().noquote() << "A background failure had nowhere to show:" << text;
                     });
    watcher->setFuture(QtConcurrent::run([work = std::move(work), stopped = watcher->stopped()]() -> std::exception_ptr {
        try {
            const StatementStop stop(*stopped);
            work();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    }));
}
