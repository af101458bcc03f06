#pragma once

// The application's icons, drawn with QPainter on a 24 × 24 grid in the outlined style (round
// caps, 2-unit strokes), so that they scale sharply and take any colour. No icon font is needed.
// The menus name their icons by Material Symbols names; navigationIcon (features/shell) maps
// those names to the kinds below.

#include <QColor>
#include <QIcon>
#include <QRectF>

#include <vector>

class QPainter;

enum class AppIconKind {
    // Marks, arrows, files and controls of the screens (app_icons.cpp).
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

    // Selling, buying and stock (app_icons_commerce.cpp).
    wallet,
    pointOfSale,
    shoppingCart,
    cartCheckout,
    basket,
    priceTag,
    priceChange,
    quote,
    document,
    returnForm,
    truck,
    warehouse,
    scale,
    percent,
    shelves,
    boxTree,
    dashboard,

    // People, planning and administration (app_icons_office.cpp).
    groups,
    badge,
    manageAccounts,
    policy,
    cloudSync,
    cloudUpload,
    settings,
    extension,
    calendarToday,
    eventNote,
    eventBusy,
    clipboard,
    checklist,
    autorenew,
    handshake,

    // Trades (app_icons_trades.cpp).
    forkAndKnife,
    table,
    soupPot,
    openBook,
    armchair,
    bed,
    roomService,
    pharmacyCross,
    pill,
    medicineBottle,
    wrench,
    car,
    scissors,
    washingMachine,
    robotArm, // the last kind: allAppIconKinds() walks up to it
};

// Every kind in declaration order, for galleries and tests that walk the whole set.
const std::vector<AppIconKind>& allAppIconKinds();

// Paints the icon filling `box` (square or not: the grid is centred and scaled to fit).
void paintAppIcon(QPainter& painter, const QRectF& box, AppIconKind kind, const QColor& color);

// The icon as a QIcon, painted afresh at whatever size it is shown (sharp on high-density
// screens); its disabled form is the colour at 38 % opacity.
QIcon appIcon(AppIconKind kind, const QColor& color);
