#pragma once

// The narcotics register of a period as a report document (PDF or workbook): "Registre des
// stupéfiants", "Du {first day} au {last day}", and one table per product (its running balance
// is its own), titled with the product's name, with " — " and its code when two products of the
// register share a name. Rows: date, movement, in, out, balance, batches, prescription.

#include "features/pharmacy/domain/narcotic_entry.h"

#include "features/reports/domain/report_period.h"
#include "features/reports/export/report_document.h"

#include <QDateTime>

#include <vector>

ReportDocument narcoticsDocument(const std::vector<NarcoticEntry>& entries, const ReportPeriod& period,
                                 const Currency& currency, const QDateTime& now);

// The base name of the register's exports: "registre-stupefiants-" and the period's first day.
QString narcoticsBaseName(const ReportPeriod& period);
