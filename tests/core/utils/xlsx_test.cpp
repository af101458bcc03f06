/*
 * Tests the writing and reading of .xlsx workbooks through buildXlsx, xlsxEscape and
 * readXlsxSheet. Written workbooks are unpacked with libzip and their parts compared as text or as
 * lists of start elements, while inputs for the reader are zipped by hand from XML fragments, so
 * that they can hold markup of any shape. Most reader tests go through outcomeOf, which turns a
 * read or a thrown refusal into one comparable value; the rows mean something after an accepted
 * outcome. The large archives are streamed from a libzip callback into a file in a temporary
 * folder. The LibreOffice tests exchange files with that program and are skipped when it is not
 * installed.
 */
#include "core/utils/xlsx_reader.h"
#include "core/utils/xlsx_writer.h"

#include "support/temp_folder_test.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <random>

using namespace Qt::StringLiterals;

namespace {

using Cell = std::optional<QString>;
// An optional without a value, which compares unequal to one holding an empty string. Expected
// rows therefore tell a cell with nothing to read from a cell whose text is empty.
const Cell absent = std::nullopt;

// Both namespaces serve twice: they are pasted into the hand-made workbooks given to the reader,
// and they appear in what the writer is expected to produce.
const QString mainNamespace = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString relationshipsNamespace =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// The refusals are compared word for word with what the reader throws, so rewording one there
// means rewording it here. The first three are expected as format refusals through
// refusedAsFormat, the other four as plain validation refusals through refused.
const QString notWorkbook = QStringLiteral("Ce fichier n'est pas un classeur Excel (.xlsx).");
const QString noSheet = QStringLiteral("Le classeur ne contient aucune feuille.");
const QString sheetNotFound = QStringLiteral("Feuille introuvable dans le classeur.");
const QString tooLarge = QStringLiteral(
    "Ce classeur est trop volumineux pour être lu (plus de 64 Mio par partie ou de 128 Mio en tout, une fois "
    "décompressé).");
const QString beyondExcel =
    QStringLiteral("Ce classeur dépasse les limites d'Excel (1 048 576 lignes et 16 384 colonnes).");
const QString tooManyCells = QStringLiteral("Ce classeur contient trop de cellules pour être lu (plus de 5 millions).");
const QString damaged =
    QStringLiteral("Ce classeur est endommagé : une de ses parties n'est pas un document XML valide.");

// How a read ended: the rows, or the refusal with whether it was the reader's format refusal.
struct Outcome {
    // The three values built below keep one rule: an accepted outcome has no format flag and an
    // empty message, and a refusal has its message.
    bool accepted = false;
    bool formatRefusal = false;
    QString message;
    // Compares the three members, so a refusal with the right text but of the wrong exception kind
    // still fails a test.
    bool operator==(const Outcome&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Outcome. Without it a failed comparison would show raw bytes instead of the refusal and its
// message.
void PrintTo(const Outcome& outcome, std::ostream* out)
{
    *out << (outcome.accepted ? "accepted" : outcome.formatRefusal ? "XlsxFormatException: " : "ValidationException: ")
         << outcome.message.toStdString();
}
Outcome refusedAsFormat(const QString& message) { return {false, true, message}; }
Outcome refused(const QString& message) { return {false, false, message}; }
// Besides being an expected value, this is what table-driven tests compare with to decide whether
// the rows can be checked as well.
const Outcome accepted{true, false, {}};

// Runs the reader once and folds its two kinds of refusal into an Outcome. On a refusal `rows`
// keeps what it held before the call. An exception of another type is not caught here, so it
// leaves the function and makes GoogleTest fail the test.
Outcome outcomeOf(const QByteArray& bytes, QList<XlsxRow>* rows = nullptr)
{
    // Handlers are tried in written order, so the one for format refusals comes first. Behind the
    // handler for ValidationException, a format refusal that is also a ValidationException would
    // be taken for a plain one and lose its flag.
    try {
        // The result is held in a local until the read has succeeded, and only then moved to the
        // caller's list.
        QList<XlsxRow> read = readXlsxSheet(bytes);
        if (rows)
            *rows = std::move(read);
        return accepted;
    } catch (const XlsxFormatException& refusal) {
        return refusedAsFormat(refusal.message());
    } catch (const ValidationException& refusal) {
        return refused(refusal.message());
    }
}

// ---- Archives as the tests build and open them, with libzip directly --------------------------

using Entries = QList<std::pair<QString, QByteArray>>;

// Builds an archive in memory with the entries in the given order and libzip's default
// compression. Names and contents are taken as they are, which lets tests store parts under
// unusual names or with broken content.
QByteArray zipOf(const Entries& entries)
{
    zip_error_t error;
    zip_error_init(&error);
    // With no data and length 0 this is an empty memory buffer that libzip fills when the archive
    // is closed.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    // Closing the archive gives up one reference to the target. This extra reference keeps the
    // buffer alive so that its bytes can be read afterwards, and the zip_source_free at the end
    // balances it.
    zip_source_keep(target);
    for (const auto& [name, content] : entries) {
        // The last argument 0 leaves the memory with the caller, and libzip reads it while closing
        // the archive. `entries` therefore has to stay unchanged until zip_close has returned,
        // which the const reference to the caller's list provides.
        zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        zip_file_add(archive, name.toUtf8().constData(), source, 0);
    }
    // The entries are compressed and written here, not when they are added, so the target holds
    // nothing to read before this call.
    zip_close(archive);
    zip_source_open(target);
    // The size of the finished archive is the position at its end: seek there, ask for the offset,
    // then go back to the start for the read.
    zip_source_seek(target, 0, SEEK_END);
    QByteArray bytes(qsizetype(zip_source_tell(target)), Qt::Uninitialized);
    zip_source_seek(target, 0, SEEK_SET);
    zip_source_read(target, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

// An entry as found in an archive, with its content already inflated. `method` keeps how it was
// stored, so that a test can check the compression too.
struct StoredEntry {
    QString name;
    QByteArray content;
    zip_uint16_t method = 0;
};

// Unpacks an archive into its entries, in archive order. Bytes that libzip cannot open give a test
// failure and an empty list, so a caller that loops over the result simply does nothing more.
QList<StoredEntry> entriesOf(const QByteArray& bytes)
{
    QList<StoredEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The buffer is used in place, so `bytes` has to outlive the archive; the archive is discarded
    // before the function returns.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    // ZIP_CHECKCONS makes libzip compare the local headers with the central directory on opening,
    // so an archive that contradicts itself is reported instead of being read.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        // When opening fails the source still belongs to the caller and must be freed here. After
        // a successful open the archive owns it, and zip_discard releases it.
        zip_source_free(source);
        ADD_FAILURE() << "not an archive: " << zip_error_strerror(&error);
        return entries;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // The buffer has exactly the size the archive states. The check on the count returned by
        // zip_fread then catches an entry that gives fewer bytes, which would leave the rest of
        // this uninitialized buffer undefined.
        QByteArray content(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, content.data(), stat.size), zip_int64_t(stat.size)) << stat.name;
        zip_fclose(file);
        // The name in `stat` points into the archive, so it is turned into a QString before
        // zip_discard ends its life.
        entries.append({QString::fromUtf8(stat.name), content, stat.comp_method});
    }
    // Closes without writing anything back, which suits an archive opened for reading.
    zip_discard(archive);
    return entries;
}

// Gives the text of one part, matched by its exact name, case included. A missing part gives a
// test failure and an empty string, so the comparison that follows fails as well. The archive is
// unpacked anew on each call.
QString partOf(const QByteArray& workbook, const QString& name)
{
    for (const StoredEntry& entry : entriesOf(workbook)) {
        if (entry.name == name)
            return QString::fromUtf8(entry.content);
    }
    ADD_FAILURE() << "no part " << name.toStdString();
    return {};
}

// Every start element of an XML text as "name attribute=value …", attributes in written order,
// so that a test states which elements a part holds without depending on its layout.
QStringList elementsOf(const QString& xml, const QString& only = {})
{
    // `only` is compared with the local name, while the result uses qualified names, so a prefix
    // stays visible: `<sheet name="Vide" sheetId="2" r:id="rId2"/>` gives "sheet name=Vide
    // sheetId=2 r:id=rId2". Namespace declarations are not among the attributes QXmlStreamReader
    // lists, so xmlns does not appear. Values come out with their entities decoded.
    QStringList elements;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || (!only.isEmpty() && reader.name() != only))
            continue;
        QString element = reader.qualifiedName().toString();
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            element += u' ' + attribute.qualifiedName().toString() + u'=' + attribute.value().toString();
        elements.append(element);
    }
    // The loop also ends when the parser meets an error, because atEnd is then true. Without this
    // check a malformed part would quietly return the elements found before the error.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return elements;
}

// A workbook as another program writes it: the sheets in order, each given its sheetData
// content, with shared strings when they are given.
QByteArray workbookOf(const QList<std::pair<QString, QString>>& sheets, const QStringList& strings = {},
                      bool withStrings = false)
{
    // Sheet names and sheetData are pasted in without escaping, so callers pass text that is
    // already XML. This is what lets the tests inject formulas, odd references or deep nesting.
    QString workbook = QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets>").arg(mainNamespace, relationshipsNamespace);
    QString relationships = QStringLiteral(
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">");
    Entries entries;
    // Counts from 1 so that the sheet id, the relationship id and the part name share one number:
    // the second sheet gets sheetId 2, rId2 and worksheets/sheet2.xml, which is stored under xl/.
    // The sheet parts are added before the workbook part that lists them, so the reader has to
    // find parts by name and not by order.
    for (qsizetype i = 1; i <= sheets.size(); ++i) {
        const QString n = QString::number(i);
        workbook += u"<sheet name=\""_s + sheets.at(i - 1).first + u"\" sheetId=\""_s + n + u"\" r:id=\"rId"_s + n + u"\"/>"_s;
        relationships += u"<Relationship Id=\"rId"_s + n + u"\" Target=\"worksheets/sheet"_s + n + u".xml\"/>"_s;
        entries.append({u"xl/worksheets/sheet"_s + n + u".xml"_s,
                        (u"<worksheet xmlns=\""_s + mainNamespace + u"\"><sheetData>"_s + sheets.at(i - 1).second
                         + u"</sheetData></worksheet>"_s)
                            .toUtf8()});
    }
    // The two texts grown in the loop receive their closing tags here, when the number of sheets
    // no longer changes.
    entries.append({QStringLiteral("xl/workbook.xml"), (workbook + u"</sheets></workbook>"_s).toUtf8()});
    entries.append({QStringLiteral("xl/_rels/workbook.xml.rels"), (relationships + u"</Relationships>"_s).toUtf8()});
    // With no strings and the flag off, the part is left out altogether instead of being written
    // empty. The case of a shared string cell without a shared strings part depends on that.
    if (withStrings || !strings.isEmpty()) {
        QString shared = QStringLiteral("<sst xmlns=\"%1\">").arg(mainNamespace);
        for (const QString& string : strings)
            shared += u"<si>"_s + string + u"</si>"_s;
        entries.append({QStringLiteral("xl/sharedStrings.xml"), (shared + u"</sst>"_s).toUtf8()});
    }
    return zipOf(entries);
}

// A workbook whose single sheet is not called Produits, so the reader takes it because it is the
// first. Given an empty string it yields a minimal valid workbook, which other tests use as a
// frame for replacing parts.
QByteArray oneSheet(const QString& sheetData)
{
    return workbookOf({{QStringLiteral("Feuil1"), sheetData}});
}

// Rows without the absent values that end them, for comparisons with programs that may or may
// not write empty cells.
QList<XlsxRow> withoutTrailingAbsents(QList<XlsxRow> rows)
{
    // Absent values are removed row by row before empty rows are dropped, because a row of nothing
    // but absents becomes empty in this first pass. The rows {a, absent}, {}, {b}, {absent} first
    // become {a}, {}, {b}, {}, and the loop below then leaves {a}, {}, {b}: the empty row in the
    // middle stays, since it holds a position.
    for (XlsxRow& row : rows) {
        while (!row.isEmpty() && !row.last())
            row.removeLast();
    }
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

} // namespace

// ---- Writer ------------------------------------------------------------------------------------

TEST(XlsxWriter, WritesItsPartsInOrderDeflatedEachAnXmlDocumentWithTheDeclaration)
{
    // The second sheet has no rows at all, which shows that an empty sheet still gets its own
    // part, listed after the first one.
    const QByteArray workbook = buildXlsx({{QStringLiteral("Produits"), {{QStringLiteral("Nom")}}, {}},
                                           {QStringLiteral("Vide"), {}, {}}});
    const QList<StoredEntry> entries = entriesOf(workbook);
    const QStringList expectedNames = {
        QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"), QStringLiteral("xl/workbook.xml"),
        QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("xl/styles.xml"),
        QStringLiteral("xl/worksheets/sheet1.xml"), QStringLiteral("xl/worksheets/sheet2.xml")};
    QStringList names;
    for (const StoredEntry& entry : entries) {
        names.append(entry.name);
        EXPECT_EQ(entry.method, ZIP_CM_DEFLATE) << entry.name.toStdString();
        // Since the text has to start at the first byte, this also excludes a byte order mark or
        // white space before the declaration.
        EXPECT_TRUE(entry.content.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"))
            << entry.name.toStdString();
        // elementsOf reports a failure of its own on malformed XML, so this line checks both that
        // the part parses and that it holds at least one element.
        EXPECT_FALSE(elementsOf(QString::fromUtf8(entry.content)).isEmpty());
    }
    EXPECT_EQ(names, expectedNames);
    // The same sheets always give the same bytes (entries carry a fixed time stamp).
    EXPECT_EQ(buildXlsx({{QStringLiteral("Produits"), {{QStringLiteral("Nom")}}, {}}, {QStringLiteral("Vide"), {}, {}}}),
              workbook);
}

TEST(XlsxWriter, ListsEverySheetInTheWorkbookRelationshipsAndContentTypesWithStylesAfterTheSheets)
{
    // The name carries markup characters and quotes, and also a "%2". QString::arg would take that
    // for a placeholder, so a name that went through it before a later argument would come out
    // changed.
    const QByteArray workbook = buildXlsx({{QStringLiteral("R&D <1> \"x\" 50%2"), {{1}}, {}},
                                           {QStringLiteral("Vide"), {}, {}}});
    // This compares the name after parsing, where the entities are decoded again. The check below
    // on the raw text shows how it was escaped in the file.
    EXPECT_EQ(elementsOf(partOf(workbook, QStringLiteral("xl/workbook.xml")), QStringLiteral("sheet")),
              (QStringList{QStringLiteral("sheet name=R&D <1> \"x\" 50%2 sheetId=1 r:id=rId1"),
                           QStringLiteral("sheet name=Vide sheetId=2 r:id=rId2")}));
    EXPECT_TRUE(partOf(workbook, QStringLiteral("xl/workbook.xml"))
                    .contains(QStringLiteral("name=\"R&amp;D &lt;1&gt; &quot;x&quot; 50%2\"")));

    // Relationship types are the relationships namespace followed by a slash and a word, such as
    // "worksheet" or "styles".
    const QString type = relationshipsNamespace + u'/';
    // Sheets take the first ids and the styles part the next one, so two sheets give rId1 and
    // rId2, and the styles rId3. The sheet ids must agree with the r:id values listed in the
    // workbook part above.
    EXPECT_EQ(elementsOf(partOf(workbook, QStringLiteral("xl/_rels/workbook.xml.rels")), QStringLiteral("Relationship")),
              (QStringList{u"Relationship Id=rId1 Type="_s + type + u"worksheet Target=worksheets/sheet1.xml"_s,
                           u"Relationship Id=rId2 Type="_s + type + u"worksheet Target=worksheets/sheet2.xml"_s,
                           u"Relationship Id=rId3 Type="_s + type + u"styles Target=styles.xml"_s}));
    EXPECT_EQ(elementsOf(partOf(workbook, QStringLiteral("_rels/.rels")), QStringLiteral("Relationship")),
              (QStringList{u"Relationship Id=rId1 Type="_s + type + u"officeDocument Target=xl/workbook.xml"_s}));

    const QString sheetType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    const QStringList types = elementsOf(partOf(workbook, QStringLiteral("[Content_Types].xml")));
    // The sheet overrides close the list of seven elements, so the last two, at indexes 5 and 6,
    // are theirs.
    EXPECT_EQ(types.mid(types.size() - 2),
              (QStringList{u"Override PartName=/xl/worksheets/sheet1.xml ContentType="_s + sheetType,
                           u"Override PartName=/xl/worksheets/sheet2.xml ContentType="_s + sheetType}));
    EXPECT_EQ(types.size(), 7); // Types, two Default, workbook and styles Overrides, one per sheet
}

TEST(XlsxWriter, WritesAWorksheetWithFrozenHeaderWidthsGapsNumbersAndInlineStrings)
{
    // Row 2 is empty and row 3 begins with an invalid QVariant, so positions have to survive gaps.
    // The text mixes the five markup characters with "%1%2", which must come through untouched.
    const XlsxSheet sheet{QStringLiteral("Produits"),
                          {{QStringLiteral("Nom"), 7},
                           {},
                           {QVariant(), QStringLiteral("a&b <c> \"d\" 'e' %1%2"), 19.25, 4500}},
                          {18.0, 110.5}};
    // The whole part is compared as one text, so attribute order and the lack of white space
    // between elements count too. Row 3 has no A3 because the missing value gives no cell, and the
    // next value still lands in B3. Row 1 is the header and its cells have s="1", even the number
    // 7, while the numbers in row 3 have neither a type nor a style.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<sheetViews><sheetView workbookViewId=\"0\">"
        "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/></sheetView></sheetViews>"
        "<cols><col min=\"1\" max=\"1\" width=\"18\" customWidth=\"1\"/>"
        "<col min=\"2\" max=\"2\" width=\"110.5\" customWidth=\"1\"/></cols>"
        "<sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\" s=\"1\"><is><t xml:space=\"preserve\">Nom</t></is></c>"
        "<c r=\"B1\" s=\"1\"><v>7</v></c></row>"
        "<row r=\"2\"></row>"
        "<row r=\"3\"><c r=\"B3\" t=\"inlineStr\"><is><t xml:space=\"preserve\">"
        "a&amp;b &lt;c&gt; &quot;d&quot; 'e' %1%2</t></is></c>"
        "<c r=\"C3\"><v>19.25</v></c><c r=\"D3\"><v>4500</v></c></row>"
        "</sheetData></worksheet>");
    EXPECT_EQ(partOf(buildXlsx({sheet}), QStringLiteral("xl/worksheets/sheet1.xml")), expected);

    // A sheet without rows has no frozen pane and an empty sheetData, yet is still a sheet.
    EXPECT_EQ(partOf(buildXlsx({sheet, {QStringLiteral("Vide"), {}, {}}}), QStringLiteral("xl/worksheets/sheet2.xml")),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                             "<sheetData></sheetData></worksheet>"));
}

