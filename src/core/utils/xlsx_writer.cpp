/*
 * Turns a list of sheets into the bytes of an .xlsx workbook, built wholly in memory. buildXlsx
 * makes each XML part as a string, then zipParts packs the parts with libzip and reads the archive
 * back out of its buffer. The parts refer to one another by number: relationship ids tie the
 * workbook to its sheets and styles, and a cell names its format by position in the style sheet.
 * WorkbookStyles is therefore built from all the sheets before any cell is written, and the same
 * object serves the style sheet and the cells. A libzip failure leaves as a std::runtime_error.
 */
#include "core/utils/xlsx_writer.h"

#include <QLocale>
#include <QMetaType>

#include <zip.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

const QString declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");

const QString contentTypesNamespace = QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types");
const QString packageRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// Serves twice: bound to the prefix "r" in the workbook part, and as the stem of relationship
// types, to which "/officeDocument", "/worksheet" or "/styles" is appended.
const QString officeRelationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The fixed part of every style sheet: font 0 plain, font 1 bold; the two standard fills and the
// solid header fill 2; one empty border; style 0 plain, style 1 the header (bold font 1 on the solid
// fill 2), style 2 text-formatted (declared for callers that write through the same styles; unused
// here). The sheets' own cell formats follow as styles 3, 4 …
const QString plainFont = QStringLiteral("<font><sz val=\"11\"/><name val=\"Calibri\"/></font>");
const QString boldFont = QStringLiteral("<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font>");
// Holds the borders and the base cell style as well as the fills, since the style sheet's schema
// wants them in this order between the fonts and the cell formats.
const QString fixedFills = QStringLiteral(
    "<fills count=\"3\">"
    "<fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill>"
    "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FFFFE3C2\"/><bgColor indexed=\"64\"/></patternFill></fill>"
    "</fills>"
    "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
    "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
// A cell names its style by position in this list, so the order here must agree with plainStyle
// and headerStyle, and the number of entries with firstOwnStyle.
const QString fixedCellFormats = QStringLiteral(
    "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
    "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"2\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" applyFill=\"1\"/>"
    "<xf numFmtId=\"49\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>");
constexpr int plainStyle = 0;
constexpr int headerStyle = 1;
constexpr int firstOwnStyle = 3;
// Lower ids belong to the built-in formats, so codes declared by the workbook are numbered from
// here.
constexpr int firstCustomNumberFormat = 164;

// The number formats that spreadsheet programs know by number and that a workbook need not declare.
int builtInNumberFormat(const QString& code)
{
    static const QList<std::pair<QString, int>> builtIn = {
        {QStringLiteral("0"), 1},  {QStringLiteral("0.00"), 2}, {QStringLiteral("#,##0"), 3},
        {QStringLiteral("#,##0.00"), 4}, {QStringLiteral("0%"), 9}, {QStringLiteral("0.00%"), 10},
    };
    if (code.isEmpty())
        return 0;
    for (const auto& [known, id] : builtIn)
        if (known == code)
            return id;
    return -1;
}

// The cell formats that the sheets use, each once, in the order first met; a cell's style is
// firstOwnStyle plus its format's position here.
class WorkbookStyles
{
public:
    // Collects the distinct formats, skipping absent ones. Each is looked up by a linear search,
    // here and again in styleOf for each formatted cell, which suits a workbook with few distinct
    // formats.
    explicit WorkbookStyles(const QList<XlsxSheet>& sheets)
    {
        for (const XlsxSheet& sheet : sheets)
            for (const auto& row : sheet.formats)
                for (const std::optional<XlsxCellFormat>& format : row)
                    if (format && !m_formats.contains(*format))
                        m_formats.append(*format);
    }

    // The format must come from the sheets given to the constructor: for another one indexOf gives
    // -1, and the result would be style 2. The third distinct format met has position 2 and so
    // style 5.
    int styleOf(const XlsxCellFormat& format) const { return firstOwnStyle + int(m_formats.indexOf(format)); }

    // Gives the styleSheet element without the XML declaration, which buildXlsx puts before it. A
    // first pass over the formats numbers their codes and fonts and writes their xf elements
    // aside, because the number formats and fonts come earlier in the part and state their counts.
    QString xml() const
    {
        QStringList customCodes;
        QList<std::pair<bool, int>> extraFonts; // (bold, size) beyond the plain and bold 11
        QString ownFormats;
        for (const XlsxCellFormat& format : m_formats) {
            int numberFormat = builtInNumberFormat(format.numberFormat);
            if (numberFormat < 0) {
                // Formats that share a code share one declaration: with the codes "0.0", "0.000"
                // and "0.0" again, the ids are 164, 165 and 164.
                if (!customCodes.contains(format.numberFormat))
                    customCodes.append(format.numberFormat);
                numberFormat = firstCustomNumberFormat + int(customCodes.indexOf(format.numberFormat));
            }
            int font = format.bold ? 1 : 0;
            // Size 11 is covered by the two fixed fonts. Another size takes an extra font, one for
            // each pair of weight and size, numbered after those two: if bold 14 is the first such
            // pair, it is font 2.
            if (format.fontSize != 11) {
                const std::pair<bool, int> key{format.bold, format.fontSize};
                if (!extraFonts.contains(key))
                    extraFonts.append(key);
                font = 2 + int(extraFonts.indexOf(key));
            }
            // Appended in the order of m_formats, which is what makes styleOf's positions right.
            // The fill is always 0, so a sheet's own format never has the header's colour.
            ownFormats += QStringLiteral("<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"0\" borderId=\"0\" xfId=\"0\"%3%4/>")
                              .arg(numberFormat)
                              .arg(font)
                              .arg(numberFormat != 0 ? QStringLiteral(" applyNumberFormat=\"1\"") : QString(),
                                   font != 0 ? QStringLiteral(" applyFont=\"1\"") : QString());
        }

        QString xml = QStringLiteral("<styleSheet xmlns=\"%1\">").arg(mainNamespace);
        if (!customCodes.isEmpty()) {
            xml += QStringLiteral("<numFmts count=\"%1\">").arg(customCodes.size());
            // arg() fills in the id before the code is joined on, so a "%1" inside a format code
            // stays as it is.
            for (qsizetype i = 0; i < customCodes.size(); ++i)
                xml += QStringLiteral("<numFmt numFmtId=\"%1\" formatCode=\"").arg(firstCustomNumberFormat + i)
                    + xlsxEscape(customCodes.at(i)) + QStringLiteral("\"/>");
            xml += QStringLiteral("</numFmts>");
        }
        // The fixed fonts come first, so that font 0 is plain, font 1 bold and the extra ones
        // start at 2, as counted above.
        xml += QStringLiteral("<fonts count=\"%1\">").arg(2 + extraFonts.size()) + plainFont + boldFont;
        for (const auto& [bold, size] : extraFonts)
            xml += QStringLiteral("<font>%1<sz val=\"%2\"/><name val=\"Calibri\"/></font>")
                       .arg(bold ? QStringLiteral("<b/>") : QString())
                       .arg(size);
        xml += QStringLiteral("</fonts>") + fixedFills;
        xml += QStringLiteral("<cellXfs count=\"%1\">").arg(firstOwnStyle + m_formats.size()) + fixedCellFormats
            + ownFormats + QStringLiteral("</cellXfs></styleSheet>");
        return xml;
    }

private:
    // A format's position is its style number, so the list must not be reordered once cells are
    // being written.
    QList<XlsxCellFormat> m_formats;
};

// 2000-01-01 00:00 in MS-DOS form, stamped on every entry so that output depends on the sheets only.
constexpr zip_uint16_t entryDosDate = ((2000 - 1980) << 9) | (1 << 5) | 1;
constexpr zip_uint16_t entryDosTime = 0;

// XML 1.0 Char: #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF].
bool isXmlCharacter(char32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Bijective base 26: 1 is A, 26 Z, 27 AA, 702 ZZ, 703 AAA. `column` counts from 1.
QString columnLetters(qsizetype column)
{
    QString letters;
    while (column > 0) {
        const qsizetype digit = (column - 1) % 26;
        letters.prepend(QChar(u'A' + char16_t(digit)));
        column = (column - 1) / 26;
    }
    return letters;
}

// Shortest text that reads back as the same double, without an exponent where a spreadsheet user
// would not expect one (100000 rather than 1e+05).
QString realText(double value)
{
    const double magnitude = std::fabs(value);
    // Zero is tested apart because it lies below the lower bound. 1e15 is written out in full,
    // 1e16 keeps its exponent. QString::number ignores the user's locale, so the decimal separator
    // is the point that the format requires.
    const char format = (value == 0.0 || (magnitude >= 1e-5 && magnitude < 1e16)) ? 'f' : 'e';
    return QString::number(value, format, QLocale::FloatingPointShortest);
}

// Bool is not listed, so a boolean is written as text by appendCell rather than as a number.
bool isIntegerType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

// The text of a number cell's `v`, or nothing when the value is to be written as an inline string.
std::optional<QString> numberText(const QVariant& value)
{
    const int typeId = value.typeId();
    // Taken straight from the integer, not through a double, so a 64-bit value keeps all its
    // digits.
    if (isIntegerType(typeId))
        return value.toString();
    if (typeId == QMetaType::Double || typeId == QMetaType::Float) {
        const double real = value.toDouble();
        // A number cell cannot hold NaN or an infinity; appendCell then writes the value's text
        // instead.
        if (!std::isfinite(real))
            return std::nullopt;
        return realText(real);
    }
    return std::nullopt;
}

void appendCell(QString& xml, const QVariant& value, const QString& reference, int styleIndex)
{
    // A cell without the attribute has style 0, so plain cells leave it out and the part stays
    // smaller.
    const QString style = styleIndex != plainStyle ? QStringLiteral(" s=\"%1\"").arg(styleIndex) : QString();
    if (const std::optional<QString> number = numberText(value)) {
        xml += QStringLiteral("<c r=\"%1\"%2><v>%3</v></c>").arg(reference, style, *number);
        return;
    }
    // Inline strings spare the workbook a shared strings part. The preserve attribute keeps
    // leading and trailing blanks, and the text is appended after arg() has run, so a "%1" in it
    // is left alone.
    xml += QStringLiteral("<c r=\"%1\" t=\"inlineStr\"%2><is><t xml:space=\"preserve\">").arg(reference, style);
    xml += xlsxEscape(value.toString());
    xml += QStringLiteral("</t></is></c>");
}

// The schema fixes the order of the children: the views, then the columns, then the data. The
// first two are left out when they have nothing to say, while sheetData is written even for a
// sheet without rows.
QString worksheetXml(const XlsxSheet& sheet, const WorkbookStyles& styles)
{
    QString xml = declaration;
    xml += QStringLiteral("<worksheet xmlns=\"%1\">").arg(mainNamespace);
    // Freezes row 1, so that the header stays in view while the rows from A2 on scroll.
    if (!sheet.rows.isEmpty() && sheet.headerRow) {
        xml += QStringLiteral("<sheetViews><sheetView workbookViewId=\"0\">"
                              "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                              "</sheetView></sheetViews>");
    }
    if (!sheet.columnWidths.isEmpty()) {
        xml += QStringLiteral("<cols>");
        for (qsizetype i = 0; i < sheet.columnWidths.size(); ++i) {
            // The single "%1" fills both min and max, so each element covers one column, counted
            // from 1.
            xml += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                       .arg(i + 1)
                       .arg(realText(sheet.columnWidths.at(i)));
        }
        xml += QStringLiteral("</cols>");
    }
    xml += QStringLiteral("<sheetData>");
    for (qsizetype r = 0; r < sheet.rows.size(); ++r) {
        const QList<QVariant>& row = sheet.rows.at(r);
        const QString rowNumber = QString::number(r + 1);
        xml += QStringLiteral("<row r=\"%1\">").arg(rowNumber);
        for (qsizetype c = 0; c < row.size(); ++c) {
            // A null value writes no cell, and the others keep their columns because each carries
            // its own reference: a row of "a", null, "c" gives A1 and C1.
            if (row.at(c).isNull())
                continue;
            // The formats may have fewer rows than the sheet, or shorter ones: value() gives an
            // absent format past the end of a row.
            const std::optional<XlsxCellFormat> format =
                r < sheet.formats.size() ? sheet.formats.at(r).value(c) : std::optional<XlsxCellFormat>();
            // A cell's own format replaces the header style entirely, bold and fill included, when
            // both would apply.
            const int style = format ? styles.styleOf(*format) : (r == 0 && sheet.headerRow ? headerStyle : plainStyle);
            appendCell(xml, row.at(c), columnLetters(c + 1) + rowNumber, style);
        }
        xml += QStringLiteral("</row>");
    }
    xml += QStringLiteral("</sheetData></worksheet>");
    return xml;
}

// Declares the content type of each part. The sheet names must match those that buildXlsx gives to
// the archive entries and the targets in workbookRelationshipsXml.
QString contentTypesXml(qsizetype sheetCount)
{
    QString xml = declaration;
    xml += QStringLiteral("<Types xmlns=\"%1\">").arg(contentTypesNamespace);
    xml += QStringLiteral(
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    for (qsizetype i = 1; i <= sheetCount; ++i) {
        xml += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet%1.xml\" "
                              "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>")
                   .arg(i);
    }
    xml += QStringLiteral("</Types>");
    return xml;
}

// The way into the package: a reader starts from this relationship to find the workbook part.
QString packageRelationshipsXml()
{
    return declaration
        + QStringLiteral("<Relationships xmlns=\"%1\">"
                         "<Relationship Id=\"rId1\" Type=\"%2/officeDocument\" Target=\"xl/workbook.xml\"/>"
                         "</Relationships>")
              .arg(packageRelationshipsNamespace, officeRelationshipsNamespace);
}

// Sheet i takes the relationship id rId(i + 1), which workbookRelationshipsXml must resolve to the
// same sheet's part; both count in the order of the list.
QString workbookXml(const QList<XlsxSheet>& sheets)
{
    QString xml = declaration;
    xml += QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>").arg(mainNamespace, officeRelationshipsNamespace);
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // Concatenated, not filled with arg(): a name holding "%2" must not be taken for a placeholder.
        const QString id = QString::number(i + 1);
        xml += QStringLiteral("<sheet name=\"") + xlsxEscape(sheets.at(i).name) + QStringLiteral("\" sheetId=\"") + id
            + QStringLiteral("\" r:id=\"rId") + id + QStringLiteral("\"/>");
    }
    xml += QStringLiteral("</sheets></workbook>");
    return xml;
}

// The sheets take rId1 … rIdN, the styles the id that follows the last sheet's.
QString workbookRelationshipsXml(qsizetype sheetCount)
{
    QString xml = declaration;
    xml += QStringLiteral("<Relationships xmlns=\"%1\">").arg(packageRelationshipsNamespace);
    for (qsizetype i = 1; i <= sheetCount; ++i) {
        // The target is relative to the folder of the workbook part, so "worksheets/sheet1.xml"
        // means xl/worksheets/sheet1.xml.
        xml += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/worksheet\" Target=\"worksheets/sheet%1.xml\"/>")
                   .arg(i)
                   .arg(officeRelationshipsNamespace);
    }
    xml += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"%2/styles\" Target=\"styles.xml\"/>")
               .arg(sheetCount + 1)
               .arg(officeRelationshipsNamespace);
    xml += QStringLiteral("</Relationships>");
    return xml;
}

