// Fuzz target of the workbook reader, for libFuzzer or the mutation loop beside it.
//
// An input is either a whole archive (it starts with "PK") or the parts a user's file could
// hold: the sheet part, then, after a zero byte, the shared strings part. Parts are packed into
// an otherwise valid workbook (stored, not compressed), so that mutations reach the XML reading
// instead of stopping at the archive's checksums. The reader may accept an input or refuse it
// with a ValidationException; anything else ends the run as a fault, as a sanitizer report does.

#include "core/utils/xlsx_reader.h"

#include <QByteArray>

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

QByteArray storedArchive(const QByteArray& sheet, const QByteArray* sharedStrings)
{
    const QByteArray workbook =
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
        "<sheet name=\"Produits\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    const QByteArray relationships =
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
    zip_source_keep(target);
    const auto add = [archive](const char* name, const QByteArray& content) {
        zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
        const zip_int64_t index = zip_file_add(archive, name, source, 0);
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    };
    add("xl/workbook.xml", workbook);
    add("xl/_rels/workbook.xml.rels", relationships);
    add("xl/worksheets/sheet1.xml", sheet);
    if (sharedStrings)
        add("xl/sharedStrings.xml", *sharedStrings);
    zip_close(archive);

    zip_source_open(target);
    zip_source_seek(target, 0, SEEK_END);
    QByteArray bytes(qsizetype(zip_source_tell(target)), Qt::Uninitialized);
    zip_source_seek(target, 0, SEEK_SET);
    zip_source_read(target, bytes.data(), zip_uint64_t(bytes.size()));
    zip_source_close(target);
    zip_source_free(target);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray bytes;
    if (input.startsWith("PK")) {
        bytes = input;
    } else {
        const qsizetype separator = input.indexOf('\0');
        if (separator < 0) {
            bytes = storedArchive(input, nullptr);
        } else {
            const QByteArray strings = input.mid(separator + 1);
            bytes = storedArchive(input.left(separator), &strings);
        }
    }
    try {
        readXlsxSheet(bytes);
    } catch (const ValidationException&) {
        // A refusal with its message: the expected answer to a damaged file.
    } catch (const std::exception& other) {
        std::fprintf(stderr, "the reader let out an exception that is not a refusal: %s\n", other.what());
        std::abort();
    } catch (...) {
        std::fprintf(stderr, "the reader let out an exception that is not a refusal\n");
        std::abort();
    }
    return 0;
}
