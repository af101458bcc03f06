#pragma once

// The stock report of one establishment over one period: every tracked article with its stock at
// the period's start and end (rebuilt backwards from the present balances through the movement
// ledger), what came in and went out, what was sold, its present stock against its minimum; then
// the period's movements by type and the present value by warehouse. Plain immutable values:
// quantities in thousandths, amounts in minor units.

#include "features/reports/domain/report_period.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

enum class StockStatus { outOfStock, low, ok };

// "Rupture", "Sous le seuil", "Normal": shown as they stand in both languages.
QString stockStatusLabel(StockStatus status);

struct StockReportLine {
    QString name;
    std::optional<QString> sku;
    std::optional<QString> category;
    qint64 opening = 0;
    qint64 quantityIn = 0;
    qint64 quantityOut = 0;
    qint64 closing = 0;
    qint64 current = 0;
    qint64 minStock = 0; // 0: no threshold
    qint64 unitCost = 0; // the last purchase price
    qint64 sold = 0;     // "sale" out less "sale_cancel" in, within the period
    qint64 periodDays = 0;

    // 0 without stock, else current × unitCost ÷ 1000 rounded (halves up).
    qint64 value() const;
    StockStatus status() const;

    bool operator==(const StockReportLine&) const = default;
};

struct MovementSummary {
    QString label;
    qint64 count = 0;
    qint64 quantityIn = 0;
    qint64 quantityOut = 0;
    qint64 valueIn = 0;
    qint64 valueOut = 0;
    bool operator==(const MovementSummary&) const = default;
};

struct WarehouseStockLine {
    QString name;
    qint64 productCount = 0; // distinct products with a positive balance
    qint64 value = 0;
    bool operator==(const WarehouseStockLine&) const = default;
};

struct StockReport {
    ReportPeriod period = ReportPeriod::custom(QDate(2000, 1, 1), QDate(2000, 1, 1));
    QDateTime generatedAt;
    QString establishmentName;
    QString currencyCode;
    QList<StockReportLine> lines;
    QList<MovementSummary> movements;
    QList<WarehouseStockLine> warehouses;

    // Computed from the lines on every call.
    qint64 totalValue() const;
    QList<StockReportLine> dormant() const;    // in stock, nothing went out in the period
    QList<StockReportLine> low() const;        // in stock, at or below a positive minimum
    QList<StockReportLine> outOfStock() const; // no stock (0 or below)
    qint64 inStockCount() const;
};
