/*
 * Builds the command text for a batch of tag labels in TSPL or ZPL. Both builders derive one
 * Layout from the label size and resolution, then work down each label with a running y: title,
 * lines, barcode. Text is escaped for the language on its way in, and the whole batch is encoded
 * as UTF-8 at the end, matching the encoding that the commands announce.
 */
#include "shared/printing/label_languages.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

// There are 25.4 mm to the inch: 50 mm at 203 dpi is 399.6, rounded to 400 dots.
int dots(double millimetres, int dpi)
{
    return int(std::lround(millimetres * dpi / 25.4));
}

// Measures of one label in dots. Members are initialised in declaration order, so height must stay
// declared before titleHeight, which is computed from it. A 50x30 label at 203 dpi gives 400 by
// 240, a margin of 16, a title height of 38 and a printable width of 368.
struct Layout {
    int width;
    int height;
    int margin;
    int titleHeight;

    Layout(const LabelSize& size, int dpi)
        : width(dots(size.widthMm, dpi))
        , height(dots(size.heightMm, dpi))
        , margin(dots(2, dpi))
        , titleHeight(std::clamp(int(std::lround(0.16 * height)), 18, 60))
    {
    }
    int printable() const { return width - 2 * margin; }
};

// `text` when it holds at most `limit` characters, else its first limit − 1 and "…".
QString shortened(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text;
    return text.left(std::max(0, limit - 1)) + ellipsis;
}

// A symbol wider than the label starts at 0 rather than at a negative position.
int centredX(int width, int symbolDots)
{
    return std::clamp(int(std::lround((width - symbolDots) / 2.0)), 0, width);
}

// A bare quote would end the TSPL string, so each one becomes the language's escape. Shorten the
// text before calling this: a cut made afterwards could split an escape.
QString tsplText(QString text)
{
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\\[\"]")) + QLatin1Char('"');
}

// "^" and "~" begin commands in ZPL, so text holding them would be run as commands. Each is
// replaced by one space, which keeps the length and lets the callers shorten after this step.
QString zplText(QString text)
{
    return text.replace(QLatin1Char('^'), QLatin1Char(' ')).replace(QLatin1Char('~'), QLatin1Char(' '));
}

} // namespace

QString LabelSize::key() const
{
    return QStringLiteral("%1x%2").arg(widthMm).arg(heightMm);
}

LabelSize LabelSize::parse(const QString& key)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]+)x([0-9]+)$"));
    const QRegularExpressionMatch match = form.match(key);
    if (!match.hasMatch())
        return {};
    // Digits alone can still overflow an int; such a key falls back to the default size too.
    bool widthOk = false;
    bool heightOk = false;
    const int width = match.captured(1).toInt(&widthOk);
    const int height = match.captured(2).toInt(&heightOk);
    if (!widthOk || !heightOk)
        return {};
    return { width, height };
}

