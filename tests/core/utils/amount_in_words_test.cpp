/*
 * Checks how whole numbers and sums of money are spelled out in French and English, by running two
 * tables of expected texts through the number functions and the amount functions. Each row carries
 * both languages, so one list of cases serves a French test and an English one. The interface
 * language is state shared by the whole process: amountInWords follows it, amountInWordsEnglish
 * does not, and the fixture puts it back to French after each amount test.
 */
#include "core/utils/amount_in_words.h"

#include "core/i18n/app_language.h"
#include "core/utils/money.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// The two ends of the range are spelled too. The magnitude of kMin, 9223372036854775808, is one
// more than kMax and does not fit in a qint64, so negating it before spelling would overflow.
constexpr qint64 kMax = std::numeric_limits<qint64>::max();
constexpr qint64 kMin = std::numeric_limits<qint64>::min();

// Words of 9 223 372 036 854 775 807 without its last word, shared by the extreme cases.
const std::string kFrenchMaxStem =
    "neuf milliards deux cent vingt-trois millions trois cent soixante-douze mille trente-six "
    "milliards huit cent cinquante-quatre millions sept cent soixante-quinze mille huit cent";
// Both stems are built at run time and must stay above the tables that append to them: within one
// source file such objects are initialised in the order they are defined.
const std::string kEnglishMaxStem =
    "nine quintillion two hundred and twenty-three quadrillion three hundred and seventy-two "
    "trillion thirty-six billion eight hundred and fifty-four million seven hundred and "
    "seventy-five thousand eight hundred and";

struct NumberCase {
    qint64 number;
    std::string french;
    std::string english;
};

// The rows sit where the spelling changes. In French, 280 ends in quatre-vingts but 81 and 201
// lose the s because a number word follows; mille also removes it (80000), while millions, a noun,
// keeps it (80000000). In English, "and" joins the tens to a hundred, as in 180, or a last group
// below a hundred to what precedes it, as in 1001, but 1100 has none.
const NumberCase kNumbers[] = {
    {0, "zéro", "zero"},
    {1, "un", "one"},
    {16, "seize", "sixteen"},
    {17, "dix-sept", "seventeen"},
    {21, "vingt et un", "twenty-one"},
    {22, "vingt-deux", "twenty-two"},
    {61, "soixante et un", "sixty-one"},
    {70, "soixante-dix", "seventy"},
    {71, "soixante et onze", "seventy-one"},
    {72, "soixante-douze", "seventy-two"},
    {77, "soixante-dix-sept", "seventy-seven"},
    {80, "quatre-vingts", "eighty"},
    {81, "quatre-vingt-un", "eighty-one"},
    {90, "quatre-vingt-dix", "ninety"},
    {91, "quatre-vingt-onze", "ninety-one"},
    {99, "quatre-vingt-dix-neuf", "ninety-nine"},
    {100, "cent", "one hundred"},
    {101, "cent un", "one hundred and one"},
    {180, "cent quatre-vingts", "one hundred and eighty"},
    {200, "deux cents", "two hundred"},
    {201, "deux cent un", "two hundred and one"},
    {280, "deux cent quatre-vingts", "two hundred and eighty"},
    {1000, "mille", "one thousand"},
    {1001, "mille un", "one thousand and one"},
    {1005, "mille cinq", "one thousand and five"},
    {1100, "mille cent", "one thousand one hundred"},
    {2000, "deux mille", "two thousand"},
    {21000, "vingt et un mille", "twenty-one thousand"},
    {80000, "quatre-vingt mille", "eighty thousand"},
    {200000, "deux cent mille", "two hundred thousand"},
    {1000000, "un million", "one million"},
    {1000001, "un million un", "one million and one"},
    {1001000, "un million mille", "one million one thousand"},
    {1500000, "un million cinq cent mille", "one million five hundred thousand"},
    {80000000, "quatre-vingts millions", "eighty million"},
    {200000000, "deux cents millions", "two hundred million"},
    {1000000000, "un milliard", "one billion"},
    {2000000000, "deux milliards", "two billion"},
    {-1, "moins un", "minus one"},
    {-200, "moins deux cents", "minus two hundred"},
    // From a thousand milliards on, the count of milliards is itself spelled in French.
    {1000000000000, "mille milliards", "one trillion"},
    {1000000000001, "mille milliards un", "one trillion and one"},
    {2000000000000, "deux mille milliards", "two trillion"},
    {1000000000000000, "un million de milliards", "one quadrillion"},
    {1000000000000000000, "un milliard de milliards", "one quintillion"},
    {kMax, kFrenchMaxStem + " sept", kEnglishMaxStem + " seven"},
    {kMin, "moins " + kFrenchMaxStem + " huit", "minus " + kEnglishMaxStem + " eight"},
};

