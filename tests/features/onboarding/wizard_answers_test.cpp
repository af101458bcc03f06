// The wizard's rules without its screen: reading the tax rate, the checks of each step, the
// module recommendation and hand-made choices, and the request handed to the set-up.

#include "features/onboarding/domain/wizard_answers.h"

#include "core/modules/module_registry.h"
#include "modules/modules.h"

#include <gtest/gtest.h>

namespace {

// Drives the wizard's free functions on plain WizardAnswers values and compares what they return
// or leave in the answers. A test starts from default answers or from validAdministrator(),
// changes the fields that matter, then calls the rule. The module tests share this one registry,
// built on the first call and kept for the rest of the run. They change an activity first and
// refresh the recommendation next, because the module list is read after that refresh.
const ModuleRegistry& registry()
{
    static const ModuleRegistry modules = buildModuleRegistry();
    return modules;
}

// Every recommendation holds these, whatever the activities.
const QStringList commonModules = {
    QStringLiteral("dashboard"), QStringLiteral("users"),     QStringLiteral("audit"),   QStringLiteral("sync"),
    QStringLiteral("backup"),    QStringLiteral("settings"),  QStringLiteral("sales"),   QStringLiteral("catalog"),
    QStringLiteral("cash"),      QStringLiteral("customers"), QStringLiteral("finance"), QStringLiteral("staff"),
    QStringLiteral("reports"),
};

// Works on its own copy, so the answers keep their order. Sorting makes the comparison ignore
// order but still fail on a repeated code, which a set would hide.
QStringList sorted(QStringList codes)
{
    codes.sort();
    return codes;
}

// The result is sorted as a whole, so it must be compared with a list that went through sorted()
// too.
QStringList withCommon(const QStringList& further)
{
    return sorted(commonModules + further);
}

// Gives answers that pass the administrator step: nine characters with letters and digits,
// confirmed identically. The identifier is left at its default, which passes as well. The company
// name is not filled in here, so the company cases set their own.
WizardAnswers validAdministrator()
{
    WizardAnswers answers;
    answers.adminFullName = QStringLiteral("Awa Diallo");
    answers.password = QStringLiteral("secret123");
    answers.confirmation = QStringLiteral("secret123");
    return answers;
}

} // namespace

