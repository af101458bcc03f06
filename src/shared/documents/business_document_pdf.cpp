/*
 * Turns a filled document description into PDF bytes held in memory. The content is first queued
 * top to bottom on a flow, as heights paired with paint functions: heading, blocks, lines table,
 * totals, notes, small print, signatures. Painting happens only in the final render call, which
 * also draws the page footers. Heights are measured against the same writer that is painted on
 * later, so the writer has to exist before the first measurement. Optional sections bring their
 * own space above them, so an absent one leaves no gap.
 */
#include "shared/documents/business_document_pdf.h"

#include "core/i18n/translation.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/documents/pdf_flow.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// In points, 72 to the inch: 56.69 is 20 mm.
constexpr qreal sheetMargin = 56.69;
// Taken off the height of the content area, so that rows cannot run into the page footer.
constexpr qreal footerReserve = 16;

// The first value that is more than blanks, else the second under the same test, else an empty
// string. The test trims but the result does not: " Douala " comes back with its spaces.
QString present(const std::optional<QString>& first, const std::optional<QString>& second = std::nullopt)
{
    if (first && !first->trimmed().isEmpty())
        return *first;
    if (second && !second->trimmed().isEmpty())
        return *second;
    return {};
}

} // namespace

QString businessDocumentTitle(const BusinessDocument& document)
{
    const QString kind = document.title.isEmpty() ? QString() : document.title.left(1) + document.title.mid(1).toLower();
    return kind + QLatin1Char(' ') + document.number;
}

