/*
 * Spells integers by cutting them into groups of three digits, from the largest scale down, and
 * naming each group with helpers for numbers below 1000 and below 100. Amounts are first split
 * into whole and minor parts on an unsigned magnitude; the parts are spelled separately and joined
 * to a currency name, and the sign goes in front last. French and English have separate helpers
 * because their plurals and joining words follow different rules. Nothing here keeps state, and
 * the interface language is looked up in amountInWords alone.
 */
#include "core/utils/amount_in_words.h"

#include "core/i18n/app_language.h"

#include <QStringList>

#include <array>

namespace {

constexpr quint64 kThousand = 1000;
constexpr quint64 kMillion = 1000 * kThousand;
constexpr quint64 kMilliard = 1000 * kMillion;

// The index is the number itself. 17 to 19 are built from "dix-" and a unit, and the tens table
// stops at "soixante" because 70 to 99 are built on 60 and 80.
constexpr std::array<const char*, 17> kFrenchUnits = {
    "", "un", "deux", "trois", "quatre", "cinq", "six", "sept", "huit",
    "neuf", "dix", "onze", "douze", "treize", "quatorze", "quinze", "seize",
};
constexpr std::array<const char*, 7> kFrenchTens = {
    "", "dix", "vingt", "trente", "quarante", "cinquante", "soixante",
};

constexpr std::array<const char*, 20> kEnglishOnes = {
    "", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
    "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
    "nineteen",
};
constexpr std::array<const char*, 10> kEnglishTens = {
    "", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety",
};

struct EnglishScale {
    quint64 value;
    const char* word;
};
// Largest first; 2^63 is about 9.2 quintillion, so every count of a scale stays below 1000.
constexpr std::array<EnglishScale, 6> kEnglishScales = {{
    {kMilliard * kMilliard, "quintillion"},
    {kMilliard * kMillion, "quadrillion"},
    {kMilliard * kThousand, "trillion"},
    {kMilliard, "billion"},
    {kMillion, "million"},
    {kThousand, "thousand"},
}};

quint64 magnitude(qint64 value)
{
    // Subtracting as unsigned also works for the smallest qint64, whose positive counterpart does
    // not fit in a qint64: -2^63 becomes 2^63.
    return value < 0 ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
}

QString word(const char* ascii)
{
    return QString::fromLatin1(ascii);
}

// French words of 1 to 99. The plural flag is what lets "quatre-vingts" keep its "s" when
// nothing follows it.
QString frenchBelow100(int n, bool plural)
{
    if (n <= 16)
        return word(kFrenchUnits[n]);
    if (n < 20)
        return QStringLiteral("dix-") + word(kFrenchUnits[n - 10]);
    if (n < 70) {
        const int units = n % 10;
        const QString tens = word(kFrenchTens[n / 10]);
        if (units == 0)
            return tens;
        if (units == 1)
            return tens + QStringLiteral(" et un");
        return tens + QLatin1Char('-') + word(kFrenchUnits[units]);
    }
    if (n < 80) {
        if (n == 71)
            return QStringLiteral("soixante et onze");
        // Counts on from sixty with 10 to 19: 75 gives "soixante-quinze", and 77 recurses with 17
        // to give "soixante-dix-sept".
        return QStringLiteral("soixante-") + frenchBelow100(n - 60, false);
    }
    if (n == 80)
        return plural ? QStringLiteral("quatre-vingts") : QStringLiteral("quatre-vingt");
    // The remainder of 1 to 19 takes a hyphen and no "et": 81 is "quatre-vingt-un", 91 is
    // "quatre-vingt-onze".
    return QStringLiteral("quatre-vingt-") + frenchBelow100(n - 80, false);
}

// French words of 1 to 999; "cents" takes its "s" only when it ends the count and may be plural.
QString frenchBelow1000(int n, bool plural)
{
    const int hundreds = n / 100;
    const int rest = n % 100;
    QStringList parts;
    // One hundred is plain "cent", with no "un" before it.
    if (hundreds == 1)
        parts << QStringLiteral("cent");
    else if (hundreds >= 2)
        parts << word(kFrenchUnits[hundreds]) + QStringLiteral(" cent")
                + (rest == 0 && plural ? QStringLiteral("s") : QString());
    // The flag is passed on because these two digits may end the count: 280 is "deux cent
    // quatre-vingts", but "deux cent quatre-vingt" before "mille".
    if (rest != 0)
        parts << frenchBelow100(rest, plural);
    return parts.join(QLatin1Char(' '));
}

// Takes milliards, millions and thousands off n in turn; each remainder keeps the next group below
// 1000, which frenchBelow1000 needs. Zero is answered first because every group would be skipped
// and the text left empty.
QString frenchWords(quint64 n)
{
    if (n == 0)
        return QStringLiteral("zéro");

    QStringList parts;

    if (const quint64 milliards = n / kMilliard; milliards > 0) {
        // A count of 1000 milliards or more has no scale word of its own in everyday French, so
        // it is spelled as a number of milliards, with "de" after an exact count of millions
        // as for any noun.
        const QString count = milliards < kThousand
            ? frenchBelow1000(static_cast<int>(milliards), true)
            : frenchWords(milliards);
        // A count of 2,000,000 gives "deux millions de milliards", while 1000 gives "mille
        // milliards" without "de". The recursion above goes one level deep at most, since 2^64
        // holds about 18 milliard milliards and 18 is spelled directly.
        const bool exactMillions = milliards >= kMillion && milliards % kMillion == 0;
        parts << count + (exactMillions ? QStringLiteral(" de ") : QStringLiteral(" "))
                + QStringLiteral("milliard") + (milliards >= 2 ? QStringLiteral("s") : QString());
        n %= kMilliard;
    }
    if (const int millions = static_cast<int>(n / kMillion); millions > 0) {
        // "million" is a noun, so the count before it keeps its plural "s": 200,000,000 is "deux
        // cents millions".
        parts << frenchBelow1000(millions, true) + QStringLiteral(" million")
                + (millions >= 2 ? QStringLiteral("s") : QString());
        n %= kMillion;
    }
    // "mille" takes the plural "s" away from its count: 80,000 is "quatre-vingt mille" and 200,000
    // "deux cent mille". One thousand is "mille" alone.
    if (const int thousands = static_cast<int>(n / kThousand); thousands > 0) {
        parts << (thousands == 1 ? QStringLiteral("mille")
                                 : frenchBelow1000(thousands, false) + QStringLiteral(" mille"));
        n %= kThousand;
    }
    if (n > 0)
        parts << frenchBelow1000(static_cast<int>(n), true);
    return parts.join(QLatin1Char(' '));
}

// Expects 0 to 99. Zero would give an empty text, but englishWords passes no empty group down and
// englishBelow1000 returns before this call when only hundreds are left.
QString englishBelow100(int n)
{
    if (n < 20)
        return word(kEnglishOnes[n]);
    const int units = n % 10;
    return word(kEnglishTens[n / 10])
        + (units != 0 ? QLatin1Char('-') + word(kEnglishOnes[units]) : QString());
}

QString englishBelow1000(int n)
{
    const int hundreds = n / 100;
    const int rest = n % 100;
    if (hundreds == 0)
        return englishBelow100(rest);
    if (rest == 0)
        return word(kEnglishOnes[hundreds]) + QStringLiteral(" hundred");
    return word(kEnglishOnes[hundreds]) + QStringLiteral(" hundred and ") + englishBelow100(rest);
}

QString englishWords(quint64 n)
{
    if (n == 0)
        return QStringLiteral("zero");

    QStringList parts;
    // The table order matters, since each step leaves a remainder below its own scale. 2,000,015
    // gives "two million", skips the thousands with a count of 0 and leaves 15 for the last group.
    for (const EnglishScale& scale : kEnglishScales) {
        if (const int count = static_cast<int>(n / scale.value); count > 0) {
            parts << englishBelow1000(count) + QLatin1Char(' ') + word(scale.word);
            n %= scale.value;
        }
    }
    if (n > 0) {
        const QString rest = englishBelow1000(static_cast<int>(n));
        // A last group without hundreds needs the linking "and": 1001 is "one thousand and one".
        // In 1101 englishBelow1000 already supplies it ("one thousand one hundred and one"), and a
        // number below 100 on its own has nothing to link to.
        parts << (!parts.isEmpty() && n < 100 ? QStringLiteral("and ") + rest : rest);
    }
    return parts.join(QLatin1Char(' '));
}

struct SplitAmount {
    bool negative;
    quint64 whole; // magnitude of the whole part
    quint64 minor; // magnitude of the minor part, below 10^decimals
};

// -12345 with 2 decimals gives whole 123 and minor 45. -5 gives whole 0 and minor 5, and zero
// cannot carry a sign, so the sign travels in its own field.
SplitAmount split(qint64 amountMinor, int decimals)
{
    const quint64 amount = magnitude(amountMinor);
    // 10^19 is the largest power of ten in 64 unsigned bits and already exceeds every magnitude.
    if (decimals > 19)
        return {amountMinor < 0, 0, amount};
    // Without decimals the loop does not run and the factor stays 1, so the amount is all whole
    // and the minor part is 0.
    quint64 factor = 1;
    for (int i = 0; i < decimals; ++i)
        factor *= 10;
    return {amountMinor < 0, amount / factor, amount % factor};
}

struct FrenchName {
    QString singular;
    QString plural;
};

// An unlisted code is used as its own name, the same in singular and plural.
FrenchName frenchName(const QString& code)
{
    if (code == QLatin1String("XAF") || code == QLatin1String("XOF"))
        return {QStringLiteral("franc CFA"), QStringLiteral("francs CFA")};
    if (code == QLatin1String("EUR"))
        return {QStringLiteral("euro"), QStringLiteral("euros")};
    if (code == QLatin1String("USD"))
        return {QStringLiteral("dollar"), QStringLiteral("dollars")};
    if (code == QLatin1String("NGN"))
        return {QStringLiteral("naira"), QStringLiteral("nairas")};
    if (code == QLatin1String("GHS"))
        return {QStringLiteral("cedi"), QStringLiteral("cedis")};
    return {code, code};
}

struct EnglishName {
    QString singular;
    QString plural;
    QString minorUnit;
};

// The minor unit is held in the singular; amountInWordsEnglish adds the "s". An unlisted code is
// its own name and counts in "cent".
EnglishName englishName(const QString& code)
{
    if (code == QLatin1String("XAF") || code == QLatin1String("XOF"))
        return {QStringLiteral("CFA franc"), QStringLiteral("CFA francs"), QStringLiteral("centime")};
    if (code == QLatin1String("EUR"))
        return {QStringLiteral("euro"), QStringLiteral("euros"), QStringLiteral("cent")};
    if (code == QLatin1String("USD"))
        return {QStringLiteral("dollar"), QStringLiteral("dollars"), QStringLiteral("cent")};
    if (code == QLatin1String("NGN"))
        return {QStringLiteral("naira"), QStringLiteral("naira"), QStringLiteral("kobo")};
    if (code == QLatin1String("GHS"))
        return {QStringLiteral("cedi"), QStringLiteral("cedis"), QStringLiteral("pesewa")};
    return {code, code, QStringLiteral("cent")};
}

// Matches lower-case letters only, so "euros" takes "d'" while a bare code such as "AUD" takes
// "de".
bool startsWithVowel(const QString& text)
{
    return !text.isEmpty() && QStringLiteral("aeiou").contains(text.front());
}

} // namespace

