#include "shared/widgets/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QWidget>

namespace {

// A control whose value the wheel turns.
bool turnsByWheel(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || (qobject_cast<const QAbstractSlider*>(widget) && !widget->inherits("QScrollBar"));
}

} // namespace

WheelGuard::WheelGuard(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("wheelGuard"));
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::Wheel && type != QEvent::Polish) || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (!turnsByWheel(widget))
        return QObject::eventFilter(watched, event);
    // The wheel no longer gives the focus either (the application gives it before any filter
    // sees the wheel): a click or Tab does.
    if (widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
    if (type == QEvent::Polish || widget->hasFocus())
        return QObject::eventFilter(watched, event);
    // Left unaccepted, the wheel goes on to the widgets that hold the control: a scroll area
    // scrolls.
    event->ignore();
    return true;
}

void installWheelGuard(QApplication& application)
{
    if (application.findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application.installEventFilter(new WheelGuard(&application));
}
