/*
 * Paints the composed work-order texts onto A4 pages in memory and, for a screen, saves the PDF
 * and reports where. exportWorkOrderPdf() loads the order and fonts, gets the bytes from
 * workOrderPdf() and writes them to a file. workOrderPdf() works in two passes: it first gives
 * PdfFlow measured heights with paint functions, and only then opens the painter and renders, when
 * the page count is known. The paint functions therefore run late and hold copies of what they
 * draw; heights are measured against the writer itself, the device painted on.
 */
#include "features/workshop/export/work_order_pdf.h"

#include "features/workshop/data/workshop_service.h"
#include "features/workshop/export/work_order_layout.h"

#include <features/reports/presentation/report_exporter.h>

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "core/utils/clock.h"
#include "core/utils/money.h"
#include "core/utils/quantity.h"
#include "shared/documents/document_files.h"
#include "shared/documents/pdf_flow.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace {

// Page margins in points: 36 left, top and right, 40 at the bottom, where the footer sits.
constexpr qreal sideMargin = 36;
constexpr qreal bottomMargin = 40;
constexpr qreal footerReserve = 14;
constexpr qreal totalsWidth = 230;

struct Style {
    // A reference, not a copy: the fonts must outlive the Style. Paint functions capture finished
    // QFont values instead of it.
    const PdfFonts& assets;
    QFont font(qreal size, bool strong = false) const { return assets.font(size, strong); }
};

void addText(PdfFlow& flow, const QList<TextLine>& lines, const QPaintDevice* device)
{
    // Captures by value because painting happens after this call returns, when a list passed as a
    // temporary is gone. Only the device is kept as a pointer, so the writer must live until
    // rendering ends.
    flow.add(linesHeight(lines, flow.width(), device),
             [=](QPainter& painter, const QRectF& rect) { paintLines(painter, lines, rect, Qt::AlignLeft, device); });
}

void addTable(PdfFlow& flow, const std::vector<PricedLineView>& lines, const Currency& currency, const Style& style,
              const QPaintDevice* device)
{
    // Shares of the width, not points. They add up to 9.2, so a flow 523.28 points wide gives the
    // description 523.28 * 3.2 / 9.2, about 182. Headings and cell texts must keep the same count
    // and order, as widths and alignment go by column number.
    const QList<qreal> factors { 3.2, 1.3, 0.8, 1.3, 1.2, 1.4 };
    qreal factorSum = 0;
    for (const qreal factor : factors)
        factorSum += factor;
    QList<qreal> widths;
    for (const qreal factor : factors)
        widths << flow.width() * factor / factorSum;
    const auto alignmentOf = [](int column) { return column < 2 ? Qt::AlignLeft : Qt::AlignRight; };

    const QStringList headings { tr(QStringLiteral("Désignation")), tr(QStringLiteral("Type")), tr(QStringLiteral("Qté")),
                                 tr(QStringLiteral("Prix unitaire")), tr(QStringLiteral("Remise")), tr(QStringLiteral("Montant")) };
    QList<PdfCell> headingCells;
    for (int column = 0; column < headings.size(); ++column)
        headingCells.append({ headings[column], style.font(8.5, true), PdfColors::secondary, alignmentOf(column) });
    PdfRowStyle headingStyle;
    headingStyle.ruleWidth = 0.8;
    headingStyle.ruleColour = PdfColors::body;
    const PdfRow heading = tableRow(widths, headingCells, headingStyle, device);
    flow.beginTable(heading.height, heading.paint);
    for (const PricedLineView& line : lines) {
        const QStringList texts { line.description,
                                  line.kindLabel,
                                  Qty::format(line.quantity),
                                  currency.format(line.unitPrice),
                                  line.discount > 0 ? QStringLiteral("\u2212 ") + currency.format(line.discount) : QString(),
                                  currency.format(line.amount) };
        QList<PdfCell> cells;
        for (int column = 0; column < texts.size(); ++column)
            cells.append({ texts[column], style.font(9), PdfColors::body, alignmentOf(column) });
        const PdfRow row = tableRow(widths, cells, PdfRowStyle {}, device);
        flow.add(row.height, row.paint);
    }
    if (lines.empty()) {
        const QString none = tr(QStringLiteral("Aucune ligne."));
        const QFont font = style.font(9);
        // Height and painting must agree: 6 points of padding on each side take 12 off the
        // measured width and add 12 to the height.
        flow.add(textHeight(none, font, flow.width() - 12, device) + 12, [=](QPainter& painter, const QRectF& rect) {
            drawText(painter, rect.adjusted(6, 6, -6, -6), none, font, PdfColors::secondary);
        });
    }
    flow.endTable();
}

} // namespace