[[noreturn]] void failZip(const char* step, zip_error_t* error)
{
    throw std::runtime_error(std::string("xlsx: ") + step + ": " + zip_error_strerror(error));
}

// The error belongs to the archive. Its text is copied into the exception before unwinding
// discards that archive.
[[noreturn]] void failZip(const char* step, zip_t* archive)
{
    failZip(step, zip_get_error(archive));
}

// Frees an archive without writing it, which is what an exception halfway through zipParts needs.
struct ArchiveDiscarder {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};

// Gives up one reference to a source; libzip destroys it when the last one goes.
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Packs named parts, in the order given, into a ZIP archive held in memory.
QByteArray zipParts(const QList<std::pair<QString, QByteArray>>& parts)
{
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source receives the archive when it is closed; it is kept alive past zip_close
    // (zip_source_keep) so that the written bytes can be read back out of it.
    std::unique_ptr<zip_source_t, SourceFreer> target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target)
        failZip("buffer", &error);
    // Declared after the target, so that on an exception the archive is discarded before the
    // target's own reference is released.
    std::unique_ptr<zip_t, ArchiveDiscarder> archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error));
    if (!archive)
        failZip("open", &error);
    // Opening handed the one reference to the archive, so a second is needed for `target` to
    // release. It is taken after the check, since a failed open leaves the source with its caller.
    zip_source_keep(target.get());

    for (const auto& [name, content] : parts) {
        // libzip reads `content` only at zip_close; `parts` outlives that call.
        zip_source_t* source = zip_source_buffer(archive.get(), content.constData(), zip_uint64_t(content.size()), 0);
        if (!source)
            failZip("part", archive.get());
        const zip_int64_t index = zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // Only a successful add takes the source over; on failure it still has to be freed
            // here.
            zip_source_free(source);
            failZip("add", archive.get());
        }
        // Level 0 asks for the default level of deflate, not for no compression.
        if (zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0)
            failZip("compression", archive.get());
        // Without this the entry would carry the current time, and the same sheets would give
        // different bytes on each run.
        if (zip_file_set_dostime(archive.get(), zip_uint64_t(index), entryDosTime, entryDosDate, 0) != 0)
            failZip("time stamp", archive.get());
    }
    // This is where the archive is really compressed and written. When it fails the archive stays
    // open, so its error can still be read and the unique_ptr still has to discard it.
    if (zip_close(archive.get()) != 0)
        failZip("close", archive.get());
    archive.release(); // zip_close freed it

    zip_source_t* written = target.get();
    if (zip_source_open(written) != 0)
        failZip("reopen", zip_source_error(written));
    // The size is found by going to the end of the written data; the position must then return to
    // the start before reading.
    zip_source_seek(written, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(written);
    zip_source_seek(written, 0, SEEK_SET);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    const zip_int64_t read = size > 0 ? zip_source_read(written, bytes.data(), zip_uint64_t(size)) : 0;
    zip_source_close(written);
    // Catches a short read as well as an error, which libzip reports as -1.
    if (read != size)
        failZip("read back", zip_source_error(written));
    return bytes;
}

} // namespace

