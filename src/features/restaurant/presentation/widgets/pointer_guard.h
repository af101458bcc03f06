#pragma once

// Keeps a click meant for what was on screen before from reaching the widget shown in its place:
// the second click of a double click on « Ouvrir la table » must not land on the dish tile that the
// new order page shows under the pointer, nor a click that closed a dialog on what lies under it.
//
// Once armed, a press (or double click, or touch) on the guarded widget or a widget inside it is
// dropped, with its release, while all of these hold: it is where the pointer stood when the guard
// was armed (within the drag distance), the pointer has not moved away from there since, and less
// than the settling time has passed (the application's double-click interval, at least 400 ms,
// measured on SystemClock's steady time, so that tests with a fixed clock decide it alone). The
// first press that passes, or a movement away, disarms the guard.

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

class PointerGuard final : public QObject
{
public:
    explicit PointerGuard(QWidget* guarded);
    ~PointerGuard() override;

    // From now on, until the pointer moves or the settling time has passed.
    void arm();
    bool armed() const { return m_armed; }
    // The settling time in milliseconds.
    static qint64 settleMs();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool inside(QObject* watched) const;
    bool stillArmed(const QPoint& at);
    void disarm();
    void stopWatching();

    QPointer<QWidget> m_guarded;
    QPoint m_at;
    qint64 m_armedAt = 0;
    bool m_armed = false;
    bool m_watching = false;
    bool m_dropRelease = false;
    bool m_dropTouch = false;
};
