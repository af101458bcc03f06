#pragma once

// Reads one worksheet of an Office Open XML spreadsheet (.xlsx) chosen by a user into rows of
// cell texts, for the product import. The sheet read is the first one named "Produits" (the first
// sheet of the import template, compared without regard to case), or else the first sheet.
//
// Understood: shared strings, inline strings, numbers, booleans and the cached results of
// formulas. Dates and number formats are not applied: a date reads as its serial day number
// (45352 for 2024-03-01), a percentage as its stored fraction (0.1925), a boolean as "VRAI" or
// "FAUX" whatever the interface language.
//
// Elements and attributes are matched by their exact written names, without namespace resolution
// (a workbook written as <x:sheet> has no sheet for this reader); the relationship id of a sheet is
// its attribute with prefix "r" and local name "id". A sheet's target beginning with "/" names the
// entry without the slash, any other is taken under "xl/" as written ("../" is not resolved).
// Shared strings are always read from "xl/sharedStrings.xml".
//
// A user's file may be hostile, so the reader bounds what it holds in memory, each bound refused
// with a ValidationException before it is reached:
//   - every part it inflates (workbook, its relationships, shared strings, the sheet) holds at most
//     xlsxMaxPartBytes once decompressed, and all of them together at most xlsxMaxTotalBytes; both
//     are checked against the sizes the archive declares and again while inflating, since a
//     declared size can lie;
//   - a row lies within Excel's 1 048 576 rows and a cell within its 16 384 columns, checked on
//     the position read before any row or cell up to it is made, so a cell numbered 2 000 000 000
//     is refused at once;
//   - the rows hold at most xlsxMaxCellPositions entries together, present or absent (a sparse
//     cell at column XFD in every row would otherwise make billions of absent entries), and the
//     shared strings at most as many strings;
//   - a part that declares a DTD is refused (package parts never carry one; its entities could
//     multiply the text);
//   - an element carries at most xlsxMaxAttributes attributes, counted by a linear scan before
//     the part is parsed (the parser's duplicate check costs the square of their number);
//   - inside a cell or a shared string, elements nest at most xlsxMaxCellDepth deep below it;
//     cell text is read without recursion, so no nesting anywhere can exhaust the stack.
// Nothing but these refusals leaves the reader: running out of memory is refused as too large.

#include "core/errors/failures.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// One row as read: entry i is column i + 1. A value is trimmed of surrounding white space and is
// absent when nothing remains; an empty or missing cell is absent. A row ends with its last cell
// element, so rows have different lengths.
using XlsxRow = QList<std::optional<QString>>;

// The file is not a workbook this reader can use. message() is the translated text to show, one of:
//   "Ce fichier n'est pas un classeur Excel (.xlsx)."  not a ZIP archive, an entry that cannot be
//       inflated, or "xl/workbook.xml" / "xl/_rels/workbook.xml.rels" missing;
//   "Le classeur ne contient aucune feuille."  the workbook lists no sheet;
//   "Feuille introuvable dans le classeur."  the chosen sheet's part is missing.
// It is a ValidationException, so a caller that does not tell it apart still shows it as a refusal.
class XlsxFormatException final : public ValidationException
{
public:
    using ValidationException::ValidationException;
};

// Bounds on what one read may hold (see above).
inline constexpr qint64 xlsxMaxPartBytes = qint64(64) * 1024 * 1024;
inline constexpr qint64 xlsxMaxTotalBytes = qint64(128) * 1024 * 1024;
inline constexpr qint64 xlsxMaxRows = 1'048'576;
inline constexpr qint64 xlsxMaxColumns = 16'384;
inline constexpr qint64 xlsxMaxCellPositions = 5'000'000;
// Real workbooks use about a dozen attributes on an element (namespace declarations included)
// and nest four deep inside a cell (c, is, r, t); the bounds leave ample room above both.
inline constexpr int xlsxMaxAttributes = 64;
inline constexpr int xlsxMaxCellDepth = 16;

// The rows of the chosen sheet: entry i is the sheet's row i + 1 when its rows are numbered (empty
// rows fill the gaps; a number below 1 is refused as beyond Excel's limits); a row whose number does not lie beyond the rows already read, or that has
// no number, is appended after them. Within a row, a cell goes to the column its reference names
// (absent values fill the gap), a cell without reference to the column after the previous cell's,
// and a cell whose column is already passed to the end of the row.
//
// Throws XlsxFormatException as described on that class, and ValidationException, with its own
// message, when a bound above is exceeded or a part needed is not well-formed UTF-8 XML. Nothing is
// written anywhere.
QList<XlsxRow> readXlsxSheet(const QByteArray& bytes);
