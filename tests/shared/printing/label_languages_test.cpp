/*
 * Compares the commands produced for tag labels in TSPL, ZPL and ESC/POS, and the one-bit logo
 * picture, with expected output. The TSPL and ZPL builders take labels, a resolution and a size,
 * where {} means 50 × 30 mm; their text is split into lines so that a test can look for one
 * command. ESC/POS output is binary and is compared whole. Positions are in printer dots: at 203
 * dpi, 50 mm is 400 dots, which puts the centre at 200.
 */
#include "shared/printing/label_languages.h"
#include "shared/printing/logo_bitmap.h"
#include "shared/printing/tag_labels_escpos.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The first field becomes the bar code, the second the title, and the list the text lines beneath
// it.
const TagLabel soap { QStringLiteral("2000000000015"), QStringLiteral("Savon"),
                      { QStringLiteral("1 500 FCFA"), QStringLiteral("Boutique") } };

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Each command ends with the separator, so the split leaves an empty last piece. It is taken off
// here, otherwise last() in the tests would return it instead of the closing command.
QStringList commandLines(const QByteArray& bytes, const QString& separator)
{
    QStringList lines = QString::fromUtf8(bytes).split(separator);
    EXPECT_EQ(lines.takeLast(), QString()) << "the output ends with its separator";
    return lines;
}

TEST(LabelSizeTest, keys_read_as_digits_x_digits_or_the_default)
{
    // The spaced 58 x 40 gives 50 × 30, which shows that spaces make a key unreadable and are not
    // skipped.
    const std::vector<std::pair<QString, LabelSize>> cases = {
        { QStringLiteral("50x30"), { 50, 30 } },   { QStringLiteral("100x150"), { 100, 150 } },
        { QStringLiteral("58x40"), { 58, 40 } },   { QStringLiteral("50 x 30"), { 50, 30 } },
        { QStringLiteral("58 x 40"), { 50, 30 } }, { QStringLiteral("50X30"), { 50, 30 } },
        { QString(), { 50, 30 } },                 { QStringLiteral("x30"), { 50, 30 } },
    };
    for (const auto& [key, size] : cases)
        EXPECT_EQ(LabelSize::parse(key), size) << key.toStdString();
    EXPECT_EQ((LabelSize { 58, 40 }).key(), QStringLiteral("58x40"));
}

TEST(TsplLabelsTest, a_label_at_203_dpi_on_50_by_30)
{
    // The bar code is centred by its computed width. Code 128 takes 11 modules for each of the
    // start, the 13 characters and the check, plus 13 for the stop: 178 in all, one dot each, and
    // (400 - 178) / 2 = 111.
    EXPECT_EQ(commandLines(tsplLabels({ soap }, 203, {}), QStringLiteral("\r\n")),
              (QStringList {
                  QStringLiteral("SIZE 50 mm,30 mm"),
                  QStringLiteral("GAP 2 mm,0 mm"),
                  QStringLiteral("DIRECTION 1"),
                  QStringLiteral("CODEPAGE UTF-8"),
                  QStringLiteral("CLS"),
                  QStringLiteral("TEXT 200,16,\"3\",0,2,2,2,\"Savon\""),
                  QStringLiteral("TEXT 200,70,\"2\",0,1,1,2,\"1 500 FCFA\""),
                  QStringLiteral("TEXT 200,92,\"2\",0,1,1,2,\"Boutique\""),
                  QStringLiteral("BARCODE 111,118,\"128\",80,1,0,1,1,\"2000000000015\""),
                  QStringLiteral("PRINT 1,1"),
              }));
}

TEST(TsplLabelsTest, titles_scale_down_then_shorten_and_quotes_are_escaped)
{
    // With 16 dots kept free on each side, 368 remain. A title character is 16 dots wide at scale
    // 1, so at scale 2 eleven take 352 and twelve would need 384.
    const QList<TagLabel> labels = {
        { QStringLiteral("A1"), QStringLiteral("Onze lettre"), {} },              // 11 characters: scale 2
        { QStringLiteral("A2"), QStringLiteral("Douze lettre"), {} },             // 12: scale 1
        { QStringLiteral("A3"), QString(30, QLatin1Char('T')), { QString(40, QLatin1Char('l')) } },
        { QStringLiteral("A\"4"), QStringLiteral("Pouce \"12\""), {} },
    };
    const QStringList lines = commandLines(tsplLabels(labels, 203, {}), QStringLiteral("\r\n"));
    EXPECT_TRUE(lines.contains(QStringLiteral("TEXT 200,16,\"3\",0,2,2,2,\"Onze lettre\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("TEXT 200,16,\"3\",0,1,1,2,\"Douze lettre\"")));
    // The ellipsis counts towards the limit: 22 letters and the mark make 23 characters, exactly
    // 368 dots.
    EXPECT_TRUE(lines.contains(QStringLiteral("TEXT 200,16,\"3\",0,1,1,2,\"") + QString(22, QLatin1Char('T')) + QStringLiteral("\u2026\"")));
    // A text line holds 30 characters.
    EXPECT_TRUE(lines.contains(QStringLiteral("TEXT 200,46,\"2\",0,1,1,2,\"") + QString(29, QLatin1Char('l')) + QStringLiteral("\u2026\"")));
    // Length is measured before escaping: the title has 10 characters and keeps scale 2, though
    // its escaped form has 16.
    EXPECT_TRUE(lines.contains(QStringLiteral("TEXT 200,16,\"3\",0,2,2,2,\"Pouce \\[\"]12\\[\"]\"")));
    // Three characters make 68 modules; at 4 dots each that is 272, and (400 - 272) / 2 = 64.
    EXPECT_TRUE(lines.contains(QStringLiteral("BARCODE 64,74,\"128\",124,1,0,4,4,\"A\\[\"]4\"")));
    EXPECT_EQ(lines.count(QStringLiteral("PRINT 1,1")), 4);
}

