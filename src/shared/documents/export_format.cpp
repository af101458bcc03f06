/*
 * Maps an export format to its label, file extension and media type through three switches that
 * have no default branch, so compiler warnings about unhandled enumerators can point to each
 * switch a new format must be added to.
 */
#include "shared/documents/export_format.h"

QString exportFormatLabel(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("PDF");
    case ExportFormat::xlsx:
        return QStringLiteral("Excel");
    case ExportFormat::csv:
        return QStringLiteral("CSV");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("PDF");
}

QString exportFormatExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    case ExportFormat::xlsx:
        return QStringLiteral("xlsx");
    case ExportFormat::csv:
        return QStringLiteral("csv");
    }
    return QStringLiteral("pdf");
}

QString exportFormatMimeType(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("application/pdf");
    case ExportFormat::xlsx:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    case ExportFormat::csv:
        return QStringLiteral("text/csv");
    }
    return QStringLiteral("application/pdf");
}
