/*
 * Runs one export from asset loading to the final notice: the caller's build function receives the
 * loaded fonts, logo and organisation name, and the bytes it returns go straight to saving.
 */
#include "shared/documents/export_pdf.h"

#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/i18n/translation.h"
#include "shared/documents/document_files.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"

#include <QDir>
#include <QPointer>
#include <QWidget>

std::optional<QString> exportPdf(QWidget* screen, AppContext& context, const PdfBuild& build, const QString& fileName,
                                 const QString& folderName)
{
    const AppSession& session = context.requireSession();
    // QPointer turns null if the screen is destroyed during the export, so the notice is skipped
    // while the path is still returned.
    const QPointer<QWidget> shown(screen);
    const std::optional<QString> written = runGuarded(screen, [&] {
        const PdfFonts assets = loadPdfAssets(context.database(), session.organization.name);
        return saveDocument(folderName, fileName + QStringLiteral(".pdf"), build(assets));
    });
    if (written && shown)
        showNotice(shown, tr(QStringLiteral("Enregistré : {a}"), { { QStringLiteral("a"), QDir::toNativeSeparators(*written) } }));
    return written;
}
