/*
 * Renders a report fully in memory, names it after the current time and hands name and bytes to
 * the shared document writer. Rendering comes first, so a renderer that throws leaves no file
 * behind.
 */
#include "features/reports/presentation/report_exporter.h"

#include "core/errors/file_system_error.h"
#include "core/platform/desktop_launcher.h"
#include "core/utils/clock.h"
#include "features/reports/export/exporters.h"
#include "shared/documents/document_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

QString ReportExporter::directory()
{
    // mkpath also succeeds when the folder already exists, so repeated calls are harmless and only
    // a real failure throws.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/OStrel/Rapports");
    if (!QDir().mkpath(folder))
        throw FileSystemError(QStringLiteral("Impossible de créer le dossier « %1 ».").arg(QDir::toNativeSeparators(folder)), folder);
    return QFileInfo(folder).absoluteFilePath();
}

QString ReportExporter::exportReport(const ReportDocument& document, ExportFormat format, const QString& baseName,
                                     const PdfFonts& assets) const
{
    const QByteArray bytes = exportDocument(document, format, assets);
    // A base name "rapport-mai" exported on 3 June 2024 at 14:05:09 gives
    // "rapport-mai-20240603-140509." plus the extension, so exports of one report sort by time.
    const QString name = baseName + QLatin1Char('-') + SystemClock().now().toString(QStringLiteral("yyyyMMdd-HHmmss"))
        + QLatin1Char('.') + exportFormatExtension(format);
    return writeToDocuments(QStringLiteral("Rapports"), name, bytes);
}

bool ReportExporter::reveal(const QString& file) const
{
    return DesktopLauncher::showInFileManager(file);
}
