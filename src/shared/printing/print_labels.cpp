/*
 * Sends tag labels to the label printer when one is attached, and otherwise saves them as an A4
 * PDF. For the PDF, labels are laid out in a grid and their Code 128 bars are drawn here from a
 * table of symbol widths. The printer path runs in the background, while the PDF is built and
 * saved before the function returns.
 */
#include "shared/printing/print_labels.h"

#include "core/i18n/translation.h"
#include "core/providers/app_context.h"
#include "core/security/app_session.h"
#include "shared/documents/document_files.h"
#include "shared/documents/pdf_flow.h"
#include "shared/widgets/notices.h"
#include "shared/widgets/run_guarded.h"
#include "shared/widgets/run_in_background.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>

namespace {

// Bar/space widths of the 107 Code 128 symbols (the stop has a seventh, final bar).
constexpr const char* code128Patterns[] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112",
};
// Symbol values double as indexes into the table above. The start symbol selects code set B, in
// which a character's value is its ASCII code minus 32.
constexpr int startB = 104;
constexpr int stop = 106;

constexpr int rowsPerPage = 8;
constexpr int columnsPerPage = 3;
constexpr int labelsPerPage = rowsPerPage * columnsPerPage;

QFont font(double points, bool bold)
{
    QFont font(QStringLiteral("Roboto"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

void drawBarcode(QPainter& painter, const QRectF& area, const QString& code)
{
    // The widths alternate bar and space, beginning with a bar, and are stretched to fill the area
    // whatever the code's length. A code with no encodable character gives an empty list, and
    // returning then avoids a division by zero.
    const QList<int> modules = code128Modules(code);
    int total = 0;
    for (int width : modules)
        total += width;
    if (total == 0)
        return;
    const double unit = area.width() / total;
    double x = area.left();
    bool bar = true;
    for (int width : modules) {
        if (bar)
            painter.fillRect(QRectF(x, area.top(), width * unit, area.height()), Qt::black);
        x += width * unit;
        bar = !bar;
    }
}

void drawLabel(QPainter& painter, const QRectF& cell, const TagLabel& label)
{
    const QRectF outer = cell.adjusted(3, 3, -3, -3);
    painter.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 0.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(outer);
    const QRectF inner = outer.adjusted(6, 6, -6, -6);

    double y = inner.top();
    // Draws one line of text, elided to the cell's width, and moves y down by its height. The
    // calls must therefore follow the order on the label, and y afterwards marks the end of the
    // text.
    const auto line = [&](const QString& text, const QFont& textFont, const QColor& colour) {
        const QFontMetricsF metrics(textFont, painter.device());
        painter.setFont(textFont);
        painter.setPen(colour);
        painter.drawText(QRectF(inner.left(), y, inner.width(), metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                         metrics.elidedText(text, Qt::ElideRight, inner.width()));
        y += metrics.height();
    };
    line(label.title, font(9, true), Qt::black);
    for (const QString& text : label.lines)
        line(text, font(7.5, false), QColor(0x61, 0x61, 0x61));

    const QFont codeFont = font(8.5, true);
    const QFontMetricsF codeMetrics(codeFont, painter.device());
    // The foot of the label is placed from the bottom up: the readable code, a gap of 2 points,
    // then bars 28 points high. If the text above reaches below that position, the bars start
    // where the text ends instead.
    const double codeTop = inner.bottom() - codeMetrics.height();
    const double barTop = codeTop - 2 - 28;
    drawBarcode(painter, QRectF(inner.left(), std::max(barTop, y), inner.width(), 28), label.code);
    painter.setFont(codeFont);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(inner.left(), codeTop, inner.width(), codeMetrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     label.code);
}

} // namespace

QList<int> code128Modules(const QString& data)
{
    QList<int> values;
    // Only printable ASCII exists in this code set as used here; other characters are left out of
    // the bars.
    for (QChar character : data)
        if (character.unicode() >= 32 && character.unicode() <= 126)
            values << character.unicode() - 32;
    if (values.isEmpty())
        return {};
    // The check weights each value by its position, counted from 1, so it must be computed before
    // the start symbol is prepended. For "A1" the values are 33 and 17: 104 + 33 × 1 + 17 × 2 =
    // 171, and 171 % 103 = 68.
    int check = startB;
    for (qsizetype i = 0; i < values.size(); ++i)
        check += values[i] * int(i + 1);
    values.prepend(startB);
    values << check % 103 << stop;
    QList<int> modules;
    // Each digit of a pattern is one width. "A1" gives four symbols of 6 widths and a stop of 7,
    // so 31 entries that add up to 57 modules.
    for (int value : values)
        for (const char* width = code128Patterns[value]; *width; ++width)
            modules << *width - '0';
    return modules;
}

QByteArray tagLabelsPdf(const QList<TagLabel>& labels, const QString& title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter, then the writer, before bytes is returned: the end of
        // the PDF is written only when painting finishes, and returning earlier would give an
        // incomplete document.
        QPdfWriter writer(&buffer);
        writer.setCreator(pdfCreator());
        writer.setTitle(title);
        // At 72 dots per inch one drawing unit is one point, so the measures in drawLabel are
        // points.
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 22, 18, 22),
                                         QPageLayout::Point));
        QPainter painter(&writer);
        // The painter's origin is the corner inside the margins, so the usable area starts at (0,
        // 0): 559 by 798 points, or cells of about 186 by 100.
        const QRectF page(QPointF(0, 0), writer.pageLayout().paintRectPoints().size());
        if (labels.isEmpty()) {
            painter.setFont(font(11, false));
            painter.drawText(page, Qt::AlignHCenter | Qt::AlignTop, tr(QStringLiteral("Aucune étiquette.")));
        }
        const double cellWidth = page.width() / columnsPerPage;
        const double cellHeight = page.height() / rowsPerPage;
        for (qsizetype index = 0; index < labels.size(); ++index) {
            // A page is opened only when a label needs it: 24 labels fill one page with no blank
            // one after it, and the 25th starts the second.
            if (index > 0 && index % labelsPerPage == 0)
                writer.newPage();
            const qsizetype slot = index % labelsPerPage;
            // Slots fill row by row, and the integer division must happen before the conversion to
            // double: index 31 is slot 7, so column 1 of row 2, both counted from 0.
            const QRectF cell(double(slot % columnsPerPage) * cellWidth, double(slot / columnsPerPage) * cellHeight,
                              cellWidth, cellHeight);
            drawLabel(painter, cell, labels[index]);
        }
    }
    return bytes;
}

