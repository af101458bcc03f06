#include "core/printing/escpos.h"

#include "core/errors/failures.h"
#include "core/i18n/translation.h"

#include <algorithm>

namespace {

struct CodePageByte {
    char32_t codePoint;
    unsigned char byte;
    const char* folded;
};

// The French letters and signs a receipt needs: their byte in code page 858 and their plain
// ASCII form for printers without that code page.
constexpr CodePageByte codePageBytes[] = {
    { 0x00C7, 128, "C" }, { 0x00FC, 129, "u" }, { 0x00E9, 130, "e" }, { 0x00E2, 131, "a" },
    { 0x00E4, 132, "a" }, { 0x00E0, 133, "a" }, { 0x00E5, 134, "a" }, { 0x00E7, 135, "c" },
    { 0x00EA, 136, "e" }, { 0x00EB, 137, "e" }, { 0x00E8, 138, "e" }, { 0x00EF, 139, "i" },
    { 0x00EE, 140, "i" }, { 0x00EC, 141, "i" }, { 0x00C4, 142, "A" }, { 0x00C5, 143, "A" },
    { 0x00C9, 144, "E" }, { 0x00F4, 147, "o" }, { 0x00F6, 148, "o" }, { 0x00F2, 149, "o" },
    { 0x00FB, 150, "u" }, { 0x00F9, 151, "u" }, { 0x00FF, 152, "y" }, { 0x00D6, 153, "O" },
    { 0x00DC, 154, "U" }, { 0x00A3, 156, "GBP" }, { 0x00D7, 158, "x" }, { 0x00E1, 160, "a" },
    { 0x00ED, 161, "i" }, { 0x00F3, 162, "o" }, { 0x00FA, 163, "u" }, { 0x00F1, 164, "n" },
    { 0x00D1, 165, "N" }, { 0x00AB, 174, "\"" }, { 0x00BB, 175, "\"" }, { 0x00C1, 181, "A" },
    { 0x00C2, 182, "A" }, { 0x00C0, 183, "A" }, { 0x00CA, 210, "E" }, { 0x00CB, 211, "E" },
    { 0x00C8, 212, "E" }, { 0x20AC, 213, "EUR" }, { 0x00CD, 214, "I" }, { 0x00CE, 215, "I" },
    { 0x00CF, 216, "I" }, { 0x00D3, 224, "O" }, { 0x00D4, 226, "O" }, { 0x00D2, 227, "O" },
    { 0x00DA, 233, "U" }, { 0x00DB, 234, "U" }, { 0x00D9, 235, "U" }, { 0x00B0, 248, "o" },
    { 0x00B7, 250, "." }, { 0x00B2, 253, "2" },
};

struct Replacement {
    char32_t codePoint;
    const char* text;
};

// Typographic characters that both character sets print as plain text. The no-break and thin
// spaces matter most: French number formats put them between digit groups.
constexpr Replacement replacements[] = {
    { 0x00A0, " " }, { 0x202F, " " }, { 0x2009, " " }, { 0x2212, "-" }, { 0x2013, "-" },
    { 0x2014, "-" }, { 0x2019, "'" }, { 0x2018, "'" }, { 0x201C, "\"" }, { 0x201D, "\"" },
    { 0x2026, "..." }, { 0x0153, "oe" }, { 0x0152, "OE" }, { 0x2022, "*" },
};

QString trimmedRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString trimmedLeft(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return text.mid(start);
}

} // namespace

QString escPosCharsetName(EscPosCharset charset)
{
    return charset == EscPosCharset::ascii ? QStringLiteral("ascii") : QStringLiteral("pc858");
}

QString escPosCharsetLabel(EscPosCharset charset)
{
    return charset == EscPosCharset::ascii ? tr(QStringLiteral("Sans accents")) : tr(QStringLiteral("Accents (PC858)"));
}

EscPosCharset parseEscPosCharset(const QString& name)
{
    return name == QStringLiteral("ascii") ? EscPosCharset::ascii : EscPosCharset::pc858;
}

bool MonoBitmap::isBlack(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    const auto byte = static_cast<unsigned char>(data.at(y * rowBytes() + x / 8));
    return (byte & (0x80 >> (x % 8))) != 0;
}

MonoBitmap MonoBitmap::fromPredicate(int width, int height, const std::function<bool(int x, int y)>& black)
{
    MonoBitmap bitmap;
    bitmap.width = std::max(0, width);
    bitmap.height = std::max(0, height);
    const int stride = bitmap.rowBytes();
    bitmap.data = QByteArray(qsizetype(stride) * bitmap.height, '\0');
    char* bytes = bitmap.data.data();
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (black(x, y))
                bytes[y * stride + x / 8] = char(static_cast<unsigned char>(bytes[y * stride + x / 8]) | (0x80 >> (x % 8)));
    return bitmap;
}

EscPosBuilder::EscPosBuilder(EscPosCharset charset, int columns)
    : m_charset(charset)
    , m_columns(columns)
{
    append({ 0x1B, 0x40 });
    if (charset == EscPosCharset::pc858)
        append({ 0x1B, 0x74, 0x13 });
}

void EscPosBuilder::append(const QByteArray& bytes)
{
    m_bytes.append(bytes);
}

void EscPosBuilder::append(std::initializer_list<int> bytes)
{
    for (int byte : bytes)
        m_bytes.append(char(byte));
}

void EscPosBuilder::align(EscPosAlign alignment)
{
    if (alignment == m_align)
        return;
    append({ 0x1B, 0x61, int(alignment) });
    m_align = alignment;
}