// Makes a text fit for element content and for attribute values in double quotes, which is why the
// apostrophe needs no escape. Characters that XML cannot hold, even escaped, are dropped: "a",
// U+0001, "b" gives "ab".
QString xlsxEscape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            // Every code point above U+FFFF is an XML character: keep the pair whole.
            escaped += unit;
            escaped += text.at(++i);
            continue;
        }
        // A surrogate reaching this point has no partner, and would not be a character in the
        // UTF-8 part.
        if (unit.isSurrogate() || !isXmlCharacter(unit.unicode()))
            continue;
        switch (unit.unicode()) {
        case u'&':
            escaped += QLatin1String("&amp;");
            break;
        case u'<':
            escaped += QLatin1String("&lt;");
            break;
        case u'>':
            escaped += QLatin1String("&gt;");
            break;
        case u'"':
            escaped += QLatin1String("&quot;");
            break;
        default:
            escaped += unit;
        }
    }
    return escaped;
}

// The content types and both relationship parts depend only on the number of sheets, so their
// numbering from 1 agrees with the entry names given here.
QByteArray buildXlsx(const QList<XlsxSheet>& sheets)
{
    QList<std::pair<QString, QByteArray>> parts;
    parts.append({QStringLiteral("[Content_Types].xml"), contentTypesXml(sheets.size()).toUtf8()});
    parts.append({QStringLiteral("_rels/.rels"), packageRelationshipsXml().toUtf8()});
    parts.append({QStringLiteral("xl/workbook.xml"), workbookXml(sheets).toUtf8()});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRelationshipsXml(sheets.size()).toUtf8()});
    // Built from the whole list, since a format shared by several sheets has one style number
    // throughout the workbook.
    const WorkbookStyles styles(sheets);
    parts.append({QStringLiteral("xl/styles.xml"), (declaration + styles.xml()).toUtf8()});
    for (qsizetype i = 0; i < sheets.size(); ++i)
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), worksheetXml(sheets.at(i), styles).toUtf8()});
    return zipParts(parts);
}