QByteArray businessDocumentPdf(const BusinessDocument& document, const PdfFonts& assets,
                               const Establishment& establishment, const Organization& organization)
{
    const Currency currency = Currency::of(organization.currencyCode);
    const QString pdfTitle = businessDocumentTitle(document);
    // Read once, so that the footers of a long document all carry the same moment.
    const QString builtAt = formatStamp(SystemClock().now());

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    auto writer = makeA4Writer(&buffer, QPageLayout::Portrait, pdfTitle, organization.name);
    const QPaintDevice* device = writer.get();

    // A4 is 595.28 by 841.89 points. The area is 481.90 wide and 712.51 high, so it ends at 769.20
    // from the top of the sheet.
    const QRectF area(sheetMargin, sheetMargin, 595.28 - 2 * sheetMargin, 841.89 - 2 * sheetMargin - footerReserve);
    PdfFlow flow(area, area);
    const qreal width = flow.width();

    // Header: the organisation on the left, the document on the right.
    const std::optional<PdfLogo> logo = pdfLogo(assets);
    QList<TextLine> left;
    left.append({ organization.name, assets.font(14, true), PdfColors::body });
    const auto regular9 = [&](const QString& text) { left.append({ text, assets.font(9), PdfColors::body }); };
    // An establishment named like its organisation would otherwise show the same name twice.
    if (establishment.name != organization.name)
        regular9(establishment.name);
    // Phone and email fall back on the organisation's when the establishment has none; address and
    // city have no fallback, and their line is left out.
    for (const QString& text : { present(establishment.address), present(establishment.city),
                                 present(establishment.phone, organization.phone), present(establishment.email, organization.email) }) {
        if (!text.isEmpty())
            regular9(text);
    }
    if (const QString taxId = present(organization.taxId); !taxId.isEmpty())
        regular9(QStringLiteral("NIU : ") + taxId);

    QList<TextLine> right;
    right.append({ document.title, assets.font(16, true), PdfColors::body, 3 + 6 });
    right.append({ document.number, assets.font(10, true), PdfColors::body });
    for (const QString& info : document.infoLines)
        right.append({ info, assets.font(9), PdfColors::body });
    addDocumentHeading(flow, width, logo, left, right, device);
    flow.space(18);

    // Blocks, side by side in one tinted box.
    QList<PdfBlock> blocks;
    for (const DocBlock& block : document.blocks) {
        PdfBlock shown { block.title, {} };
        // Only an absent line is dropped; a line that is present but empty is still passed on.
        for (const std::optional<QString>& line : block.lines)
            if (line)
                shown.lines << *line;
        blocks.append(shown);
    }
    addBlockBand(flow, blocks, assets, device);
    flow.space(12);

    // The lines table.
    const bool withDiscount = document.showPrices
        && std::any_of(document.lines.cbegin(), document.lines.cend(), [](const DocLine& line) { return line.discount > 0; });
    // Factors, headings and the cells of each row are built under the same two conditions and in
    // the same order. A column added to one must be added to the others, or texts land under the
    // wrong heading.
    QList<qreal> factors { 4.0, 0.9 };
    QStringList headings { tr(QStringLiteral("Désignation")), tr(QStringLiteral("Qté")) };
    if (document.showPrices) {
        factors << 1.4;
        headings << tr(QStringLiteral("Prix unitaire"));
        if (withDiscount) {
            factors << 1.2;
            headings << tr(QStringLiteral("Remise"));
        }
        factors << 1.5;
        headings << tr(QStringLiteral("Montant"));
    }
    // The factors are shares, not lengths. They add up to 4.9 without prices, 7.8 with prices and
    // 9.0 with the discount column too, so the designation shrinks from 4/4.9 to 4/9 of the width
    // as columns appear.
    qreal factorSum = 0;
    for (const qreal factor : factors)
        factorSum += factor;
    QList<qreal> widths;
    for (const qreal factor : factors)
        widths << width * factor / factorSum;
    const auto alignmentOf = [](qsizetype column) { return column == 0 ? Qt::AlignLeft : Qt::AlignRight; };

    QList<PdfCell> headingCells;
    for (qsizetype column = 0; column < headings.size(); ++column)
        headingCells.append({ headings[column], assets.font(8.5, true), PdfColors::secondary, alignmentOf(column) });
    PdfRowStyle headingStyle;
    headingStyle.ruleWidth = 0.8;
    headingStyle.ruleColour = PdfColors::body;
    const PdfRow headingRow = tableRow(widths, headingCells, headingStyle, device);
    // The heading is handed over as a height and a paint function, which lets the flow draw it
    // again on a later page.
    flow.beginTable(headingRow.height, headingRow.paint);
    for (const DocLine& line : document.lines) {
        QList<PdfCell> cells;
        PdfCell designation { line.designation, assets.font(9), PdfColors::body, Qt::AlignLeft };
        if (line.detail && !line.detail->isEmpty()) {
            designation.detail = *line.detail;
            designation.detailFont = assets.font(7.5);
        }
        cells << designation << PdfCell { Qty::format(line.quantity), assets.font(9), PdfColors::body, Qt::AlignRight };
        if (document.showPrices) {
            // A missing price still adds an empty cell, which keeps the amounts after it in their
            // own column.
            cells << PdfCell { line.unitPrice ? currency.format(*line.unitPrice) : QString(), assets.font(9), PdfColors::body, Qt::AlignRight };
            // The discount is held as a positive amount and the minus sign is added here; a line
            // without one gets an empty cell. The line total below is printed as given, not worked
            // out from price and discount.
            if (withDiscount)
                cells << PdfCell { line.discount > 0 ? QStringLiteral("\u2212 ") + currency.format(line.discount) : QString(),
                                   assets.font(9), PdfColors::body, Qt::AlignRight };
            cells << PdfCell { currency.format(line.lineTotal), assets.font(9), PdfColors::body, Qt::AlignRight };
        }
        const PdfRow row = tableRow(widths, cells, PdfRowStyle {}, device);
        flow.add(row.height, row.paint);
    }
    if (document.lines.isEmpty()) {
        const QString none = tr(QStringLiteral("Aucune ligne."));
        const QFont font = assets.font(9);
        // The text is measured 12 narrower and the row made 12 higher to match the padding of 6
        // painted on each side. The capture is by value because painting happens in the render
        // call, after this block's variables are gone.
        flow.add(textHeight(none, font, width - 12, device) + 12, [=](QPainter& painter, const QRectF& rect) {
            drawText(painter, rect.adjusted(6, 6, -6, -6), none, font, PdfColors::secondary);
        });
    }
    flow.endTable();

    // Totals, in a box against the right margin.
    if (!document.totals.isEmpty()) {
        flow.space(10);
        QList<PdfTotalRow> rows;
        for (const DocTotal& total : document.totals)
            rows.append({ total.label, total.value, total.emphasised });
        addTotalRows(flow, rows, 240, assets, device);
    }

    if (document.notes && !document.notes->isEmpty()) {
        flow.space(14);
        const QList<TextLine> notes { { tr(QStringLiteral("Notes")), assets.font(10, true), PdfColors::body },
                                      { *document.notes, assets.font(9), PdfColors::body } };
        // Measured and painted from the same list and width, so the reserved height fits the
        // wrapped text.
        flow.add(linesHeight(notes, width, device),
                 [=](QPainter& painter, const QRectF& rect) { paintLines(painter, notes, rect, Qt::AlignLeft, device); });
    }

    if (document.footerText && !document.footerText->isEmpty()) {
        flow.space(22);
        const QString text = *document.footerText;
        const QFont font = assets.font(8);
        flow.add(textHeight(text, font, width, device),
                 [=](QPainter& painter, const QRectF& rect) { drawText(painter, rect, text, font, PdfColors::secondary); });
    }

    if (!document.signatures.isEmpty()) {
        flow.space(18);
        const QList<QString> captions = document.signatures;
        const QFont font = assets.font(9);
        // The division relies on the check above that there is at least one signature. Two
        // captions get half the width each, with 8 kept free at the right of each column.
        const qreal columnWidth = width / qreal(captions.size());
        // The tallest wrapped caption sets the height for all, so the columns share one row.
        qreal captionHeight = 0;
        for (const QString& caption : captions)
            captionHeight = std::max(captionHeight, textHeight(caption, font, columnWidth - 8, device));
        // The extra 40 is the blank space under the captions.
        flow.add(captionHeight + 40, [=](QPainter& painter, const QRectF& rect) {
            for (qsizetype column = 0; column < captions.size(); ++column)
                drawText(painter, QRectF(rect.left() + columnWidth * qreal(column), rect.top(), columnWidth - 8, captionHeight),
                         captions[column], font, PdfColors::body);
        });
    }

    // Opened only once the whole content is queued; until then the writer serves for measuring
    // alone.
    QPainter painter(writer.get());
    const QFont footerFont = assets.font(7.5);
    const QString footerLeft = tr(QStringLiteral("{a} — {b} — édité le {c}"),
                                  { { QStringLiteral("a"), organization.name }, { QStringLiteral("b"), pdfTitle }, { QStringLiteral("c"), builtAt } });
    flow.render(*writer, painter, [&](QPainter& page, int number, int count) {
        // The bottom 10 points of the reserve: from 775.20 to 785.20, which is exactly the sheet's
        // lower margin.
        const QRectF footer(sheetMargin, area.bottom() + footerReserve - 10, area.width(), 10);
        const QString pageText = tr(QStringLiteral("Page {a} / {b}"), { { QStringLiteral("a"), number }, { QStringLiteral("b"), count } });
        // The page text is measured first and its width, plus a gap, taken from the left text's
        // rectangle, so a long organisation name has less room instead of the two overlapping.
        const qreal pageWidth = textWidth(pageText, footerFont, device) + 2;
        drawLine(page, footer.adjusted(0, 0, -pageWidth - 8, 0), footerLeft, footerFont, PdfColors::secondary, Qt::AlignLeft);
        drawLine(page, footer, pageText, footerFont, PdfColors::secondary, Qt::AlignRight);
    });
    // Ending the painter makes the writer finish the PDF, so it must come before the bytes are
    // returned.
    painter.end();
    buffer.close();
    return bytes;
}
