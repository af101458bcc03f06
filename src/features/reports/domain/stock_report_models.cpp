/*
 * Derives the value and status of each stock line, and from the lines the totals and filtered
 * lists of the report, anew on each call.
 */
#include "features/reports/domain/stock_report_models.h"

QString stockStatusLabel(StockStatus status)
{
    switch (status) {
    case StockStatus::outOfStock:
        return QStringLiteral("Rupture");
    case StockStatus::low:
        return QStringLiteral("Sous le seuil");
    case StockStatus::ok:
        break;
    }
    return QStringLiteral("Normal");
}

qint64 StockReportLine::value() const
{
    if (current <= 0)
        return 0;
    // Quantity in thousandths times cost is 1000 times too large; adding 500 first rounds halves
    // up: 1500 × 333 = 499500, which gives 500 rather than 499.
    return (current * unitCost + 500) / 1000;
}

StockStatus StockReportLine::status() const
{
    if (current <= 0)
        return StockStatus::outOfStock;
    // A minimum below 1 means no threshold. Stock equal to the minimum counts as low: 5000 against
    // 5000 falls through.
    if (minStock < 1 || minStock < current)
        return StockStatus::ok;
    return StockStatus::low;
}

qint64 StockReport::totalValue() const
{
    qint64 sum = 0;
    // Adds values already rounded per line, so the total matches the sum of the lines.
    for (const StockReportLine& line : lines)
        sum += line.value();
    return sum;
}

QList<StockReportLine> StockReport::dormant() const
{
    QList<StockReportLine> found;
    for (const StockReportLine& line : lines)
        if (line.current > 0 && line.quantityOut == 0)
            found << line;
    return found;
}

QList<StockReportLine> StockReport::low() const
{
    QList<StockReportLine> found;
    for (const StockReportLine& line : lines)
        if (line.status() == StockStatus::low)
            found << line;
    return found;
}

QList<StockReportLine> StockReport::outOfStock() const
{
    QList<StockReportLine> found;
    for (const StockReportLine& line : lines)
        if (line.current <= 0)
            found << line;
    return found;
}

qint64 StockReport::inStockCount() const
{
    qint64 count = 0;
    for (const StockReportLine& line : lines)
        count += line.current > 0 ? 1 : 0;
    return count;
}
