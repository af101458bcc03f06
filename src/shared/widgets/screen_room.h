#pragma once

// Windows whole on their screen: a dialog opened on a 1366 × 768 screen, or one that grows while
// it is shown (a sale found, lines added), keeps its buttons on the screen.

#include <QRect>

class QWidget;

// The screen's room for windows (its available geometry, the task bar left out) of the screen
// under the middle of `anchor`'s window (of its parent's window while it is not shown), else the
// primary screen's.
QRect screenRoom(const QWidget* anchor);

// The height that the window of `window` may take on its screen, its frame counted (a title
// bar's height kept for it while it is not shown).
int roomHeightFor(const QWidget* window);

// Keeps the top-level `window` inside its screen's room: no taller or wider than the room (down
// to its minimum size, a scrolled part giving up its height), then moved inside it when it
// overflows an edge. Does nothing for a widget that is not a window.
void keepOnScreen(QWidget* window);
