#pragma once

// The change of a figure against the previous period, as shown under a KPI tile: an arrow and the
// change in percent with one decimal, in green when the change is good news and red when it is
// bad, then "vs période précédente". That caption and the label of an absent change are shown as
// they are, in French in both languages.

#include "core/i18n/app_language.h"
#include "shared/widgets/app_icons.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <optional>

struct Trend {
    // Tenths of a percent (per mille); absent when there is nothing to compare with.
    std::optional<qint64> changePerMille;
    // True when a rise is good news.
    bool higherIsBetter = true;
    // Shown after "— " when the change is absent.
    QString label = QStringLiteral("vs période précédente");

    bool operator==(const Trend&) const = default;
};

// "+12,5 %" in French, "+12.5 %" in English; "−4,0 %" with the minus sign U+2212; "+0,0 %" for 0.
QString trendChangeText(qint64 changePerMille, AppLanguage language);

// AppTheme::trendGood() for good news, trendBad() for bad news, the secondary text colour for no
// change or an absent one.
QColor trendColor(const Trend& trend);

// Up for a change of 1 or more, down for a negative one, right for 0.
AppIconKind trendArrow(qint64 changePerMille);

class QLabel;

class TrendChip final : public QWidget
{
    Q_OBJECT

public:
    explicit TrendChip(const Trend& trend, QWidget* parent = nullptr);

    const Trend& trend() const { return m_trend; }
    // Null when the change is absent.
    QLabel* changeLabel() const { return m_change; }
    QLabel* captionLabel() const { return m_caption; }

private:
    Trend m_trend;
    QLabel* m_change = nullptr;
    QLabel* m_caption = nullptr;
};
