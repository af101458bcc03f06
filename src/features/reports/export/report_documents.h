#pragma once

// The activity and stock reports as report documents: what the Reports screen shows and what the
// PDF, XLSX and CSV exports and the report e-mail hold, table by table. Pure functions of the
// report, in the interface language of the moment (titles and row labels through tr; column
// headers, status labels and some row labels stay French in both languages).

#include "features/reports/domain/report_models.h"
#include "features/reports/domain/stock_report_models.h"
#include "features/reports/export/report_document.h"

ReportDocument periodReportDocument(const PeriodReport& report);
// The comparison of `report` with `previous`, figure by figure.
ReportTable comparisonTable(const PeriodReport& report, const PeriodReport& previous);
ReportDocument stockReportDocument(const StockReport& report);

// Titles of the tables that the report views leave out (their figures are the tiles and the
// chart), in the interface language of the moment.
QString summaryTableTitle();
QString dailyTableTitle();
QString stockSummaryTableTitle();

// A date of a report text: "dd/MM/yyyy".
QString reportDate(const QDate& day);
// A period label as it reads inside a sentence: "du …" / "journée du …".
QString inlinePeriodLabel(const ReportPeriod& period);
