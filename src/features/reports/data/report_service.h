#pragma once

// Computes the reports of the session's establishment for a period. Read only: SQL aggregates over
// the business tables, run one after another on the one connection, outside any transaction (a
// report computed while other work writes may mix states taken a few statements apart). Every
// operation requires "reports.view" before its first statement. Slow on a large database: screens
// call it off the interface thread.
//
// A row belongs to a period when its stored date-time text sorts at or after the period start's
// text and before the end's text: both bounds are bound as date-times, written in the stored form.

#include "features/reports/domain/report_models.h"
#include "features/reports/domain/stock_report_models.h"

#include "core/utils/clock.h"

class AppDatabase;
struct AppSession;

class ReportService final
{
public:
    // The database is borrowed and must outlive the service.
    explicit ReportService(AppDatabase& database, SystemClock clock = {});

    // The report of `period` joined with the report of period.previous(), computed in that order.
    PeriodReport build(const AppSession& session, const ReportPeriod& period) const;
    // The report of `period` alone, without previous report.
    PeriodReport single(const AppSession& session, const ReportPeriod& period) const;

    // The gross margin of `period` exactly as single() gives it (revenue excluding tax, net of
    // returns, minus the cost of the goods sold net of the goods returned), without the right to
    // see the reports: the dashboard's figure.
    qint64 grossMargin(const QString& establishmentId, const ReportPeriod& period) const;

    StockReport stock(const AppSession& session, const ReportPeriod& period) const;

private:
    // The figures of `period` without the position (stock value, what is owed, work in progress),
    // which is the establishment's now, whatever the period.
    PeriodReport periodFigures(const AppSession& session, const ReportPeriod& period) const;

    AppDatabase& m_database;
    SystemClock m_clock;
};
