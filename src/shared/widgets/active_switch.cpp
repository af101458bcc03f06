/*
 * Paints a switch from plain values: the widget gathers its state into a Look and hands it to the
 * static paintSwitch, so a list that paints its own lines gets the same picture without a widget.
 * Clicks go out as a signal and the state comes back through setOn. Hovering is followed by the
 * enter and leave events, which ask for a repaint.
 */
#include "shared/widgets/active_switch.h"

#include "core/theme/app_theme.h"

#include <QPainter>

ActiveSwitch::ActiveSwitch(bool on, QWidget* parent)
    : QAbstractButton(parent)
    , m_on(on)
{
    setObjectName(QStringLiteral("activeSwitch"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
    // The button is not checkable, so m_on is the only state: clicked while on, it emits
    // toggleRequested(false) and stays on.
    connect(this, &QAbstractButton::clicked, this, [this] { emit toggleRequested(!m_on); });
}

void ActiveSwitch::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    update();
}

void ActiveSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintSwitch(painter, rect(), { .on = m_on, .hovered = m_hovered, .enabled = isEnabled(), .focused = hasFocus() });
}

void ActiveSwitch::paintSwitch(QPainter& painter, const QRect& box, Look look)
{
    const AppTheme theme = AppTheme::light();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // In a 44 × 26 box the track is 40 × 20, its ends rounded by a radius of 10.
    const QRectF track = QRectF(box).adjusted(2, 3, -2, -3);
    const qreal radius = track.height() / 2;
    QColor fill = look.on ? theme.primary() : theme.outline();
    if (look.hovered)
        fill = fill.darker(108);
    if (!look.enabled)
        fill.setAlphaF(0.38f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, radius, radius);

    if (look.focused) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(blend(theme.surface(), theme.primary(), 0.45), 2));
        painter.drawRoundedRect(QRectF(box).adjusted(1, 2, -1, -2), radius + 1, radius + 1);
    }

    const qreal knob = track.height() - 6;
    // With that track the knob is 14 wide and its left edge stands at 5 when off, at 25 when on.
    const qreal x = look.on ? track.right() - 3 - knob : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::shade(40));
    painter.drawEllipse(QRectF(x, track.top() + 3.8, knob, knob));
    painter.setBrush(AppTheme::onColour());
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    painter.restore();
}

void ActiveSwitch::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActiveSwitch::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