TEST(TsplLabelsTest, a_label_too_narrow_for_one_title_character_prints_no_title)
{
    // 5 mm at 203 dpi: 40 dots, 8 of them printable.
    const QStringList lines = commandLines(tsplLabels({ soap }, 203, { 5, 30 }), QStringLiteral("\r\n"));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral(",\"3\",")));
    // The text lines are still printed, shortened, at the height they have below a title of scale
    // 1.
    EXPECT_TRUE(lines.contains(QStringLiteral("TEXT 20,46,\"2\",0,1,1,2,\"1 5\u2026\"")));
    EXPECT_TRUE(lines.last() == QStringLiteral("PRINT 1,1"));
}

TEST(ZplLabelsTest, a_label_at_203_dpi_on_50_by_30)
{
    // Here the printer does the centring, inside a block 368 dots wide, so texts start at the
    // margin of 16. The bar code has no such block and needs its computed 111.
    EXPECT_EQ(commandLines(zplLabels({ soap }, 203, {}), QStringLiteral("\n")),
              (QStringList {
                  QStringLiteral("^XA^CI28^PW400^LL240^LH0,0"),
                  QStringLiteral("^FO16,16^A0N,38,38^FB368,1,0,C^FDSavon^FS"),
                  QStringLiteral("^FO16,58^A0N,26,26^FB368,1,0,C^FD1 500 FCFA^FS"),
                  QStringLiteral("^FO16,86^A0N,26,26^FB368,1,0,C^FDBoutique^FS"),
                  QStringLiteral("^FO111,118^BY1^BCN,76,Y,N,N^FD2000000000015^FS"),
                  QStringLiteral("^PQ1^XZ"),
              }));
}

TEST(ZplLabelsTest, long_titles_take_two_lines_before_shortening_and_carets_become_spaces)
{
    const QList<TagLabel> labels = {
        { QStringLiteral("B1"), QString(20, QLatin1Char('T')), {} },
        { QStringLiteral("B~2"), QString(40, QLatin1Char('U')), { QStringLiteral("a^b~c") } },
    };
    const QStringList lines = commandLines(zplLabels(labels, 203, {}), QStringLiteral("\n"));
    // Twenty letters fit whole on two lines; forty are cut to 31 and an ellipsis, 32 characters
    // over both lines.
    EXPECT_TRUE(lines.contains(QStringLiteral("^FO16,16^A0N,38,38^FB368,2,0,C^FD") + QString(20, QLatin1Char('T')) + QStringLiteral("^FS")));
    EXPECT_TRUE(lines.contains(QStringLiteral("^FO16,16^A0N,38,38^FB368,2,0,C^FD") + QString(31, QLatin1Char('U')) + QStringLiteral("\u2026^FS")));
    // After two title lines the first text line starts at 16 + 2 × 38 + 4.
    EXPECT_TRUE(lines.contains(QStringLiteral("^FO16,96^A0N,26,26^FB368,1,0,C^FDa b c^FS")));
    // A caret or tilde would start a command inside the data, so the bar code's content is
    // replaced too. The bars shrink to make room for the second title line: 128 + 66 ends at 194,
    // like 118 + 76 on the one-line label.
    EXPECT_TRUE(lines.contains(QStringLiteral("^FO64,128^BY4^BCN,66,Y,N,N^FDB 2^FS")));
    EXPECT_EQ(lines.count(QStringLiteral("^PQ1^XZ")), 2);
}

