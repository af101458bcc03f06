#pragma once

// Writes plain cell values as an Office Open XML spreadsheet (.xlsx) that spreadsheet programs
// open directly: the product-import template is built with it, and the report exporter shares its
// escaping step.
//
// Every text is written as an inline string (there is no shared-strings part). The first row of
// every non-empty sheet is frozen and drawn in a bold header style on a coloured fill, unless the
// sheet says it has no header row; a cell may instead carry its own format (a number format code
// such as "#,##0" or "0.0%", a bold font, a font size). The
// archive holds Deflate-compressed UTF-8 XML parts, in this order: "[Content_Types].xml",
// "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml", then
// "xl/worksheets/sheet1.xml", "sheet2.xml" … one per sheet in the order given. Every entry carries
// the same fixed time stamp, so the same sheets always give the same bytes.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The look of one cell beyond the plain and header styles. Equal formats share one cell style of
// the workbook; a code that a spreadsheet program knows by number ("0", "0.00", "#,##0",
// "#,##0.00", "0%", "0.00%") is written as that built-in format, any other as a custom one.
struct XlsxCellFormat {
    // The number format code; empty for the General format.
    QString numberFormat;
    bool bold = false;
    int fontSize = 11;

    friend bool operator==(const XlsxCellFormat&, const XlsxCellFormat&) = default;
};

// One worksheet to write.
struct XlsxSheet {
    // The tab name, escaped when written; its length and characters are not validated (a
    // spreadsheet program may refuse a name longer than 31 characters or holding ":\/?*[]").
    QString name;

    // Row 1 first. A value is, by what the variant holds:
    //   - null (QVariant() or a null pointer): absent, no cell is written but the column is used,
    //     so the next value keeps its place;
    //   - an integer type: a number cell in plain digits;
    //   - double or float: a number cell in its shortest text form (19.25, 4500); a NaN or an
    //     infinity has no number form a spreadsheet accepts and is written as text instead;
    //   - anything else (a text, a bool, a date …): an inline string of QVariant::toString().
    QList<QList<QVariant>> rows;

    // Width of column 1, 2, 3 … in characters; may be empty (default widths).
    QList<double> columnWidths;

    // The format of each cell, laid out like `rows`. A cell without one (an empty optional, or a
    // row or column past the end of this list) is drawn in the header style in the header row and
    // plain elsewhere.
    QList<QList<std::optional<XlsxCellFormat>>> formats;

    // Whether row 1 is a header row, frozen and drawn bold on the coloured fill. A sheet whose
    // headings are not on row 1 clears it and gives its cells their formats instead.
    bool headerRow = true;
};

// The workbook as the bytes of a ZIP archive; nothing is written to disk. Callers pass at least
// one sheet (a workbook without sheets is written but spreadsheet programs refuse it). Throws
// std::runtime_error only when libzip itself fails (memory exhausted), never for any cell value.
QByteArray buildXlsx(const QList<XlsxSheet>& sheets);

// The one escaping step for text placed in the XML of a workbook, shared with the report
// exporter: every "&" becomes "&amp;", then "<" "&lt;", ">" "&gt;" and a double quote "&quot;";
// apostrophes are left as they are, so the result is safe in element content and in
// double-quoted attributes. Characters that XML 1.0 forbids are dropped: control characters other
// than tab, line feed and carriage return, lone surrogate halves, U+FFFE and U+FFFF. A single one
// of them would make the whole workbook unreadable, so losing it is the lesser harm.
QString xlsxEscape(const QString& text);