struct AmountCase {
    // Counted in the smallest unit: 125050 is 1250 euros and 50 cents for EUR, but 150000 is
    // 150000 whole francs for XAF, which has no minor part.
    qint64 amount;
    const char* code;
    std::string french;
    std::string english;
};

// The French unit is singular below two, so 0 and 1 both give franc, while English keeps the
// singular for one alone. An exact count of millions calls for "de", shortened before euros:
// 200000000 EUR is 2000000 euros, deux millions d'euros. CHF and AUD are spelled as the code
// itself, with no plural. -5 EUR has a whole part of 0, which carries no sign, so the minus must
// come from the full amount.
const AmountCase kAmounts[] = {
    {0, "XAF", "zéro franc CFA", "zero CFA francs"},
    {1, "XAF", "un franc CFA", "one CFA franc"},
    {2, "XOF", "deux francs CFA", "two CFA francs"},
    {150000, "XAF", "cent cinquante mille francs CFA", "one hundred and fifty thousand CFA francs"},
    {2000000, "XAF", "deux millions de francs CFA", "two million CFA francs"},
    {1000000000, "XAF", "un milliard de francs CFA", "one billion CFA francs"},
    {123456789, "XOF",
     "cent vingt-trois millions quatre cent cinquante-six mille sept cent quatre-vingt-neuf "
     "francs CFA",
     "one hundred and twenty-three million four hundred and fifty-six thousand seven hundred and "
     "eighty-nine CFA francs"},
    {200000000, "EUR", "deux millions d'euros", "two million euros"},
    {125050, "EUR", "mille deux cent cinquante euros et cinquante centimes",
     "one thousand two hundred and fifty euros and fifty cents"},
    {101, "EUR", "un euro et un centime", "one euro and one cent"},
    {201, "USD", "deux dollars et un centime", "two dollars and one cent"},
    {250, "NGN", "deux nairas et cinquante centimes", "two naira and fifty kobo"},
    {150, "GHS", "un cedi et cinquante centimes", "one cedi and fifty pesewas"},
    {100, "CHF", "un CHF", "one CHF"},
    {-110, "EUR", "moins un euro et dix centimes", "minus one euro and ten cents"},
    // "de" only after an exact count of millions.
    {100000000, "XAF", "cent millions de francs CFA", "one hundred million CFA francs"},
    {1500000, "XAF", "un million cinq cent mille francs CFA",
     "one million five hundred thousand CFA francs"},
    {1001000, "XAF", "un million mille francs CFA", "one million one thousand CFA francs"},
    {100000000, "USD", "un million de dollars", "one million dollars"},
    {300000000, "AUD", "trois millions de AUD", "three million AUD"},
    {-200000000, "EUR", "moins deux millions d'euros", "minus two million euros"},
    {1000000000000, "XAF", "mille milliards de francs CFA", "one trillion CFA francs"},
    // The minor part is spelled with the same number words.
    {180, "EUR", "un euro et quatre-vingts centimes", "one euro and eighty cents"},
    {121, "EUR", "un euro et vingt et un centimes", "one euro and twenty-one cents"},
    {1, "EUR", "zéro euro et un centime", "zero euros and one cent"},
    {101, "NGN", "un naira et un centime", "one naira and one kobo"},
    {202, "GHS", "deux cedis et deux centimes", "two cedis and two pesewas"},
    {250, "CHF", "deux CHF et cinquante centimes", "two CHF and fifty cents"},
    // Below one unit the sign is still spoken.
    {-5, "EUR", "moins zéro euro et cinq centimes", "minus zero euros and five cents"},
    {-100, "EUR", "moins un euro", "minus one euro"},
    {kMax, "XAF", kFrenchMaxStem + " sept francs CFA", kEnglishMaxStem + " seven CFA francs"},
    {kMin, "XAF", "moins " + kFrenchMaxStem + " huit francs CFA",
     "minus " + kEnglishMaxStem + " eight CFA francs"},
    {kMax, "EUR",
     "quatre-vingt-douze millions deux cent trente-trois mille sept cent vingt "
     "milliards trois cent soixante-huit millions cinq cent quarante-sept mille sept cent "
     "cinquante-huit euros et sept centimes",
     "ninety-two quadrillion two hundred and thirty-three trillion seven hundred and twenty "
     "billion three hundred and sixty-eight million five hundred and forty-seven thousand seven "
     "hundred and fifty-eight euros and seven cents"},
};