TEST(ZplLabelsTest, resolution_300_dpi_scales_the_geometry)
{
    const QStringList lines = commandLines(zplLabels({ soap }, 300, {}), QStringLiteral("\n"));
    // 50 × 300 / 25.4 is 590.6, rounded to 591; less two margins of 24, that leaves the 543 of the
    // title's block.
    EXPECT_EQ(lines.first(), QStringLiteral("^XA^CI28^PW591^LL354^LH0,0"));
    EXPECT_EQ(lines.at(1), QStringLiteral("^FO24,24^A0N,57,57^FB543,1,0,C^FDSavon^FS"));
}

TEST(TagLabelsEscPosTest, labels_with_and_without_cutting)
{
    // The byte 0F is the length of the bar code data: two bytes choosing the character set, then
    // 13 digits. A code of another length needs another value here.
    const QByteArray label = hex("1B 61 01 1B 45 01 1D 21 01") + "Savon\n" + hex("1D 21 00 1B 45 00") + "1 500 FCFA\nBoutique\n"
        + hex("1D 68 48 1D 77 02 1D 48 02 1D 6B 49 0F 7B 42") + "2000000000015\n" + hex("1B 61 00");
    // The printer is initialised once for the whole run, while the cut follows each label.
    EXPECT_EQ(tagLabelsEscPos({ soap, soap }, EscPosCharset::ascii, 32, true, 384).toHex(' '),
              (hex("1B 40") + label + hex("1D 56 42 03") + label + hex("1D 56 42 03")).toHex(' '));
    // Without cutting, a dashed line as wide as the paper's 32 characters separates the labels.
    // This character set also adds its selection command after the initialisation.
    EXPECT_EQ(tagLabelsEscPos({ soap }, EscPosCharset::pc858, 32, false, 384).toHex(' '),
              (hex("1B 40 1B 74 13") + label + QByteArray("- ").repeated(16) + '\n').toHex(' '));
}

// PNG loses nothing and carries transparency, so the pixels reach logoBitmap exactly as they were
// set.
QByteArray png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(LogoBitmapTest, a_small_logo_is_kept_at_its_size_and_printed_as_raster)
{
    // 16 × 2: the left half black, the right half white on the first row; the second row
    // transparent black (white once printed) then dark grey.
    QImage image(16, 2, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so each one is set.
    for (int x = 0; x < 16; ++x) {
        image.setPixelColor(x, 0, x < 8 ? QColor(0, 0, 0) : QColor(255, 255, 255));
        image.setPixelColor(x, 1, x < 8 ? QColor(0, 0, 0, 0) : QColor(60, 60, 60));
    }
    const std::optional<MonoBitmap> bitmap = logoBitmap(png(image), 384);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width, 16);
    EXPECT_EQ(bitmap->height, 2);
    // One bit per pixel, set for black, two bytes to a row: FF 00, then 00 FF.
    EXPECT_EQ(bitmap->data, hex("FF 00 00 FF"));

    EscPosBuilder builder(EscPosCharset::pc858, 48);
    builder.image(*bitmap);
    // The picture's header gives the width in bytes, 16 / 8 = 2, and the height in dots, each with
    // the low byte first.
    EXPECT_EQ(builder.build(), hex("1B 40 1B 74 13 1B 61 01 1D 76 30 00 02 00 02 00 FF 00 00 FF 1B 61 00"));
}

TEST(LogoBitmapTest, sizes_and_refusals)
{
    QImage wide(1000, 500, QImage::Format_RGB32);
    wide.fill(Qt::black);
    const std::optional<MonoBitmap> scaled = logoBitmap(png(wide), 384);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->width, 320);
    EXPECT_EQ(scaled->height, 160);
    // The 2:1 shape is kept, and each row takes 320 / 8 = 40 bytes.
    EXPECT_EQ(scaled->data, QByteArray(40 * 160, char(0xFF)));

    QImage tiny(4, 4, QImage::Format_RGB32);
    tiny.fill(Qt::black);
    const std::optional<MonoBitmap> widened = logoBitmap(png(tiny), 384);
    ASSERT_TRUE(widened);
    // Rows are made of whole bytes, so the width goes up to 8; the height stays 4, so the picture
    // is not enlarged.
    EXPECT_EQ(widened->width, 8);
    EXPECT_EQ(widened->height, 4);

    QImage clear(30, 20, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const std::optional<MonoBitmap> blank = logoBitmap(png(clear), 384);
    ASSERT_TRUE(blank);
    // Transparent pixels count as paper. A row of 30 pixels needs 4 bytes, the last one partly
    // filled.
    EXPECT_EQ(blank->data, QByteArray(4 * 20, '\0'));

    EXPECT_FALSE(logoBitmap(QByteArray(), 384));
    EXPECT_FALSE(logoBitmap("not a picture", 384));
    // Seven dots cannot hold even one byte of a row.
    EXPECT_FALSE(logoBitmap(png(tiny), 7));
}

} // namespace
