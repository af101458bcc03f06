#pragma once

// The key figures of an establishment for its home screen, computed in one call from the
// database. Read only: no permission, no transaction, no state. Each figure is its own read, so a
// figure whose read fails is reported on its own (`failures`) and the others still come.
//
// A sale counts when its status is "validated", "partially_paid" or "paid"; its date is
// sale_date, its amount total_amount; returns are not subtracted. Day bounds are calendar days
// of the computer's local time.

#include "core/database/app_database.h"
#include "core/database/generated/sales_tables.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

struct TopProduct {
    QString name;
    qint64 quantity = 0;  // thousandths sold
    qint64 amount = 0;    // minor units
    bool operator==(const TopProduct&) const = default;
};

// The names under which `DashboardData::failures` reports a figure.
namespace DashboardFigure {
inline const QString todayRevenue = QStringLiteral("todayRevenue");
inline const QString monthRevenue = QStringLiteral("monthRevenue");
inline const QString todaySalesCount = QStringLiteral("todaySalesCount");
inline const QString monthExpenses = QStringLiteral("monthExpenses");
inline const QString monthMargin = QStringLiteral("monthMargin");
inline const QString receivables = QStringLiteral("receivables");
inline const QString supplierDebt = QStringLiteral("supplierDebt");
inline const QString stockAlerts = QStringLiteral("stockAlerts");
inline const QString dailyRevenue = QStringLiteral("dailyRevenue");
inline const QString topProducts = QStringLiteral("topProducts");
inline const QString recentSales = QStringLiteral("recentSales");
inline const QString pendingSyncCount = QStringLiteral("pendingSyncCount");
} // namespace DashboardFigure

struct DashboardData {
    qint64 todayRevenue = 0;
    qint64 monthRevenue = 0;
    qint64 todaySalesCount = 0;
    qint64 monthExpenses = 0;
    // The reports' gross margin of the month so far (ReportService::grossMargin): revenue
    // excluding tax, net of returns, minus the cost of the goods sold; expenses not subtracted.
    qint64 monthMargin = 0;
    qint64 receivables = 0;
    qint64 supplierDebt = 0;
    qint64 outOfStockCount = 0;
    qint64 lowStockCount = 0;
    // 14 days, oldest first, today last: (local midnight of the day, total of its sales).
    std::vector<std::pair<QDateTime, qint64>> dailyRevenue;
    std::vector<TopProduct> topProducts;
    std::vector<Sale> recentSales;
    qint64 pendingSyncCount = 0;
    // The figures whose read failed, with the failure's text; their values stay 0 or empty.
    QHash<QString, QString> failures;
};

class DashboardService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit DashboardService(AppDatabase& database, SystemClock clock = {});

    DashboardData load(const QString& establishmentId);

    // Total of the counted sales dated at or after `from` and before `to`.
    qint64 sumSales(const QString& establishmentId, const QDateTime& from, const QDateTime& to);

private:
    AppDatabase& m_database;
    SystemClock m_clock;
};