void printTagLabels(AppContext& context, QWidget* screen, const QList<TagLabel>& labels, const QString& folderName,
                    const QString& title)
{
    if (labels.isEmpty())
        return;
    // The screen may be destroyed while a guarded call runs, so this pointer is checked after each
    // one before the screen is used again.
    const QPointer<QWidget> shown(screen);
    const AppSession& session = context.requireSession();
    const TagLabelPrinter& printer = context.service<TagLabelPrinter>();
    // There are three outcomes: no value ends the request here, true sends to the printer, false
    // goes on to the PDF.
    const std::optional<bool> attached = runGuarded(screen, [&] { return printer.hasPrinter(session); });
    if (!attached || !shown)
        return;
    if (*attached) {
        // Sent from a worker: a printer slow to answer never holds the screen.
        const QString sent = QString::number(labels.size()) + QStringLiteral(" étiquette(s) envoyée(s) à l'imprimante.");
        // The worker outlives this call, so it takes its own copies of the session, labels and
        // title. The printer service is held by reference and must remain alive until the job
        // ends.
        runInBackground(
            screen, [&printer, session = AppSession(session), labels, title] { printer.print(session, labels, title); },
            [screen, sent] { showNotice(screen, sent); });
        return;
    }
    // The PDF is built inside the guard as well, so a failure while drawing is handled like one
    // while saving, and no path means no notice.
    const std::optional<QString> path = runGuarded(screen, [&] {
        return saveDocument(folderName, title + QStringLiteral(".pdf"), tagLabelsPdf(labels, title));
    });
    if (path && shown)
        showNotice(screen, tr(QStringLiteral("Enregistré : {a}"), { { QStringLiteral("a"), *path } }));
}
