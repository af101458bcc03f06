#include "core/utils/xlsx_reader.h"

#include "core/i18n/translation.h"

#include <QByteArrayView>
#include <QHash>
#include <QStringView>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>
#include <utility>

namespace {

// Reading a part works on the decompressed bytes held whole in memory; parts are streamed through
// QXmlStreamReader so that no document tree is built beside them.

[[noreturn]] void refuseFormat(const char* french)
{
    throw XlsxFormatException(tr(QString::fromUtf8(french)));
}

[[noreturn]] void refuseNotWorkbook()
{
    refuseFormat("Ce fichier n'est pas un classeur Excel (.xlsx).");
}

[[noreturn]] void refuseTooLarge()
{
    throw ValidationException(tr(QStringLiteral(
        "Ce classeur est trop volumineux pour être lu (plus de 64 Mio par partie ou de 128 Mio en tout, une "
        "fois décompressé).")));
}

[[noreturn]] void refuseBeyondExcelLimits()
{
    throw ValidationException(
        tr(QStringLiteral("Ce classeur dépasse les limites d'Excel (1 048 576 lignes et 16 384 colonnes).")));
}

[[noreturn]] void refuseTooManyCells()
{
    throw ValidationException(tr(QStringLiteral("Ce classeur contient trop de cellules pour être lu (plus de 5 millions).")));
}

[[noreturn]] void refuseDamaged()
{
    throw ValidationException(
        tr(QStringLiteral("Ce classeur est endommagé : une de ses parties n'est pas un document XML valide.")));
}

[[noreturn]] void refuseTooDeep()
{
    throw ValidationException(tr(QStringLiteral(
        "Ce classeur est endommagé : une de ses cellules contient des éléments imbriqués trop profondément.")));
}

[[noreturn]] void refuseTooManyAttributes()
{
    throw ValidationException(
        tr(QStringLiteral("Ce classeur est endommagé : un de ses éléments porte trop d'attributs.")));
}

static_assert(xlsxMaxPartBytes == qint64(64) * 1024 * 1024 && xlsxMaxTotalBytes == qint64(128) * 1024 * 1024,
              "the refusal message states the size bounds");
static_assert(xlsxMaxCellPositions == 5'000'000, "the refusal message states the cell bound");

// A read-only view of the ZIP archive over the caller's bytes, which must outlive it. Every entry
// it inflates counts towards the bound on all parts together.
class Archive final
{
public:
    explicit Archive(const QByteArray& bytes)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_error_fini(&error);
        if (!m_archive) {
            zip_source_free(source); // accepts null; the archive did not take it over
            refuseNotWorkbook();
        }
    }
    ~Archive() { zip_discard(m_archive); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // The decompressed content of the entry with exactly this name, or nothing when there is no such
    // entry. Refuses a part beyond the size bounds, first by its declared size, then by what
    // inflating really yields; refuses an entry that cannot be inflated (damaged, encrypted, an
    // unknown method) as not a workbook.
    std::optional<QByteArray> entry(const char* name)
    {
        const zip_int64_t index = zip_name_locate(m_archive, name, 0);
        if (index < 0)
            return std::nullopt;
        const qint64 allowed = std::min(xlsxMaxPartBytes, xlsxMaxTotalBytes - m_inflated);

        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &stat) != 0)
            refuseNotWorkbook();
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(allowed))
            refuseTooLarge();

        zip_file_t* file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
        if (!file)
            refuseNotWorkbook();
        QByteArray content;
        // Room for the declared size and the one byte that tells the end, so that an honest entry
        // is read without growing the buffer; a lying one grows it chunk by chunk.
        if (stat.valid & ZIP_STAT_SIZE)
            content.reserve(qsizetype(stat.size) + 1);
        // Read one byte past the bound at most: an entry that yields it has lied about its size.
        constexpr qint64 chunk = 256 * 1024;
        for (;;) {
            const qsizetype before = content.size();
            const qint64 room = content.capacity() - before;
            const qint64 wanted = std::min({chunk, allowed + 1 - before, room > 0 ? room : chunk});
            content.resize(before + qsizetype(wanted));
            const zip_int64_t got = zip_fread(file, content.data() + before, zip_uint64_t(wanted));
            if (got < 0) {
                zip_fclose(file);
                refuseNotWorkbook();
            }
            content.resize(before + qsizetype(got));
            if (content.size() > allowed) {
                zip_fclose(file);
                refuseTooLarge();
            }
            if (got == 0)
                break;
        }
        // Closing reports again any error reading met, such as a CRC that does not match at the end.
        if (zip_fclose(file) != 0)
            refuseNotWorkbook();
        m_inflated += content.size();
        return content;
    }

