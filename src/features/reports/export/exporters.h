#pragma once

// The three renderings of a report document, each built whole in memory:
//   - PDF: A4 (landscape as soon as one table has more than 7 columns), the organisation's logo
//     and name, the title and subtitle, each table with its heading row repeated on every page
//     it reaches, "Page n / N" at the foot of every page;
//   - XLSX: one sheet per table, through the shared workbook writer: title, subtitle, the
//     currency line, an empty row, the headings, the rows and the total row, numbers as numbers
//     in their kind's format (money "#,##0" or "#,##0.00" after the currency's decimals,
//     quantities "#,##0.###", counts "#,##0", rates "0.0%"), the title in bold 14, the headings
//     and the total row in bold;
//   - CSV: ";"-separated lines ending with CR LF, UTF-8 after a byte order mark.
// A text cell without text or a money or quantity cell without value fails the export
// (std::logic_error): that is the report builder's mistake.

#include "features/reports/export/report_document.h"
#include "shared/documents/export_format.h"
#include "shared/documents/pdf_assets.h"

#include <QByteArray>
#include <QStringList>

QByteArray exportPdf(const ReportDocument& document, const PdfFonts& assets);
QByteArray exportXlsx(const ReportDocument& document);
QByteArray exportCsv(const ReportDocument& document);
// The document in `format` (the PDF with `assets`).
QByteArray exportDocument(const ReportDocument& document, ExportFormat format, const PdfFonts& assets);

// The sheet names of tables titled `titles`, in order: each of [ ] : * ? / \ replaced by a space,
// cut to 28 characters, trailing spaces removed; a name left empty becomes "Feuille N" (N the
// table's position from 1); a name already taken, compared ignoring case as spreadsheet programs
// do, gets " 2", else " 3" … (the first free one).
QStringList xlsxSheetNames(const QStringList& titles);

// A CSV field: a text beginning with "=", "+", "-", "@", a tab or a carriage return gets a leading
// apostrophe, so that a spreadsheet shows it instead of running it as a formula; then a field
// holding ";", a double quote, a carriage return or a line feed is quoted, inner quotes doubled.
QString csvTextField(const QString& text);
