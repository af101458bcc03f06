/*
 * Turns one ReportDocument into the bytes of a CSV file, a workbook or a PDF, with
 * exportDocument() choosing the format. The three exporters walk the document's tables in order
 * and read each cell with the document's currency. CSV and workbook write text cells as displayed
 * and the other kinds as numbers, so they can be calculated with; the PDF draws the displayed text
 * for every kind. The PDF is made in two passes: blocks are measured and queued in a PdfFlow, then
 * painted by render().
 */
#include "features/reports/export/exporters.h"

#include "core/constants/app_info.h"
#include "core/i18n/translation.h"
#include "core/utils/xlsx_writer.h"
#include "shared/documents/pdf_flow.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QVariant>

#include <algorithm>

namespace {

constexpr qreal sheetMargin = 56.69;
constexpr qreal footerReserve = 16;
// A table of 8 columns or more turns the whole PDF to landscape and is itself set in the compact
// style; 7 columns still fit the portrait layout.
constexpr int widestPortraitTable = 7;

QString generationLine(const ReportDocument& document)
{
    return formatStamp(document.generatedAt);
}

QString quoted(const QString& field)
{
    // Only a separator, a quote or a line break would split or corrupt a field, so other text is
    // written bare. Inner quotes are doubled: a"b becomes "a""b".
    if (!field.contains(QLatin1Char(';')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\r'))
        && !field.contains(QLatin1Char('\n')))
        return field;
    QString inner = field;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString csvCell(const Cell& cell, const Currency& currency)
{
    if (cell.kind == CellKind::text)
        return csvTextField(cell.display(currency));
    const std::optional<CellNumber> number = cell.number(currency);
    if (!number)
        return {};
    // Numbers do not go through csvTextField(), so a negative amount gets no leading apostrophe
    // and stays a number. The decimal comma needs no quoting because fields are separated by
    // semicolons: -12.50 is written -12,50.
    return number->text().replace(QLatin1Char('.'), QLatin1Char(','));
}

QVariant xlsxCell(const Cell& cell, const Currency& currency)
{
    if (cell.kind == CellKind::text)
        return cell.display(currency);
    const std::optional<CellNumber> number = cell.number(currency);
    if (!number)
        return QString();
    // Whole numbers stay 64-bit integers; only values with a fraction go through floating point.
    if (number->isWhole())
        return QVariant::fromValue<qint64>(number->whole());
    return number->toDouble();
}

// The number format of a cell of `kind`: money with as many decimals as the currency ("#,##0" or
// "#,##0.00"), quantities to the thousandth, counts grouped, per-mille values as a per cent.
QString xlsxNumberFormat(CellKind kind, const Currency& currency)
{
    switch (kind) {
    case CellKind::text:
        return {};
    case CellKind::money:
        return currency.decimals > 0 ? QStringLiteral("#,##0.") + QString(currency.decimals, QLatin1Char('0'))
                                     : QStringLiteral("#,##0");
    case CellKind::quantity:
        return QStringLiteral("#,##0.###");
    case CellKind::integer:
        return QStringLiteral("#,##0");
    case CellKind::permille:
        // A spreadsheet multiplies by 100 under a percent format, so the cell must hold a
        // fraction: 0.125 shows as 12.5%.
        return QStringLiteral("0.0%");
    }
    return {};
}

// A row of cells as workbook values and their formats; the total row is drawn in bold.
void appendXlsxRow(XlsxSheet& sheet, const QList<Cell>& cells, const Currency& currency, bool bold)
{
    QList<QVariant> values;
    QList<std::optional<XlsxCellFormat>> formats;
    for (const Cell& cell : cells) {
        values << xlsxCell(cell, currency);
        if (cell.kind == CellKind::text && !bold)
            formats << std::nullopt; // plain
        else
            formats << XlsxCellFormat { xlsxNumberFormat(cell.kind, currency), bold };
    }
    // Values and formats are parallel lists, one format entry per cell and one format list per
    // row. Adding to one without the other would shift the styling of the rows that follow.
    sheet.rows << values;
    sheet.formats << formats;
}

} // namespace

QString csvTextField(const QString& text)
{
    // Spreadsheets may read a field that starts with one of these characters as a formula. The
    // apostrophe makes it text and is added before quoting, so it ends up inside the quotes:
    // =A1;B1 becomes "'=A1;B1".
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        return quoted(QLatin1Char('\'') + text);
    return quoted(text);
}

// Returns one name per title, in the same order, so that exportXlsx() can pair names and tables by
// index.
QStringList xlsxSheetNames(const QStringList& titles)
{
    QStringList names;
    QSet<QString> taken;
    for (qsizetype index = 0; index < titles.size(); ++index) {
        QString name = titles[index];
        // Excel refuses these characters in a sheet name.
        for (const QChar forbidden : QStringLiteral("[]:*?/\\"))
            name.replace(forbidden, QLatin1Char(' '));
        // Excel limits a sheet name to 31 characters; cutting at 28 leaves room for a suffix from
        // " 2" to " 99".
        name = name.left(28);
        while (!name.isEmpty() && name.back().isSpace())
            name.chop(1);
        // A title that was empty, or held only spaces and forbidden characters, is named after its
        // position, counted from 1.
        if (name.trimmed().isEmpty())
            name = QStringLiteral("Feuille %1").arg(index + 1);
        QString candidate = name;
        // Excel treats names that differ only in case as the same, hence the lower-case keys.
        // "Ventes" then "ventes" gives "Ventes" and "ventes 2"; a third title "ventes 2" finds its
        // name taken and becomes "ventes 2 2".
        for (int suffix = 2; taken.contains(candidate.toLower()); ++suffix)
            candidate = name + QStringLiteral(" %1").arg(suffix);
        taken.insert(candidate.toLower());
        names.append(candidate);
    }
    return names;
}

QByteArray exportCsv(const ReportDocument& document)
{
    const Currency& currency = document.currency;
    QStringList lines;
    lines << csvTextField(document.title) << csvTextField(document.subtitle)
          << csvTextField(QStringLiteral("Généré le ") + generationLine(document) + QStringLiteral(" — montants en ")
                          + currency.code);
    const auto row = [&](const QList<Cell>& cells) {
        QStringList fields;
        for (const Cell& cell : cells)
            fields << csvCell(cell, currency);
        return fields.join(QLatin1Char(';'));
    };
    for (const ReportTable& table : document.tables) {
        // The empty line separates each table from the lines before it, since a CSV file has no
        // sheets.
        lines << QString() << csvTextField(table.title);
        QStringList headings;
        for (const QString& column : table.columns)
            headings << csvTextField(column);
        lines << headings.join(QLatin1Char(';'));
        for (const QList<Cell>& cells : table.rows)
            lines << row(cells);
        if (table.totalRow)
            lines << row(*table.totalRow);
    }
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding, without which
    // accented letters may be misread. The last line also ends with CRLF.
    return QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

QByteArray exportXlsx(const ReportDocument& document)
{
    const Currency& currency = document.currency;
    QStringList titles;
    for (const ReportTable& table : document.tables)
        titles << table.title;
    // Names are made for all tables at once because avoiding duplicates requires knowing the names
    // already given.
    const QStringList names = xlsxSheetNames(titles);
    QList<XlsxSheet> sheets;
    for (qsizetype index = 0; index < document.tables.size(); ++index) {
        const ReportTable& table = document.tables[index];
        XlsxSheet sheet;
        sheet.name = names[index];
        sheet.headerRow = false; // the headings are on row 5, under the title lines
        sheet.rows << QList<QVariant> { table.title } << QList<QVariant> { document.subtitle }
                   << QList<QVariant> { QStringLiteral("Montants en ") + currency.code + QStringLiteral(" — généré le ")
                                        + generationLine(document) }
                   << QList<QVariant> {};
        // Only the title line is styled. The three empty lists that follow stand for the subtitle,
        // the currency line and the blank row; they keep formats in step with rows, so that the
        // heading formats land on row 5.
        sheet.formats << QList<std::optional<XlsxCellFormat>> { XlsxCellFormat { {}, true, 14 } };
        sheet.formats << QList<std::optional<XlsxCellFormat>> {} << QList<std::optional<XlsxCellFormat>> {}
                      << QList<std::optional<XlsxCellFormat>> {};
        QList<QVariant> headings;
        QList<qsizetype> widths;
        for (const QString& column : table.columns) {
            headings << column;
            widths << column.size();
        }
        sheet.rows << headings;
        sheet.formats << QList<std::optional<XlsxCellFormat>>(headings.size(), XlsxCellFormat { {}, true });
        for (const QList<Cell>& cells : table.rows) {
            appendXlsxRow(sheet, cells, currency, false);
            for (qsizetype column = 0; column < cells.size(); ++column) {
                const qsizetype shown = cells[column].display(currency).size();
                // A row may have more cells than there are headings; each extra cell opens a width
                // of its own.
                if (column < widths.size())
                    widths[column] = std::max(widths[column], shown);
                else
                    widths << shown;
            }
        }
        if (table.totalRow)
            appendXlsxRow(sheet, *table.totalRow, currency, true);
        // Widths are in characters, with 3 added for breathing room and limits at 10 and 60: 4
        // characters give 10, 20 give 23 and 80 give 60.
        for (const qsizetype width : widths)
            sheet.columnWidths << double(std::clamp<qsizetype>(width + 3, 10, 60));
        sheets << sheet;
    }
    return buildXlsx(sheets);
}

QByteArray exportPdf(const ReportDocument& document, const PdfFonts& assets)
{
    const Currency& currency = document.currency;
    // The orientation is chosen once for the document, so a single wide table also puts the narrow
    // ones on landscape pages.
    const bool landscape = std::any_of(document.tables.cbegin(), document.tables.cend(),
                                       [](const ReportTable& table) { return table.columns.size() > widestPortraitTable; });
    const QSizeF sheet = landscape ? QSizeF(841.89, 595.28) : QSizeF(595.28, 841.89);

    // The buffer writes into bytes and the writer into the buffer, so they are declared in that
    // order: destruction runs in reverse and each target outlives what writes to it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    auto writer =
        makeA4Writer(&buffer, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, document.title, AppInfo::name());
    // The writer exists before any layout because texts are measured against its own metrics;
    // measuring on another device could give heights that differ from what is painted.
    const QPaintDevice* device = writer.get();

    const QFont smallGrey = assets.font(8);
    const QString pageHeader = document.title + QStringLiteral(" — ") + document.subtitle;
    // The huge width keeps the header on one line, so this is the height of a single line plus a
    // gap of 8.
    const qreal pageHeaderHeight = textHeight(pageHeader, smallGrey, 1e6, device) + 8;
    const QRectF first(sheetMargin, sheetMargin, sheet.width() - 2 * sheetMargin,
                       sheet.height() - 2 * sheetMargin - footerReserve);
    // Pages after the first start lower, leaving a band at the top for the repeated title. The
    // first page shows the title block instead.
    const QRectF later = first.adjusted(0, pageHeaderHeight, 0, 0);
    PdfFlow flow(first, later);
    const qreal width = flow.width();

    // The organisation's row.
    const std::optional<PdfLogo> logo = pdfLogo(assets);
    const QString organization = assets.organizationName.value_or(QString());
    // Without a logo or an organisation name the row and the space below it are both left out, and
    // the title block moves to the top.
    if (logo || !organization.isEmpty()) {
        const QFont nameFont = assets.font(12, true);
        const qreal nameLeft = logo ? logo->size.width() + 12 : 0;
        const qreal nameHeight = organization.isEmpty() ? 0 : textHeight(organization, nameFont, width - nameLeft, device);
        const qreal height = std::max(logo ? logo->size.height() : 0, nameHeight);
        // The painting function runs during render(), after this block's locals are gone, so it
        // captures copies. Logo and name are each centred on the taller of the two.
        flow.add(height, [=](QPainter& painter, const QRectF& rect) {
            if (logo)
                painter.drawImage(QRectF(QPointF(rect.left(), rect.top() + (height - logo->size.height()) / 2), logo->size), logo->image);
            drawText(painter, QRectF(rect.left() + nameLeft, rect.top() + (height - nameHeight) / 2, rect.width() - nameLeft, nameHeight),
                     organization, nameFont, PdfColors::body);
        });
        flow.space(14);
    }

    // Title block.
    const QFont titleFont = assets.font(18, true);
    const QFont subtitleFont = assets.font(10);
    const QString subtitle = tr(QStringLiteral("{a} — montants en {b}"),
                                { { QStringLiteral("a"), document.subtitle }, { QStringLiteral("b"), currency.code } });
    const QString title = document.title;
    const qreal titleHeight = textHeight(title, titleFont, width, device);
    const qreal subtitleHeight = textHeight(subtitle, subtitleFont, width, device);
    // The height must equal what the function paints: a bar of 3, a gap of 8, the title, a gap of
    // 2 and the subtitle. The offset 11 below is that 3 + 8, so a change to one has to be made in
    // both.
    flow.add(3 + 8 + titleHeight + 2 + subtitleHeight, [=](QPainter& painter, const QRectF& rect) {
        painter.fillRect(QRectF(rect.left(), rect.top(), 48, 3), PdfColors::accent);
        drawText(painter, QRectF(rect.left(), rect.top() + 11, rect.width(), titleHeight), title, titleFont, PdfColors::body);
        drawText(painter, QRectF(rect.left(), rect.top() + 11 + titleHeight + 2, rect.width(), subtitleHeight), subtitle,
                 subtitleFont, PdfColors::secondary);
    });

    for (const ReportTable& table : document.tables) {
        flow.space(14);
        const QFont tableTitleFont = assets.font(12, true);
        const QString tableTitle = table.title;
        const qreal tableTitleHeight = textHeight(tableTitle, tableTitleFont, width, device);
        flow.add(tableTitleHeight, [=](QPainter& painter, const QRectF& rect) {
            drawText(painter, rect, tableTitle, tableTitleFont, PdfColors::body);
        });
        flow.space(6);

        const qsizetype columns = table.columns.size();
        const bool compact = columns > widestPortraitTable;
        // Compact tables use fonts 1.5 smaller, so cells go from 9 to 7.5. This is decided per
        // table: a narrow table on a landscape page keeps the normal sizes.
        const qreal smaller = compact ? 1.5 : 0;
        const QFont headingFont = assets.font(8.5 - smaller, true);
        const QFont cellFont = assets.font(9 - smaller);
        const QFont totalFont = assets.font(9 - smaller, true);
        PdfRowStyle style;
        if (compact)
            style.padding = QMarginsF(3, 3, 3, 3);
        const qreal horizontalPadding = style.padding.left() + style.padding.right();

        QList<bool> numeric;
        // The texts are formatted once and used twice, to measure the columns and then to build
        // the rows.
        QList<QStringList> shown; // per row, the displayed texts
        for (const QList<Cell>& cells : table.rows) {
            QStringList texts;
            for (const Cell& cell : cells)
                texts << cell.display(currency);
            shown << texts;
        }
        QStringList totalTexts;
        if (table.totalRow)
            for (const Cell& cell : *table.totalRow)
                totalTexts << cell.display(currency);
        // A table of an empty period keeps its heading and its total row of zeros, as the workbook
        // does: the kinds of its columns come from that row.
        const QList<Cell>* sample = !table.rows.isEmpty() ? &table.rows.first() : table.totalRow ? &*table.totalRow : nullptr;
        // One sample row decides for the whole column, so a column must hold the same kind from
        // row to row. Without a sample, or past its end, the column counts as text and is aligned
        // left.
        for (qsizetype column = 0; column < columns; ++column)
            numeric << (sample && column < sample->size() && (*sample)[column].kind != CellKind::text);

        // Every column but the first as wide as its widest content; the first takes the rest.
        QList<qreal> widths(columns, 0);
        for (qsizetype column = 1; column < columns; ++column) {
            qreal widest = textWidth(table.columns[column], headingFont, device);
            for (const QStringList& texts : shown)
                if (column < texts.size())
                    widest = std::max(widest, textWidth(texts[column], cellFont, device));
            if (column < totalTexts.size())
                widest = std::max(widest, textWidth(totalTexts[column], totalFont, device));
            // Padding is added because the measured width covers the text alone.
            widths[column] = widest + horizontalPadding + 1;
        }
        qreal others = 0;
        for (qsizetype column = 1; column < columns; ++column)
            others += widths[column];
        // The first column keeps at least a fifth of the width; the others share the rest.
        const qreal firstMinimum = columns > 1 ? width / 5 : width;
        // With a width of 500 the first column keeps 100. If the others need 800, the factor is
        // 400 ÷ 800 = 0.5 and a column of 120 becomes 60; the widths then add up to exactly 500.
        if (others > width - firstMinimum && others > 0) {
            const qreal factor = (width - firstMinimum) / others;
            for (qsizetype column = 1; column < columns; ++column)
                widths[column] *= factor;
            others = width - firstMinimum;
        }
        // A table without columns has no first width to set, and indexing the empty list would be
        // out of range.
        if (columns > 0)
            widths[0] = width - others;
        const auto alignmentOf = [&](qsizetype column) { return numeric[column] ? Qt::AlignRight : Qt::AlignLeft; };

        QList<PdfCell> headingCells;
        for (qsizetype column = 0; column < columns; ++column)
            headingCells.append({ table.columns[column], headingFont, PdfColors::secondary, alignmentOf(column) });
        PdfRowStyle headingStyle = style;
        headingStyle.ruleWidth = 0.8;
        headingStyle.ruleColour = PdfColors::body;
        const PdfRow heading = tableRow(widths, headingCells, headingStyle, device);
        // The heading opens the table through beginTable() instead of add(), and endTable() has to
        // follow the last row, before anything that is not part of the table.
        flow.beginTable(heading.height, heading.paint);
        for (const QStringList& texts : shown) {
            QList<PdfCell> cells;
            // Bounded by both counts: a short row yields fewer cells, and cells beyond the last
            // heading are not drawn since they have no width or alignment.
            for (qsizetype column = 0; column < columns && column < texts.size(); ++column)
                cells.append({ texts[column], cellFont, PdfColors::body, alignmentOf(column) });
            const PdfRow row = tableRow(widths, cells, style, device);
            flow.add(row.height, row.paint);
        }
        if (table.totalRow) {
            QList<PdfCell> cells;
            for (qsizetype column = 0; column < columns && column < totalTexts.size(); ++column)
                cells.append({ totalTexts[column], totalFont, PdfColors::body, alignmentOf(column) });
            PdfRowStyle totalStyle = style;
            totalStyle.background = PdfColors::tint;
            const PdfRow row = tableRow(widths, cells, totalStyle, device);
            flow.add(row.height, row.paint);
        }
        flow.endTable();
        // Tests the rows alone, so an empty table shows this note even below a total row.
        if (table.rows.isEmpty()) {
            const QString none = tr(QStringLiteral("Aucune donnée sur la période."));
            const QFont font = assets.font(9);
            flow.space(4);
            flow.add(textHeight(none, font, width, device),
                     [=](QPainter& painter, const QRectF& rect) { drawText(painter, rect, none, font, PdfColors::secondary); });
        }
    }

    // The product's own line, the same in both languages.
    const QString footerLeft = AppInfo::name() + QStringLiteral(" (") + AppInfo::makerShortName() + QStringLiteral(", ")
        + AppInfo::website() + QStringLiteral(") — généré le ") + formatStamp(document.generatedAt);
    // Painting starts only once all blocks are queued; the page count in the footer depends on the
    // complete flow.
    QPainter painter(writer.get());
    flow.render(*writer, painter, [&](QPainter& page, int number, int count) {
        // Fills the band that the later pages leave free; the 8 taken off is the gap included in
        // pageHeaderHeight.
        if (number > 1)
            drawLine(page, QRectF(first.left(), first.top(), first.width(), pageHeaderHeight - 8), pageHeader, smallGrey,
                     PdfColors::secondary);
        // The footer is 11 high and begins 16 − 11 = 5 below the content area, so it ends exactly
        // at the bottom margin.
        const QRectF footer(first.left(), first.bottom() + footerReserve - 11, first.width(), 11);
        const QString pageText = QStringLiteral("Page %1 / %2").arg(number).arg(count);
        const qreal pageWidth = textWidth(pageText, smallGrey, device) + 2;
        // The left text stops 8 short of the page number, whose width grows with the digits, so
        // the two cannot overlap.
        drawLine(page, footer.adjusted(0, 0, -pageWidth - 8, 0), footerLeft, smallGrey, PdfColors::secondary);
        drawLine(page, footer, pageText, smallGrey, PdfColors::secondary, Qt::AlignRight);
    });
    // QPdfWriter completes the file when its painter ends, so this must come before the buffer is
    // closed and bytes is returned.
    painter.end();
    buffer.close();
    return bytes;
}

// The fonts and logo in assets serve the PDF only. A value outside the enumeration gives an empty
// result.
QByteArray exportDocument(const ReportDocument& document, ExportFormat format, const PdfFonts& assets)
{
    switch (format) {
    case ExportFormat::pdf:
        return exportPdf(document, assets);
    case ExportFormat::xlsx:
        return exportXlsx(document);
    case ExportFormat::csv:
        return exportCsv(document);
    }
    return {};
}