TEST(XlsxWriter, HeaderStyleIsABoldFontOnTheColouredSolidFill)
{
    // The sheet holds a single number because the styles checked here are written whatever the
    // cells contain.
    const QString styles = partOf(buildXlsx({{QStringLiteral("S"), {{1}}, {}}}), QStringLiteral("xl/styles.xml"));
    // The first xf is the base one, to which the others refer by xfId=0, and mid(1) drops it.
    // Those left are numbered from 0 in the s attribute of cells, so the header's s="1" means the
    // middle line here, with font 1 and fill 2.
    EXPECT_EQ(elementsOf(styles, QStringLiteral("xf")).mid(1),
              (QStringList{QStringLiteral("xf numFmtId=0 fontId=0 fillId=0 borderId=0 xfId=0"),
                           QStringLiteral("xf numFmtId=0 fontId=1 fillId=2 borderId=0 xfId=0 applyFont=1 applyFill=1"),
                           QStringLiteral("xf numFmtId=49 fontId=0 fillId=0 borderId=0 xfId=0 applyNumberFormat=1")}));
    // Font 1 is the only bold one; fill 2 is the solid coloured one.
    const QStringList fontParts = styles.section(QStringLiteral("<fonts"), 1).section(QStringLiteral("</fonts>"), 0, 0)
                                      .split(QStringLiteral("<font>"), Qt::SkipEmptyParts);
    // Splitting on the opening font tag leaves the rest of the fonts tag as piece 0. Two fonts
    // thus make three pieces, with font 0 in piece 1 and font 1 in piece 2.
    ASSERT_EQ(fontParts.size(), 3);
    EXPECT_FALSE(fontParts.at(1).contains(QStringLiteral("<b/>")));
    EXPECT_TRUE(fontParts.at(2).contains(QStringLiteral("<b/>")));
    // Fills are numbered in this order from 0, which makes the solid one number 2, the fillId of
    // the header style.
    EXPECT_EQ(elementsOf(styles, QStringLiteral("patternFill")),
              (QStringList{QStringLiteral("patternFill patternType=none"), QStringLiteral("patternFill patternType=gray125"),
                           QStringLiteral("patternFill patternType=solid")}));
    EXPECT_EQ(elementsOf(styles, QStringLiteral("fgColor")), QStringList{QStringLiteral("fgColor rgb=FFFFE3C2")});
}

