/*
 * Shows a change against an earlier period as an arrow, a signed percentage and a caption. The
 * change is an optional count of tenths of a percent: its sign chooses the arrow, and its sign
 * together with higherIsBetter chooses the colour. Without a change the chip holds only a dash and
 * the trend's own label.
 */
#include "shared/widgets/trend_chip.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString sinceCaption = QStringLiteral("vs période précédente");

QString labelStyle(const QColor& color, bool bold)
{
    return QStringLiteral("color: %1; font-size: 12px;%2").arg(cssColor(color), bold ? QStringLiteral(" font-weight: 700;") : QString());
}

} // namespace

// -125 gives the magnitude 125, then 12 and 5: "−12,5 %", or "−12.5 %" in English. 5 gives "+0,5
// %", and zero takes the plus sign as well.
QString trendChangeText(qint64 changePerMille, AppLanguage language)
{
    // Integer arithmetic on the magnitude: exact for every count, including the most negative.
    const quint64 magnitude =
        changePerMille < 0 ? quint64(0) - static_cast<quint64>(changePerMille) : static_cast<quint64>(changePerMille);
    const QChar sign = changePerMille < 0 ? QChar(0x2212) : QLatin1Char('+');
    const QChar point = language == AppLanguage::en ? QLatin1Char('.') : QLatin1Char(',');
    return sign + QString::number(magnitude / 10) + point + QString::number(magnitude % 10) + QStringLiteral(" %");
}

QColor trendColor(const Trend& trend)
{
    // No comparison and no change are both neutral; the empty optional is tested first, before its
    // value is read.
    if (!trend.changePerMille || *trend.changePerMille == 0)
        return AppTheme::light().secondaryText();
    const bool rise = *trend.changePerMille > 0;
    // Good when the direction matches the wanted one: for a cost, where higher is not better, a
    // fall makes both sides false and so counts as good.
    return rise == trend.higherIsBetter ? AppTheme::trendGood() : AppTheme::trendBad();
}

AppIconKind trendArrow(qint64 changePerMille)
{
    if (changePerMille >= 1)
        return AppIconKind::arrowUp;
    if (changePerMille < 0)
        return AppIconKind::arrowDown;
    return AppIconKind::arrowRight;
}

TrendChip::TrendChip(const Trend& trend, QWidget* parent)
    : QWidget(parent)
    , m_trend(trend)
{
    setObjectName(QStringLiteral("trendChip"));
    const QColor color = trendColor(trend);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    // Leaves before the arrow and the percentage are made, so the code below can read the change
    // without testing it again.
    if (!trend.changePerMille) {
        m_caption = new ElidedLabel(QStringLiteral("— ") + trend.label, this);
        m_caption->setStyleSheet(labelStyle(color, false));
        layout->addWidget(m_caption, 1);
        return;
    }

    auto* arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("trendArrow"));
    // Rendered at the screen's pixel ratio, so the 16 × 16 arrow stays sharp on a scaled display.
    arrow->setPixmap(appIcon(trendArrow(*trend.changePerMille), color).pixmap(QSize(16, 16), devicePixelRatioF()));
    m_change = new QLabel(trendChangeText(*trend.changePerMille, I18n::current()), this);
    m_change->setObjectName(QStringLiteral("trendChange"));
    m_change->setStyleSheet(labelStyle(color, true));
    m_caption = new ElidedLabel(sinceCaption, this);
    m_caption->setStyleSheet(labelStyle(AppTheme::light().secondaryText(), false));

    layout->addWidget(arrow);
    layout->addWidget(m_change);
    layout->addSpacing(2);
    // The stretch gives the caption the width left over by the arrow and the percentage.
    layout->addWidget(m_caption, 1);
}
