/*
 * Lays out a table's card once, in the constructor, from a copy of its floor state, and paints the
 * frame by hand. Whether the table has an open order drives both the content and the frame. The
 * card never updates itself: a changed table or a later `now` needs a new card. Mouse and touch
 * reach the same action by separate handlers, mouseReleaseEvent() and event().
 */
#include "features/restaurant/presentation/widgets/table_card.h"

#include "features/restaurant/presentation/widgets/restaurant_colors.h"

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/session_money.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/scaled_font.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QVBoxLayout>

namespace {

QLabel* iconLabel(AppIconKind kind, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(appIcon(kind, colour).pixmap(14, 14));
    return label;
}

} // namespace

TableCard::TableCard(const FloorTable& table, const QDateTime& now, const AppSession* session, std::function<void()> onTap,
                     QWidget* parent)
    : QFrame(parent)
    , m_table(table)
    , m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("tableCard"));
    setFixedSize(176, 132);
    setCursor(Qt::PointingHandCursor);
    // Without this attribute Qt sends the card no touch events, and the touch branches of event()
    // would never run.
    setAttribute(Qt::WA_AcceptTouchEvents);
    const AppTheme& theme = AppTheme::light();
    const bool occupied = m_table.order.has_value();
    // The frame is painted (paintEvent), not styled: a floor redraws tens of cards at once and a
    // style sheet per card costs far more than painting a rounded rectangle.
    setFrameShape(QFrame::NoFrame);

    auto* number = new QLabel(this);
    QFont bold = number->font();
    bold.setBold(true);
    bold = scaledFont(bold, 1.2);
    number->setFont(bold);
    // The text is cut to 96 pixels, measured with the bold enlarged font, which must therefore be
    // set first. The card has 176 − 2 × 12 = 152 pixels inside its margins, so 56 remain for the
    // icon, the seats and the spacing.
    number->setText(number->fontMetrics().elidedText(m_table.table.tableNumber, Qt::ElideRight, 96));
    // An occupied table shows covers over capacity, "3/4" for three guests at four places; a free
    // one shows the capacity alone.
    auto* seats = new QLabel(occupied ? QStringLiteral("%1/%2").arg(m_table.order->covers).arg(m_table.table.capacity)
                                      : QString::number(m_table.table.capacity),
                             this);
    auto* top = new QHBoxLayout;
    top->addWidget(number, 1);
    top->addWidget(iconLabel(AppIconKind::person, theme.secondaryText(), this));
    top->addWidget(seats);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addLayout(top);
    layout->addStretch(1);
    // Creates a line and records it in m_lines, which lines() reads, but leaves placing it to the
    // caller, since the age shares its row with an icon and a chip. An invalid colour, as passed
    // for the amount, keeps the default text colour.
    const auto addLine = [&](const QString& text, const QColor& colour, bool strong) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("tableCardLine"));
        if (strong) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        if (colour.isValid()) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, colour);
            label->setPalette(palette);
        }
        m_lines << label;
        return label;
    };
    // An open order wins over a coming booking: an occupied table does not show its next booking,
    // even when it has one.
    if (!occupied && m_table.nextBooking) {
        const RestaurantReservation& booking = *m_table.nextBooking;
        QLabel* line = addLine(::tr(QStringLiteral("Réservée {a}"),
                                    { { QStringLiteral("a"), QLocale(I18n::localeName()).toString(booking.reservedAt.time(),
                                                                                                  QStringLiteral("HH:mm")) } }),
                               RestaurantColors::booked, false);
        line->setToolTip(::tr(QStringLiteral("{a} — {b} couvert(s)"),
                              { { QStringLiteral("a"), booking.customerName }, { QStringLiteral("b"), booking.covers } }));
        layout->addWidget(line);
    } else if (occupied) {
        layout->addWidget(addLine(formatMoney(session, m_table.total), QColor(), true));
        auto* age = new QHBoxLayout;
        age->addWidget(iconLabel(AppIconKind::eventNote, theme.secondaryText(), this));
        age->addWidget(addLine(elapsedLabel(m_table.order->openedAt, now), theme.secondaryText(), false), 1);
        // One chip at most, and dishes ready to serve come first: with 2 ready and 3 to send, the
        // card shows "Prêt" and its tooltip counts the 2. With neither, m_chip stays null.
        if (m_table.readyCount > 0) {
            m_chip = new StatusChip(QStringLiteral("Prêt"), RestaurantColors::free, this);
            m_chip->setToolTip(::tr(QStringLiteral("{a} plat(s) prêt(s) à servir"), { { QStringLiteral("a"), m_table.readyCount } }));
        } else if (m_table.pendingCount > 0) {
            m_chip = new StatusChip(QStringLiteral("À envoyer"), RestaurantColors::booked, this);
            m_chip->setToolTip(
                ::tr(QStringLiteral("{a} ligne(s) à envoyer en cuisine"), { { QStringLiteral("a"), m_table.pendingCount } }));
        }
        if (m_chip)
            age->addWidget(m_chip);
        layout->addLayout(age);
    } else {
        layout->addWidget(addLine(::tr(QStringLiteral("Libre")), RestaurantColors::free, true));
    }
}

// The texts come in the order the lines were added, so an occupied table gives the amount and then
// the age. The number, the seats and the chip are not among them.
QStringList TableCard::lines() const
{
    QStringList texts;
    for (const QLabel* label : m_lines)
        texts << label->text();
    return texts;
}

void TableCard::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool occupied = m_table.order.has_value();
    const qreal width = occupied ? 2.0 : 1.0;
    QColor fill = AppTheme::light().surface();
    if (occupied) {
        fill = RestaurantColors::occupied;
        // An alpha of 15 out of 255 leaves a tint of about 6 %, light enough for the texts above
        // it. It changes the local copy, not the shared colour.
        fill.setAlpha(15);
    }
    painter.setPen(QPen(occupied ? RestaurantColors::occupied : AppTheme::light().outline(), width));
    painter.setBrush(fill);
    // A pen is centred on its path, so the rectangle is inset by half its width to keep the whole
    // stroke inside the card: 1 pixel for the occupied frame of 2, half a pixel for the free one
    // of 1.
    painter.drawRoundedRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2), 12, 12);
}

void TableCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it, so
    // the position test lets a user drag off the card to give up. The action may be empty, and
    // calling an empty std::function would throw.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
    QFrame::mouseReleaseEvent(event);
}

bool TableCard::event(QEvent* event)
{
    // Accepting the first touch is what makes Qt deliver the end of it here. It also keeps Qt from
    // turning the touch into mouse events, which would run the action a second time through
    // mouseReleaseEvent(). A cancelled touch has its own event type, goes to QFrame and runs
    // nothing.
    if (event->type() == QEvent::TouchBegin) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::TouchEnd) {
        if (m_onTap)
            m_onTap();
        return true;
    }
    return QFrame::event(event);
}
