/*
 * Filters the events of the whole application for a short while after arm(), and swallows presses
 * and touches that reach the guarded widget too early. Moves, presses and touch starts go through
 * stillArmed(), which also ends the arming. A swallowed press or touch sets a flag so that the
 * rest of its sequence is swallowed too, and the filter outlives the arming while such a flag is
 * set.
 */
#include "features/restaurant/presentation/widgets/pointer_guard.h"

#include "core/utils/clock.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>

#include <algorithm>

PointerGuard::PointerGuard(QWidget* guarded)
    : QObject(guarded)
    , m_guarded(guarded)
{
}

PointerGuard::~PointerGuard() { stopWatching(); }

qint64 PointerGuard::settleMs() { return std::max(400, QApplication::doubleClickInterval()); }

void PointerGuard::arm()
{
    m_at = QCursor::pos();
    m_armedAt = SystemClock().steadyMSecs();
    m_armed = true;
    // Arming again while watching only restarts the place and the time; the filter is installed
    // once.
    if (!m_watching) {
        qApp->installEventFilter(this);
        m_watching = true;
    }
}

void PointerGuard::disarm()
{
    m_armed = false;
    // A swallowed press still owes its release: removing the filter now would deliver a release
    // without its press.
    if (!m_dropRelease && !m_dropTouch)
        stopWatching();
}

void PointerGuard::stopWatching()
{
    // qApp is null once the application object is gone, which the destructor may meet.
    if (m_watching && qApp)
        qApp->removeEventFilter(this);
    m_watching = false;
}

bool PointerGuard::inside(QObject* watched) const
{
    // An application filter also sees objects that are not widgets, such as windows; the cast
    // turns them away.
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && m_guarded && (widget == m_guarded || m_guarded->isAncestorOf(widget));
}

// Whether a pointer at `at` (global) still finds the guard armed; a place away from where the
// pointer stood, or the settling time gone by, disarms it.
bool PointerGuard::stillArmed(const QPoint& at)
{
    if (!m_armed)
        return false;
    // The distance is |dx| + |dy|: with a drag distance of 10, 6 right and 5 down make 11 and
    // disarm, while exactly 10 does not.
    if ((at - m_at).manhattanLength() > QApplication::startDragDistance()
        || SystemClock().steadyMSecs() - m_armedAt >= settleMs()) {
        disarm();
        return false;
    }
    return true;
}

bool PointerGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        stillArmed(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!inside(watched))
            return false;
        if (stillArmed(static_cast<QMouseEvent*>(event)->globalPosition().toPoint())) {
            m_dropRelease = true;
            event->accept();
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (m_dropRelease && inside(watched)) {
            m_dropRelease = false;
            if (!m_armed)
                stopWatching();
            event->accept();
            return true;
        }
        return false;
    case QEvent::TouchBegin: {
        if (!inside(watched))
            return false;
        const auto* touch = static_cast<QTouchEvent*>(event);
        if (!touch->points().isEmpty() && stillArmed(touch->points().first().globalPosition().toPoint())) {
            m_dropTouch = true;
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        if (m_dropTouch && inside(watched)) {
            // Updates are swallowed but keep the flag; only the end or the cancellation of the
            // touch clears it.
            if (event->type() != QEvent::TouchUpdate) {
                m_dropTouch = false;
                if (!m_armed)
                    stopWatching();
            }
            event->accept();
            return true;
        }
        return false;
    default:
        return false;
    }
}
