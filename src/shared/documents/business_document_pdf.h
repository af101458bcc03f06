#pragma once

// The one A4 layout of the business documents that modules fill with their own content
// (production orders, delivery notes, quotes, deposit receipts): the organisation's header with
// its logo, the document's title, number and short lines, titled boxes side by side, the lines
// table (repeating its heading row on every page it reaches), totals, notes, a small-print
// footer and signature boxes, with "Page n / N" at the foot of every page.
//
// Any content is laid out; nothing here refuses a document. Each call builds a new PDF in memory
// and keeps nothing.

#include "core/database/generated/organization_tables.h"
#include "shared/documents/pdf_assets.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

struct DocBlock {
    QString title; // shown in capitals
    QList<std::optional<QString>> lines; // absent lines are skipped
};

struct DocLine {
    QString designation;
    std::optional<QString> detail; // a smaller second line under the designation
    qint64 quantity = 0; // thousandths
    std::optional<qint64> unitPrice; // minor units; absent shows an empty cell
    qint64 discount = 0; // minor units
    qint64 lineTotal = 0; // minor units
};

struct DocTotal {
    QString label;
    QString value; // already formatted by the caller
    bool emphasised = false;
};

struct BusinessDocument {
    QString title; // in capitals, shown unchanged ("DEVIS", "BON DE LIVRAISON")
    QString number;
    QList<QString> infoLines;
    QList<DocBlock> blocks;
    QList<DocLine> lines;
    // Set: designation, quantity, unit price, discount (when some line has one) and amount.
    // Clear: designation and quantity only.
    bool showPrices = false;
    QList<DocTotal> totals;
    std::optional<QString> notes;
    std::optional<QString> footerText;
    QList<QString> signatures;
};

// "Bon de livraison BL-1" for "BON DE LIVRAISON" and "BL-1": the first character unchanged, the
// rest of the title in lower case, a space and the number.
QString businessDocumentTitle(const BusinessDocument& document);

// The PDF of `document`, with the fonts and logo of `assets` and the name, contact lines and
// currency of the two rows (amounts the layout formats itself are in the organisation's currency,
// French style). The page footer carries the moment of building, from SystemClock.
QByteArray businessDocumentPdf(const BusinessDocument& document, const PdfFonts& assets,
                               const Establishment& establishment, const Organization& organization);
