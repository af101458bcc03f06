/*
 * Draws status labels as tinted pills, through free functions that a view painting its own rows
 * can call and through a widget that delegates to them. Measuring and painting both go through
 * chipFont and the same padding, so a box of statusChipSize fits its text. A sale status code is
 * first turned into a label and a colour, from which saleStatusChip builds the widget.
 */
#include "shared/widgets/status_chip.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"

#include <QPainter>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 3;

// Keeps the family of `base` but fixes the size at 12 pixels, so a larger widget font does not
// enlarge the chip.
QFont chipFont(const QFont& base)
{
    QFont font = base;
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

StatusChip::StatusChip(const QString& label, QColor color, QWidget* parent)
    : QWidget(parent)
    , m_text(::tr(label))
    , m_color(std::move(color))
{
    setObjectName(QStringLiteral("statusChip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize StatusChip::sizeHint() const
{
    return statusChipSize(font(), m_text);
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStatusChip(painter, rect(), m_text, m_color, font());
}

QColor StatusChip::textColor() const
{
    return statusChipTextColor(m_color);
}

QSize statusChipSize(const QFont& base, const QString& text)
{
    const QFontMetrics metrics(chipFont(base));
    // A text 40 wide in a font 15 high gives a chip of 60 × 21.
    return QSize(metrics.horizontalAdvance(text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding);
}

void paintStatusChip(QPainter& painter, const QRect& box, const QString& text, const QColor& color, const QFont& base)
{
    // The painter may be shared with a view that goes on painting, so its pen, brush, font and
    // hints are put back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = color;
    tint.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    // Half a pixel is taken off each side to keep the smoothed edge inside the box: 60 × 21
    // becomes 59 × 20, with ends of radius 10.
    const QRectF shape = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    painter.setPen(statusChipTextColor(color));
    painter.setFont(chipFont(base));
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

QColor statusChipTextColor(const QColor& color)
{
    // A light colour (amber) on its own tint is hard to read: its text takes a deeper shade.
    const qreal luminance = 0.2126 * color.redF() + 0.7152 * color.greenF() + 0.0722 * color.blueF();
    // Pure red weighs 0.2126 and stays as it is; pure green weighs 0.7152, so its brightness is
    // divided by 1.4, from 255 to about 182.
    return luminance > 0.45 ? color.darker(140) : color;
}

// The label comes back in French: StatusChip translates it, whereas paintStatusChip draws its text
// as given.
SaleStatusLook saleStatusLook(const QString& statusCode)
{
    using Colours = AppTheme::SaleStatusColours;
    struct Entry {
        const char* code;
        const char* label;
        QColor Colours::*color;
    };
    // The table is built once and holds pointers to members, so the colours themselves are read
    // from the theme at each call.
    static const Entry entries[] = {
        { "draft", "Brouillon", &Colours::draft },          { "validated", "À crédit", &Colours::validated },
        { "partially_paid", "Partiel", &Colours::partiallyPaid }, { "paid", "Payée", &Colours::paid },
        { "cancelled", "Annulée", &Colours::cancelled },    { "refunded", "Remboursée", &Colours::refunded },
    };
    const Colours colours = AppTheme::saleStatuses();
    for (const Entry& entry : entries) {
        if (statusCode == QLatin1String(entry.code))
            return { QString::fromUtf8(entry.label), colours.*entry.color };
    }
    return { statusCode, colours.draft };
}

StatusChip* saleStatusChip(const QString& statusCode, QWidget* parent)
{
    const SaleStatusLook look = saleStatusLook(statusCode);
    return new StatusChip(look.label, look.color, parent);
}
