/*
 * Draws a checkable card with a title, a one-line description and a check mark when chosen. The
 * checked state lives in QAbstractButton; the card itself adds only its translated texts and
 * whether the pointer is over it. The size hints and the painting share the same fonts and
 * spacings, so they must change together or the text no longer fits the height.
 */
#include "features/onboarding/presentation/activity_card.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/app_icons.h"

#include <QPainter>

namespace {

constexpr int padding = 14;
constexpr int lineGap = 3;
constexpr int markSize = 18;

QFont labelFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(14);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont descriptionFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(12);
    return font;
}

} // namespace

// The leading :: picks the program's global tr; inside a QObject class, a plain tr would name
// QObject's own.
ActivityCard::ActivityCard(const QString& label, const QString& description, QWidget* parent)
    : QAbstractButton(parent)
    , m_label(::tr(label))
    , m_description(::tr(description))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(m_label);
    setAccessibleDescription(m_description);
}

QSize ActivityCard::sizeHint() const
{
    const QFontMetrics label(labelFont(font()));
    const QFontMetrics description(descriptionFont(font()));
    // With line heights of 17 and 15 pixels, the height is 28 + 17 + 3 + 15 = 63.
    return { 220, 2 * padding + label.height() + lineGap + description.height() };
}

QSize ActivityCard::minimumSizeHint() const
{
    // Only the width may shrink; the texts are then cut with an ellipsis rather than wrapped.
    return { 160, sizeHint().height() };
}

void ActivityCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActivityCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ActivityCard::paintEvent(QPaintEvent*)
{
    const AppTheme theme = AppTheme::light();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const bool chosen = isChecked();
    QColor fill = theme.surface();
    // Being chosen wins over hovering, so a chosen card keeps its tint under the pointer.
    if (chosen)
        fill = blend(theme.surface(), theme.primary(), 0.09);
    else if (m_hovered)
        fill = theme.surfaceContainer();
    const QColor edge = chosen || hasFocus() ? theme.primary() : theme.outlineVariant();
    const qreal edgeWidth = chosen ? 2.0 : 1.0;
    // A pen is centred on its path, so the outline moves in by half its width; otherwise the outer
    // half would be clipped at the widget's edge.
    const QRectF area = QRectF(rect()).adjusted(edgeWidth / 2, edgeWidth / 2, -edgeWidth / 2, -edgeWidth / 2);
    painter.setPen(QPen(edge, edgeWidth));
    painter.setBrush(fill);
    painter.drawRoundedRect(area, 10, 10);

    // A chosen card gives up 24 pixels to the mark: at a width of 220 the text ends at 182 instead
    // of 206.
    const int textRight = width() - padding - (chosen ? markSize + 6 : 0);
    const QFont title = labelFont(font());
    const QFontMetrics titleMetrics(title);
    painter.setFont(title);
    painter.setPen(chosen ? theme.onPrimaryContainer() : theme.onSurface());
    const QRect titleBox(padding, padding, textRight - padding, titleMetrics.height());
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_label, Qt::ElideRight, titleBox.width()));

    const QFont body = descriptionFont(font());
    const QFontMetrics bodyMetrics(body);
    painter.setFont(body);
    painter.setPen(theme.secondaryText());
    // QRect::bottom() is the last row inside the box, hence the + 1: a 17-pixel title starting at
    // 14 ends on row 30, and the description starts at 34.
    const QRect bodyBox(padding, titleBox.bottom() + 1 + lineGap, textRight - padding, bodyMetrics.height());
    painter.drawText(bodyBox, Qt::AlignLeft | Qt::AlignVCenter,
                     bodyMetrics.elidedText(m_description, Qt::ElideRight, bodyBox.width()));

    if (chosen)
        paintAppIcon(painter, QRectF(width() - padding - markSize, padding, markSize, markSize),
                     AppIconKind::checkCircle, theme.primary());
}
