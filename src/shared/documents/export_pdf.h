#pragma once

// The one-call PDF export of the business screens: load the assets of the signed-in organisation,
// build the document, save it under Documents/OStrel/<folder> (which opens it) and tell the user
// where it went. Failures are shown by runGuarded ("Erreur inattendue : {e}" for a file that
// cannot be written) and give no further notice. Runs on the interface thread.

#include "shared/documents/pdf_assets.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
class QWidget;

using PdfBuild = std::function<QByteArray(const PdfFonts&)>;

// Saves build(assets) as `fileName` + ".pdf" in `folderName` and shows "Enregistré : {a}" with the
// file's full path on `screen` when it is still there. Gives the written file, nothing on failure.
std::optional<QString> exportPdf(QWidget* screen, AppContext& context, const PdfBuild& build, const QString& fileName,
                                 const QString& folderName);
