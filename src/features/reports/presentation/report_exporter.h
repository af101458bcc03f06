#pragma once

// Writes report exports under Documents/OStrel/Rapports, named after the report and the moment of
// the export ("<base name>-yyyyMMdd-HHmmss.<extension>"), and shows a written export in the file
// manager. Two exports of one report within the same second share a name; the later replaces the
// earlier. Holds no state: one constant instance serves every caller.

#include "features/reports/export/report_document.h"
#include "shared/documents/export_format.h"
#include "shared/documents/pdf_assets.h"

#include <QString>

class ReportExporter
{
public:
    // The reports folder, made with its parents when missing; FileSystemError when it cannot be.
    static QString directory();

    // Renders `document` in `format` (the assets serve only the PDF), writes it whole and flushed
    // into directory() and returns the file's full path. Does not open it. FileSystemError when the
    // folder or the file cannot be written.
    QString exportReport(const ReportDocument& document, ExportFormat format, const QString& baseName,
                         const PdfFonts& assets) const;

    // Shows `file` selected in the file manager (its folder when that is not available).
    bool reveal(const QString& file) const;
};