// Every test leaves the interface in French, the language of a fresh process.
class AmountInWordsTest : public ::testing::Test {
protected:
    // GoogleTest runs this even after a failed expectation. The English test ends with the
    // interface in English, and without the reset later tests in the process would inherit it.
    void TearDown() override { I18n::setCurrent(AppLanguage::fr); }
};

} // namespace

TEST(NumberInWords, SpellsNumbersInFrench)
{
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(c.number);
        // toStdString gives UTF-8, so accented words such as zéro match only while this source is
        // compiled as UTF-8.
        EXPECT_EQ(numberInWords(c.number).toStdString(), c.french);
    }
}

TEST(NumberInWords, SpellsNumbersInEnglish)
{
    for (const NumberCase& c : kNumbers) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(numberInWordsEnglish(c.number).toStdString(), c.english);
    }
}

TEST_F(AmountInWordsTest, SpellsAmountsInFrenchWhileTheInterfaceIsFrench)
{
    I18n::setCurrent(AppLanguage::fr);
    for (const AmountCase& c : kAmounts) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + c.code);
        EXPECT_EQ(amountInWords(c.amount, Currency::of(QString::fromLatin1(c.code))).toStdString(),
                  c.french);
    }
}

TEST_F(AmountInWordsTest, SpellsAmountsInEnglishWhileTheInterfaceIsEnglish)
{
    I18n::setCurrent(AppLanguage::en);
    for (const AmountCase& c : kAmounts) {
        SCOPED_TRACE(std::to_string(c.amount) + " " + c.code);
        const Currency currency = Currency::of(QString::fromLatin1(c.code));
        EXPECT_EQ(amountInWords(c.amount, currency).toStdString(), c.english);
        // The English words do not depend on the interface language.
        I18n::setCurrent(AppLanguage::fr);
        EXPECT_EQ(amountInWordsEnglish(c.amount, currency).toStdString(), c.english);
        // Back to English before the next row, whose amountInWords call would otherwise be spelled
        // in French and miss the English column.
        I18n::setCurrent(AppLanguage::en);
    }
}

TEST_F(AmountInWordsTest, NeverSpellsAMinorPartForFrancsCfa)
{
    // With two decimals these would be 1.50, 19.99 and -0.75, each with a minor part to spell. For
    // a currency without one, 150 is simply cent cinquante francs CFA.
    for (const qint64 amount : {qint64(150), qint64(1999), qint64(-75)}) {
        for (const char* code : {"XAF", "XOF"}) {
            const Currency currency = Currency::of(QString::fromLatin1(code));
            // amountInWords speaks French here, as the fixture leaves no other language behind.
            // The whole word centime is searched because cent alone is also French for hundred; it
            // matches the plural too.
            EXPECT_FALSE(amountInWords(amount, currency).contains(QStringLiteral("centime")));
            EXPECT_FALSE(
                amountInWordsEnglish(amount, currency).contains(QStringLiteral("centime")));
        }
    }
}