private:
    zip_t* m_archive = nullptr;
    qint64 m_inflated = 0; // bytes of every entry inflated so far, at most xlsxMaxTotalBytes
};

// Reads the next token; false at the end of the document. Refuses a malformed document (including
// text that is not valid UTF-8) and any DTD, whose entities could multiply the text.
bool advance(QXmlStreamReader& xml)
{
    if (!xml.atEnd() && xml.readNext() == QXmlStreamReader::DTD)
        refuseDamaged();
    if (xml.hasError())
        refuseDamaged();
    return !xml.atEnd();
}

// Refuses a part holding an element with more than xlsxMaxAttributes attributes, before any
// parsing: the XML parser compares each attribute with every other of its element, so that
// check costs the square of their number, and one element of a megabyte of attributes would
// take minutes. The scan is linear: it counts the "=" outside quoted values of each tag. Text,
// comments, CDATA sections and processing instructions hold no attribute and are passed over;
// a malformed part is left for the parser to refuse.
void refuseCrowdedElements(const QByteArray& part)
{
    const char* at = part.constData();
    const char* const end = at + part.size();
    const auto skipPast = [&](const char* terminator) {
        const qsizetype length = qsizetype(std::strlen(terminator));
        const char* found = std::search(at, end, terminator, terminator + length);
        at = found == end ? end : found + length;
    };
    while (at != end) {
        at = std::find(at, end, '<');
        if (at == end)
            break;
        const QByteArrayView rest(at, end - at);
        if (rest.startsWith("<!--")) {
            skipPast("-->");
        } else if (rest.startsWith("<![CDATA[")) {
            skipPast("]]>");
        } else if (rest.startsWith("<?")) {
            skipPast("?>");
        } else {
            ++at;
            int attributes = 0;
            char quote = 0;
            for (; at != end && (quote || *at != '>'); ++at) {
                if (quote) {
                    if (*at == quote)
                        quote = 0;
                } else if (*at == '"' || *at == '\'') {
                    quote = *at;
                } else if (*at == '=' && ++attributes > xlsxMaxAttributes) {
                    refuseTooManyAttributes();
                }
            }
        }
    }
}

// The whole text inside the current element, its descendants' included, read token by token (a
// recursive reading would let a file of a kilobyte nest deep enough to overflow the stack).
// `depth` is how deep the element lies below its cell or shared string item (1 for a child);
// an element nested more than xlsxMaxCellDepth deep is refused. Leaves the reader on the
// element's end.
QString elementText(QXmlStreamReader& xml, int depth)
{
    QString text;
    for (int open = 1; open > 0;) {
        if (!advance(xml))
            refuseDamaged(); // the document ended inside the element
        if (xml.isStartElement()) {
            if (depth + open > xlsxMaxCellDepth)
                refuseTooDeep();
            ++open;
        } else if (xml.isEndElement()) {
            --open;
        } else if (xml.isCharacters()) {
            text += xml.text();
        }
    }
    return text;
}

// Passes over the current element and its content, with the same bound and without recursion.
void skipElement(QXmlStreamReader& xml, int depth)
{
    elementText(xml, depth);
}

// Relationship id → target, from the workbook's relationships part.
QHash<QString, QString> relationshipTargets(const QByteArray& part)
{
    QHash<QString, QString> targets;
    refuseCrowdedElements(part);
    QXmlStreamReader xml(part);
    while (advance(xml)) {
        if (!xml.isStartElement() || xml.qualifiedName() != u"Relationship")
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QLatin1String id("Id");
        const QLatin1String target("Target");
        if (attributes.hasAttribute(id) && attributes.hasAttribute(target))
            targets.insert(attributes.value(id).toString(), attributes.value(target).toString());
    }
    return targets;
}

struct SheetEntry {
    QString name;
    std::optional<QString> relationshipId; // the first attribute r:id, when there is one
};

QList<SheetEntry> workbookSheets(const QByteArray& part)
{
    QList<SheetEntry> sheets;
    refuseCrowdedElements(part);
    QXmlStreamReader xml(part);
    while (advance(xml)) {
        if (!xml.isStartElement() || xml.qualifiedName() != u"sheet")
            continue;
        SheetEntry sheet;
        const QXmlStreamAttributes attributes = xml.attributes();
        sheet.name = attributes.value(QLatin1String("name")).toString();
        for (const QXmlStreamAttribute& attribute : attributes) {
            if (attribute.prefix() == u"r" && attribute.name() == u"id") {
                sheet.relationshipId = attribute.value().toString();
                break;
            }
        }
        sheets.append(sheet);
    }
    return sheets;
}

