#pragma once

// The instant, on a running clock, of the last paint of the widgets a PaintClock watches
// (installed as an event filter on them, or on the application for every widget).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

class PaintClock final : public QObject
{
public:
    explicit PaintClock(const QElapsedTimer& clock)
        : m_clock(clock)
    {
    }

    // Nanoseconds on the clock; -1 before the first paint.
    qint64 lastPaint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            lastPaint = m_clock.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_clock;
};

// Turns the event loop until `paints` saw a paint at or after `after` on its clock.
inline void waitForPaintAfter(const PaintClock& paints, qint64 after)
{
    while (paints.lastPaint < after)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
