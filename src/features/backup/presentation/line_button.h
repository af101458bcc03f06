#pragma once

// The text button that the backup lists paint at the right of a line ("Restaurer"), without a
// widget per line.

#include <QSize>
#include <QString>

class QFont;
class QPainter;
class QRect;

// The size of the button for `label` in `font`.
QSize lineButtonSize(const QFont& font, const QString& label);

// An outlined rounded button with `label` in `box`; its text dimmed when not `enabled`.
void paintLineButton(QPainter& painter, const QRect& box, const QString& label, bool enabled = true);
