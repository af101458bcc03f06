#pragma once

// The row with which a report screen chooses its period: one chip per PeriodKind (the current
// period's kind checked), then the period's label. A preset chip reports ReportPeriod::of(kind, now);
// the custom chip opens a date-range dialog over the last five years up to today and reports the
// confirmed range. The screen keeps the period: it hands the new one back through setPeriod, so
// the chips always show what the screen holds, whatever the user clicked.

#include "features/reports/domain/report_period.h"

#include "core/utils/clock.h"

#include <QHash>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

class PeriodSelector final : public QWidget
{
    Q_OBJECT

public:
    using OnChanged = std::function<void(const ReportPeriod&)>;

    PeriodSelector(const ReportPeriod& period, OnChanged onChanged, QWidget* parent = nullptr);

    void setPeriod(const ReportPeriod& period);
    const ReportPeriod& period() const { return m_period; }

    QPushButton* chip(PeriodKind kind) const { return m_chips.value(kind); }
    QLabel* label() const { return m_label; }

private:
    void choose(PeriodKind kind);
    void chooseRange();
    void showPeriod();

    ReportPeriod m_period;
    OnChanged m_onChanged;
    SystemClock m_clock;
    QHash<PeriodKind, QPushButton*> m_chips;
    QLabel* m_label;
};
