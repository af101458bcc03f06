#include "core/email/mime_encoding.h"

#include <QList>

#include <algorithm>

namespace {

constexpr int maxLine = 78;
constexpr qsizetype base64LineLength = 76;
// "=?UTF-8?B?" and "?=" around the Base64 of one encoded word.
const QByteArray wordStart = QByteArrayLiteral("=?UTF-8?B?");
const QByteArray wordEnd = QByteArrayLiteral("?=");
// Bytes of UTF-8 per encoded word on a folded line: 60 Base64 characters, a 73-character line.
constexpr int bytesPerWord = 45;

bool isPrintableAscii(QChar c)
{
    return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
}

bool isAllPrintableAscii(const QString& text)
{
    for (const QChar c : text) {
        if (!isPrintableAscii(c))
            return false;
    }
    return true;
}

// Every control character (CR, LF, tab, DEL, C1 controls…) replaced by `replacement`.
QString withoutControls(const QString& text, QChar replacement)
{
    QString clean = text;
    for (QChar& c : clean) {
        if (c.category() == QChar::Other_Control)
            c = replacement;
    }
    return clean;
}

char hexDigit(int value)
{
    return "0123456789ABCDEF"[value & 0xF];
}

// The byte as `marker` and two upper-case hexadecimal digits: "=E9" or "%E9".
QByteArray escaped(char marker, unsigned char byte)
{
    QByteArray out(3, marker);
    out[1] = hexDigit(byte >> 4);
    out[2] = hexDigit(byte);
    return out;
}

// The text as "B" encoded words, the first fitted after `usedColumns` characters, the others
// each on its own folded line. A character's bytes never straddle two words.
QByteArray encodedWords(const QString& text, int usedColumns)
{
    // Base64 characters that fit on the first line, rounded down to whole groups of 4.
    const int firstRoom = (maxLine - usedColumns - int(wordStart.size() + wordEnd.size())) / 4 * 3;
    int budget = std::max(firstRoom, 6);
    QList<QByteArray> words;
    QByteArray current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype length = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            length = 2;
        const QByteArray character = text.mid(i, length).toUtf8();
        i += length - 1;
        if (!current.isEmpty() && current.size() + character.size() > budget) {
            words << current;
            current.clear();
            budget = bytesPerWord;
        }
        current += character;
    }
    if (!current.isEmpty() || words.isEmpty())
        words << current;

    QByteArray out;
    for (const QByteArray& word : words) {
        if (!out.isEmpty())
            out += "\r\n ";
        out += wordStart + word.toBase64() + wordEnd;
    }
    return out;
}

// RFC 2231 attribute characters, the ones that stand for themselves in an extended value.
bool isAttributeChar(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$&+-.^_`|~").contains(c);
}

bool isAtomText(QChar c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
        return true;
    return QStringView(u"!#$%&'*+-/=?^_`{|}~").contains(c);
}

QByteArray quoted(const QString& asciiText)
{
    QByteArray out = "\"";
    for (const QChar c : asciiText) {
        if (c == u'"' || c == u'\\')
            out += '\\';
        out += char(c.unicode());
    }
    return out + '"';
}

} // namespace

namespace MimeEncoding {

QByteArray base64Lines(const QByteArray& bytes)
{
    const QByteArray encoded = bytes.toBase64();
    QByteArray out;
    out.reserve(encoded.size() + encoded.size() / base64LineLength * 2 + 2);
    for (qsizetype start = 0; start < encoded.size(); start += base64LineLength) {
        if (start > 0)
            out += "\r\n";
        out += QByteArrayView(encoded).sliced(start, std::min(base64LineLength, encoded.size() - start));
    }
    return out;
}

QByteArray quotedPrintable(const QString& text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QList<QByteArray> lines = normalized.toUtf8().split('\n');

    QByteArray out;
    for (qsizetype lineIndex = 0; lineIndex < lines.size(); ++lineIndex) {
        if (lineIndex > 0)
            out += "\r\n";
        const QByteArray& line = lines.at(lineIndex);
        int column = 0;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const auto c = static_cast<unsigned char>(line.at(i));
            const bool lastOfLine = i == line.size() - 1;
            const bool blank = c == ' ' || c == '\t';
            const bool literal = (c >= 33 && c <= 126 && c != '=') || (blank && !lastOfLine);
            QByteArray token = literal ? QByteArray(1, char(c)) : escaped('=', c);
            // Up to 76 characters on a line; a line cut by a soft break keeps one for its "=".
            if (column + token.size() > (lastOfLine ? 76 : 75)) {
                out += "=\r\n";
                column = 0;
            }
            if (column == 0 && token == ".")
                token = QByteArrayLiteral("=2E");
            out += token;
            column += int(token.size());
        }
    }
    return out;
}

QByteArray headerText(const QString& text, int usedColumns)
{
    const QString clean = withoutControls(text, u' ');
    const QStringList words = clean.split(u' ');
    bool foldable = isAllPrintableAscii(clean) && !clean.contains(QStringLiteral("=?"));
    for (const QString& word : words)
        foldable = foldable && word.size() <= maxLine - 2;
    if (!foldable)
        return encodedWords(clean, usedColumns);

    // Folding puts CRLF before a blank, which unfolding removes again: the text comes back whole.
    QByteArray out;
    int column = usedColumns;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArray piece = (i == 0 ? QByteArray() : QByteArray(" ")) + words.at(i).toLatin1();
        if (i > 0 && !words.at(i).isEmpty() && column + piece.size() > maxLine) {
            out += "\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    }
    return out;
}

QByteArray displayName(const QString& name)
{
    const QString clean = withoutControls(name, u' ').trimmed();
    if (clean.isEmpty())
        return {};
    if (!isAllPrintableAscii(clean) || clean.contains(QStringLiteral("=?")))
        return encodedWords(clean, int(QByteArrayView("From: ").size()));
    if (std::all_of(clean.begin(), clean.end(), [](QChar c) { return c == u' ' || isAtomText(c); }))
        return clean.toLatin1();
    return quoted(clean);
}

QByteArray parameter(const QByteArray& name, const QString& value)
{
    const QString clean = withoutControls(value, u'_');
    if (isAllPrintableAscii(clean))
        return ";\r\n " + name + '=' + quoted(clean);

    // RFC 2231: the UTF-8 bytes percent-encoded, in sections of at most 40 characters that
    // never cut an escape, each section on its own folded line.
    constexpr qsizetype sectionLength = 40;
    QList<QByteArray> sections { QByteArray() };
    for (const char c : clean.toUtf8()) {
        const QByteArray piece = isAttributeChar(c) ? QByteArray(1, c) : escaped('%', static_cast<unsigned char>(c));
        if (sections.last().size() + piece.size() > sectionLength)
            sections << QByteArray();
        sections.last() += piece;
    }
    if (sections.size() == 1)
        return ";\r\n " + name + "*=UTF-8''" + sections.first();
    QByteArray out;
    for (qsizetype i = 0; i < sections.size(); ++i) {
        out += ";\r\n " + name + '*' + QByteArray::number(i) + '*' + '=';
        if (i == 0)
            out += "UTF-8''";
        out += sections.at(i);
    }
    return out;
}

} // namespace MimeEncoding
