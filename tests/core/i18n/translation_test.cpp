// `tr`: the lookup in English, the placeholder filling in both languages, and the language
// values it reads.

#include "core/i18n/app_language.h"
#include "core/i18n/translation.h"

#include <gtest/gtest.h>

namespace {

// Checks what `tr` gives for a text, a language and a list of placeholder values, then the
// language codes, names and locale behind it. Most of the rules sit in one table of cases, run by
// a parameterised test that sets the language, translates and compares. The current language
// outlives a test, so those that change it use this fixture, whose teardown puts French back; the
// ones that read it without setting it first count on that.
class TranslationTest : public ::testing::Test
{
protected:
    void TearDown() override { I18n::setCurrent(AppLanguage::fr); }
};

// `why` becomes the test's name, so it must be unique and made of letters, digits or underscores.
// `args` keeps the caller's order, which affects the result.
struct TranslationCase {
    const char* why;
    AppLanguage language;
    const char* french;
    TranslationArguments args;
    const char* expected;
};

// Inherits the fixture as well as the parameter, so French is restored after each case.
class TranslationCaseTest : public TranslationTest, public ::testing::WithParamInterface<TranslationCase>
{
};

TEST_P(TranslationCaseTest, GivesTheTextToShow)
{
    // Has to come before `tr`, which reads the current language when called.
    I18n::setCurrent(GetParam().language);
    EXPECT_EQ(tr(QString::fromUtf8(GetParam().french), GetParam().args), QString::fromUtf8(GetParam().expected));
}

// Names are given without braces: `a` fills `{a}`.
const QString a = QStringLiteral("a");
const QString b = QStringLiteral("b");

// Values are filled one name after another over the whole text. With a = "{b}" then b = "x", "{a}
// / {b}" becomes "{b} / {b}", then "x / x". With a = "x" then b = "{a}", it becomes "x / {b}",
// then "x / {a}", as the turn of `a` has passed. The dictionary is searched before filling: "Poste
// {a}" is found, and the value "Caisse 2" stays as given.
INSTANTIATE_TEST_SUITE_P(Cases, TranslationCaseTest, ::testing::Values(
    TranslationCase { "FrenchUnchanged", AppLanguage::fr, "Annuler", {}, "Annuler" },
    TranslationCase { "EnglishFromTheDictionary", AppLanguage::en, "Annuler", {}, "Cancel" },
    TranslationCase { "EnglishMissKeepsTheFrench", AppLanguage::en, "Texte sans entrée", {}, "Texte sans entrée" },
    TranslationCase { "LookupIsCaseSensitive", AppLanguage::en, "annuler", {}, "annuler" },
    TranslationCase { "LookupIsNotTrimmed", AppLanguage::en, "Annuler ", {}, "Annuler " },
    TranslationCase { "EnglishTextComesBackUnchanged", AppLanguage::en, "Cancel", {}, "Cancel" },
    TranslationCase { "NullValueFillsNothingInFrench", AppLanguage::fr, "Erreur : {a}", { { a, QVariant() } }, "Erreur : " },
    TranslationCase { "NullValueFillsNothingInEnglish", AppLanguage::en, "Erreur : {a}", { { a, QVariant() } }, "Error: " },
    TranslationCase { "UnnamedPlaceholderStaysInFrench", AppLanguage::fr, "{a} — {b} Ko", { { a, QStringLiteral("photo.jpg") } },
                      "photo.jpg — {b} Ko" },
    TranslationCase { "UnnamedPlaceholderStaysInEnglish", AppLanguage::en, "{a} — {b} Ko", { { a, QStringLiteral("photo.jpg") } },
                      "photo.jpg — {b} KB" },
    TranslationCase { "LookupUsesTheUnfilledText", AppLanguage::en, "Poste {a}", { { a, QStringLiteral("Caisse 2") } },
                      "Computer Caisse 2" },
    TranslationCase { "ValueTextOfANumber", AppLanguage::en, "{a} vente(s)", { { a, 3 } }, "3 sale(s)" },
    TranslationCase { "UnusedNameChangesNothing", AppLanguage::en, "Annuler", { { a, QStringLiteral("x") } }, "Cancel" },
    TranslationCase { "EveryOccurrenceIsFilled", AppLanguage::fr, "{a} et {a}", { { a, 1 } }, "1 et 1" },
    TranslationCase { "ALaterNameFillsWhatAnEarlierValueBrought", AppLanguage::fr, "{a} / {b}",
                      { { a, QStringLiteral("{b}") }, { b, QStringLiteral("x") } }, "x / x" },
    TranslationCase { "CallersOrderNotTheTextsOrder", AppLanguage::fr, "{a} / {b}",
                      { { b, QStringLiteral("{a}") }, { a, QStringLiteral("x") } }, "x / x" },
    TranslationCase { "ValueBringingAnEarlierNameKeepsIt", AppLanguage::fr, "{a} / {b}",
                      { { a, QStringLiteral("x") }, { b, QStringLiteral("{a}") } }, "x / {a}" },
    TranslationCase { "PlaceholderGluedToAWord", AppLanguage::en, "{a} place(s){b}",
                      { { a, 4 }, { b, QStringLiteral(", terrasse") } }, "4 seat(s), terrasse" }),
    [](const ::testing::TestParamInfo<TranslationCase>& info) { return std::string(info.param.why); });

TEST_F(TranslationTest, FilledMessageSurvivesASecondTranslation)
{
    // The value "Caisse" is put in untranslated, though it has an English entry of its own. The
    // finished sentence is no dictionary key, so a second `tr` returns it as it is.
    I18n::setCurrent(AppLanguage::en);
    const QString shown = tr(QStringLiteral("Le module « {a} » est obligatoire."), { { a, QStringLiteral("Caisse") } });
    EXPECT_EQ(shown, QStringLiteral("The “Caisse” module is mandatory."));
    EXPECT_EQ(tr(shown), shown);
}

TEST_F(TranslationTest, FrenchWithoutPlaceholdersSharesTheCallersText)
{
    const QString french = QStringLiteral("Annuler");
    // Compares buffer addresses, not characters: equal pointers show that the QString was shared
    // and no text was copied.
    EXPECT_EQ(tr(french).constData(), french.constData());
}

TEST(AppLanguageTest, ParsesOnlyTheExactEnglishCode)
{
    EXPECT_EQ(AppLanguages::parse(QStringLiteral("en")), AppLanguage::en);
    // Anything but the exact "en" falls back to French, including another case, added spaces, and
    // both the null and the empty string.
    for (const QString& code : { QStringLiteral("fr"), QStringLiteral("EN"), QStringLiteral("english"), QStringLiteral(" en"),
                                 QStringLiteral("en "), QString(), QStringLiteral("") })
        EXPECT_EQ(AppLanguages::parse(code), AppLanguage::fr) << code.toStdString();
}

TEST(AppLanguageTest, CodesAndNamesInMemberOrder)
{
    // Asserted, because the next line reads the first element.
    ASSERT_EQ(AppLanguages::all.size(), 2u);
    EXPECT_EQ(AppLanguages::all[0], AppLanguage::fr);
    EXPECT_EQ(AppLanguages::code(AppLanguage::fr), QStringLiteral("fr"));
    EXPECT_EQ(AppLanguages::code(AppLanguage::en), QStringLiteral("en"));
    EXPECT_EQ(AppLanguages::displayName(AppLanguage::fr), QStringLiteral("Français"));
    EXPECT_EQ(AppLanguages::displayName(AppLanguage::en), QStringLiteral("English"));
    // Round trip: since `parse` falls back to French, a language whose code it does not know would
    // fail here.
    for (AppLanguage language : AppLanguages::all)
        EXPECT_EQ(AppLanguages::parse(AppLanguages::code(language)), language);
}

TEST_F(TranslationTest, EnglishStateAndLocale)
{
    // Reads the state before setting any, so it also shows that French is in force at the start.
    // The locale name carries a country, unlike the code: "en_US" against "en".
    EXPECT_FALSE(I18n::isEnglish());
    EXPECT_EQ(I18n::localeName(), QStringLiteral("fr_FR"));
    I18n::setCurrent(AppLanguage::en);
    EXPECT_TRUE(I18n::isEnglish());
    EXPECT_EQ(I18n::localeName(), QStringLiteral("en_US"));
}

} // namespace
