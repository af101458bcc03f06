#pragma once

// The one call through which screens print tag labels: on this computer's labels printer in
// its language or, when none is attached, as an A4 sheet of 24 labels per page saved under
// Documents/OStrel/<folder> and opened.

#include "shared/printing/label_languages.h"

#include <QByteArray>
#include <QList>
#include <QString>

class AppContext;
class QWidget;
struct AppSession;

// How this computer prints tag labels, given by the composition root over the printer settings
// (the labels role, which may borrow the receipt printer), so that screens need no settings.
class TagLabelPrinter
{
public:
    virtual ~TagLabelPrinter() = default;
    // True when the labels printer of the session's computer is reached through the spooler or
    // the network; false sends the labels to the PDF sheet.
    virtual bool hasPrinter(const AppSession& session) const = 0;
    // Builds the labels in the printer's language for the establishment's paper and sends them
    // under `jobName`; the transport's failures reach the caller.
    virtual void print(const AppSession& session, const QList<TagLabel>& labels, const QString& jobName) const = 0;
};

// Prints `labels` for the signed-in session (nothing for an empty list): on the printer, sent from
// a worker thread (runInBackground on `screen`, so the call returns before the printer answers),
// with the notice "<n> étiquette(s) envoyée(s) à l'imprimante." (kept in French) once it has
// taken them or the printer's failure as an error notice; or as the sheet
// "<title>.pdf" in `folderName`, opened, with the notice "Enregistré : <path>". Failures are
// shown as error notices on `screen` (runGuarded); a printer failure makes no PDF instead.
// Nothing is shown once `screen` is gone.
void printTagLabels(AppContext& context, QWidget* screen, const QList<TagLabel>& labels, const QString& folderName,
                    const QString& title);

// The A4 sheet: 8 rows by 3 columns of labels per page, filled row by row, each with its title,
// its lines, a Code 128 of its code and the code below; one page saying "Aucune étiquette." for
// an empty list. PDF metadata: the given title and the creator "OStrel — Brevane Soft (BVT)".
QByteArray tagLabelsPdf(const QList<TagLabel>& labels, const QString& title);

// The bar and space widths, in modules, of the Code 128 (code set B, with its check symbol and
// stop) of the printable ASCII characters of `data`: bar first, alternating. Empty when no
// printable character remains.
QList<int> code128Modules(const QString& data);
