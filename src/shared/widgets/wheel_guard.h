#pragma once

// The mouse wheel changes a drop-down, a spin box (dates and times included) or a slider only
// while that control has the keyboard focus. Over one that has not, the wheel scrolls what holds
// it, as over a label: scrolling a settings page past a printer's drop-down never switches the
// printer. Installed once on the application at start-up; it watches every widget.

#include <QObject>

class QApplication;

class WheelGuard final : public QObject
{
    Q_OBJECT

public:
    explicit WheelGuard(QObject* parent = nullptr);

    // Leaves a wheel event meant for an unfocused control unaccepted, so that it goes on to what
    // holds the control; takes the wheel's focus away from such controls as they are polished.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs one WheelGuard on `application` (owned by it); a second call does nothing.
void installWheelGuard(QApplication& application);
