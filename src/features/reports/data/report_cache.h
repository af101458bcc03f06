#pragma once

// The reports computed during this run, by period, so that going back to a period already shown
// gives its figures at once. Entries belong to the session that computed them: a different user,
// shop or set of rights drops them all. Used on the interface thread only.

#include "features/reports/domain/report_models.h"
#include "features/reports/domain/stock_report_models.h"

#include <QHash>
#include <QString>

#include <optional>

struct AppSession;

class ReportCache final
{
public:
    std::optional<PeriodReport> activity(const AppSession& session, const ReportPeriod& period);
    std::optional<StockReport> stock(const AppSession& session, const ReportPeriod& period);
    void keepActivity(const AppSession& session, const PeriodReport& report);
    void keepStock(const AppSession& session, const StockReport& report);
    // Drops the period's entry, so that a failed recomputation leaves no stale figures behind.
    void forgetActivity(const ReportPeriod& period) { m_activity.remove(period); }
    void forgetStock(const ReportPeriod& period) { m_stock.remove(period); }

private:
    // Drops every entry when `session` is not the one the entries belong to.
    void follow(const AppSession& session);

    QString m_sessionKey;
    QHash<ReportPeriod, PeriodReport> m_activity;
    QHash<ReportPeriod, StockReport> m_stock;
};
