/*
 * Pins down the exact bytes that the receipt builder produces for an ESC/POS printer, since the
 * printer acts on them with no further check. Most tests go through `appended`, which builds with
 * a given character set and column count and strips the construction bytes, leaving what one call
 * added. The static helpers for encoding, wrapping and two-column lines are tested directly,
 * because text and row output depends on their results. Barcode and picture tests cover the
 * computed fields: counts, module width, height and band sizes.
 */
#include "core/errors/failures.h"
#include "core/printing/escpos.h"

#include <gtest/gtest.h>

namespace {

// "1B 40 0A" → the three bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// ESC @ resets the printer, then ESC t with 13 hex (19) selects code page 858.
QByteArray reset858()
{
    return hex("1B 40 1B 74 13");
}

// What `fill` appended after the construction bytes.
QByteArray appended(EscPosCharset charset, int columns, const std::function<void(EscPosBuilder&)>& fill)
{
    // Calling build() does not consume the builder: its length is taken first, the calls under
    // test follow, and the second build() is cut at that length.
    EscPosBuilder builder(charset, columns);
    const qsizetype start = builder.build().size();
    fill(builder);
    return builder.build().mid(start);
}

TEST(EscPosBuilderTest, construction_resets_the_printer_and_selects_the_code_page)
{
    EXPECT_EQ(EscPosBuilder(EscPosCharset::pc858, 48).build(), reset858());
    // Plain ASCII needs no code page, so only the reset is sent.
    EXPECT_EQ(EscPosBuilder(EscPosCharset::ascii, 48).build(), hex("1B 40"));
}

TEST(EscPosBuilderTest, each_command_appends_its_exact_bytes)
{
    struct Case {
        const char* name;
        std::function<void(EscPosBuilder&)> fill;
        QByteArray expected;
    };
    // Alignment is remembered: centring twice sends one command, and left at the start sends none
    // because the reset already leaves it there. Text leaves its alignment in force but switches
    // bold and size off after the line feed. The divider goes back to left and repeats "- " 16
    // times to fill 32 columns. In the row, 20 columns of left text, one space and the 11
    // characters of "12 500 FCFA" also make 32.
    const std::vector<Case> cases = {
        { "feed", [](EscPosBuilder& b) { b.feed(); }, hex("1B 64 01") },
        { "cut", [](EscPosBuilder& b) { b.cut(); }, hex("1D 56 42 03") },
        { "drawer pin 2", [](EscPosBuilder& b) { b.openDrawer(2); }, hex("1B 70 00 19 FA") },
        { "drawer pin 5", [](EscPosBuilder& b) { b.openDrawer(5); }, hex("1B 70 01 19 FA") },
        { "drawer other pin", [](EscPosBuilder& b) { b.openDrawer(7); }, hex("1B 70 00 19 FA") },
        { "align centre then again", [](EscPosBuilder& b) { b.align(EscPosAlign::center); b.align(EscPosAlign::center); }, hex("1B 61 01") },
        { "align left at start", [](EscPosBuilder& b) { b.align(EscPosAlign::left); }, QByteArray() },
        { "empty text", [](EscPosBuilder& b) { b.text(QString()); }, hex("0A") },
        { "bold centred text", [](EscPosBuilder& b) { b.text(QStringLiteral("Ab"), { .align = EscPosAlign::center, .bold = true }); },
          hex("1B 61 01 1B 45 01 41 62 0A 1B 45 00") },
        { "double height", [](EscPosBuilder& b) { b.text(QStringLiteral("A"), { .doubleHeight = true }); }, hex("1D 21 01 41 0A 1D 21 00") },
        { "both sizes", [](EscPosBuilder& b) { b.text(QStringLiteral("A"), { .doubleHeight = true, .doubleWidth = true }); },
          hex("1D 21 11 41 0A 1D 21 00") },
        { "divider", [](EscPosBuilder& b) { b.align(EscPosAlign::center); b.divider(QStringLiteral("- ")); },
          hex("1B 61 01 1B 61 00") + QByteArray("- ").repeated(16) + '\n' },
        { "row bold double height", [](EscPosBuilder& b) { b.row(QStringLiteral("Total"), QStringLiteral("12 500 FCFA"), { .bold = true, .doubleHeight = true }); },
          hex("1B 45 01 1D 21 01") + QByteArray("Total").leftJustified(20) + " 12 500 FCFA\n" + hex("1D 21 00 1B 45 00") },
    };
    for (const Case& c : cases)
        EXPECT_EQ(appended(EscPosCharset::pc858, 32, c.fill).toHex(' '), c.expected.toHex(' ')) << c.name;
}

TEST(EscPosBuilderTest, double_width_wraps_on_half_the_columns)
{
    // Each character takes two columns, so 48 columns hold 24: 30 characters become lines of 24
    // and 6. The size is set once before both lines and cleared after the last.
    const QByteArray bytes = appended(EscPosCharset::ascii, 48, [](EscPosBuilder& b) {
        b.text(QString(30, QLatin1Char('x')), { .doubleWidth = true });
    });
    EXPECT_EQ(bytes, hex("1D 21 10") + QByteArray(24, 'x') + '\n' + QByteArray(6, 'x') + '\n' + hex("1D 21 00"));
}

TEST(EscPosBuilderTest, text_is_encoded_by_the_character_set)
{
    struct Case {
        QString text;
        QByteArray pc858;
        QByteArray ascii;
    };
    // One character may become several bytes: the ellipsis gives three dots in both sets, and the
    // euro sign gives "EUR" in ASCII. In the last row the tab, the letter and the emoji give one
    // question mark each, although the emoji is two UTF-16 units in a QString.
    const std::vector<Case> cases = {
        { QStringLiteral("é è"), hex("82 20 8A"), "e e" },
        { QStringLiteral("€ £ « » ° · ² ×"), hex("D5 20 9C 20 AE 20 AF 20 F8 20 FA 20 FD 20 9E"), "EUR GBP \" \" o . 2 x" },
        { QStringLiteral("Ç À É Ô Ù ñ ÿ"), hex("80 20 B7 20 90 20 E2 20 EB 20 A4 20 98"), "C A E O U n y" },
        // French number formats: no-break, narrow no-break and thin spaces are plain spaces.
        { QStringLiteral("12\u00A0500\u202F000\u2009F"), "12 500 000 F", "12 500 000 F" },
        { QStringLiteral("\u2026 \u0153\u0152 \u2212\u2013\u2014 \u2019\u2018 \u201C\u201D \u2022"),
          "... oeOE --- '' \"\" *", "... oeOE --- '' \"\" *" },
        { QStringLiteral("\tÌ") + QString::fromUcs4(U"\U0001F600"), "???", "???" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscPosBuilder::encode(c.text, EscPosCharset::pc858).toHex(' '), c.pc858.toHex(' ')) << c.text.toStdString();
        EXPECT_EQ(EscPosBuilder::encode(c.text, EscPosCharset::ascii), c.ascii) << c.text.toStdString();
    }
}

TEST(EscPosBuilderTest, wrapping_breaks_at_the_last_space_that_fits_else_at_the_width)
{
    struct Case {
        QString text;
        int width;
        QStringList lines;
    };
    // "abc defgh" on 5 breaks at index 3 and drops that space, leaving "defgh" whole. A space at
    // the very start is no break point, so " abcdef" on 3 is cut at the width and keeps it. Spaces
    // around a break and at the end are dropped, while an empty line between two newlines is kept.
    const std::vector<Case> cases = {
        { QStringLiteral("abc defgh"), 5, { QStringLiteral("abc"), QStringLiteral("defgh") } },
        { QStringLiteral("abcdefghij"), 4, { QStringLiteral("abcd"), QStringLiteral("efgh"), QStringLiteral("ij") } },
        { QStringLiteral("a\n\nb"), 10, { QStringLiteral("a"), QString(), QStringLiteral("b") } },
        // A space exactly at the width (the first character that no longer fits) counts.
        { QStringLiteral("abcde fg"), 5, { QStringLiteral("abcde"), QStringLiteral("fg") } },
        { QStringLiteral("   "), 5, { QString() } },
        { QStringLiteral(" abcdef"), 3, { QStringLiteral(" ab"), QStringLiteral("cde"), QStringLiteral("f") } },
        { QStringLiteral("ab   cd  "), 3, { QStringLiteral("ab"), QStringLiteral("cd") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscPosBuilder::wrap(c.text, c.width), c.lines) << c.text.toStdString() << " on " << c.width;
}

TEST(EscPosBuilderTest, two_column_lines_end_the_right_text_at_the_last_column)
{
    // The left text gets the width less the right text and one space: 32 - 11 - 1 = 20.
    EXPECT_EQ(EscPosBuilder::columnsLine(QStringLiteral("Total"), QStringLiteral("12 500 FCFA"), 32),
              QStringList { QStringLiteral("Total").leftJustified(20) + QStringLiteral(" 12 500 FCFA") });
    EXPECT_EQ(EscPosBuilder::columnsLine(QStringLiteral("Total"), QString(), 32), QStringList { QStringLiteral("Total") });
    // A right text of 28 characters leaves 3 for the left text: it goes on lines of its own.
    const QString right = QString(28, QLatin1Char('r'));
    EXPECT_EQ(EscPosBuilder::columnsLine(QStringLiteral("Article"), right, 32),
              (QStringList { QStringLiteral("Article"), QStringLiteral("    ") + right }));
    // Here 16 - 3 - 1 = 12 columns remain on the left, exactly "Croissant au"; the price goes on
    // the last of the wrapped lines.
    EXPECT_EQ(EscPosBuilder::columnsLine(QStringLiteral("Croissant au beurre"), QStringLiteral("500"), 16),
              (QStringList { QStringLiteral("Croissant au"), QStringLiteral("beurre").leftJustified(12) + QStringLiteral(" 500") }));
}

TEST(EscPosBuilderTest, code128_is_centred_with_its_module_width_and_clamped_height)
{
    // The count byte 0D is 13: eleven characters plus the "{B" that selects code set B. With
    // start, check and stop symbols the code is 11 × 13 + 13 = 156 modules wide, so 384 dots allow
    // 2 dots per module (312) but not 3 (468), whereas 576 dots allow 3.
    const QByteArray on384 = appended(EscPosCharset::pc858, 32, [](EscPosBuilder& b) { b.barcode128(QStringLiteral("OSTREL-TEST"), 48, 384); });
    EXPECT_EQ(on384.toHex(' '), (hex("1B 61 01 1D 68 30 1D 77 02 1D 48 02 1D 6B 49 0D 7B 42") + "OSTREL-TEST\n" + hex("1B 61 00")).toHex(' '));
    const QByteArray on576 = appended(EscPosCharset::pc858, 48, [](EscPosBuilder& b) { b.barcode128(QStringLiteral("OSTREL-TEST"), 0, 576); });
    // Skips the three bytes of the centring command, leaving the height and module width commands.
    // A height of 0 is raised to 1.
    EXPECT_EQ(on576.mid(3, 6), hex("1D 68 01 1D 77 03"));
    const QByteArray tall = appended(EscPosCharset::pc858, 48, [](EscPosBuilder& b) { b.barcode128(QStringLiteral("A"), 999, 10); });
    // A height of 999 is lowered to 255, the most one byte holds, and the module width stays at 1
    // even when 10 dots are too few for the code.
    EXPECT_EQ(tall.mid(3, 6), hex("1D 68 FF 1D 77 01"));
    // Only printable ASCII is used; nothing at all when none remains.
    EXPECT_TRUE(appended(EscPosCharset::pc858, 48, [](EscPosBuilder& b) { b.barcode128(QStringLiteral("éèà"), 72, 576); }).isEmpty());
    // The accented letter is dropped and "A1" remains, so the count is 2 + 2 = 4.
    const QByteArray mixed = appended(EscPosCharset::pc858, 48, [](EscPosBuilder& b) { b.barcode128(QStringLiteral("éA1"), 72, 576); });
    EXPECT_TRUE(mixed.contains(hex("1D 6B 49 04 7B 42 41 31 0A")));
}

TEST(EscPosBuilderTest, a_brace_in_code128_data_is_sent_as_the_escaped_pair)
{
    // In this command's data a brace introduces a code set or function selector, so a literal one
    // must be doubled.
    const QByteArray bytes = appended(EscPosCharset::pc858, 48, [](EscPosBuilder& b) { b.barcode128(QStringLiteral("A{B"), 72, 576); });
    // Three symbol characters, four data bytes after "{B".
    EXPECT_TRUE(bytes.contains(hex("1D 6B 49 06 7B 42 41 7B 7B 42 0A"))) << bytes.toHex(' ').toStdString();
}

TEST(EscPosBuilderTest, code128_data_beyond_the_count_byte_is_refused)
{
    EscPosBuilder builder(EscPosCharset::pc858, 48);
    // 253 characters plus the two bytes of "{B" give 255, the largest count one byte can hold; 254
    // would need 256.
    EXPECT_NO_THROW(builder.barcode128(QString(253, QLatin1Char('7')), 72, 576));
    const QByteArray before = builder.build();
    EXPECT_THROW(builder.barcode128(QString(254, QLatin1Char('7')), 72, 576), ValidationException);
    // The limit applies after escaping: 200 braces become 400 bytes.
    EXPECT_THROW(builder.barcode128(QString(200, QLatin1Char('{')), 72, 576), ValidationException);
    // A refused barcode leaves nothing behind, not even its centring or height commands, so the
    // receipt can go on.
    EXPECT_EQ(builder.build(), before);
}

TEST(EscPosBuilderTest, raster_pictures_go_in_bands_of_128_rows)
{
    // Neighbouring rows differ in this pattern, so a band that starts one row too early or late
    // changes the bytes.
    MonoBitmap bitmap = MonoBitmap::fromPredicate(320, 300, [](int x, int y) { return (x + y) % 3 == 0; });
    const QByteArray bytes = appended(EscPosCharset::pc858, 48, [&bitmap](EscPosBuilder& b) { b.image(bitmap); });
    QByteArray expected = hex("1B 61 01");
    int top = 0;
    for (int rows : { 128, 128, 44 }) {
        // The width is sent in bytes, low byte first: 320 dots are 40 bytes, 28 00. Each band
        // carries its own header with its row count, and the last one has only the 300 - 256 = 44
        // rows left.
        expected += hex("1D 76 30 00 28 00") + char(rows) + char(0);
        expected += bitmap.data.mid(top * 40, rows * 40);
        top += rows;
    }
    expected += hex("1B 61 00");
    EXPECT_EQ(bytes, expected);
}

TEST(EscPosBuilderTest, bitmaps_pack_dots_from_the_left_with_clear_padding)
{
    // A 10 × 2 picture: the first row all black, the second only its last dot.
    const MonoBitmap bitmap = MonoBitmap::fromPredicate(10, 2, [](int x, int y) { return y == 0 || x == 9; });
    // Ten dots need two bytes per row. The leftmost dot is the highest bit, so a full row is FF C0
    // with six clear padding bits, and dot 9 alone is bit 6 of the second byte, 40.
    EXPECT_EQ(bitmap.data, hex("FF C0 00 40"));
    EXPECT_TRUE(bitmap.isBlack(9, 1));
    EXPECT_FALSE(bitmap.isBlack(8, 1));
}

} // namespace
