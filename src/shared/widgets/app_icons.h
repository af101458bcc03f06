#pragma once

// The application's icons, drawn with QPainter on a 24 × 24 grid in the outlined style (round
// caps, 2-unit strokes), so that they scale sharply and take any colour. No icon font is needed.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

enum class AppIconKind {
    checkCircle,
    infoCircle,
    errorCircle,
    attachFile,
    addPhoto,
    pdfFile,
    close,
    visibility,
    visibilityOff,
    calendar,
    arrowUp,
    arrowDown,
    arrowRight,
    inbox,
    payments,
    receipt,
    people,
    inventory,
    storefront,
    barChart,
    add,
    search,
    lock,
    cloudOff,
    openInNew,
    download,
    chevronLeft,
    chevronRight,
    person,
    personAdd,
    mail,
    send,
};

// Paints the icon filling `box` (square or not: the grid is centred and scaled to fit).
void paintAppIcon(QPainter& painter, const QRectF& box, AppIconKind kind, const QColor& color);

// The icon as a QIcon, painted afresh at whatever size it is shown (sharp on high-density
// screens); its disabled form is the colour at 38 % opacity.
QIcon appIcon(AppIconKind kind, const QColor& color);