// The entry name of the sheet to read: the first named "produits" in any case, else the first.
QByteArray chosenSheetEntry(const QList<SheetEntry>& sheets, const QHash<QString, QString>& targets)
{
    const auto produits = std::find_if(sheets.cbegin(), sheets.cend(), [](const SheetEntry& sheet) {
        return sheet.name.toLower() == u"produits";
    });
    const SheetEntry& chosen = produits != sheets.cend() ? *produits : sheets.first();

    QString target = QStringLiteral("worksheets/sheet1.xml");
    if (chosen.relationshipId && targets.contains(*chosen.relationshipId))
        target = targets.value(*chosen.relationshipId);
    const QString entry = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
    return entry.toUtf8();
}

// Every `si` gives one string: the texts of all its `t` elements joined, so rich-text runs come
// together. Stored trimmed, so that the many cells pointing at one string share its text.
QList<QString> sharedStrings(const QByteArray& part)
{
    QList<QString> strings;
    refuseCrowdedElements(part);
    QXmlStreamReader xml(part);
    int insideItem = 0; // depth below the current `si`, 0 outside one
    QString text;
    while (advance(xml)) {
        if (xml.isStartElement()) {
            if (insideItem > 0) {
                if (insideItem > xlsxMaxCellDepth)
                    refuseTooDeep();
                if (xml.qualifiedName() == u"t")
                    text += elementText(xml, insideItem); // consumes the element, its end included
                else
                    ++insideItem;
            } else if (xml.qualifiedName() == u"si") {
                if (strings.size() >= xlsxMaxCellPositions)
                    refuseTooManyCells(); // no sheet can use more strings than it has cells
                insideItem = 1;
                text.clear();
            }
        } else if (xml.isEndElement() && insideItem > 0 && --insideItem == 0) {
            strings.append(text.trimmed());
        }
    }
    return strings;
}

// Column number (A = 1, Z = 26, AA = 27) of the leading capitals of a cell reference, 0 when it
// starts otherwise. Refuses a column beyond Excel's as soon as the letters pass it, so that a
// reference of a thousand letters costs nothing.
qint64 referenceColumn(QStringView reference)
{
    qint64 column = 0;
    for (const QChar character : reference) {
        if (character < u'A' || character > u'Z')
            break;
        column = column * 26 + (character.unicode() - u'A' + 1);
        if (column > xlsxMaxColumns)
            refuseBeyondExcelLimits();
    }
    return column;
}