QString numberInWords(qint64 number)
{
    const QString words = frenchWords(magnitude(number));
    return number < 0 ? QStringLiteral("moins ") + words : words;
}

QString numberInWordsEnglish(qint64 number)
{
    const QString words = englishWords(magnitude(number));
    return number < 0 ? QStringLiteral("minus ") + words : words;
}

QString amountInWords(qint64 amountMinor, const Currency& currency)
{
    if (I18n::current() == AppLanguage::en)
        return amountInWordsEnglish(amountMinor, currency);

    // The sign is spoken once in front of the whole amount, so that an amount below one unit
    // ("moins zéro euro et cinq centimes") keeps it and the grammar of the name follows the
    // magnitude alone.
    const SplitAmount amount = split(amountMinor, currency.decimals);
    const FrenchName names = frenchName(currency.code);
    // The French plural starts at 2, so 0 and 1 both take the singular: "zéro euro", "un euro".
    const QString name = amount.whole >= 2 ? names.plural : names.singular;

    QString text = frenchWords(amount.whole);
    // Only a whole part that ends on the word "million" or "milliard" links its name: 2,000,000
    // gives "deux millions d'euros", 1,500,000 gives "un million cinq cent mille euros".
    if (amount.whole >= kMillion && amount.whole % kMillion == 0)
        text += (startsWithVowel(name) ? QStringLiteral(" d'") : QStringLiteral(" de ")) + name;
    else
        text += QLatin1Char(' ') + name;

    // A zero minor part is left unsaid. The French text says "centime" whatever the currency.
    if (amount.minor != 0) {
        text += QStringLiteral(" et ") + frenchWords(amount.minor) + QStringLiteral(" centime")
            + (amount.minor >= 2 ? QStringLiteral("s") : QString());
    }
    return amount.negative ? QStringLiteral("moins ") + text : text;
}

QString amountInWordsEnglish(qint64 amountMinor, const Currency& currency)
{
    const SplitAmount amount = split(amountMinor, currency.decimals);
    const EnglishName names = englishName(currency.code);

    // Unlike French, English uses the singular for exactly 1, so zero is "zero euros".
    QString text = englishWords(amount.whole) + QLatin1Char(' ')
        + (amount.whole == 1 ? names.singular : names.plural);

    if (amount.minor != 0) {
        // "kobo" is its own plural.
        const bool pluralUnit = amount.minor >= 2 && names.minorUnit != QLatin1String("kobo");
        text += QStringLiteral(" and ") + englishWords(amount.minor) + QLatin1Char(' ')
            + names.minorUnit + (pluralUnit ? QStringLiteral("s") : QString());
    }
    return amount.negative ? QStringLiteral("minus ") + text : text;
}
