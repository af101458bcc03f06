#include "shared/widgets/status_chip.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"

#include <QPainter>

namespace {

constexpr int horizontalPadding = 10;
constexpr int verticalPadding = 3;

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
    const QFontMetrics metrics(chipFont(font()));
    return QSize(metrics.horizontalAdvance(m_text) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding);
}

void StatusChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = m_color;
    tint.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(textColor());
    painter.setFont(chipFont(font()));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

QColor StatusChip::textColor() const
{
    // A light colour (amber) on its own tint is hard to read: its text takes a deeper shade.
    const qreal luminance = 0.2126 * m_color.redF() + 0.7152 * m_color.greenF() + 0.0722 * m_color.blueF();
    return luminance > 0.45 ? m_color.darker(140) : m_color;
}

SaleStatusLook saleStatusLook(const QString& statusCode)
{
    using Colours = AppTheme::SaleStatusColours;
    struct Entry {
        const char* code;
        const char* label;
        QColor Colours::*color;
    };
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
