#pragma once

// ESC/POS byte streams for 58 mm and 80 mm thermal receipt printers: the builder of receipts,
// tickets, test pages, tag labels and drawer pulses, and the one-bit pictures it prints.
//
// Contract
//   - A builder makes one document: construct, append, build. Its first bytes are always the
//     printer reset (ESC @) and, for PC858, the code-page selection (ESC t 19), so every stream
//     starts from a known printer state.
//   - Nothing is ever removed from the output; every operation only appends.
//   - Text is converted to single bytes by `encode`: printable ASCII as is, a few typographic
//     characters as plain text, the French letters in code page 858 (or folded to ASCII), and
//     anything else as one "?" per code point. The one refusal of the builder is Code 128 data
//     longer than its command can count (barcode128), which appends nothing.
//   - Widths (wrap, columns) count UTF-16 code units of the text as given, before encoding.
//   - The builder remembers the alignment last sent so that `align` sends a command only on a
//     change; row, divider, barcode128 and image leave the printer left-aligned.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

enum class EscPosCharset { pc858, ascii };

// The stored member name ("pc858", "ascii"), its label, and the reading of a stored name
// (an unknown name gives pc858).
QString escPosCharsetName(EscPosCharset charset);
QString escPosCharsetLabel(EscPosCharset charset);
EscPosCharset parseEscPosCharset(const QString& name);

// The index is the parameter of ESC a.
enum class EscPosAlign { left = 0, center = 1 };

// A one-bit picture: `height` rows of ceil(width / 8) bytes from the top; in each row the first
// byte holds the leftmost eight dots, bit 7 leftmost; a set bit is black; bits beyond `width`
// in a row's last byte are zero.
struct MonoBitmap {
    int width = 0;
    int height = 0;
    QByteArray data;

    int rowBytes() const { return (width + 7) / 8; }
    bool isBlack(int x, int y) const;

    // Asks `black` for every dot, row by row from the top, left to right within a row.
    static MonoBitmap fromPredicate(int width, int height, const std::function<bool(int x, int y)>& black);
};

// The named options of EscPosBuilder::text; `align` absent keeps the current alignment.
struct EscPosTextStyle {
    std::optional<EscPosAlign> align;
    bool bold = false;
    bool doubleHeight = false;
    bool doubleWidth = false;
};

// The named options of EscPosBuilder::row; double height keeps the line width.
struct EscPosRowStyle {
    bool bold = false;
    bool doubleHeight = false;
};

class EscPosBuilder final
{
public:
    using TextStyle = EscPosTextStyle;
    using RowStyle = EscPosRowStyle;

    EscPosBuilder(EscPosCharset charset, int columns);

    int columns() const { return m_columns; }
    EscPosCharset charset() const { return m_charset; }

    // ESC a n, only when it differs from the alignment last sent.
    void align(EscPosAlign alignment);
    // Wrapped on the columns (half of them with double width); each line encoded and ended by LF.
    void text(const QString& text, const TextStyle& style = {});
    // A two-column line (see columnsLine) on the columns, left-aligned.
    void row(const QString& left, const QString& right, const RowStyle& style = {});
    // A full-width line of `fill` repeated and cut to the columns.
    void divider(const QString& fill = QStringLiteral("-"));
    // ESC d 1.
    void feed();
    // GS V 66 3: feed to the cutter plus 3 units and cut partially.
    void cut();
    // ESC p m 25 250: m is 1 for pin 5, 0 for any other pin.
    void openDrawer(int pin);
    // A centred Code 128 (code set B) of the printable ASCII of `data`, digits below the bars;
    // nothing when no printable character remains. The height is brought into 1…255 and the
    // module width (3, 2 or 1) is the widest whose symbol fits `printableDots`. A "{" of the data
    // is sent doubled ("{{"), the command's escape for a literal brace. The count byte holds at
    // most 255 (the two code-set bytes included): longer data is refused with ValidationException
    // "Code-barres trop long : 253 caractères au plus." and nothing is appended.
    void barcode128(const QString& data, int height, int printableDots);
    // A centred raster picture in bands of at most 128 rows (GS v 0), then left alignment.
    void image(const MonoBitmap& bitmap);

    // The bytes of `text` in the builder's character set; appends nothing.
    QByteArray encode(const QString& text) const;
    QByteArray build() const;

    static QByteArray encode(const QString& text, EscPosCharset charset);
    // The lines of `text` wrapped on `width` (at least 1; a smaller width is taken as 1).
    static QStringList wrap(const QString& text, int width);
    // The lines of a two-column line of `width` characters, the right text ending at the last
    // column when the left part keeps at least 4 characters.
    static QStringList columnsLine(const QString& left, const QString& right, int width);

private:
    void append(const QByteArray& bytes);
    void append(std::initializer_list<int> bytes);

    EscPosCharset m_charset;
    int m_columns;
    EscPosAlign m_align = EscPosAlign::left;
    QByteArray m_bytes;
};
