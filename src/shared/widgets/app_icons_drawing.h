#pragma once

// What the icon drawings share, for the app_icons*.cpp files only. Every drawing paints on the
// 24 × 24 grid of a transparent layer of its own (see paintAppIcon), with the pen already set to
// linePen(color) and no brush; a drawing may therefore clear pixels (knockOut) to part two
// strokes that would otherwise touch.

#include "shared/widgets/app_icons.h"

#include <QColor>
#include <QPainterPath>
#include <QPen>
#include <QPointF>

class QPainter;

namespace IconDrawing {

// The width of every outline, in grid units.
inline constexpr qreal stroke = 2.0;

QPen linePen(const QColor& color, qreal width = stroke);

// A filled disc, for the small solid marks (wheels, buttons, holes of a tag).
void dot(QPainter& p, QPointF centre, qreal radius, const QColor& color);

// Clears `shape` and a band of `margin` around it, so that what is drawn there next stands apart
// from the strokes beneath. Leaves the pen and brush as they were.
void knockOut(QPainter& p, const QPainterPath& shape, qreal margin = 1.5);

// The cloud of the sync and backup icons, 3–21.5 wide and 6–18.5 high.
QPainterPath cloudPath();

// A sheet of paper with its top-right corner folded, 5–19 wide and 3–21 high; the fold is drawn
// with it.
void drawFoldedPage(QPainter& p);

// A clipboard's board with its clip on top, 4.5–19.5 wide and 2.5–21 high.
void drawClipboard(QPainter& p);

// A calendar page with its two rings and header line, as AppIconKind::calendar draws it; the
// days area below the header runs from y = 11 to 19.
void drawCalendarPage(QPainter& p);

// An arc of `radius` around `centre` from `startDegrees` turning `sweepDegrees` (counter-clockwise
// when positive, as QPainter counts angles), ending in an arrow head of `head` units.
void drawArcArrow(QPainter& p, QPointF centre, qreal radius, qreal startDegrees, qreal sweepDegrees, qreal head);

// The union and the difference of two outlines with their curves kept round: QPainterPath's own
// operations flatten curves with a tolerance fit for pixels, far too coarse on a 24-unit grid.
QPainterPath unite(const QPainterPath& a, const QPainterPath& b);
QPainterPath subtract(const QPainterPath& a, const QPainterPath& b);

// A gear outline with `teeth` trapezoid teeth between the two radii.
QPainterPath gearPath(QPointF centre, qreal rootRadius, qreal tipRadius, int teeth);

// A currency sign (an S with a vertical bar) of height `height` centred on `centre`.
void drawCurrencySign(QPainter& p, QPointF centre, qreal height);

// Each group paints the kinds it owns and answers whether `kind` was one of them.
bool drawInterfaceIcon(QPainter& p, AppIconKind kind, const QColor& color);
bool drawCommerceIcon(QPainter& p, AppIconKind kind, const QColor& color);
bool drawOfficeIcon(QPainter& p, AppIconKind kind, const QColor& color);
bool drawTradeIcon(QPainter& p, AppIconKind kind, const QColor& color);

} // namespace IconDrawing