TEST(WizardTaxRate, ReadsPercentExactlyToTheBasisPointUpToOneHundred)
{
    struct Case {
        const char* typed;
        // An empty optional means the text is refused, which differs from 0, the valid rate typed
        // as "0".
        std::optional<int> basisPoints;
    };
    // A third decimal rounds half up on the decimal text: 19,255 % is 1925.5 basis points and
    // gives 1926. 1,005 and 0,285 catch binary floating point, where 1.005 × 100 falls just under
    // 100.5 and would round to 100 instead of 101. The upper bound is inclusive: 100,00 gives
    // 10000, while 100,01 would be 10001 and is refused. Spaces are ignored even between digits,
    // but a text made of nothing else is refused.
    const std::vector<Case> cases = {
        { "19,25", 1925 },    { "19.25", 1925 }, { "18", 1800 },          { " 1 9 , 5 ", 1950 },
        { "0", 0 },           { "100", 10000 },  { "100,00", 10000 },     { "100,01", std::nullopt },
        { "19,255", 1926 },   { "1,005", 101 },  { "0,285", 29 },         { "0,004", 0 },
        { "-5", std::nullopt }, { "-0,01", std::nullopt }, { "abc", std::nullopt },
        { "", std::nullopt }, { "   ", std::nullopt }, { "19,2x", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseTaxRate(QString::fromUtf8(c.typed)), c.basisPoints) << c.typed;
}

TEST(WizardSteps, EachStepStopsOnItsFirstBrokenRule)
{
    struct Case {
        const char* name;
        int step;
        // Applied to valid administrator answers, so a case breaks just the rule it names.
        std::function<void(WizardAnswers&)> change;
        // Empty when the step lets the user go on.
        std::optional<QString> message;
    };
    // The inputs are chosen to reach one rule and pass those before it. " ab " is four characters
    // long but two once trimmed, so the identifier is measured without its outer spaces. "abc123"
    // mixes letters and digits and fails on length alone, while "abcdefgh" has the eight
    // characters and fails on the mix. The modules step accepts an empty list, whereas an empty
    // tax rate is refused instead of being read as 0.
    const std::vector<Case> cases = {
        { "blank company name", wizard::companyStep, [](WizardAnswers& a) { a.name = QStringLiteral("   "); },
          QStringLiteral("Le nom commercial est obligatoire.") },
        { "company name", wizard::companyStep, [](WizardAnswers& a) { a.name = QStringLiteral("Awa"); }, std::nullopt },
        { "activity step", wizard::activityStep, [](WizardAnswers&) {}, std::nullopt },
        { "modules step", wizard::modulesStep, [](WizardAnswers& a) { a.modules.clear(); }, std::nullopt },
        { "blank administrator", wizard::administratorStep,
          [](WizardAnswers& a) { a.adminFullName = QStringLiteral(" "); },
          QStringLiteral("Le nom de l'administrateur est obligatoire.") },
        { "two-letter identifier", wizard::administratorStep,
          [](WizardAnswers& a) { a.adminUsername = QStringLiteral(" ab "); },
          QStringLiteral("L'identifiant doit contenir au moins 3 caractères.") },
        { "three-letter identifier", wizard::administratorStep,
          [](WizardAnswers& a) { a.adminUsername = QStringLiteral("abc"); }, std::nullopt },
        // Its characters are the set-up's to judge.
        { "identifier with a space", wizard::administratorStep,
          [](WizardAnswers& a) { a.adminUsername = QStringLiteral("awa diallo"); }, std::nullopt },
        { "short password", wizard::administratorStep,
          [](WizardAnswers& a) { a.password = a.confirmation = QStringLiteral("abc123"); },
          QStringLiteral("Le mot de passe doit contenir au moins 8 caractères.") },
        { "letters only", wizard::administratorStep,
          [](WizardAnswers& a) { a.password = a.confirmation = QStringLiteral("abcdefgh"); },
          QStringLiteral("Le mot de passe doit contenir des lettres et des chiffres.") },
        { "confirmation differs", wizard::administratorStep,
          [](WizardAnswers& a) { a.confirmation = QStringLiteral("secret124"); },
          QStringLiteral("Les mots de passe ne correspondent pas.") },
        { "administrator", wizard::administratorStep, [](WizardAnswers&) {}, std::nullopt },
        { "default configuration", wizard::configurationStep, [](WizardAnswers&) {}, std::nullopt },
        { "two decimal marks", wizard::configurationStep, [](WizardAnswers& a) { a.taxRate = QStringLiteral("19,2,5"); },
          QStringLiteral("Taux de taxe invalide (ex. 19,25).") },
        { "empty tax rate", wizard::configurationStep, [](WizardAnswers& a) { a.taxRate.clear(); },
          QStringLiteral("Taux de taxe invalide (ex. 19,25).") },
        { "no payment method", wizard::configurationStep, [](WizardAnswers& a) { a.paymentMethods.clear(); },
          QStringLiteral("Choisissez au moins un moyen de paiement.") },
    };
    for (const Case& c : cases) {
        // Rebuilt for each case, so one change cannot carry over into the next.
        WizardAnswers answers = validAdministrator();
        c.change(answers);
        EXPECT_EQ(validateWizardStep(c.step, answers), c.message) << c.name;
    }
}

TEST(WizardModules, TheActivitiesChooseTheRecommendedModules)
{
    // Default answers already have "shop" as their primary activity, which is where "retail" comes
    // from below.
    WizardAnswers answers;
    refreshRecommendedModules(answers, registry());
    EXPECT_EQ(sorted(answers.modules), withCommon({ QStringLiteral("inventory"), QStringLiteral("purchases"),
                                                    QStringLiteral("suppliers"), QStringLiteral("retail") }));

    // The refresh replaces the former recommendation instead of adding to it: "retail" leaves,
    // "restaurant" comes in and the three stock modules stay.
    choosePrimaryActivity(answers, QStringLiteral("restaurant"));
    refreshRecommendedModules(answers, registry());
    EXPECT_EQ(sorted(answers.modules), withCommon({ QStringLiteral("inventory"), QStringLiteral("purchases"),
                                                    QStringLiteral("suppliers"), QStringLiteral("restaurant") }));

    // Going on to the hotel also takes away inventory, purchases and suppliers, which would remain
    // if the refresh merged lists.
    choosePrimaryActivity(answers, QStringLiteral("hotel"));
    refreshRecommendedModules(answers, registry());
    EXPECT_EQ(sorted(answers.modules), withCommon({ QStringLiteral("hotel"), QStringLiteral("services") }));

    // A secondary activity adds its own modules.
    setSecondaryActivity(answers, QStringLiteral("laundry"), true);
    refreshRecommendedModules(answers, registry());
    EXPECT_EQ(sorted(answers.modules),
              withCommon({ QStringLiteral("hotel"), QStringLiteral("services"), QStringLiteral("laundry") }));
}

TEST(WizardModules, AHandMadeChoiceLastsUntilAnActivityChanges)
{
    WizardAnswers answers;
    refreshRecommendedModules(answers, registry());
    // The hotel module is not part of the shop's recommendation, so its presence afterwards tells
    // a kept hand-made list from a recomputed one.
    setModuleTicked(answers, registry(), QStringLiteral("hotel"), true);
    // An assertion that stops the test, since the checks below mean nothing unless the hand-made
    // choice was recorded.
    ASSERT_TRUE(answers.modulesTouched);
    const QStringList handMade = answers.modules;

    // Back and forth over the activity step without changing anything.
    refreshRecommendedModules(answers, registry());
    // Compared unsorted: the refresh must leave the list as it was, order included.
    EXPECT_EQ(answers.modules, handMade);

    // The flag falls as soon as the activity changes, before any refresh. The next refresh is then
    // free to overwrite the list, and the hand-picked hotel is lost because neither the shop nor
    // the bar recommends it.
    setSecondaryActivity(answers, QStringLiteral("bar"), true);
    EXPECT_FALSE(answers.modulesTouched);
    refreshRecommendedModules(answers, registry());
    EXPECT_FALSE(answers.modules.contains(QStringLiteral("hotel")));
}

TEST(WizardModules, TickingTakesDependenciesAndUntickingDropsOnlyThatModule)
{
    WizardAnswers answers;
    setModuleTicked(answers, registry(), QStringLiteral("pharmacy"), true);
    for (const char* code : { "dashboard", "settings", "pharmacy", "sales", "catalog", "cash", "inventory", "purchases",
                              "suppliers" })
        EXPECT_TRUE(answers.modules.contains(QString::fromLatin1(code))) << code;
    // contains() would also pass on a repeated code, so the count checks that pulling in
    // dependencies adds no second copy.
    EXPECT_EQ(answers.modules.count(QStringLiteral("sales")), 1);

    // Catalog came in along with pharmacy, yet dropping it does not cascade: sales stays ticked.
    // The list can therefore hold a module without others that ticking it would have brought.
    setModuleTicked(answers, registry(), QStringLiteral("catalog"), false);
    EXPECT_FALSE(isModuleTicked(answers, registry(), QStringLiteral("catalog")));
    EXPECT_TRUE(isModuleTicked(answers, registry(), QStringLiteral("sales")));

    // Mandatory modules always show ticked and cannot be dropped.
    answers.modules.clear();
    // The list is empty at this point, so the answer for a mandatory module cannot come from the
    // list alone.
    EXPECT_TRUE(isModuleTicked(answers, registry(), QStringLiteral("settings")));
    setModuleTicked(answers, registry(), QStringLiteral("settings"), false);
    EXPECT_TRUE(isModuleTicked(answers, registry(), QStringLiteral("settings")));
}

TEST(WizardActivities, ThePrimaryActivityIsNeverASecondaryOne)
{
    WizardAnswers answers;
    setSecondaryActivity(answers, QStringLiteral("bar"), true);
    // The shop is the default primary activity, so this call is ignored without an error and the
    // bar stays the sole secondary one.
    setSecondaryActivity(answers, QStringLiteral("shop"), true);
    EXPECT_EQ(answers.secondaryActivities, QStringList { QStringLiteral("bar") });

    // Promoting the bar removes it from the secondary list, and the former primary, the shop, is
    // not moved there in exchange. Without the removal, chosenActivities() would be at risk of
    // naming the bar twice.
    choosePrimaryActivity(answers, QStringLiteral("bar"));
    EXPECT_TRUE(answers.secondaryActivities.isEmpty());
    EXPECT_EQ(chosenActivities(answers), QStringList { QStringLiteral("bar") });
}

TEST(WizardRequest, OptionalTextsAreTrimmedAndNamesKeptAsTyped)
{
    // The texts carry outer spaces on purpose, to tell the fields that are trimmed from those
    // passed on untouched.
    WizardAnswers answers = validAdministrator();
    answers.name = QStringLiteral("  Boutique Awa ");
    answers.legalName = QStringLiteral("   ");
    answers.city = QStringLiteral(" Douala ");
    answers.country = QStringLiteral(" Cameroun ");
    answers.adminUsername = QStringLiteral(" Admin ");
    answers.taxRate = QStringLiteral("19,25");
    answers.secondaryActivities = { QStringLiteral("bar") };

    const SetupRequest request = toSetupRequest(answers);
    EXPECT_EQ(request.name, QStringLiteral("  Boutique Awa "));
    // A blank optional text becomes an empty optional, not an empty string, just like the e-mail
    // that was never filled in.
    EXPECT_EQ(request.legalName, std::nullopt);
    EXPECT_EQ(request.city, QStringLiteral("Douala"));
    EXPECT_EQ(request.email, std::nullopt);
    EXPECT_EQ(request.country, QStringLiteral("Cameroun"));
    // Kept with its spaces, although the administrator step measures the identifier without them.
    EXPECT_EQ(request.adminUsername, QStringLiteral(" Admin "));
    EXPECT_EQ(request.adminPassword, QStringLiteral("secret123"));
    // The typed text leaves the wizard as whole basis points: "19,25" gives 1925.
    EXPECT_EQ(request.taxRateBp, 1925);
    EXPECT_EQ(request.primaryActivity, QStringLiteral("shop"));
    // Holds the secondary activities alone, the primary one having its own field;
    // chosenActivities() is the call that joins the two.
    EXPECT_EQ(request.activities, QStringList { QStringLiteral("bar") });
    // From here on, the values checked were not set above: they are the defaults of WizardAnswers,
    // or empty optionals for texts left blank.
    EXPECT_EQ(request.currencyCode, QStringLiteral("XAF"));
    EXPECT_EQ(request.timezone, QStringLiteral("Africa/Douala"));
    EXPECT_EQ(request.paymentMethods, (QStringList { QStringLiteral("cash"), QStringLiteral("mobile_money"),
                                                     QStringLiteral("card"), QStringLiteral("transfer") }));
    EXPECT_EQ(request.receiptFooter, QStringLiteral("Merci pour votre confiance !"));
    EXPECT_EQ(request.logoPath, std::nullopt);
    EXPECT_EQ(request.adminEmail, std::nullopt);
}
