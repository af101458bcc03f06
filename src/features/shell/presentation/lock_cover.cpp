#include "features/shell/presentation/lock_cover.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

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
    // The lock screen's own background, so that a covered window reads as belonging to the lock.
    painter.fillRect(rect(), AppTheme::frame().lockVeil);
    // A padlock tells why the window went dark.
    const int side = std::min(48, std::min(width(), height()) / 2);
    const QRect mark(rect().center() - QPoint(side / 2, side / 2), QSize(side, side));
    appIcon(AppIconKind::lock, AppTheme::frame().text).paint(&painter, mark);
}