QByteArray workOrderPdf(const WorkOrderDetail& detail, const PdfFonts& assets, bool quote)
{
    const WorkOrderLayout layout = workOrderLayout(detail, quote, SystemClock().now());
    const Currency currency = Currency::of(detail.organization.currencyCode);
    const Style style { assets };

    // The writer fills the buffer, and the buffer fills bytes; declared in this order, each
    // outlives whatever writes into it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    auto writer = makeA4Writer(&buffer, QPageLayout::Portrait, layout.documentTitle, layout.author);
    const QPaintDevice* device = writer.get();
    // Body area of an A4 page in points: 595.28 - 72 = 523.28 wide and 841.89 - 36 - 40 - 14 =
    // 751.89 high.
    const QRectF area(sideMargin, sideMargin, 595.28 - 2 * sideMargin, 841.89 - sideMargin - bottomMargin - footerReserve);
    PdfFlow flow(area, area);

    QList<TextLine> left { { layout.organizationName, style.font(14, true), PdfColors::body } };
    for (int i = 0; i < layout.issuerLines.size(); ++i) {
        // Must match the layout's own test, which puts the shop's name first only when it differs;
        // otherwise the first line is the address or another line and stays in the secondary
        // colour.
        const bool shopName = i == 0 && detail.establishment.name != detail.organization.name;
        left.append({ layout.issuerLines[i], style.font(9), shopName ? PdfColors::body : PdfColors::secondary });
    }
    QList<TextLine> right { { layout.title, style.font(16, true), PdfColors::body, 3 + 6 },
                            { layout.number, style.font(10, true), PdfColors::body } };
    for (const QString& line : layout.documentLines)
        right.append({ line, style.font(9), PdfColors::secondary });
    addDocumentHeading(flow, flow.width(), pdfLogo(assets), left, right, device);

    flow.space(18);
    QList<PdfBlock> blocks;
    for (const LayoutBlock& block : layout.blocks)
        blocks.append({ block.title, block.lines });
    addBlockBand(flow, blocks, assets, device);
    flow.space(12);
    QList<TextLine> request { { tr(QStringLiteral("Demande du client")), style.font(10, true), PdfColors::body },
                              { layout.request, style.font(9), PdfColors::body } };
    if (layout.diagnosis) {
        request.append({ tr(QStringLiteral("Diagnostic")), style.font(10, true), PdfColors::body, 6 });
        request.append({ *layout.diagnosis, style.font(9), PdfColors::body });
    }
    addText(flow, request, device);
    flow.space(12);
    addTable(flow, layout.lines, currency, style, device);
    flow.space(10);
    QList<PdfTotalRow> totals;
    for (const LayoutTotal& total : layout.totals)
        totals.append({ total.label, total.value, total.emphasised });
    addTotalRows(flow, totals, totalsWidth, assets, device);
    flow.space(28);
    addText(flow, { { layout.conditions, style.font(8), PdfColors::secondary } }, device);
    flow.space(18);
    const QFont captionFont = style.font(9);
    const qreal half = flow.width() / 2;
    const QStringList captions { layout.workshopSignature, layout.customerSignature };
    // The taller caption sets the height for both, measured at the width used for drawing; the 40
    // points added below it stay blank for signing.
    qreal captionHeight = 0;
    for (const QString& caption : captions)
        captionHeight = std::max(captionHeight, textHeight(caption, captionFont, half - 8, device));
    flow.add(captionHeight + 40, [=](QPainter& painter, const QRectF& rect) {
        for (int column = 0; column < 2; ++column)
            drawText(painter, QRectF(rect.left() + half * column, rect.top(), half - 8, captionHeight), captions[column],
                     captionFont, PdfColors::secondary);
    });

    QPainter painter(writer.get());
    const QFont footerFont = style.font(7.5);
    flow.render(*writer, painter, [&](QPainter& page, int number, int count) {
        // The body ends at 36 + 751.89 = 787.89, so the footer runs from 791.89 to 801.89, exactly
        // 40 points above the page's lower edge.
        const QRectF footer(sideMargin, area.bottom() + footerReserve - 10, area.width(), 10);
        const QString pageText = tr(QStringLiteral("Page {a} / {b}"), { { QStringLiteral("a"), number }, { QStringLiteral("b"), count } });
        const qreal pageWidth = textWidth(pageText, footerFont, device) + 2;
        // The page number's width and a gap of 8 points are taken off the box, so the two texts
        // have separate places on the line.
        drawLine(page, footer.adjusted(0, 0, -pageWidth - 8, 0), layout.footer, footerFont, PdfColors::secondary, Qt::AlignLeft);
        drawLine(page, footer, pageText, footerFont, PdfColors::secondary, Qt::AlignRight);
    });
    // Ending the painter completes the PDF, so it must precede closing the buffer and returning
    // the bytes.
    painter.end();
    buffer.close();
    return bytes;
}

std::optional<QString> exportWorkOrderPdf(QWidget* screen, AppContext& context, const QString& orderId, bool quote)
{
    // Turns null if the screen is destroyed meanwhile; the notice is then skipped, but the path is
    // still returned.
    const QPointer<QWidget> shown(screen);
    const std::optional<QString> written = runGuarded(screen, [&] {
        const AppSession& session = context.requireSession();
        const std::optional<WorkOrderDetail> detail =
            context.service<WorkshopService>().detail(session.establishment.id, orderId);
        if (!detail)
            throw std::runtime_error("work order " + orderId.toStdString() + " not found");
        const PdfFonts assets = loadPdfAssets(context.database(), std::nullopt);
        const QByteArray bytes = workOrderPdf(*detail, assets, quote);
        // A quote file is named after the quote number, or after the order's reference while no
        // number exists.
        const QString name = quote ? detail->order.quoteNumber.value_or(detail->order.reference) : detail->order.reference;
        return writeToDocuments(QStringLiteral("Atelier"), name + QStringLiteral(".pdf"), bytes);
    });
    if (written && shown) {
        // The button may be pressed long after this function has returned, so the action holds its
        // own copy of the path.
        const QString path = *written;
        showNotice(shown, tr(QStringLiteral("Enregistré : {a}"), { { QStringLiteral("a"), QDir::toNativeSeparators(path) } }),
                   { .kind = NoticeKind::success, .actionLabel = tr(QStringLiteral("Afficher")),
                     .onAction = [path] { ReportExporter().reveal(path); } });
    }
    return written;
}
