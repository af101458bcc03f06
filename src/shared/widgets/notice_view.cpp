#include "shared/widgets/notice_view.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/notice_spot.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// The one notice on view in the process. A QPointer, so that a notice destroyed with its
// overlay clears it too.
QPointer<NoticeView> currentNotice;

constexpr int cardMinWidth = 300;
constexpr int cardMaxWidth = 520;
// Between the card and the overlay's edges.
constexpr int edge = 8;
constexpr qreal fadeInMs = 180;
constexpr qreal fadeOutMs = 260;

// The kind's icon, painted in the kind's colour on a soft disc of the same colour.
class NoticeIcon final : public QWidget
{
public:
    NoticeIcon(NoticeKind kind, QColor color, QWidget* parent)
        : QWidget(parent)
        , m_kind(kind)
        , m_color(std::move(color))
    {
        setFixedSize(32, 32);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor disc = m_color;
        disc.setAlphaF(0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(rect());
        const AppIconKind icon = m_kind == NoticeKind::success ? AppIconKind::checkCircle
            : m_kind == NoticeKind::info                         ? AppIconKind::infoCircle
                                                                 : AppIconKind::errorCircle;
        paintAppIcon(painter, QRectF(rect()).adjusted(6, 6, -6, -6), icon, m_color);
    }

private:
    NoticeKind m_kind;
    QColor m_color;
};

// The thin bar that shows the time left, on a faint track.
class TimeBar final : public QWidget
{
public:
    TimeBar(QColor color, QColor track, const NoticeView* notice, QWidget* parent)
        : QWidget(parent)
        , m_color(std::move(color))
        , m_track(std::move(track))
        , m_notice(notice)
    {
        setFixedHeight(3);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_track);
        painter.drawRoundedRect(rect(), 1.5, 1.5);
        const qreal filled = width() * std::clamp(m_notice->timeLeft(), 0.0, 1.0);
        if (filled > 0) {
            painter.setBrush(m_color);
            painter.drawRoundedRect(QRectF(0, 0, filled, height()), 1.5, 1.5);
        }
    }

private:
    QColor m_color;
    QColor m_track;
    const NoticeView* m_notice;
};

// The narrowest width, at most `width`, at which `text` takes as many lines as at `width`: a
// wrapped message then ends in a line of its fair share instead of a lone last word.
int balancedWidth(const QFontMetrics& metrics, const QString& text, int width)
{
    const auto height = [&](int candidate) {
        return metrics.boundingRect(QRect(0, 0, candidate, 1 << 20), Qt::TextWordWrap, text).height();
    };
    const int full = height(width);
    if (full < 2 * metrics.lineSpacing())
        return width;
    int low = 1;
    int high = width;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (height(middle) <= full)
            high = middle;
        else
            low = middle + 1;
    }
    // A little room for the label's own rounding, which must not bring the lone word back.
    return std::min(width, high + 4);
}

} // namespace