QByteArray tsplLabels(const QList<TagLabel>& labels, int dpi, const LabelSize& size)
{
    const Layout layout(size, dpi);
    const int W = layout.width;
    const int M = layout.margin;
    const int printable = layout.printable();
    const int largestScale = std::clamp(int(std::lround(layout.titleHeight / 24.0)), 1, 3);

    QString out;
    const auto command = [&out](const QString& line) { out += line + QStringLiteral("\r\n"); };
    command(QStringLiteral("SIZE %1 mm,%2 mm").arg(size.widthMm).arg(size.heightMm));
    command(QStringLiteral("GAP 2 mm,0 mm"));
    command(QStringLiteral("DIRECTION 1"));
    command(QStringLiteral("CODEPAGE UTF-8"));

    for (const TagLabel& label : labels) {
        int scale = largestScale;
        // Characters are counted as 16 dots wide per scale step. With 368 printable dots, scale 2
        // holds 11 characters; a title of 12 drops to scale 1, where 23 fit before it is
        // shortened.
        while (scale > 1 && label.title.size() * 16 * scale > printable)
            --scale;
        // Clears the printer's image buffer, which would otherwise still hold the previous label.
        command(QStringLiteral("CLS"));
        // A label too narrow for one title character prints no title rather than a negative
        // count of characters.
        const int titleChars = printable / (16 * scale);
        // The text is the last argument filled in, here and in the other commands: a "%1" inside a
        // title would otherwise be taken as a placeholder by a later arg call.
        if (titleChars >= 1)
            command(QStringLiteral("TEXT %1,%2,\"3\",0,%3,%3,2,%4")
                        .arg(W / 2)
                        .arg(M)
                        .arg(scale)
                        .arg(tsplText(shortened(label.title, titleChars))));
        int y = M + 24 * scale + 6;
        const int lineChars = std::clamp(printable / 12, 4, 200);
        for (const QString& line : label.lines) {
            command(QStringLiteral("TEXT %1,%2,\"2\",0,1,1,2,%3").arg(W / 2).arg(y).arg(tsplText(shortened(line, lineChars))));
            y += 22;
        }
        // Code 128 takes 11 modules per symbol: one for each character, the start and the check,
        // plus 13 for the stop, hence 35. The 20 added below leave 10 blank modules on each side.
        // For 8 characters, 123 + 20 modules in 368 dots give 2 dots per module. A code too long
        // for the width keeps 1 dot per module and is not cut.
        const int modules = 11 * int(label.code.size()) + 35;
        const int unit = std::clamp(printable / (modules + 20), 1, 4);
        const int barHeight = std::clamp(layout.height - y - M - 30, 20, 400);
        command(QStringLiteral("BARCODE %1,%2,\"128\",%3,1,0,%4,%4,%5")
                    .arg(centredX(W, modules * unit))
                    .arg(y + 4)
                    .arg(barHeight)
                    .arg(unit)
                    .arg(tsplText(label.code)));
        command(QStringLiteral("PRINT 1,1"));
    }
    return out.toUtf8();
}

QByteArray zplLabels(const QList<TagLabel>& labels, int dpi, const LabelSize& size)
{
    const Layout layout(size, dpi);
    const int W = layout.width;
    const int H = layout.height;
    const int M = layout.margin;
    const int printable = layout.printable();
    const int T = layout.titleHeight;
    const int L = std::clamp(int(std::lround(0.11 * H)), 14, 40);
    // Characters are estimated at 0.6 of the font height in width: 368 / (0.6 × 38) gives 16 per
    // title line.
    const int titleChars = std::clamp(int(std::floor(printable / (0.6 * T))), 4, 200);
    const int lineChars = std::clamp(int(std::floor(printable / (0.6 * L))), 4, 200);

    QString out;
    for (const TagLabel& label : labels) {
        out += QStringLiteral("^XA^CI28^PW%1^LL%2^LH0,0\n").arg(W).arg(H);

        QString title = zplText(label.title);
        // With 16 characters per line, a title of 17 gets two lines and is shortened only past 32.
        // The lines below start under the number of title lines chosen here.
        const int titleLines = title.size() > titleChars ? 2 : 1;
        title = shortened(title, titleLines * titleChars);
        out += QStringLiteral("^FO%1,%1^A0N,%2,%2^FB%3,%4,0,C^FD%5^FS\n").arg(M).arg(T).arg(printable).arg(titleLines).arg(title);

        int y = M + titleLines * T + 4;
        for (const QString& line : label.lines) {
            out += QStringLiteral("^FO%1,%2^A0N,%3,%3^FB%4,1,0,C^FD%5^FS\n")
                       .arg(M)
                       .arg(y)
                       .arg(L)
                       .arg(printable)
                       .arg(shortened(zplText(line), lineChars));
            y += L + 2;
        }

        // Modules are counted on the replaced text, the one actually sent, so that the centring
        // matches it.
        const QString code = zplText(label.code);
        const int modules = 11 * int(code.size()) + 35;
        const int unit = std::clamp(printable / (modules + 20), 1, 4);
        const int barHeight = std::clamp(H - y - L - M - 8, 20, 400);
        out += QStringLiteral("^FO%1,%2^BY%3^BCN,%4,Y,N,N^FD%5^FS\n")
                   .arg(centredX(W, modules * unit))
                   .arg(y + 4)
                   .arg(unit)
                   .arg(barHeight)
                   .arg(code);
        out += QStringLiteral("^PQ1^XZ\n");
    }
    return out.toUtf8();
}
