/*
 * Shows a product as a tile and turns mouse and touch input into one of two callbacks. A press and
 * a touch start the same timer, and the left release and the touch end both pass the held time to
 * released(), which picks the callback. A right click skips the timing. The texts are child labels
 * laid over a background painted by hand.
 */
#include "features/restaurant/presentation/widgets/menu_tile.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/session_money.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

// The price text is fixed here and the tile keeps its own copy of the product, so a changed
// product needs a new tile.
MenuTile::MenuTile(const Product& product, const AppSession* session, MenuTileActions actions, QWidget* parent)
    : QFrame(parent)
    , m_product(product)
    , m_actions(std::move(actions))
    , m_price(formatMoney(session, product.promoPrice.value_or(product.salePrice)))
    , m_dishMark(product.productType == QStringLiteral("composite"))
{
    setObjectName(QStringLiteral("menuTile"));
    setFixedSize(176, 121);
    setCursor(Qt::PointingHandCursor);
    // Without this attribute Qt sends no touch events to the widget, and event() would see neither
    // the start nor the end of a touch.
    setAttribute(Qt::WA_AcceptTouchEvents);
    const AppTheme& theme = AppTheme::light();
    // The frame is painted (paintEvent), not styled: a search redraws up to 500 tiles at once
    // and a style sheet per tile costs far more than painting a rounded rectangle.
    setFrameShape(QFrame::NoFrame);
    auto* name = new QLabel(m_product.name, this);
    name->setWordWrap(true);
    // Room for two lines plus 2 pixels; the rest of a longer name is cut off.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* price = new QLabel(m_price, this);
    price->setObjectName(QStringLiteral("menuTilePrice"));
    QFont bold = price->font();
    bold.setBold(true);
    price->setFont(bold);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(price, 1);
    if (m_dishMark) {
        auto* mark = new QLabel(this);
        mark->setObjectName(QStringLiteral("dishMark"));
        mark->setPixmap(appIcon(AppIconKind::soupPot, theme.secondaryText()).pixmap(16, 16));
        mark->setToolTip(::tr(QStringLiteral("Plat cuisiné (fiche technique)")));
        bottom->addWidget(mark);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addLayout(bottom);
}

QString MenuTile::priceText() const { return m_price; }

void MenuTile::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const AppTheme& theme = AppTheme::light();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.outline(), 1.0));
    painter.setBrush(theme.surface());
    // A pen 1 pixel wide is centred on its path, so the half-pixel inset keeps the outline inside
    // the tile and on whole pixels: a width of 176 is drawn from 0.5 to 175.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void MenuTile::mousePressEvent(QMouseEvent* event)
{
    m_pressed.start();
    QFrame::mousePressEvent(event);
}

void MenuTile::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that took the press, so sliding off the tile before
    // letting go cancels the tap.
    if (!rect().contains(event->position().toPoint()))
        return;
    if (event->button() == Qt::RightButton) {
        if (m_actions.addWithNote)
            m_actions.addWithNote();
        return;
    }
    // A timer that was never started has no elapsed time to read; 0 makes the release a plain tap.
    if (event->button() == Qt::LeftButton)
        released(m_pressed.isValid() ? m_pressed.elapsed() : 0);
}

bool MenuTile::event(QEvent* event)
{
    // Accepting the start makes Qt send the rest of the touch here. It also keeps Qt from turning
    // an unhandled touch into mouse events.
    if (event->type() == QEvent::TouchBegin) {
        m_pressed.start();
        event->accept();
        return true;
    }
    if (event->type() == QEvent::TouchEnd) {
        released(m_pressed.isValid() ? m_pressed.elapsed() : 0);
        return true;
    }
    return QFrame::event(event);
}

void MenuTile::released(qint64 heldFor)
{
    // The limit itself is a long press: 599 ms adds, 600 ms adds with a note. The chosen function
    // is copied, so it stays alive during the call even if that call destroys the tile; use no
    // member after it.
    const auto action = heldFor >= longPress ? m_actions.addWithNote : m_actions.add;
    if (action)
        action();
}