NoticeView::NoticeView(QWidget* overlay, Content content, const AppTheme& theme)
    : QWidget(overlay)
    , m_content(std::move(content))
    , m_color(noticeColor(m_content.kind, theme))
    , m_card(new QFrame(this))
    , m_text(new QLabel(m_content.message, m_card))
    , m_ok(new QPushButton(::tr(QStringLiteral("OK")), m_card))
    , m_timeBar(new TimeBar(m_color, theme.outlineVariant(), this, m_card))
    , m_fade(new QGraphicsOpacityEffect(this))
    , m_clock(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("notice"));
    overlay->installEventFilter(this);
    // Windows opening over the overlay move the card; a click elsewhere closes it and goes on.
    qApp->installEventFilter(this);

    m_card->setObjectName(QStringLiteral("noticeCard"));
    m_card->setProperty("role", "card");
    m_card->setAutoFillBackground(true);
    auto* icon = new NoticeIcon(m_content.kind, m_color, m_card);

    m_text->setObjectName(QStringLiteral("noticeMessage"));
    m_text->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    QFont messageFont = m_text->font();
    messageFont.setPixelSize(14);
    m_text->setFont(messageFont);

    // The buttons never take the keyboard from the field being typed into.
    m_ok->setObjectName(QStringLiteral("noticeOk"));
    m_ok->setProperty("variant", "text");
    m_ok->setFocusPolicy(Qt::NoFocus);
    connect(m_ok, &QPushButton::clicked, this, &NoticeView::closeNotice);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 10, 10, 6);
    row->setSpacing(10);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(m_text, 1);
    if (!m_content.actionLabel.isEmpty()) {
        m_action = new QPushButton(m_content.actionLabel, m_card);
        m_action->setObjectName(QStringLiteral("noticeAction"));
        m_action->setProperty("variant", "filled");
        m_action->setFocusPolicy(Qt::NoFocus);
        connect(m_action, &QPushButton::clicked, this, &NoticeView::runAction);
        row->addWidget(m_action, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_ok, 0, Qt::AlignVCenter);

    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    cardLayout->addLayout(row);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(14, 0, 14, 8);
    barRow->addWidget(m_timeBar);
    cardLayout->addLayout(barRow);

    auto* own = new QVBoxLayout(this);
    own->setContentsMargins(0, 0, 0, 0);
    own->addWidget(m_card);

    m_fade->setOpacity(0.0);
    setGraphicsEffect(m_fade);

    m_clock->setStartValue(0.0);
    m_clock->setEndValue(static_cast<double>(m_content.duration.count()));
    m_clock->setDuration(static_cast<int>(std::max<qint64>(m_content.duration.count(), 1)));
    connect(m_clock, &QVariantAnimation::valueChanged, this, &NoticeView::onTick);
    connect(m_clock, &QVariantAnimation::finished, this, &NoticeView::closeNotice);
}

NoticeView* NoticeView::current() { return currentNotice; }

void NoticeView::start()
{
    currentNotice = this;
    // Shown first, so that its layout gives the message its real width to balance.
    show();
    placeCard();
    raise();
    m_clock->start();
}

void NoticeView::closeNotice()
{
    if (m_closed)
        return;
    m_closed = true;
    m_clock->stop();
    qApp->removeEventFilter(this);
    hide();
    giveRoomBack();
    if (currentNotice == this)
        currentNotice = nullptr;
    emit closed();
    deleteLater();
}

void NoticeView::runAction()
{
    if (m_closed)
        return;
    // Taken before closing: the close schedules this widget's deletion.
    const std::function<void()> action = m_content.onAction;
    closeNotice();
    if (action)
        action();
}

void NoticeView::onTick(const QVariant& elapsedMs)
{
    const qreal total = static_cast<qreal>(std::max<qint64>(m_content.duration.count(), 1));
    const qreal elapsed = elapsedMs.toReal();
    m_timeLeft = std::clamp(1.0 - elapsed / total, 0.0, 1.0);

    // Short notices fade faster, so that they are readable for most of their time.
    const qreal fadeIn = std::min(fadeInMs, total / 5);
    const qreal fadeOut = std::min(fadeOutMs, total / 5);
    const qreal appearing = fadeIn > 0 ? std::clamp(elapsed / fadeIn, 0.0, 1.0) : 1.0;
    const qreal leaving = fadeOut > 0 ? std::clamp((total - elapsed) / fadeOut, 0.0, 1.0) : 1.0;
    m_fade->setOpacity(std::min(appearing, leaving));
    m_timeBar->update();
}