// A row's `r` as written: a number, or nothing when it is missing or not an integer. An integer too
// large for 64 bits keeps its sign at the extreme, which the row bounds then refuse.
std::optional<qint64> rowNumber(QStringView text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (ok)
        return number;
    QStringView digits = text.trimmed();
    const bool negative = digits.startsWith(u'-');
    if (digits.startsWith(u'-') || digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

// Builds the rows of the sheet while its part is streamed, enforcing the row, column and cell
// bounds before anything up to a position is made.
class SheetRows final
{
public:
    explicit SheetRows(const QList<QString>& strings) : m_strings(strings) {}

    void read(const QByteArray& part)
    {
        refuseCrowdedElements(part);
        QXmlStreamReader xml(part);
        while (advance(xml)) {
            if (xml.isStartElement() && xml.qualifiedName() == u"row")
                readRow(xml);
        }
    }

    QList<XlsxRow> take() { return std::move(m_rows); }

private:
    // On a `row` start; returns on its end.
    void readRow(QXmlStreamReader& xml)
    {
        const std::optional<qint64> number = rowNumber(xml.attributes().value(QLatin1String("r")));
        if (number && (*number < 1 || *number > xlsxMaxRows))
            refuseBeyondExcelLimits();
        if (number && *number - 1 > m_rows.size()) {
            m_rows.resize(qsizetype(*number - 1));
        } else if (m_rows.size() >= xlsxMaxRows) {
            refuseBeyondExcelLimits();
        }
        m_rows.append(XlsxRow());
        XlsxRow& row = m_rows.last();

        qint64 nextPosition = 0;
        while (advance(xml)) {
            if (xml.isEndElement())
                return;
            if (!xml.isStartElement())
                continue;
            if (xml.qualifiedName() == u"c")
                nextPosition = readCell(xml, row, nextPosition) + 1;
            else
                skipRowContent(xml);
        }
    }

    // On a `c` start; returns on its end, with the position the cell was given (-1 for a reference
    // without letters, which lands at the end of the row).
    qint64 readCell(QXmlStreamReader& xml, XlsxRow& row, qint64 defaultPosition)
    {
        const QXmlStreamAttributes attributes = xml.attributes();
        const QLatin1String reference("r");
        const qint64 position =
            attributes.hasAttribute(reference) ? referenceColumn(attributes.value(reference)) - 1 : defaultPosition;
        if (position >= xlsxMaxColumns)
            refuseBeyondExcelLimits();
        const QStringView type = attributes.value(QLatin1String("t"));
        const std::optional<QString> value = type == u"inlineStr" ? inlineText(xml) : storedValue(xml, type);

        const qint64 target = std::max<qint64>(position, row.size());
        if (target >= xlsxMaxColumns)
            refuseBeyondExcelLimits();
        const qint64 added = target + 1 - row.size();
        if (m_cellPositions + added > xlsxMaxCellPositions)
            refuseTooManyCells();
        m_cellPositions += added;
        row.resize(qsizetype(target));
        row.append(value ? std::optional<QString>(value->trimmed()) : std::nullopt);
        if (row.last() && row.last()->isEmpty())
            row.last().reset();
        return position;
    }

    // The texts of every `t` inside the cell, joined.
    static std::optional<QString> inlineText(QXmlStreamReader& xml)
    {
        QString text;
        int depth = 1; // of the next child below the cell
        while (depth > 0 && advance(xml)) {
            if (xml.isStartElement()) {
                if (depth > xlsxMaxCellDepth)
                    refuseTooDeep();
                if (xml.qualifiedName() == u"t")
                    text += elementText(xml, depth);
                else
                    ++depth;
            } else if (xml.isEndElement()) {
                --depth;
            }
        }
        return text;
    }

    // The value of a cell stored in its first child `v` (absent without one), read by its type; a
    // formula `f` is never read, so a formula cell gives its cached result.
    std::optional<QString> storedValue(QXmlStreamReader& xml, QStringView type) const
    {
        std::optional<QString> stored;
        while (advance(xml)) {
            if (xml.isEndElement())
                break;
            if (!xml.isStartElement())
                continue;
            if (!stored && xml.qualifiedName() == u"v") {
                stored = elementText(xml, 1);
                if (stored->isEmpty())
                    stored.reset(); // <v/> holds no value
            } else {
                skipElement(xml, 1);
            }
        }
        if (!stored)
            return std::nullopt;
        if (type == u"s") {
            bool ok = false;
            const qint64 index = QStringView(*stored).trimmed().toLongLong(&ok);
            if (!ok || index < 0 || index >= m_strings.size())
                return std::nullopt;
            return m_strings.at(qsizetype(index));
        }
        if (type == u"b")
            return *stored == u"1" ? QStringLiteral("VRAI") : QStringLiteral("FAUX");
        return stored;
    }

    // Anything in a row but its cells; the parser's own skipping does not recurse.
    static void skipRowContent(QXmlStreamReader& xml)
    {
        xml.skipCurrentElement();
        if (xml.hasError())
            refuseDamaged();
    }

    const QList<QString>& m_strings;
    QList<XlsxRow> m_rows;
    qint64 m_cellPositions = 0; // entries of every row so far, present or absent
};

} // namespace

namespace {

QList<XlsxRow> readSheet(const QByteArray& bytes)
{
    Archive archive(bytes);
    const std::optional<QByteArray> workbook = archive.entry("xl/workbook.xml");
    const std::optional<QByteArray> relationships = archive.entry("xl/_rels/workbook.xml.rels");
    if (!workbook || !relationships)
        refuseNotWorkbook();

    const QHash<QString, QString> targets = relationshipTargets(*relationships);
    const QList<SheetEntry> sheets = workbookSheets(*workbook);
    if (sheets.isEmpty())
        refuseFormat("Le classeur ne contient aucune feuille.");

    const QByteArray sheetEntry = chosenSheetEntry(sheets, targets);
    const std::optional<QByteArray> sheetPart = archive.entry(sheetEntry.constData());
    if (!sheetPart)
        refuseFormat("Feuille introuvable dans le classeur.");

    QList<QString> strings;
    if (const std::optional<QByteArray> stringsPart = archive.entry("xl/sharedStrings.xml"))
        strings = sharedStrings(*stringsPart);

    SheetRows rows(strings);
    rows.read(*sheetPart);
    return rows.take();
}

} // namespace

QList<XlsxRow> readXlsxSheet(const QByteArray& bytes)
{
    try {
        return readSheet(bytes);
    } catch (const std::bad_alloc&) {
        // The bounds keep an honest read far below the memory of any computer that runs the
        // program; running out anyway is this file's size showing, and is refused as such.
        refuseTooLarge();
    }
}
