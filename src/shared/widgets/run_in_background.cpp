#include "shared/widgets/run_in_background.h"

#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QThread>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

// A child of the owner, so that the owner's destruction takes it along and no outcome is
// delivered to a screen that is gone; it waits for the work first, which may still be using the
// services the owner borrows.
class BackgroundWatcher final : public QFutureWatcher<std::exception_ptr>
{
public:
    using QFutureWatcher::QFutureWatcher;

    ~BackgroundWatcher() override { waitForFinished(); }
};

} // namespace

void detail::startInBackground(QObject* owner, std::function<void()> work, std::function<void()> deliver,
                               BackgroundFailureHook onFailure)
{
    Q_ASSERT(owner);
    Q_ASSERT(owner->thread() == QThread::currentThread());
    auto* watcher = new BackgroundWatcher(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, owner, deliver = std::move(deliver), onFailure = std::move(onFailure)] {
                         const std::exception_ptr failure = watcher->result();
                         // The work is over: the watcher leaves the owner, so that a callback
                         // deleting the owner does not delete the watcher inside its own signal.
                         watcher->setParent(nullptr);
                         watcher->deleteLater();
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
    watcher->setFuture(QtConcurrent::run([work = std::move(work)]() -> std::exception_ptr {
        try {
            work();
            return nullptr;
        } catch (...) {
            return std::current_exception();
        }
    }));
}