void NoticeView::placeCard()
{
    QWidget* overlay = parentWidget();
    if (!overlay || m_placing || m_closed)
        return;
    m_placing = true;
    const QRect room = overlay->rect().adjusted(edge, edge, -edge, -edge);
    const int roomWidth = std::max(room.width(), 160);
    const int cardWidth = std::clamp(sizeHint().width(), std::min(cardMinWidth, roomWidth), std::min(cardMaxWidth, roomWidth));
    // The message ends in a line of its fair share rather than a lone word: its label is given
    // the narrowest width that keeps its number of lines.
    m_text->setContentsMargins(0, 0, 0, 0);
    const auto heightAt = [this](int width) { return heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height(); };
    resize(cardWidth, heightAt(cardWidth));
    layout()->activate();
    const int textWidth = m_text->width();
    const int needed = balancedWidth(m_text->fontMetrics(), m_content.message, textWidth);
    m_text->setContentsMargins(0, 0, textWidth - needed, 0);
    const QSize card(cardWidth, heightAt(cardWidth));

    QPoint anchor(overlay->width() / 2, overlay->height());
    QWidget* about = m_content.anchor;
    if (about && about != overlay && overlay->isAncestorOf(about) && about->isVisibleTo(overlay))
        anchor = QRect(about->mapTo(overlay, QPoint(0, 0)), about->size()).center();
    const QList<NoticeObstacle> obstacles = noticeObstacles(overlay, this);
    QRect spot = chooseNoticeSpot(card, room, anchor, obstacles);
    // A dialog holds no spot over nothing a person reads or uses (its title and labels count as
    // much as its fields: a card over them hides what the refusal speaks of): it grows a strip
    // for the notice under its content.
    QList<NoticeObstacle> readable;
    for (const NoticeObstacle& obstacle : obstacles)
        if (obstacle.weight >= NoticeWeight::text)
            readable << obstacle;
    if (noticeOverlap(spot, readable) > 0 && qobject_cast<QDialog*>(overlay) && m_grownBy == 0)
        if (const QRect below = addRoomBelow(overlay, card); below.isValid())
            spot = below;
    setGeometry(spot);
    raise();
    m_placing = false;
}

QRect NoticeView::addRoomBelow(QWidget* overlay, const QSize& card)
{
    auto* content = qobject_cast<QBoxLayout*>(overlay->layout());
    // Another layout gives no place to add to: the spot of least overlap stays.
    if (!content || content->direction() != QBoxLayout::TopToBottom || overlay->height() + card.height() > overlay->maximumHeight())
        return {};
    // A blank of the card's height after the content: the window grows by it, the content above
    // keeps its size and place.
    const int height = overlay->height();
    auto* strip = new QWidget(overlay);
    strip->setObjectName(QStringLiteral("noticeRoom"));
    strip->setFixedHeight(card.height());
    content->addWidget(strip);
    strip->show();
    content->activate();
    if (overlay->height() < height + card.height() + content->spacing())
        overlay->resize(overlay->width(), height + card.height() + content->spacing());
    content->activate();
    m_grown = strip;
    m_grownBy = overlay->height() - height;
    const int width = std::min(card.width(), overlay->width() - 2 * edge);
    return QRect((overlay->width() - width) / 2, strip->geometry().top(), width, card.height());
}

void NoticeView::giveRoomBack()
{
    if (m_grownBy == 0 || !m_grown)
        return;
    QWidget* overlay = m_grown->parentWidget();
    const int height = overlay->height() - m_grownBy;
    delete m_grown.data();
    m_grownBy = 0;
    if (QLayout* content = overlay->layout())
        content->activate();
    overlay->resize(overlay->width(), std::max(overlay->minimumHeight(), height));
}

bool NoticeView::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && (type == QEvent::Resize || type == QEvent::LayoutRequest)) {
        placeCard();
    } else if ((type == QEvent::Show || type == QEvent::Hide || type == QEvent::Resize || type == QEvent::Move)
               && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() && watched != window()) {
        // Once the other window has its place and size; once for every change of one turn.
        if (!m_placementDue) {
            m_placementDue = true;
            QTimer::singleShot(0, this, [this] {
                m_placementDue = false;
                placeCard();
            });
        }
    } else if (type == QEvent::MouseButtonPress && watched->isWidgetType() && !m_closed) {
        auto* target = static_cast<QWidget*>(watched);
        if (target != this && !isAncestorOf(target))
            closeNotice();
    }
    return QWidget::eventFilter(watched, event);
}

void NoticeView::mousePressEvent(QMouseEvent* event)
{
    // A click on the card keeps the notice.
    event->accept();
}