void EscPosBuilder::text(const QString& text, const TextStyle& style)
{
    if (style.align)
        align(*style.align);
    if (style.bold)
        append({ 0x1B, 0x45, 0x01 });
    const int size = (style.doubleWidth ? 16 : 0) + (style.doubleHeight ? 1 : 0);
    if (size != 0)
        append({ 0x1D, 0x21, size });
    for (const QString& line : wrap(text, style.doubleWidth ? m_columns / 2 : m_columns))
        append(encode(line) + '\n');
    if (size != 0)
        append({ 0x1D, 0x21, 0x00 });
    if (style.bold)
        append({ 0x1B, 0x45, 0x00 });
}

void EscPosBuilder::row(const QString& left, const QString& right, const RowStyle& style)
{
    align(EscPosAlign::left);
    if (style.bold)
        append({ 0x1B, 0x45, 0x01 });
    if (style.doubleHeight)
        append({ 0x1D, 0x21, 0x01 });
    for (const QString& line : columnsLine(left, right, m_columns))
        append(encode(line) + '\n');
    if (style.doubleHeight)
        append({ 0x1D, 0x21, 0x00 });
    if (style.bold)
        append({ 0x1B, 0x45, 0x00 });
}

void EscPosBuilder::divider(const QString& fill)
{
    align(EscPosAlign::left);
    append(encode(fill.repeated(std::max(0, m_columns)).left(m_columns)) + '\n');
}

void EscPosBuilder::feed()
{
    append({ 0x1B, 0x64, 0x01 });
}

void EscPosBuilder::cut()
{
    append({ 0x1D, 0x56, 0x42, 0x03 });
}

void EscPosBuilder::openDrawer(int pin)
{
    append({ 0x1B, 0x70, pin == 5 ? 1 : 0, 0x19, 0xFA });
}

void EscPosBuilder::barcode128(const QString& data, int height, int printableDots)
{
    QByteArray used;
    for (QChar character : data)
        if (character.unicode() >= 32 && character.unicode() <= 126)
            used.append(char(character.unicode()));
    if (used.isEmpty())
        return;

    // "{" introduces a code-set change in this command's data; "{{" is the literal brace.
    QByteArray sent = used;
    sent.replace("{", "{{");
    if (sent.size() + 2 > 255)
        throw ValidationException(tr(QStringLiteral("Code-barres trop long : {a} caractères au plus."),
                                     { { QStringLiteral("a"), 253 } }));

    const qsizetype modules = 11 * used.size() + 46;
    const int moduleWidth = 3 * modules <= printableDots ? 3 : (2 * modules <= printableDots ? 2 : 1);
    const int barHeight = std::clamp(height, 1, 255);

    align(EscPosAlign::center);
    append({ 0x1D, 0x68, barHeight });
    append({ 0x1D, 0x77, moduleWidth });
    append({ 0x1D, 0x48, 0x02 });
    append({ 0x1D, 0x6B, 0x49, int(sent.size() + 2), 0x7B, 0x42 });
    append(sent + '\n');
    align(EscPosAlign::left);
}

void EscPosBuilder::image(const MonoBitmap& bitmap)
{
    align(EscPosAlign::center);
    const int stride = bitmap.rowBytes();
    for (int top = 0; top < bitmap.height; top += 128) {
        const int rows = std::min(128, bitmap.height - top);
        append({ 0x1D, 0x76, 0x30, 0x00, stride & 0xFF, (stride >> 8) & 0xFF, rows & 0xFF, (rows >> 8) & 0xFF });
        append(bitmap.data.mid(qsizetype(top) * stride, qsizetype(rows) * stride));
    }
    align(EscPosAlign::left);
}

QByteArray EscPosBuilder::encode(const QString& text) const
{
    return encode(text, m_charset);
}

QByteArray EscPosBuilder::build() const
{
    return m_bytes;
}

QByteArray EscPosBuilder::encode(const QString& text, EscPosCharset charset)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (char32_t codePoint : text.toUcs4()) {
        if (codePoint >= 32 && codePoint <= 126) {
            bytes.append(char(codePoint));
            continue;
        }
        const auto replacement = std::find_if(std::begin(replacements), std::end(replacements),
                                              [codePoint](const Replacement& r) { return r.codePoint == codePoint; });
        if (replacement != std::end(replacements)) {
            bytes.append(replacement->text);
            continue;
        }
        const auto entry = std::find_if(std::begin(codePageBytes), std::end(codePageBytes),
                                        [codePoint](const CodePageByte& e) { return e.codePoint == codePoint; });
        if (entry != std::end(codePageBytes)) {
            if (charset == EscPosCharset::pc858)
                bytes.append(char(entry->byte));
            else
                bytes.append(entry->folded);
            continue;
        }
        bytes.append('?');
    }
    return bytes;
}

QStringList EscPosBuilder::wrap(const QString& text, int width)
{
    width = std::max(1, width);
    QStringList lines;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        QString piece = trimmedRight(raw);
        if (piece.isEmpty()) {
            lines << QString();
            continue;
        }
        while (piece.size() > width) {
            qsizetype breakAt = piece.lastIndexOf(QLatin1Char(' '), width);
            if (breakAt <= 0)
                breakAt = width;
            lines << trimmedRight(piece.left(breakAt));
            piece = trimmedLeft(piece.mid(breakAt));
        }
        lines << piece;
    }
    return lines;
}

QStringList EscPosBuilder::columnsLine(const QString& left, const QString& right, int width)
{
    if (right.isEmpty())
        return wrap(left, width);
    const qsizetype leftWidth = width - right.size() - 1;
    if (leftWidth < 4) {
        QStringList lines = wrap(left, width);
        lines << right.rightJustified(width, QLatin1Char(' '));
        return lines;
    }
    QStringList lines = wrap(left, int(leftWidth));
    lines.last() = lines.last().leftJustified(leftWidth, QLatin1Char(' ')) + QLatin1Char(' ') + right;
    return lines;
}
