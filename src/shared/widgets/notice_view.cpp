#include "shared/widgets/notice_view.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsOpacityEffect>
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

constexpr int cardMinWidth = 320;
constexpr int cardMaxWidth = 440;
// The card's body margins on the left and right of the message.
constexpr int messageSideMargins = 2 * 28;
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
        setFixedSize(48, 48);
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
        paintAppIcon(painter, QRectF(rect()).adjusted(10, 10, -10, -10), icon, m_color);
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
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(overlay->rect());
    overlay->installEventFilter(this);

    m_card->setObjectName(QStringLiteral("noticeCard"));
    m_card->setProperty("role", "card");
    auto* icon = new NoticeIcon(m_content.kind, m_color, m_card);

    m_text->setObjectName(QStringLiteral("noticeMessage"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    QFont messageFont = m_text->font();
    messageFont.setPixelSize(15);
    m_text->setFont(messageFont);

    m_ok->setObjectName(QStringLiteral("noticeOk"));
    m_ok->setProperty("variant", "text");
    connect(m_ok, &QPushButton::clicked, this, &NoticeView::closeNotice);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    if (!m_content.actionLabel.isEmpty()) {
        m_action = new QPushButton(m_content.actionLabel, m_card);
        m_action->setObjectName(QStringLiteral("noticeAction"));
        m_action->setProperty("variant", "filled");
        connect(m_action, &QPushButton::clicked, this, &NoticeView::runAction);
        buttons->addWidget(m_action);
    }
    buttons->addWidget(m_ok);
    buttons->addStretch(1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(messageSideMargins / 2, 26, messageSideMargins / 2, 14);
    body->setSpacing(14);
    body->addWidget(icon, 0, Qt::AlignHCenter);
    body->addWidget(m_text);
    body->addLayout(buttons);

    auto* cardLayout = new QVBoxLayout(m_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    cardLayout->addLayout(body);
    auto* barRow = new QHBoxLayout;
    barRow->setContentsMargins(18, 0, 18, 12);
    barRow->addWidget(m_timeBar);
    cardLayout->addLayout(barRow);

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
    placeCard(0.96);
    show();
    raise();
    m_clock->start();
}

void NoticeView::closeNotice()
{
    if (m_closed)
        return;
    m_closed = true;
    m_clock->stop();
    hide();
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
    placeCard(0.96 + 0.04 * appearing);
    m_timeBar->update();
}

void NoticeView::placeCard(qreal scale)
{
    // Within the overlay, however small (a short cash dialog): the card narrows and its text wraps.
    const int room = std::max(width() - 32, 160);
    const int fullWidth = std::clamp(m_card->sizeHint().width(), std::min(cardMinWidth, room), std::min(cardMaxWidth, room));
    const int cardWidth = qRound(fullWidth * scale);
    // The message is centred in the width its lines need, by equal margins on both sides.
    const int textWidth = cardWidth - messageSideMargins;
    const int needed = balancedWidth(m_text->fontMetrics(), m_content.message, textWidth);
    const int left = (textWidth - needed) / 2;
    m_text->setContentsMargins(left, 0, textWidth - needed - left, 0);
    const int cardHeight = m_card->heightForWidth(cardWidth) > 0 ? m_card->heightForWidth(cardWidth)
                                                                   : m_card->sizeHint().height();
    m_card->setGeometry((width() - cardWidth) / 2, std::max(8, (height() - cardHeight) / 2), cardWidth, cardHeight);
    // A dialog lower than its own refusal grows to show it whole, rather than cutting it.
    QWidget* overlay = parentWidget();
    if (overlay && overlay->isWindow() && overlay->height() < cardHeight + 16 && scale >= 1.0)
        overlay->resize(overlay->width(), cardHeight + 16);
}

bool NoticeView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placeCard(0.96 + 0.04 * std::clamp(m_fade->opacity() / 1.0, 0.0, 1.0));
    }
    return QWidget::eventFilter(watched, event);
}

void NoticeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppTheme::shade(64));
    // A soft shadow under the card, painted here: a graphics effect on the card inside the fading
    // veil's own effect would be nested, which Qt cannot render into a grab.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF card = QRectF(m_card->geometry()).translated(0, 8);
    constexpr int layers = 14;
    for (int layer = layers; layer > 0; --layer) {
        painter.setBrush(AppTheme::shade(5));
        const qreal spread = layer * 1.5;
        painter.drawRoundedRect(card.adjusted(-spread, -spread, spread, spread), 12 + spread, 12 + spread);
    }
}

void NoticeView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_card->geometry().contains(event->position().toPoint()))
        closeNotice();
}
