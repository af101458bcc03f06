#include "core/utils/text_fold.h"

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

// `text` decomposed, without its combining marks (walked by code point: a mark may lie outside the
// basic plane).
QString withoutMarks(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t code = decomposed.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(code) && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
        if (QChar::category(code) != QChar::Mark_NonSpacing) {
            kept.append(decomposed.at(i));
            if (pair)
                kept.append(decomposed.at(i + 1));
        }
        if (pair)
            ++i;
    }
    return kept;
}

} // namespace

QString foldedText(const QString& text)
{
    if (isAscii(text))
        return text.toLower();
    // Marks first, so that a capital that only a mark makes special (the Turkish dotted « İ ») is
    // folded as its base letter; then again, since case folding may give a letter and a mark. Qt
    // folds one character to one: the sharp s, which Unicode's full folding writes "ss" as its
    // capitals are, is done here ("Straße" and "STRASSE" alike).
    QString folded = withoutMarks(text).toCaseFolded();
    folded.replace(QChar(0x00DF), QStringLiteral("ss"));
    return withoutMarks(folded);
}

QString foldedContainsPattern(const QString& text)
{
    return QLatin1Char('%') + foldedText(text.trimmed()) + QLatin1Char('%');
}

bool foldedContains(const QString& text, const QString& folded)
{
    return folded.isEmpty() || foldedText(text).contains(folded);
}
