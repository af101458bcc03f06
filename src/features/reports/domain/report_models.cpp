/*
 * Derives averages, rates and totals from figures a report already holds, with the ratios rounded
 * to integers through one shared helper.
 */
#include "features/reports/domain/report_models.h"

#include <cmath>
#include <cstdlib>

// Halves round away from zero: 5 over 2 gives 3, -5 over 2 gives -3. Callers must rule out a zero
// b first.
qint64 roundedRatio(qint64 a, qint64 b)
{
    return static_cast<qint64>(std::round(static_cast<double>(a) / static_cast<double>(b)));
}

qint64 SalesSummary::averageBasket() const
{
    return count == 0 ? 0 : roundedRatio(total, count);
}

PeriodReport PeriodReport::withPrevious(const PeriodReport& previousReport) const
{
    PeriodReport copy = *this;
    PeriodReport earlier = previousReport;
    // Dropping the earlier report's own previous keeps the chain one level deep.
    earlier.previous.reset();
    copy.previous = std::make_shared<const PeriodReport>(std::move(earlier));
    return copy;
}

std::optional<qint64> PeriodReport::marginRatePermille() const
{
    const qint64 net = sales.netRevenueExcludingTax();
    if (net == 0)
        return std::nullopt;
    return roundedRatio(grossMargin() * 1000, net);
}

qint64 PeriodReport::cashIn() const
{
    qint64 sum = 0;
    for (const MethodLine& line : paymentsByMethod)
        sum += line.incoming;
    return sum;
}

qint64 PeriodReport::cashOut() const
{
    qint64 sum = 0;
    for (const MethodLine& line : paymentsByMethod)
        sum += line.outgoing;
    return sum;
}

qint64 PeriodReport::workInProgressValue() const
{
    qint64 sum = 0;
    for (const WorkInProgressLine& line : workInProgress)
        sum += line.value;
    return sum;
}

std::optional<qint64> PeriodReport::evolution(qint64 value, qint64 previousValue)
{
    if (previousValue == 0)
        return std::nullopt;
    // Dividing by the absolute value keeps the sign meaning up or down: from -200 to -100 gives
    // 500, not -500.
    return roundedRatio((value - previousValue) * 1000, std::llabs(previousValue));
}
