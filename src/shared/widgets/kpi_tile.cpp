/*
 * Builds a dashboard card with a tinted icon badge on the left and a column of eliding labels on
 * the right, ended by a trend chip when there is one. The constructor reads the content once and
 * keeps only the labels and the chip. The preferred width is fixed while the height follows the
 * layout, so that a long text is cut and does not widen the tile.
 */
#include "shared/widgets/kpi_tile.h"

#include "core/i18n/translation.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The icon on a rounded square of the accent colour, lightly tinted.
class IconBadge final : public QWidget
{
public:
    IconBadge(AppIconKind icon, QColor accent, QWidget* parent)
        : QWidget(parent)
        , m_icon(icon)
        , m_accent(std::move(accent))
    {
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = m_accent;
        tint.setAlphaF(0.13f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(rect(), 11, 11);
        // The inset of 10 on each side leaves a 20 by 20 icon in the 40 by 40 badge, in the full
        // accent colour over its faint tint.
        paintAppIcon(painter, QRectF(rect()).adjusted(10, 10, -10, -10), m_icon, m_accent);
    }

private:
    AppIconKind m_icon;
    QColor m_accent;
};

} // namespace

KpiTile::KpiTile(const KpiTileContent& content, QWidget* parent)
    : QFrame(parent)
    , m_label(new ElidedLabel(::tr(content.label), this))
    , m_value(new ElidedLabel(content.value, this))
    , m_caption(new ElidedLabel(::tr(content.caption), this))
{
    setObjectName(QStringLiteral("kpiTile"));
    setProperty("role", "card");
    const AppTheme theme = AppTheme::light();

    m_label->setObjectName(QStringLiteral("kpiLabel"));
    m_label->setProperty("role", "secondary");
    QFont labelFont = m_label->font();
    labelFont.setPixelSize(13);
    labelFont.setWeight(QFont::Medium);
    m_label->setFont(labelFont);

    m_value->setObjectName(QStringLiteral("kpiValue"));
    // A figure without a colour of its own takes the theme's onSurface() colour.
    m_value->setStyleSheet(QStringLiteral("color: %1; font-size: 22px; font-weight: 700;")
                               .arg(cssColor(content.valueColor.value_or(theme.onSurface()))));

    m_caption->setObjectName(QStringLiteral("kpiCaption"));
    m_caption->setProperty("role", "caption");

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    texts->addWidget(m_caption);
    if (content.trend) {
        m_trend = new TrendChip(*content.trend, this);
        texts->addSpacing(4);
        texts->addWidget(m_trend);
    }
    // Takes the spare height, so that the texts stay together at the top when the tile is
    // stretched taller than it needs.
    texts->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(AppTheme::compactCardPadding());
    layout->setSpacing(12);
    layout->addWidget(new IconBadge(content.icon, content.accent, this), 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    setMinimumWidth(200);
}

QSize KpiTile::sizeHint() const
{
    // The base class asks the layout for the height, so a tile with a trend chip is taller than
    // one without.
    return QSize(260, QFrame::sizeHint().height());
}
