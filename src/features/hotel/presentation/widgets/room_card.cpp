/*
 * Paints one room's card and turns clicks on it into two signals, a tap or a status picked in the
 * menu. setContent stores what is shown and asks for a repaint; painting, tooltips and clicks then
 * read those same members. No child widgets stand for the parts, so menuRect and dotRect give both
 * the boxes drawn in and the boxes tested. A picked status is only emitted: the card keeps its old
 * one until setContent is called again.
 */
#include "features/hotel/presentation/widgets/room_card.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/status_chip.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolTip>

namespace {

constexpr int padding = 12;

QIcon dotIcon(const QColor& color)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 10, 10));
    return QIcon(pixmap);
}

} // namespace

RoomCard::RoomCard(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("roomCard"));
    setFixedSize(cardWidth, cardHeight);
    setMouseTracking(true);
}

void RoomCard::setContent(const QString& roomId, const QString& number, const QString& status,
                          const RoomCardContent& content, bool canValidate, bool canUpdate)
{
    m_roomId = roomId;
    m_number = number;
    m_status = status;
    m_content = content;
    m_canValidate = canValidate;
    m_canUpdate = canUpdate;
    setCursor(content.tap == CardTap::none ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QRect RoomCard::menuRect() const
{
    // An empty rectangle contains no point, so without the menu the tooltip and click tests fail
    // by themselves and that corner behaves like the rest of the card.
    return m_canValidate ? QRect(cardWidth - 34, 6, 28, 28) : QRect();
}

QRect RoomCard::dotRect() const
{
    // This font must match the one paintEvent uses for the number, or the dot drifts onto the text
    // or away from it. A number 27 px wide puts the dot at 12 + 27 + 8 = 47.
    const QFontMetrics bold([this] {
        QFont font = this->font();
        font.setBold(true);
        font.setPixelSize(16);
        return font;
    }());
    return QRect(padding + bold.horizontalAdvance(m_number) + 8, 14, 10, 10);
}

QMenu* RoomCard::buildMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("housekeepingMenu"));
    for (const HousekeepingChoice& choice : housekeepingChoices(m_status, m_canUpdate)) {
        QAction* action = menu->addAction(dotIcon(choice.look.color), ::tr(choice.look.label));
        action->setData(choice.status);
        action->setEnabled(choice.enabled);
    }
    return menu;
}

bool RoomCard::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The menu box is tested first. The dot's 10 px box is widened by 4 px on each side, so an
        // 18 px square answers.
        if (menuRect().contains(help->pos()))
            QToolTip::showText(help->globalPos(), ::tr(QStringLiteral("Entretien")), this);
        else if (dotRect().adjusted(-4, -4, 4, 4).contains(help->pos()))
            QToolTip::showText(help->globalPos(), m_content.statusTip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void RoomCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (menuRect().contains(event->position().toPoint())) {
        QMenu* menu = buildMenu(this);
        // exec waits until the menu closes and gives null when it is dismissed, which leaves the
        // status empty and emits nothing. The status is copied out before the menu, which owns the
        // action, is deleted. The return below holds even after a dismissal, so this click never
        // counts as a tap too.
        QAction* chosen = menu->exec(mapToGlobal(menuRect().bottomLeft()));
        const QString status = chosen ? chosen->data().toString() : QString();
        delete menu;
        if (!status.isEmpty())
            emit statusChosen(status);
        return;
    }
    if (m_content.tap != CardTap::none)
        emit tapped();
}

void RoomCard::paintEvent(QPaintEvent*)
{
    const AppTheme& theme = AppTheme::light();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool free = m_content.occupancy == RoomOccupancy::free;
    const QColor colour = occupancyLook(m_content.occupancy).color;
    const double border = free ? 1 : 2;
    // A pen is centred on its path, so the box shrinks by half the border to keep the stroke
    // inside the widget: 1 px a side for a 2 px border.
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, theme.surface());
    if (!free)
        painter.fillPath(path, HotelColors::tint(colour, 0.06));
    painter.setPen(QPen(free ? theme.outline() : colour, border));
    // The painter has no brush yet, so this strokes the outline without covering the fills.
    painter.drawPath(path);

    QFont number = font();
    number.setBold(true);
    number.setPixelSize(16);
    painter.setFont(number);
    painter.setPen(theme.onSurface());
    painter.drawText(QRect(padding, 8, cardWidth - 2 * padding - 40, 22), Qt::AlignLeft | Qt::AlignVCenter, m_number);
    painter.setPen(Qt::NoPen);
    painter.setBrush(roomStatusColor(m_status));
    painter.drawEllipse(dotRect());
    if (m_canValidate) {
        painter.setPen(theme.secondaryText());
        painter.setFont(number);
        painter.drawText(menuRect(), Qt::AlignCenter, QStringLiteral("⋮"));
    }

    QFont plain = font();
    plain.setPixelSize(13);
    int y = 36;
    // Each call cuts its text with an ellipsis at 186 px and moves y below it, so an absent guest
    // or day leaves no gap.
    const auto line = [&](const QString& text, const QFont& lineFont, const QColor& pen) {
        painter.setFont(lineFont);
        painter.setPen(pen);
        const QFontMetrics metrics(lineFont);
        painter.drawText(QRect(padding, y, cardWidth - 2 * padding, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text, Qt::ElideRight, cardWidth - 2 * padding));
        y += metrics.height() + 2;
    };
    line(m_content.details, plain, theme.secondaryText());
    if (m_content.guest) {
        QFont guest = plain;
        guest.setWeight(QFont::DemiBold);
        line(*m_content.guest, guest, theme.onSurface());
    }
    if (m_content.until)
        line(*m_content.until, plain, theme.secondaryText());

    int x = padding;
    const auto chip = [&](const HotelStatusLook& look) {
        const QString text = ::tr(look.label);
        const QSize size = statusChipSize(font(), text);
        // Each chip gets at most the width left: after a first chip of 120 px, x is 12 + 120 + 6 =
        // 138 and the second may take 60 px.
        const QRect where(x, cardHeight - padding - size.height(), std::min(size.width(), cardWidth - padding - x), size.height());
        paintStatusChip(painter, where, text, look.color, font());
        x += size.width() + 6;
    };
    chip(m_content.chip);
    if (m_content.dirtyChip)
        chip(*m_content.dirtyChip);
}
