#pragma once

// One figure of a dashboard or a report, on a card: the icon on a tint of the accent colour and,
// beside it, the label, the value (large, bold, cut with an ellipsis), the caption and an
// optional trend. The label and caption are French, translated here; the value is shown as
// given (already formatted by the caller).

#include "shared/widgets/app_icons.h"
#include "shared/widgets/trend_chip.h"

#include <QColor>
#include <QFrame>

#include <optional>

class ElidedLabel;
class QLabel;

struct KpiTileContent {
    QString label;
    QString value;
    QString caption;
    AppIconKind icon;
    QColor accent;
    std::optional<QColor> valueColor;
    std::optional<Trend> trend;
};

class KpiTile final : public QFrame
{
    Q_OBJECT

public:
    explicit KpiTile(const KpiTileContent& content, QWidget* parent = nullptr);

    ElidedLabel* labelLabel() const { return m_label; }
    ElidedLabel* valueLabel() const { return m_value; }
    ElidedLabel* captionLabel() const { return m_caption; }
    // Null without a trend.
    TrendChip* trendChip() const { return m_trend; }

    // One width for every tile, whatever its texts, so that tiles side by side share a row
    // equally; long texts are cut instead.
    QSize sizeHint() const override;

private:
    ElidedLabel* m_label;
    ElidedLabel* m_value;
    ElidedLabel* m_caption;
    TrendChip* m_trend = nullptr;
};
