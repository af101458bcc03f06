#pragma once

// A bar chart of whole-number values by day, in the brand orange on a thin base line.
//
// The scale is the largest value, starting from 0; each bar is value ÷ scale of the plot's
// height, clamped to 0 … 1 (a negative value, or any value with a scale of 0, draws a bar of
// height 0). Under the base line, with n points and k = ceil(n / 10) clamped to 1 … 1000, the
// points at positions 0, k, 2k, … show their day; so at most ten labels show. When the scale is
// 0 the line "Aucune vente sur la période." stands under the labels, in French in both
// languages. Hovering a bar shows its day and its value as the formatter writes it.

#include <QDate>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <vector>

struct BarPoint {
    QDate day;
    qint64 value = 0;

    bool operator==(const BarPoint&) const = default;
};

class BarSeries final : public QWidget
{
    Q_OBJECT

public:
    using Formatter = std::function<QString(qint64)>;

    // `tooltipFormat` defaults to the abbreviated weekday, day and abbreviated month of the
    // interface language ("lun. 5 mars", "Mon, Mar 5"); `labelFormat` to "d/MM".
    BarSeries(std::vector<BarPoint> points, Formatter formatter, std::optional<QString> tooltipFormat = std::nullopt,
              std::optional<QString> labelFormat = std::nullopt, QWidget* parent = nullptr);

    const std::vector<BarPoint>& points() const { return m_points; }
    qint64 scale() const { return m_scale; }
    // Share of the plot's height that the bar at `index` takes, 0 … 1.
    qreal barFraction(int index) const;
    // Every how many points a day label shows.
    static int labelStep(int pointCount);
    // The label under the bar at `index`: its day, or the empty text between labelled points.
    QString labelAt(int index) const;
    // The two lines of the bar's tooltip.
    QString tooltipAt(int index) const;
    // Whether the empty-chart line is shown.
    bool showsNoSales() const { return m_scale == 0; }
    // The bar under a point of the widget, if any.
    std::optional<int> barAt(const QPointF& position) const;

    QSize sizeHint() const override { return QSize(520, 220); }
    QSize minimumSizeHint() const override { return QSize(160, 120); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF plotArea() const;
    QRectF slotRect(int index) const;
    QRectF barRect(int index) const;

    std::vector<BarPoint> m_points;
    Formatter m_formatter;
    std::optional<QString> m_tooltipFormat;
    QString m_labelFormat;
    qint64 m_scale = 0;
    std::optional<int> m_hovered;
};