TEST(XlsxWriter, CountsColumnLettersInBijectiveBaseTwentySix)
{
    // The pairs sit on both sides of each change of length. There is no digit for zero: 26 is Z
    // and 27 is 1×26+1, AA. Likewise 702 is 26×26+26, ZZ, and 16384 is 24×676+6×26+4, which is X,
    // F, D.
    const std::pair<int, const char*> cases[] = {{1, "A"},   {26, "Z"},   {27, "AA"},   {28, "AB"},  {52, "AZ"},
                                                 {53, "BA"}, {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}};
    for (const auto& [column, letters] : cases) {
        // A list of column-1 invalid values puts the text at the wanted column, and as those
        // values write no cell, the sheet has exactly one. Column 28 takes 27 of them and gives
        // AB2. The row comes second so that the header style does not show up in the expected
        // element.
        QList<QVariant> row(column - 1);
        row.append(QStringLiteral("x"));
        const QString sheet = partOf(buildXlsx({{QStringLiteral("S"), {{}, row}, {}}}), QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_EQ(elementsOf(sheet, QStringLiteral("c")), QStringList{u"c r="_s + QString::fromLatin1(letters) + u"2 t=inlineStr"_s})
            << column;
    }
}

TEST(XlsxWriter, WritesIntegersAndRealsAsNumbersAndEveryOtherValueAsItsText)
{
    struct Case {
        QVariant value;
        // Matched as a fragment of the sheet, up to its closing tag, so an extra attribute or a
        // longer number would not match.
        const char* cell; // the cell element, in row 2 so without style
    };
    // 9007199254740993 is 2^53+1, which a double cannot hold, so large integers must not pass
    // through one. 0.1 + 0.2 has to keep its 17 digits to read back as the same double, while
    // 4500.0 loses its decimals. Values with no numeric form, such as nan and inf, go out as text,
    // and so does a boolean although QVariant could turn it into a number. An empty string still
    // makes a cell, but a null pointer makes none and leaves the row empty.
    const Case cases[] = {
        {4500, "<c r=\"A2\"><v>4500</v></c>"},
        {qlonglong(9007199254740993), "<c r=\"A2\"><v>9007199254740993</v></c>"},
        {-12, "<c r=\"A2\"><v>-12</v></c>"},
        {19.25, "<c r=\"A2\"><v>19.25</v></c>"},
        {4500.0, "<c r=\"A2\"><v>4500</v></c>"},
        {100000.0, "<c r=\"A2\"><v>100000</v></c>"},
        {0.1925, "<c r=\"A2\"><v>0.1925</v></c>"},
        {0.1 + 0.2, "<c r=\"A2\"><v>0.30000000000000004</v></c>"},
        {1e20, "<c r=\"A2\"><v>1e+20</v></c>"},
        {2.5f, "<c r=\"A2\"><v>2.5</v></c>"},
        {std::nan(""), "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">nan</t></is></c>"},
        {std::numeric_limits<double>::infinity(), "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">inf</t></is></c>"},
        {true, "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">true</t></is></c>"},
        {QDate(2024, 3, 1), "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">2024-03-01</t></is></c>"},
        {QStringLiteral("4500"), "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\">4500</t></is></c>"},
        {QString(), "<c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"></t></is></c>"},
        {QVariant::fromValue(nullptr), "<row r=\"2\"></row>"},
    };
    // The header text fills row 1, so the value under test lies in row 2, where no header style
    // applies.
    for (const Case& c : cases) {
        const QString sheet = partOf(buildXlsx({{QStringLiteral("S"), {{QStringLiteral("h")}, {c.value}}, {}}}),
                                     QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(c.cell))) << c.cell << "\n in " << sheet.toStdString();
    }
}

TEST(XlsxEscape, EscapesMarkupAndDropsWhatXmlForbids)
{
    // These are the two halves of the surrogate pair for U+1F600. Joined in this order they form
    // one valid character, and alone or swapped they are forbidden in XML.
    const QChar loneHigh(char16_t(0xD83D));
    const QChar loneLow(char16_t(0xDE00));
    // An ampersand is escaped even when it already starts an entity, so escaping twice changes the
    // text: "&amp;" becomes "&amp;amp;". Tab, line feed and carriage return are kept while other
    // control characters below U+0020 are dropped, and so are U+FFFE and U+FFFF. U+007F and the
    // private use character U+E000 stay. The literals are cut after the hexadecimal escapes
    // because such an escape would swallow the letters b, c, d or e that follow.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a&b<c>d\"e'f"), QStringLiteral("a&amp;b&lt;c&gt;d&quot;e'f")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
        {QStringLiteral("Crème brûlée"), QStringLiteral("Crème brûlée")},
        {QStringLiteral("tab\tline\ncr\r"), QStringLiteral("tab\tline\ncr\r")},
        {QString::fromUtf8("a\x01" "b\x0B" "c\x1F" "d\x7F" "e"), QString::fromUtf8("abcd\x7F" "e")},
        {QString(QChar(u'\0')) + u'x', QStringLiteral("x")},
        {u"x"_s + QString(QChar(char16_t(0xFFFE))) + QChar(char16_t(0xFFFF)) + u'y', QStringLiteral("xy")},
        {u"<"_s + QString(loneHigh) + u"a"_s + loneLow + u">"_s, QStringLiteral("&lt;a&gt;")},
        {QString(loneLow) + loneHigh, QString()},
        {QStringLiteral("😀 \uE000\uFFFD"), QStringLiteral("😀 \uE000\uFFFD")},
        {QString(), QString()},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(xlsxEscape(text), expected) << text.toStdString();
}

TEST(XlsxWriter, DropsXmlForbiddenCharactersSoTheWorkbookStaysReadable)
{
    // The dropped characters sit inside the word, at its end and, as U+D800, as half of a
    // surrogate pair. Removing them must leave exactly "Café", with the letters around them
    // joined.
    const QString dirty = QString::fromUtf8("Ca\x01" "f\x1B" "é") + QChar(char16_t(0xFFFF)) + QChar(char16_t(0xD800));
    // The sheet name carries a control character as well, because it goes into the workbook part
    // and could break that one instead of the sheet.
    const QByteArray workbook = buildXlsx({{u"Produits"_s + QString(QChar(u'\x02')), {{dirty, QStringLiteral("ok")}}, {}}});
    // Each part is parsed to its end, since the parser reports a forbidden character at the place
    // where it meets it.
    for (const StoredEntry& entry : entriesOf(workbook)) {
        QXmlStreamReader xml(entry.content);
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << entry.name.toStdString() << ": " << xml.errorString().toStdString();
    }
    QList<XlsxRow> rows;
    // Parsing alone would also accept a text with too much removed, so the workbook is read back
    // and compared with the clean words.
    ASSERT_EQ(outcomeOf(workbook, &rows), accepted);
    EXPECT_EQ(rows, (QList<XlsxRow>{{QStringLiteral("Café"), QStringLiteral("ok")}}));
}

// ---- Round trip ---------------------------------------------------------------------------------

TEST(XlsxRoundTrip, ReadsBackTheSameCellsTypesAndSheetNames)
{
    // This sheet comes first on purpose: taking it would show that the reader went by position
    // instead of looking for the name Produits.
    const XlsxSheet instructions{QStringLiteral("Instructions"),
                                 {{QStringLiteral("Colonne"), QStringLiteral("Contenu")},
                                  {QStringLiteral("Prix"), QStringLiteral("Prix de vente, en francs")}},
                                 {18.0, 110.0}};
    // The values cover what a round trip changes: numbers come back as text, blanks around a text
    // are trimmed, and a text of blanks alone comes back absent.
    const XlsxSheet products{QStringLiteral("Produits"),
                             {{QStringLiteral("Désignation"), QStringLiteral("Prix"), QStringLiteral("Catégorie"),
                               QStringLiteral("Note")},
                              {QStringLiteral("Crème brûlée « maison »"), 4500, QVariant(), QStringLiteral("  à garder ")},
                              {},
                              {QStringLiteral("Thé à la menthe"), 19.25, QStringLiteral("Boissons"), QVariant()},
                              {QStringLiteral("   "), -3, 0.1925}},
                             {}};
    const QByteArray workbook = buildXlsx({instructions, products});

    QList<XlsxRow> rows;
    ASSERT_EQ(outcomeOf(workbook, &rows), accepted);
    // The missing category between two values is absent, but the missing note at the end of the
    // fourth row is not there at all: no cell was written for it, so that row has three values.
    // The empty row keeps its place in the list.
    EXPECT_EQ(rows, (QList<XlsxRow>{
                        {QStringLiteral("Désignation"), QStringLiteral("Prix"), QStringLiteral("Catégorie"),
                         QStringLiteral("Note")},
                        {QStringLiteral("Crème brûlée « maison »"), QStringLiteral("4500"), absent, QStringLiteral("à garder")},
                        {},
                        {QStringLiteral("Thé à la menthe"), QStringLiteral("19.25"), QStringLiteral("Boissons")},
                        {absent, QStringLiteral("-3"), QStringLiteral("0.1925")},
                    }));

    // Types and styles as written: numbers without a type, texts inline, row 1 in the header style.
    EXPECT_EQ(elementsOf(partOf(workbook, QStringLiteral("xl/worksheets/sheet2.xml")), QStringLiteral("c")),
              (QStringList{QStringLiteral("c r=A1 t=inlineStr s=1"), QStringLiteral("c r=B1 t=inlineStr s=1"),
                           QStringLiteral("c r=C1 t=inlineStr s=1"), QStringLiteral("c r=D1 t=inlineStr s=1"),
                           QStringLiteral("c r=A2 t=inlineStr"), QStringLiteral("c r=B2"), QStringLiteral("c r=D2 t=inlineStr"),
                           QStringLiteral("c r=A4 t=inlineStr"), QStringLiteral("c r=B4"), QStringLiteral("c r=C4 t=inlineStr"),
                           QStringLiteral("c r=A5 t=inlineStr"), QStringLiteral("c r=B5"), QStringLiteral("c r=C5")}));
    // The pane freezes the first row, so the scrolling part starts at A2.
    EXPECT_EQ(elementsOf(partOf(workbook, QStringLiteral("xl/worksheets/sheet2.xml")), QStringLiteral("pane")),
              QStringList{QStringLiteral("pane ySplit=1 topLeftCell=A2 activePane=bottomLeft state=frozen")});

    // Without a sheet named Produits the first sheet is read, whatever its name.
    const XlsxSheet accented{QStringLiteral("Élément été"), products.rows, {}};
    // The same rows under another name and in first place must be chosen now that no sheet is
    // called Produits.
    ASSERT_EQ(outcomeOf(buildXlsx({accented, instructions}), &rows), accepted);
    EXPECT_EQ(rows.first().first(), QStringLiteral("Désignation"));
    EXPECT_EQ(elementsOf(partOf(buildXlsx({accented, instructions}), QStringLiteral("xl/workbook.xml")), QStringLiteral("sheet")),
              (QStringList{QStringLiteral("sheet name=Élément été sheetId=1 r:id=rId1"),
                           QStringLiteral("sheet name=Instructions sheetId=2 r:id=rId2")}));
}

// ---- Reader over workbooks written by other programs --------------------------------------------

TEST(XlsxReader, ChoosesTheSheetNamedProduitsInAnyCaseOrElseTheFirst)
{
    // Gives a sheet with one cell holding the given text, so the row read back tells which sheet
    // was chosen.
    const auto sheet = [](const char* text) {
        return QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>%1</t></is></c></row>").arg(QString::fromUtf8(text));
    };
    struct Case {
        QList<std::pair<QString, QString>> sheets;
        const char* expected;
    };
    // The first case needs a comparison that ignores case, as the matching sheet is second and in
    // capitals. The second has no match and falls back to the first sheet. In the third, "Produits
    // 2" must not count as a match, or "un" would be read instead of "deux".
    const Case cases[] = {
        {{{QStringLiteral("Notes"), sheet("notes")}, {QStringLiteral("PRODUITS"), sheet("produits")}}, "produits"},
        {{{QStringLiteral("Feuil1"), sheet("un")}, {QStringLiteral("Feuil2"), sheet("deux")}}, "un"},
        {{{QStringLiteral("Produits 2"), sheet("un")}, {QStringLiteral("produits"), sheet("deux")}}, "deux"},
    };
    for (const Case& c : cases) {
        QList<XlsxRow> rows;
        ASSERT_EQ(outcomeOf(workbookOf(c.sheets), &rows), accepted) << c.expected;
        EXPECT_EQ(rows, (QList<XlsxRow>{{QString::fromUtf8(c.expected)}}));
    }
}

TEST(XlsxReader, FindsTheSheetPartThroughItsRelationship)
{
    // Row and cell have no r attribute, so they take the first free position and give the single
    // value "7".
    const QByteArray sheet = QStringLiteral("<worksheet xmlns=\"%1\"><sheetData><row><c><v>7</v></c></row></sheetData></worksheet>")
                                 .arg(mainNamespace)
                                 .toUtf8();
    // The attributes are pasted in as markup, which lets a case leave out the relationship id or
    // write it without its prefix.
    const auto workbook = [](const char* sheetAttributes) {
        return QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets><sheet name=\"S\" %3/></sheets></workbook>")
            .arg(mainNamespace, relationshipsNamespace, QString::fromUtf8(sheetAttributes))
            .toUtf8();
    };
    // The id is fixed at rId9, so a sheet asking for rId1 finds no relationship.
    const auto relationships = [](const char* target) {
        return QStringLiteral("<Relationships><Relationship Id=\"rId9\" Target=\"%1\"/></Relationships>")
            .arg(QString::fromUtf8(target))
            .toUtf8();
    };
    struct Case {
        const char* sheetAttributes;
        const char* target;
        // The name under which the sheet is really stored; it need not be the place the target
        // points to.
        const char* entry;
        Outcome expected;
    };
    // A relative target is looked up under xl/, and one with a leading slash from the root of the
    // archive. "../data.xml" is joined without being resolved: the entry named "xl/../data.xml" is
    // found and "data.xml" is not. Without a usable id the reader falls back to
    // xl/worksheets/sheet1.xml. The last case shows the limit of that fallback: when the id is
    // known but its part is missing, the sheet is refused even though sheet1.xml is there.
    const Case cases[] = {
        {"r:id=\"rId9\"", "worksheets/data.xml", "xl/worksheets/data.xml", accepted},
        {"r:id=\"rId9\"", "/other/data.xml", "other/data.xml", accepted},
        {"r:id=\"rId9\"", "../data.xml", "xl/../data.xml", accepted},
        {"r:id=\"rId9\"", "../data.xml", "data.xml", refusedAsFormat(sheetNotFound)},
        {"r:id=\"rId1\"", "worksheets/data.xml", "xl/worksheets/sheet1.xml", accepted}, // unknown id
        {"", "worksheets/data.xml", "xl/worksheets/sheet1.xml", accepted},               // no id
        {"id=\"rId9\"", "worksheets/data.xml", "xl/worksheets/sheet1.xml", accepted},    // no prefix
        {"r:id=\"rId9\"", "worksheets/data.xml", "xl/worksheets/sheet1.xml", refusedAsFormat(sheetNotFound)},
    };
    for (const Case& c : cases) {
        QList<XlsxRow> rows;
        const QByteArray bytes = zipOf({{QStringLiteral("xl/workbook.xml"), workbook(c.sheetAttributes)},
                                        {QStringLiteral("xl/_rels/workbook.xml.rels"), relationships(c.target)},
                                        {QString::fromUtf8(c.entry), sheet}});
        EXPECT_EQ(outcomeOf(bytes, &rows), c.expected) << c.sheetAttributes << " " << c.entry;
        // After a refusal the rows were not filled in, so their content is compared for accepted
        // cases alone.
        if (c.expected == accepted) {
            EXPECT_EQ(rows, QList<XlsxRow>{{QStringLiteral("7")}});
        }
    }
}

TEST(XlsxReader, RefusesWhatIsNotAWorkbookWithItsMessage)
{
    // This part and the next two are valid together, and the cases leave out, rename or replace
    // one of them, so that a single thing is wrong in each.
    const QByteArray workbook = QStringLiteral("<workbook xmlns=\"%1\" xmlns:r=\"%2\"><sheets><sheet name=\"S\" r:id=\"rId1\"/>"
                                               "</sheets></workbook>")
                                    .arg(mainNamespace, relationshipsNamespace)
                                    .toUtf8();
    const QByteArray relationships = "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray sheet = "<worksheet><sheetData/></worksheet>";
    // A real workbook from the writer, to be cut in half. The central directory of a ZIP archive
    // lies at its end, so the first half has none and cannot be opened.
    const QByteArray written = buildXlsx({{QStringLiteral("Produits"), {{QStringLiteral("Nom")}}, {}}});
    struct Case {
        const char* what;
        QByteArray bytes;
        Outcome expected;
    };
    // A missing workbook or relationships part means that the file is not a workbook, and part
    // names are matched with their case, so "XL/Workbook.xml" does not count. Sheet elements with
    // a namespace prefix are not recognised, hence the refusal for having no sheet. A listed sheet
    // whose part does not exist has its own message.
    const Case cases[] = {
        {"no bytes", QByteArray(), refusedAsFormat(notWorkbook)},
        {"a text file", "Nom;Prix\nCafé;4500\n", refusedAsFormat(notWorkbook)},
        {"half a workbook", written.left(written.size() / 2), refusedAsFormat(notWorkbook)},
        {"no workbook part",
         zipOf({{QStringLiteral("xl/_rels/workbook.xml.rels"), relationships}, {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}),
         refusedAsFormat(notWorkbook)},
        {"no relationships part",
         zipOf({{QStringLiteral("xl/workbook.xml"), workbook}, {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}),
         refusedAsFormat(notWorkbook)},
        {"names in another case",
         zipOf({{QStringLiteral("XL/Workbook.xml"), workbook}, {QStringLiteral("xl/_rels/workbook.xml.rels"), relationships}}),
         refusedAsFormat(notWorkbook)},
        {"no sheet listed",
         zipOf({{QStringLiteral("xl/workbook.xml"), "<workbook><sheets/></workbook>"},
                {QStringLiteral("xl/_rels/workbook.xml.rels"), relationships}}),
         refusedAsFormat(noSheet)},
        {"prefixed sheet elements",
         zipOf({{QStringLiteral("xl/workbook.xml"),
                 QStringLiteral("<x:workbook xmlns:x=\"%1\"><x:sheets><x:sheet name=\"S\"/></x:sheets></x:workbook>")
                     .arg(mainNamespace)
                     .toUtf8()},
                {QStringLiteral("xl/_rels/workbook.xml.rels"), relationships}}),
         refusedAsFormat(noSheet)},
        {"sheet part missing",
         zipOf({{QStringLiteral("xl/workbook.xml"), workbook}, {QStringLiteral("xl/_rels/workbook.xml.rels"), relationships}}),
         refusedAsFormat(sheetNotFound)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcomeOf(c.bytes), c.expected) << c.what;
}

TEST(XlsxReader, RefusesADamagedEntryAsNotAWorkbook)
{
    // Multiplying by 7919 modulo 10007 scatters the numbers, which keeps the texts from
    // compressing to almost nothing. The damage below needs a stretch of compressed data to fall
    // into.
    QList<QVariant> values;
    for (int i = 0; i < 2000; ++i)
        values.append(QStringLiteral("valeur %1").arg(i * 7919 % 10007));
    QByteArray bytes = buildXlsx({{QStringLiteral("Produits"), {values}, {}}});
    // Damage the middle of the sheet's compressed data, found after its local header.
    const QByteArray name = "xl/worksheets/sheet1.xml";
    // A local header has 30 fixed bytes followed by the entry name, and the central directory
    // repeats the name only at the end of the archive, so the first match belongs to the local
    // header. Had the name not been found, the index would be -31 and the next line would stop the
    // test.
    const qsizetype header = bytes.indexOf(name) - 30;
    ASSERT_GT(header, 0);
    quint32 compressedSize = 0;
    // The compressed size is 4 bytes at offset 18 of the local header, and the length of the extra
    // field is 2 bytes at offset 28. They are copied out because the header may start at an odd
    // address, and their little-endian order suits a little-endian host.
    std::memcpy(&compressedSize, bytes.constData() + header + 18, 4);
    quint16 extraLength = 0;
    std::memcpy(&extraLength, bytes.constData() + header + 28, 2);
    ASSERT_GT(compressedSize, 100u);
    // The data begins after the 30 fixed bytes, the 24 of this name and the extra field. With more
    // than 100 compressed bytes, 16 bytes from the middle stay inside the data, so the headers and
    // the directory remain intact and the archive still opens.
    const qsizetype middle = header + 30 + name.size() + extraLength + compressedSize / 2;
    // XOR with a value other than zero changes every byte it is applied to, whatever that byte
    // was.
    for (qsizetype i = middle; i < middle + 16; ++i)
        bytes[i] = char(bytes[i] ^ 0x5A);
    EXPECT_EQ(outcomeOf(bytes), refusedAsFormat(notWorkbook));
}

TEST(XlsxReader, ReadsCellsByTypeAndPosition)
{
    // The space attribute keeps the blanks in the text up to the reader, so that trimming is the
    // reader's work.
    const auto inlineCell = [](const char* reference, const char* text) {
        return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">%2</t></is></c>")
            .arg(QString::fromUtf8(reference), QString::fromUtf8(text));
    };
    struct Case {
        const char* what;
        QString sheetData;
        // Contents of the si elements, in index order. An empty list leaves the shared strings
        // part out of the workbook.
        QStringList sharedStrings;
        QList<XlsxRow> expected;
    };
    // Positions follow the references: a gap gives absent values, and an empty last cell such as
    // D1 still lengthens its row. "D7" in the first row goes to column D, so only its letters
    // count there. In the row numbered 2, C2 fills the third place and A2, already passed, becomes
    // the fourth value. Rows numbered 1 and "x" after it become the third and fourth. A shared
    // string index of 3, -1 or "un" gives an absent value, not a refusal. Dates and percentages
    // keep their stored number.
    const Case cases[] = {
        {"rows 1 and 3 give three rows, the second empty",
         QStringLiteral("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"3\"><c r=\"A3\"><v>3</v></c></row>"),
         {},
         {{QStringLiteral("1")}, {}, {QStringLiteral("3")}}},
        {"cells A1 and C1 give three values, the second absent",
         u"<row r=\"1\">"_s + inlineCell("A1", "a") + inlineCell("C1", "c") + u"</row>"_s,
         {},
         {{QStringLiteral("a"), absent, QStringLiteral("c")}}},
        {"values are trimmed and blank ones absent; a row ends with its last cell element",
         u"<row>"_s + inlineCell("A1", "   ") + inlineCell("B1", "  x y ") + u"<c r=\"C1\"><v> 12 </v></c><c r=\"D1\"/></row>"_s,
         {},
         {{absent, QStringLiteral("x y"), QStringLiteral("12"), absent}}},
        {"shared strings by index, rich runs joined, out of range absent",
         QStringLiteral("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c>"
                        "<c t=\"s\"><v>-1</v></c><c t=\"s\"><v>un</v></c><c t=\"s\"><v>0</v></c></row>"),
         {QStringLiteral("<t xml:space=\"preserve\"> Café </t>"),
          QStringLiteral("<r><t>Th</t></r><r><rPr><b/></rPr><t>é vert</t></r>"), QStringLiteral("<t>  </t>")},
         {{QStringLiteral("Café"), QStringLiteral("Thé vert"), absent, absent, absent, absent, QStringLiteral("Café")}}},
        {"inline rich text runs are joined",
         QStringLiteral("<row><c t=\"inlineStr\"><is><r><t>a</t></r><r><t xml:space=\"preserve\"> b</t></r></is></c></row>"),
         {},
         {{QStringLiteral("a b")}}},
        {"booleans, dates, percentages, formulas and errors",
         QStringLiteral("<row><c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c><c s=\"3\"><v>45352</v></c>"
                        "<c s=\"4\"><v>0.1925</v></c><c><f>A1+1</f></c><c><f>A1+1</f><v>2</v></c>"
                        "<c t=\"str\"><f>\"x\"</f><v>x</v></c><c t=\"e\"><v>#DIV/0!</v></c><c t=\"b\"/></row>"),
         {},
         {{QStringLiteral("VRAI"), QStringLiteral("FAUX"), QStringLiteral("45352"), QStringLiteral("0.1925"), absent,
           QStringLiteral("2"), QStringLiteral("x"), QStringLiteral("#DIV/0!"), absent}}},
        {"a cell without reference follows the previous one",
         QStringLiteral("<row><c><v>1</v></c><c r=\"D7\"><v>4</v></c><c><v>5</v></c></row>"),
         {},
         {{QStringLiteral("1"), absent, absent, QStringLiteral("4"), QStringLiteral("5")}}},
        {"a cell or a row already passed is appended at the end",
         QStringLiteral("<row r=\"2\"><c r=\"C2\"><v>c</v></c><c r=\"A2\"><v>a</v></c></row>"
                        "<row r=\"1\"><c><v>b</v></c></row><row r=\"x\"><c><v>d</v></c></row>"),
         {},
         {{}, {absent, absent, QStringLiteral("c"), QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("d")}}},
        {"a shared string without the shared strings part is absent",
         QStringLiteral("<row><c t=\"s\"><v>0</v></c><c><v>1</v></c></row>"),
         {},
         {{absent, QStringLiteral("1")}}},
    };
    for (const Case& c : cases) {
        QList<XlsxRow> rows;
        // The outcome is asserted and not just expected: after a refusal the rows would be empty
        // and a second failure would add nothing.
        ASSERT_EQ(outcomeOf(workbookOf({{QStringLiteral("Feuil1"), c.sheetData}}, c.sharedStrings), &rows), accepted) << c.what;
        EXPECT_EQ(rows, c.expected) << c.what;
    }
}

TEST(XlsxReader, RefusesAPartThatIsNotWellFormedXml)
{
    // Takes a valid workbook apart and zips it again with only the sheet part replaced, so a
    // refusal can come from nothing but that part.
    const auto withSheetPart = [](const QByteArray& part) {
        QByteArray bytes = oneSheet(QString());
        Entries entries;
        for (const StoredEntry& entry : entriesOf(bytes))
            entries.append({entry.name, entry.name == u"xl/worksheets/sheet1.xml"_s ? part : entry.content});
        return zipOf(entries);
    };
    // In the third case 0xC3 opens a two-byte UTF-8 sequence, but 0x28 cannot continue it. The
    // fifth is well-formed XML and is refused for its DTD alone. The last one multiplies text: b
    // holds a eight times and the cell uses b four times, so one cell would contain a 32 times.
    const std::pair<const char*, QByteArray> cases[] = {
        {"unclosed elements", "<worksheet><sheetData><row>"},
        {"no document at all", ""},
        {"bytes that are not UTF-8", "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>\xC3\x28</t></is></c></row>"
                                     "</sheetData></worksheet>"},
        {"an undeclared entity", "<worksheet><sheetData><row><c><v>&boom;</v></c></row></sheetData></worksheet>"},
        {"a DTD, even without entities", "<!DOCTYPE worksheet><worksheet><sheetData/></worksheet>"},
        {"entities declared in a DTD",
         "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&b;&b;&b;&b;</t></is></c></row></sheetData></worksheet>"},
    };
    for (const auto& [what, part] : cases)
        EXPECT_EQ(outcomeOf(withSheetPart(part)), refused(damaged)) << what;

    // A malformed shared strings part is refused the same way.
    EXPECT_EQ(outcomeOf(zipOf({{QStringLiteral("xl/workbook.xml"),
                                partOf(oneSheet(QString()), QStringLiteral("xl/workbook.xml")).toUtf8()},
                               {QStringLiteral("xl/_rels/workbook.xml.rels"),
                                partOf(oneSheet(QString()), QStringLiteral("xl/_rels/workbook.xml.rels")).toUtf8()},
                               {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet/>"},
                               {QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>a</si></sst>"}})),
              refused(damaged));
}

TEST(XlsxReader, KeepsToExcelsRowAndColumnLimits)
{
    // The row number and the cell reference are given apart, so a case can put the limit to the
    // test in either of them.
    const auto cellAt = [](const QString& reference, const QString& row) {
        return u"<row r=\""_s + row + u"\"><c r=\""_s + reference + u"\"><v>1</v></c></row>"_s;
    };
    QString manyCells;
    // One cell per allowed column, without references, so that they are placed by counting.
    for (int i = 0; i < xlsxMaxColumns; ++i)
        manyCells += QStringLiteral("<c><v>1</v></c>");
    struct Case {
        const char* what;
        QString sheetData;
        Outcome expected;
        qsizetype rows;    // when accepted: how many rows
        qsizetype lastRow; // and how many entries the last one holds
    };
    // Passing a limit is a refusal, not a truncation. A lone cell in row 1 048 576 still gives
    // that many rows, those before it empty. A number too long for 64 bits is refused like other
    // large ones and not treated as unreadable, unlike the "x" of the test above, which was
    // appended. XFD is column 16 384 and XFE the next. Limits also hold for positions reached by
    // counting, hence the unnumbered row and the cell without a reference.
    const Case cases[] = {
        {"the last row", cellAt(QStringLiteral("A1048576"), QStringLiteral("1048576")), accepted, 1'048'576, 1},
        {"past the last row", cellAt(QStringLiteral("A1048577"), QStringLiteral("1048577")), refused(beyondExcel), 0, 0},
        {"row 2 000 000 000", cellAt(QStringLiteral("A2000000000"), QStringLiteral("2000000000")), refused(beyondExcel), 0, 0},
        {"a row number beyond 64 bits", cellAt(QStringLiteral("A1"), QStringLiteral("99999999999999999999999")),
         refused(beyondExcel), 0, 0},
        {"an unnumbered row after the last row",
         cellAt(QStringLiteral("A1048576"), QStringLiteral("1048576")) + u"<row><c><v>1</v></c></row>"_s, refused(beyondExcel), 0, 0},
        {"the last column", cellAt(QStringLiteral("XFD1"), QStringLiteral("1")), accepted, 1, 16'384},
        {"past the last column", cellAt(QStringLiteral("XFE1"), QStringLiteral("1")), refused(beyondExcel), 0, 0},
        {"a reference of forty letters", cellAt(QString(40, u'Z') + u'1', QStringLiteral("1")), refused(beyondExcel), 0, 0},
        {"as many unreferenced cells as columns", u"<row>"_s + manyCells + u"</row>"_s, accepted, 1, 16'384},
        {"one unreferenced cell more", u"<row>"_s + manyCells + u"<c><v>1</v></c></row>"_s, refused(beyondExcel), 0, 0},
    };
    for (const Case& c : cases) {
        QList<XlsxRow> rows;
        EXPECT_EQ(outcomeOf(oneSheet(c.sheetData), &rows), c.expected) << c.what;
        if (c.expected == accepted) {
            // Asserted because the lines below take the last row, which an empty list does not
            // have.
            ASSERT_EQ(rows.size(), c.rows) << c.what;
            EXPECT_EQ(rows.last().size(), c.lastRow) << c.what;
            EXPECT_EQ(rows.last().last(), QStringLiteral("1")) << c.what;
        }
    }
}

TEST(XlsxReader, BoundsTheCellPositionsOfAllRowsTogether)
{
    // One cell at column XFD per row fills each row with 16 383 absent values: 305 rows stay under
    // the bound (4 997 120 positions), 306 pass it.
    const auto sparseRows = [](int count) {
        // Both placeholders are replaced by the same number, so row 7 holds the single cell XFD7.
        QString rows;
        for (int r = 1; r <= count; ++r)
            rows += QStringLiteral("<row r=\"%1\"><c r=\"XFD%1\"><v>1</v></c></row>").arg(r);
        return rows;
    };
    // Filled-in positions count like real cells: 305 × 16 384 makes 4 997 120, below the 5 million
    // of the message, and 306 × 16 384 makes 5 013 504, although the sheet has just 306 cell
    // elements.
    QList<XlsxRow> rows;
    EXPECT_EQ(outcomeOf(oneSheet(sparseRows(305)), &rows), accepted);
    EXPECT_EQ(rows.size(), 305);
    rows.clear();
    EXPECT_EQ(outcomeOf(oneSheet(sparseRows(306))), refused(tooManyCells));
}

TEST(XlsxReader, RefusesHostileMarkupAtOnce)
{
    const QString tooDeep = QStringLiteral(
        "Ce classeur est endommagé : une de ses cellules contient des éléments imbriqués trop profondément.");
    const QString tooManyAttributes =
        QStringLiteral("Ce classeur est endommagé : un de ses éléments porte trop d'attributs.");
    // Opens the given number of elements and closes them again, so nested(2) is `<a><a></a></a>`.
    // The markup stays well-formed, and depth is the only possible reason for a refusal.
    const auto nested = [](int depth) { return QString(u"<a>"_s).repeated(depth) + QString(u"</a>"_s).repeated(depth); };
    // The names are numbered because a repeated attribute would make the element malformed, which
    // is refused with a different message.
    const auto withAttributes = [](int count) {
        QString attributes;
        for (int i = 0; i < count; ++i)
            attributes += QStringLiteral(" a%1=\"\"").arg(i);
        return u"<row><c"_s + attributes + u"><v>1</v></c></row>"_s;
    };
    const auto rowNumbered = [](const char* number) {
        return u"<row r=\""_s + QString::fromLatin1(number) + u"\"><c><v>1</v></c></row>"_s;
    };
    // Depths are counted below the cell or the shared string item: its `v` or `is` lies at 1.
    const int deepest = xlsxMaxCellDepth;
    struct Case {
        const char* what;
        QString sheetData;
        QStringList sharedStrings;
        Outcome expected;
    };
    // The limits hold for content that is not used as well: a formula is skipped and runs may hold
    // no text, yet their depth still counts. Pairs of cases stand on either side of each limit.
    // Row 0 and negative rows are refused as out of range, including the lowest 64-bit number and
    // one below it that does not fit. The attribute limit covers elements met inside a shared
    // string too.
    const Case cases[] = {
        {"a value nested as deep as allowed", u"<row><c><v>"_s + nested(deepest - 1) + u"</v></c></row>"_s, {}, accepted},
        {"a value nested one deeper", u"<row><c><v>"_s + nested(deepest) + u"</v></c></row>"_s, {}, refused(tooDeep)},
        {"a value nested 50 000 deep", u"<row><c><v>"_s + nested(50'000) + u"</v></c></row>"_s, {}, refused(tooDeep)},
        {"an inline string nested as deep as allowed",
         u"<row><c t=\"inlineStr\"><is><t>"_s + nested(deepest - 2) + u"</t></is></c></row>"_s, {}, accepted},
        {"an inline string nested 50 000 deep",
         u"<row><c t=\"inlineStr\"><is><t>"_s + nested(50'000) + u"</t></is></c></row>"_s, {}, refused(tooDeep)},
        {"inline runs nested 50 000 deep around no text",
         u"<row><c t=\"inlineStr\"><is>"_s + nested(50'000) + u"</is></c></row>"_s, {}, refused(tooDeep)},
        {"a skipped formula nested 50 000 deep", u"<row><c><f>"_s + nested(50'000) + u"</f></c></row>"_s, {}, refused(tooDeep)},
        {"a shared string nested 50 000 deep", QStringLiteral("<row><c t=\"s\"><v>0</v></c></row>"),
         {u"<t>"_s + nested(50'000) + u"</t>"_s}, refused(tooDeep)},
        {"shared string runs nested 50 000 deep", QStringLiteral("<row><c t=\"s\"><v>0</v></c></row>"),
         {nested(50'000)}, refused(tooDeep)},
        {"row 0", rowNumbered("0"), {}, refused(beyondExcel)},
        {"row -1", rowNumbered("-1"), {}, refused(beyondExcel)},
        {"the smallest row number of 64 bits", rowNumbered("-9223372036854775808"), {}, refused(beyondExcel)},
        {"a negative row number beyond 64 bits", rowNumbered("-99999999999999999999"), {}, refused(beyondExcel)},
        {"as many attributes as allowed", withAttributes(xlsxMaxAttributes), {}, accepted},
        {"one attribute more", withAttributes(xlsxMaxAttributes + 1), {}, refused(tooManyAttributes)},
        {"100 000 attributes on one cell", withAttributes(100'000), {}, refused(tooManyAttributes)},
        {"100 000 attributes on one shared string", QStringLiteral("<row><c t=\"s\"><v>0</v></c></row>"),
         {withAttributes(100'000)}, refused(tooManyAttributes)},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = workbookOf({{QStringLiteral("Feuil1"), c.sheetData}}, c.sharedStrings);
        // Started after the archive has been built, so the time measured is that of the read and
        // not of the compression.
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(outcomeOf(bytes), c.expected) << c.what;
        // Before the mend a hundred thousand attributes took tens of seconds to parse.
        EXPECT_LT(timer.elapsed(), 1000) << c.what;
    }

    // Quoted values may hold "=" and ">" without counting as attributes or ending the tag.
    QString quoted;
    // With as many attributes as allowed, a count that took the "=" inside the values for further
    // attributes would pass the limit. The ">" and the single quote would end the tag or the value
    // too early for a scan that ignored the double quotes.
    for (int i = 0; i < xlsxMaxAttributes; ++i)
        quoted += QStringLiteral(" a%1=\"x=>'=\"").arg(i);
    EXPECT_EQ(outcomeOf(oneSheet(u"<row><c"_s + quoted + u"><v>1</v></c></row>"_s)), accepted);
}

// Any damage to the parts of a valid workbook is either read or refused with a message; nothing
// else (a crash, an allocation failure, another exception) may come out of the reader.
TEST(XlsxReader, AnswersDamagedPartsOnlyWithItsRefusals)
{
    // The seed uses many features in little space: a shared and an inline string, a boolean with a
    // formula, a skipped row and a cell in the last column. Small edits can then reach many
    // branches of the reader.
    const QByteArray seed = workbookOf(
        {{QStringLiteral("Produits"),
          QStringLiteral("<row r=\"1\" spans=\"1:3\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\"><is><r><t>b</t>"
                         "</r></is></c><c r=\"C1\" t=\"b\"><f>1</f><v>1</v></c></row><row r=\"3\"><c r=\"XFD3\"><v>2.5</v></c></row>")}},
        {QStringLiteral("<r><t>Th</t></r><r><t>é</t></r>")});
    const QList<StoredEntry> parts = entriesOf(seed);
    // Markup characters, digits and letters found in references, types and element names, so that
    // a replaced byte tends to mean something to a parser instead of being plain text.
    const QByteArray alphabet = "<>/=\"' &;:-0123456789AXFrcvtsi!?[]";
    // A fixed seed gives the same sequence of numbers in each run, so the round named in a failure
    // can be produced again.
    std::mt19937 random(29);
    for (int round = 0; round < 3000; ++round) {
        Entries entries;
        for (const StoredEntry& part : parts) {
            QByteArray content = part.content;
            // Up to three edits per part, possibly none, so that parts can stay valid while
            // another is damaged. The loop stops on empty content because the position is taken
            // modulo its size.
            for (int edits = int(random() % 4); edits > 0 && !content.isEmpty(); --edits) {
                const qsizetype at = qsizetype(random() % zip_uint64_t(content.size()));
                // One edit replaces a byte, removes up to 15 bytes, repeats up to 63 bytes of the
                // part elsewhere, or inserts the lowest 64-bit integer, which aims at number
                // parsing.
                switch (random() % 4) {
                case 0: content[at] = alphabet.at(qsizetype(random() % alphabet.size())); break;
                case 1: content.remove(at, qsizetype(random() % 16)); break;
                case 2: content.insert(at, content.mid(qsizetype(random() % content.size()), qsizetype(random() % 64))); break;
                default: content.insert(at, "-9223372036854775808"); break;
                }
            }
            entries.append({part.name, content});
        }
        const QByteArray bytes = zipOf(entries);
        // The reader is called directly because exceptions of other kinds have to be told apart
        // here. The rows are ignored: after such edits there is no expected content, and a normal
        // return is as good as a refusal.
        try {
            readXlsxSheet(bytes);
        } catch (const ValidationException&) {
        } catch (const std::exception& other) {
            ADD_FAILURE() << "round " << round << ": " << other.what();
        } catch (...) {
            ADD_FAILURE() << "round " << round << ": an exception of another kind";
        }
    }
}

// ---- Hostile archives, built on disk --------------------------------------------------------

namespace {

// A libzip source that yields `head`, then `filler` up to `size` bytes, without holding them.
struct RepeatedBytes {
    // The start of the content, small enough to hold in memory. The test parts put a complete XML
    // element here, and spaces after the root element are allowed, so the padded part stays valid.
    QByteArray head;
    char filler = ' ';
    // The full length, head included. A head longer than this would be cut off.
    zip_uint64_t size = 0;
    // How many bytes have been given since the last open; it stays between 0 and size.
    zip_uint64_t offset = 0;
    // No command below records an error, so libzip is given this empty one when it asks.
    zip_error_t error{};
};

// The callback libzip drives: it asks for the facts, opens, reads until 0 comes back, closes, and
// finally frees. `state` is the RepeatedBytes handed to zip_source_function, and the meaning of
// `data` changes with the command.
zip_int64_t repeatedBytes(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<RepeatedBytes*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Starting again from the beginning lets libzip open the same source more than once.
        source->offset = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Limited to what is left, so the subtraction cannot wrap around and the call after the
        // last byte returns 0, which means the end. With the head "<sst/>" and a size of 10, bytes
        // 0 to 5 come from the head and 6 to 9 are spaces.
        const zip_uint64_t count = std::min(length, source->size - source->offset);
        auto* out = static_cast<char*>(data);
        for (zip_uint64_t i = 0; i < count; ++i) {
            const zip_uint64_t at = source->offset + i;
            out[i] = at < zip_uint64_t(source->head.size()) ? source->head.at(qsizetype(at)) : source->filler;
        }
        source->offset += count;
        return zip_int64_t(count);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        // For this command `data` is a zip_stat_t to fill in. The valid flag is needed for libzip
        // to use the size, and the return value is the size of the structure.
        auto* stat = static_cast<zip_stat_t*>(data);
        zip_stat_init(stat);
        stat->size = source->size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        // The state was created with new and belongs to libzip once the source exists; this
        // command is the last one it receives.
        delete source;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The list names the commands handled in this switch and ends with -1. A case added above
        // has to be added here too, or libzip will not know that it may use it.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        return -1;
    }
}

// A part to inflate to `size` bytes in all. Its name selects the content: one ending in
// sharedStrings.xml becomes an empty string table, another an empty worksheet.
struct LargePart {
    QString name;
    qint64 size;
};

// Fixture that builds its archives in a file of the test's folder, because their inflated size
// reaches hundreds of mebibytes. Just the compressed bytes are loaded into memory at the end.
class XlsxHostileArchive : public TempFolderTest
{
protected:
    // A workbook with one sheet, whose listed parts are valid XML padded with spaces to their sizes.
    // Level 1 compresses fastest; level 9 gives the smallest archive.
    QByteArray workbookWithLargeParts(const QList<LargePart>& parts, int compressionLevel = 1)
    {
        // One fixed name is enough: ZIP_TRUNCATE discards the archive of an earlier call, whose
        // bytes have already been returned.
        const QString path = pathOf(QStringLiteral("hostile.xlsx"));
        int errorCode = 0;
        zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &errorCode);
        EXPECT_NE(archive, nullptr);
        const QByteArray plain = oneSheet(QString());
        // A copy that lives until the end of the function. libzip reads these buffers in
        // zip_close, so a temporary list inside the loop would be gone by then.
        Entries small;
        for (const StoredEntry& entry : entriesOf(plain))
            small.append({entry.name, entry.content});
        for (const auto& [name, content] : small) {
            zip_file_add(archive, name.toUtf8().constData(),
                         zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0), ZIP_FL_OVERWRITE);
        }
        for (const LargePart& part : parts) {
            // Not deleted here: the source takes it over, and the callback deletes it on
            // ZIP_SOURCE_FREE.
            auto* state = new RepeatedBytes;
            state->head = part.name.endsWith(u"sharedStrings.xml"_s) ? "<sst/>" : "<worksheet><sheetData/></worksheet>";
            state->size = zip_uint64_t(part.size);
            zip_source_t* source = zip_source_function(archive, repeatedBytes, state);
            // ZIP_FL_OVERWRITE replaces an entry of the same name, which is how a large sheet1.xml
            // takes the place of the small one. The shared strings part does not exist in the
            // plain workbook and is added as a new entry.
            const zip_int64_t index = zip_file_add(archive, part.name.toUtf8().constData(), source, ZIP_FL_OVERWRITE);
            EXPECT_GE(index, 0);
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(compressionLevel));
        }
        // The callback is run from here, so this is where the large parts are generated and
        // compressed, and where an error from them would show up.
        EXPECT_EQ(zip_close(archive), 0);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
};

// Rewrites the uncompressed size that the local header and the central directory give an entry.
void declareSize(QByteArray& bytes, const QByteArray& name, quint32 size)
{
    // Counts the changed headers. An entry has two, one local and one in the central directory,
    // and the check at the end catches a layout in which one was not found.
    qsizetype patched = 0;
    // The name can appear in other places, so a match counts only with the right signature in
    // front of it. A local header has 30 bytes before the name and its uncompressed size at offset
    // 22; a directory record has 46 bytes before it and the size at offset 24. The compressed size
    // and the data are left as they are, so the entry still inflates to its real length.
    for (qsizetype at = bytes.indexOf(name); at >= 0; at = bytes.indexOf(name, at + 1)) {
        if (at >= 30 && bytes.mid(at - 30, 4) == QByteArray("PK\x03\x04", 4)) {
            std::memcpy(bytes.data() + at - 30 + 22, &size, 4);
            ++patched;
        } else if (at >= 46 && bytes.mid(at - 46, 4) == QByteArray("PK\x01\x02", 4)) {
            std::memcpy(bytes.data() + at - 46 + 24, &size, 4);
            ++patched;
        }
    }
    EXPECT_EQ(patched, 2);
}

} // namespace

TEST_F(XlsxHostileArchive, RefusesAZipBombFromItsDeclaredSizeAtOnce)
{
    // A long run of spaces compresses extremely well at level 9, so 300 Mio fit into less than the
    // 1 Mio checked below. That makes the archive harmless to look at by its file size alone.
    const QByteArray bomb =
        workbookWithLargeParts({{QStringLiteral("xl/worksheets/sheet1.xml"), qint64(300) * 1024 * 1024}}, 9);
    EXPECT_LT(bomb.size(), 1024 * 1024);
    // Refused from the declared size, before anything is inflated.
    EXPECT_EQ(outcomeOf(bomb), refused(tooLarge));
}

TEST_F(XlsxHostileArchive, AcceptsAPartOfExactlyTheBoundAndRefusesOneByteMore)
{
    const QString sheet = QStringLiteral("xl/worksheets/sheet1.xml");
    // The bound itself is still allowed. Sizes are exact here because the padding fills the part
    // to the byte, head included.
    EXPECT_EQ(outcomeOf(workbookWithLargeParts({{sheet, xlsxMaxPartBytes}})), accepted);
    EXPECT_EQ(outcomeOf(workbookWithLargeParts({{sheet, xlsxMaxPartBytes + 1}})), refused(tooLarge));
}

TEST_F(XlsxHostileArchive, RefusesPartsThatTogetherPassTheTotalBound)
{
    // Each part is below 64 Mio and their sum below 128 Mio, so neither bound is reached and the
    // padded workbook is read normally.
    const QByteArray bytes = workbookWithLargeParts({{QStringLiteral("xl/worksheets/sheet1.xml"), qint64(60) * 1024 * 1024},
                                                     {QStringLiteral("xl/sharedStrings.xml"), qint64(63) * 1024 * 1024}});
    EXPECT_EQ(outcomeOf(bytes), accepted); // 123 Mio in all
    const QByteArray more = workbookWithLargeParts({{QStringLiteral("xl/worksheets/sheet1.xml"), qint64(60) * 1024 * 1024},
                                                    {QStringLiteral("xl/sharedStrings.xml"), qint64(70) * 1024 * 1024}});
    EXPECT_EQ(outcomeOf(more), refused(tooLarge));
}

TEST_F(XlsxHostileArchive, RefusesAnEntryThatInflatesPastTheSizeItDeclares)
{
    // The declared size of 1000 bytes passes a check made before reading, so the refusal has to
    // come from counting the bytes while they are inflated. The outcome is the size message, not
    // the one for a file that is no workbook.
    QByteArray bytes = workbookWithLargeParts({{QStringLiteral("xl/worksheets/sheet1.xml"), qint64(200) * 1024 * 1024}});
    declareSize(bytes, "xl/worksheets/sheet1.xml", 1000);
    EXPECT_EQ(outcomeOf(bytes), refused(tooLarge));
}

// ---- Other spreadsheet programs ----------------------------------------------------------------

namespace {

// Looks for the program under its two usual names and returns the path of the first one found, or
// an empty string, which makes the fixture skip its tests.
QString libreOfficeProgram()
{
    for (const QString& name : {QStringLiteral("libreoffice"), QStringLiteral("soffice")}) {
        const QString program = QStandardPaths::findExecutable(name);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

// Converts `input` with LibreOffice into `outputFolder`; the produced file's path, or empty.
QString convertWithLibreOffice(const QString& program, const QString& input, const QString& filter,
                               const QStringList& extraArguments, const QString& outputFolder, const QString& extension)
{
    // Created first because the user profile is placed inside it as well as the converted file.
    QDir().mkpath(outputFolder);
    QProcess process;
    // An English locale, so that numbers keep a decimal point whatever the machine's language.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL takes precedence over LANG and the other locale variables, so a setting inherited
    // from the system cannot win.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    // A profile of its own, so that a LibreOffice already open for the user does not take the job.
    QStringList arguments{u"-env:UserInstallation="_s + QUrl::fromLocalFile(outputFolder + u"/profile"_s).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--norestore")};
    // The extra arguments, such as the input filter, stand before the conversion options, and the
    // input file comes last.
    arguments << extraArguments << QStringLiteral("--convert-to") << filter << QStringLiteral("--outdir") << outputFolder << input;
    process.start(program, arguments);
    // Waits up to three minutes, as a first start has to create the new profile. The call also
    // returns false when the program could not be started, and both cases give an empty path.
    if (!process.waitForFinished(180'000)) {
        process.kill();
        return {};
    }
    // The program chooses the output name itself: "modele.xlsx" becomes "modele.csv" in the output
    // folder. Whether that file exists decides success, not the exit code.
    const QString output = QDir(outputFolder).filePath(QFileInfo(input).completeBaseName() + u'.' + extension);
    return QFile::exists(output) ? output : QString();
}

// RFC 4180 fields, quotes doubled inside quoted fields.
QList<QStringList> csvRecords(const QString& text)
{
    // A scan character by character with one state, inside or outside quotes. The input `"dit
    // ""fameux""",x` gives the fields `dit "fameux"` and `x`. An empty line gives a record with
    // one empty field, not an empty record.
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes, a quote followed by another stands for one quote character, and ++i
            // steps over the second. A single one ends the quoted part. Commas and line breaks in
            // here are plain content.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"')
                field += text.at(++i);
            else if (c == u'"')
                quoted = false;
            else
                field += c;
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record.append(field);
            field.clear();
        } else if (c == u'\n') {
            // The field being built is still open at a line end, so it is added before the record
            // is closed. Carriage returns outside quotes are dropped, which makes both kinds of
            // line ending give the same records.
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
        } else if (c != u'\r') {
            field += c;
        }
    }
    // A text that does not end with a line break leaves its last record here. After a final line
    // break both are empty and no extra record appears.
    if (!field.isEmpty() || !record.isEmpty())
        records.append(record << field);
    return records;
}

} // namespace

// Fixture for the tests that need LibreOffice; it finds the program once per test and skips the
// test when there is none.
class XlsxLibreOffice : public TempFolderTest
{
protected:
    void SetUp() override
    {
        // The base class is set up first, as the override would otherwise replace its work, and
        // the tests use pathOf from it.
        TempFolderTest::SetUp();
        m_program = libreOfficeProgram();
        // A skip in SetUp keeps the test body from running, so the bodies can rely on m_program
        // being set.
        if (m_program.isEmpty())
            GTEST_SKIP() << "LibreOffice (libreoffice or soffice) is not installed: conversion by another program not tested";
    }

    QString m_program;
};

TEST_F(XlsxLibreOffice, ConvertsAWrittenWorkbookToTheSameCsv)
{
    // The texts contain a comma, quotes and accents, which the CSV has to quote and encode. The
    // empty row and the missing note check positions, and the second sheet must not show up in the
    // result.
    const QByteArray workbook = buildXlsx(
        {{QStringLiteral("Produits"),
          {{QStringLiteral("Désignation"), QStringLiteral("Prix"), QStringLiteral("Note")},
           {QStringLiteral("Crème brûlée, « maison »"), 4500, QStringLiteral("dit \"fameux\"")},
           {},
           {QStringLiteral("Thé"), 19.25, QVariant(), QStringLiteral("fin")}},
          {30.0, 10.0}},
         {QStringLiteral("Instructions"), {{QStringLiteral("ignorée")}}, {}}});
    const QString input = pathOf(QStringLiteral("modele.xlsx"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(workbook);
    // Closing writes out what is still buffered, so the other program finds the complete file.
    file.close();

    // Field separator 44 (comma), text delimiter 34 (double quote), character set 76 (UTF-8).
    const QString csv = convertWithLibreOffice(m_program, input, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                               {}, pathOf(QStringLiteral("out")), QStringLiteral("csv"));
    ASSERT_FALSE(csv.isEmpty()) << "LibreOffice did not convert the workbook";
    QFile output(csv);
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    QList<QStringList> records = csvRecords(QString::fromUtf8(output.readAll()));
    // Rows may be padded with empty fields up to the width of the widest one. Removing them at the
    // end turns a line such as `,,,` into an empty record, while the empty field before "fin"
    // stays because something follows it.
    for (QStringList& record : records) {
        while (!record.isEmpty() && record.last().isEmpty())
            record.removeLast();
    }
    EXPECT_EQ(records, (QList<QStringList>{
                           {QStringLiteral("Désignation"), QStringLiteral("Prix"), QStringLiteral("Note")},
                           {QStringLiteral("Crème brûlée, « maison »"), QStringLiteral("4500"), QStringLiteral("dit \"fameux\"")},
                           {},
                           {QStringLiteral("Thé"), QStringLiteral("19.25"), QString(), QStringLiteral("fin")},
                       }));
}

TEST_F(XlsxLibreOffice, ReadsAWorkbookSavedFromACsv)
{
    const QString input = pathOf(QStringLiteral("produits.csv"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Holds a quoted comma, a line of separators alone, a negative number and a word with blanks
    // around it, which the reader is expected to trim.
    file.write("Nom,Prix,Note\n\"Café, moulu\",4500,\nThé vert,19.25,bio\n,,\nSucre,-3,  doux  \n");
    file.close();

    // The input filter names the same separator, quote and character set as the export in the test
    // above, so the import does not depend on the program's defaults.
    const QString xlsx = convertWithLibreOffice(m_program, input, QStringLiteral("xlsx"), {QStringLiteral("--infilter=CSV:44,34,76,1")},
                                                pathOf(QStringLiteral("out")), QStringLiteral("xlsx"));
    ASSERT_FALSE(xlsx.isEmpty()) << "LibreOffice did not convert the CSV file";
    QFile output(xlsx);
    ASSERT_TRUE(output.open(QIODevice::ReadOnly));
    QList<XlsxRow> rows;
    ASSERT_EQ(outcomeOf(output.readAll(), &rows), accepted);
    // Trailing absents are removed from the result because the program is free to write empty
    // cells or not. The line of separators must still hold its place between the third and the
    // fifth row.
    EXPECT_EQ(withoutTrailingAbsents(rows), (QList<XlsxRow>{
                                                {QStringLiteral("Nom"), QStringLiteral("Prix"), QStringLiteral("Note")},
                                                {QStringLiteral("Café, moulu"), QStringLiteral("4500")},
                                                {QStringLiteral("Thé vert"), QStringLiteral("19.25"), QStringLiteral("bio")},
                                                {},
                                                {QStringLiteral("Sucre"), QStringLiteral("-3"), QStringLiteral("doux")},
                                            }));
}

TEST(XlsxWriter, CellFormatsBecomeSharedStylesAfterTheFixedOnes)
{
    // Three formats that differ in what they set: a number code alone, a code with bold, and bold
    // with a font size but no code.
    const XlsxCellFormat money{QStringLiteral("#,##0.00")};
    const XlsxCellFormat rate{QStringLiteral("0.0%"), true};
    const XlsxCellFormat title{QString(), true, 14};
    XlsxSheet sheet{QStringLiteral("S"), {{QStringLiteral("Titre")}, {12.5, 0.125, 3.5}}, {}};
    sheet.headerRow = false;
    // The formats have the shape of the rows, one per cell at the same place. `money` is used
    // twice, which must give one shared style and not two.
    sheet.formats = {{title}, {money, rate, money}};
    const QByteArray workbook = buildXlsx({sheet});

    const QString styles = partOf(workbook, QStringLiteral("xl/styles.xml"));
    // A built-in code keeps its number; another is declared from 164.
    EXPECT_EQ(elementsOf(styles, QStringLiteral("numFmt")),
              QStringList{QStringLiteral("numFmt numFmtId=164 formatCode=0.0%")});
    // Skips the base xf and the three fixed cell styles 0 to 2, so the first line here is cell
    // style 3. The new ones are numbered in the order the cells first use them: title 3, money 4,
    // rate 5. The bold rate takes font 1, the header's bold font, while the title needs a font of
    // its own for its size.
    EXPECT_EQ(elementsOf(styles, QStringLiteral("xf")).mid(4),
              (QStringList{QStringLiteral("xf numFmtId=0 fontId=2 fillId=0 borderId=0 xfId=0 applyFont=1"),
                           QStringLiteral("xf numFmtId=4 fontId=0 fillId=0 borderId=0 xfId=0 applyNumberFormat=1"),
                           QStringLiteral("xf numFmtId=164 fontId=1 fillId=0 borderId=0 xfId=0 applyNumberFormat=1 applyFont=1")}));
    EXPECT_TRUE(styles.contains(QStringLiteral("<font><b/><sz val=\"14\"/><name val=\"Calibri\"/></font>")));

    // Without a header row nothing is frozen and row 1 takes its own format, not the header's.
    const QString xml = partOf(workbook, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_FALSE(xml.contains(QStringLiteral("<pane")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"A1\" t=\"inlineStr\" s=\"3\">")));
    // A2 and C2 both point to style 4, which shows the sharing in the cells themselves, and B2
    // between them has style 5.
    EXPECT_TRUE(xml.contains(QStringLiteral("<c r=\"A2\" s=\"4\"><v>12.5</v></c><c r=\"B2\" s=\"5\"><v>0.125</v></c>"
                                            "<c r=\"C2\" s=\"4\"><v>3.5</v></c>")));
}
