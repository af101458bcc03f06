#include "shared/widgets/screen_room.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QRect screenRoom(const QWidget* anchor)
{
    QScreen* screen = nullptr;
    if (anchor) {
        // The screen under the window's middle; a window not yet shown opens over its parent's.
        const QWidget* window = anchor->window();
        if (!window->isVisible() && window->parentWidget())
            window = window->parentWidget()->window();
        screen = QGuiApplication::screenAt(window->frameGeometry().center());
        if (!screen)
            screen = window->screen();
    }
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

// What the window's frame adds around it (none offscreen or before it is shown).
QSize frameExtra(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QSize(std::max(0, frame.width() - inner.width()), std::max(0, frame.height() - inner.height()));
}

} // namespace

int roomHeightFor(const QWidget* window)
{
    // Before it is shown a window has no frame yet: a title bar's height is kept for it.
    constexpr int titleBar = 40;
    const QWidget* top = window->window();
    const int frame = top->isVisible() ? frameExtra(top).height() : titleBar;
    return screenRoom(window).height() - frame;
}

void keepOnScreen(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    const QRect room = screenRoom(window);
    if (room.isEmpty())
        return;
    const QSize extra = frameExtra(window);
    const QSize most(room.width() - extra.width(), room.height() - extra.height());
    const QSize size = window->size();
    const QSize fitted(std::max(window->minimumWidth(), std::min(size.width(), most.width())),
                       std::max(window->minimumHeight(), std::min(size.height(), most.height())));
    if (fitted != size)
        window->resize(fitted);
    QRect frame = window->frameGeometry();
    if (frame.right() > room.right())
        frame.moveRight(room.right());
    if (frame.bottom() > room.bottom())
        frame.moveBottom(room.bottom());
    if (frame.left() < room.left())
        frame.moveLeft(room.left());
    if (frame.top() < room.top())
        frame.moveTop(room.top());
    if (frame.topLeft() != window->frameGeometry().topLeft())
        window->move(frame.topLeft());
}
