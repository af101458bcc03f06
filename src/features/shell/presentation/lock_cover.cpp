#include "features/shell/presentation/lock_cover.h"

#include "shared/widgets/app_icons.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The lock screen's own background, so that a covered window reads as belonging to the lock.
const QColor coverColour = QColor::fromRgb(0x0A, 0x0A, 0x0A);

} // namespace

LockCover::LockCover(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("lockCover"));
    setAttribute(Qt::WA_NoMousePropagation);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The covered window keeps its focus widget, so that its typing resumes where it was.
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    show();
    raise();
}

bool LockCover::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void LockCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), coverColour);
    // A padlock tells why the window went dark.
    const int side = std::min(48, std::min(width(), height()) / 2);
    const QRect mark(rect().center() - QPoint(side / 2, side / 2), QSize(side, side));
    appIcon(AppIconKind::lock, QColor::fromRgb(0x5A, 0x5A, 0x5A)).paint(&painter, mark);
}
