/*
 * Applies the wizard's rules to a WizardAnswers value that the caller owns; nothing here keeps
 * state between calls. Activity changes clear the mark of a manual module choice,
 * refreshRecommendedModules then refills the modules from the registry, and ticking a module sets
 * the mark again. validateWizardStep judges one step at a time, and toSetupRequest finally
 * converts the whole without checking it.
 */
#include "features/onboarding/domain/wizard_answers.h"

#include "core/i18n/translation.h"
#include "core/modules/module_registry.h"
#include "core/security/password_hasher.h"
#include "core/utils/percent.h"

#include <QSet>

namespace {

// 100 % in basis points.
constexpr qint64 maxTaxRateBp = 10000;

std::optional<QString> optionalText(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

std::optional<int> parseTaxRate(const QString& text)
{
    // Blank text is turned away before parsing. "19,25" gives 1925 and is kept; "100,01" would
    // give 10001 and is refused. The range check comes before the cast, so the value fits an int.
    const std::optional<qint64> hundredths = text.trimmed().isEmpty() ? std::nullopt : parsePercentBp(text);
    if (!hundredths || *hundredths < 0 || *hundredths > maxTaxRateBp)
        return std::nullopt;
    return static_cast<int>(*hundredths);
}

std::optional<QString> validateWizardStep(int step, const WizardAnswers& answers)
{
    switch (step) {
    case wizard::companyStep:
        if (answers.name.trimmed().isEmpty())
            return tr(QStringLiteral("Le nom commercial est obligatoire."));
        return std::nullopt;
    case wizard::administratorStep:
        if (answers.adminFullName.trimmed().isEmpty())
            return tr(QStringLiteral("Le nom de l'administrateur est obligatoire."));
        // Only the length is checked here: "a b" passes this step, and validateSetupRequest later
        // refuses its space.
        if (answers.adminUsername.trimmed().size() < 3)
            return tr(QStringLiteral("L'identifiant doit contenir au moins 3 caractères."));
        if (const std::optional<QString> broken = PasswordHasher::validate(answers.password))
            return tr(*broken);
        // Compared exactly as typed, so a trailing space in one field counts as a difference.
        if (answers.password != answers.confirmation)
            return tr(QStringLiteral("Les mots de passe ne correspondent pas."));
        return std::nullopt;
    case wizard::configurationStep:
        if (!parseTaxRate(answers.taxRate))
            return tr(QStringLiteral("Taux de taxe invalide (ex. 19,25)."));
        if (answers.paymentMethods.isEmpty())
            return tr(QStringLiteral("Choisissez au moins un moyen de paiement."));
        return std::nullopt;
    // Covers the activity and modules steps, and also a number outside the wizard's range.
    default:
        return std::nullopt;
    }
}

QStringList chosenActivities(const WizardAnswers& answers)
{
    QStringList activities { answers.primaryActivity };
    for (const QString& code : answers.secondaryActivities) {
        if (!activities.contains(code))
            activities.append(code);
    }
    return activities;
}

void choosePrimaryActivity(WizardAnswers& answers, const QString& code)
{
    answers.primaryActivity = code;
    // The former primary activity is not kept. With shop as primary and restaurant, hotel as
    // secondary, choosing restaurant leaves restaurant and hotel; shop is gone.
    answers.secondaryActivities.removeAll(code);
    answers.modulesTouched = false;
}

void setSecondaryActivity(WizardAnswers& answers, const QString& code, bool chosen)
{
    if (chosen) {
        if (code != answers.primaryActivity && !answers.secondaryActivities.contains(code))
            answers.secondaryActivities.append(code);
    } else {
        answers.secondaryActivities.removeAll(code);
    }
    // Cleared even when the list did not change, so the next refresh replaces modules picked by
    // hand.
    answers.modulesTouched = false;
}

void refreshRecommendedModules(WizardAnswers& answers, const ModuleRegistry& registry)
{
    if (answers.modulesTouched)
        return;
    const QStringList activities = chosenActivities(answers);
    // The set drops the order of the activities, so the primary one carries no special weight in
    // the recommendation.
    answers.modules = registry.recommendedFor(QSet<QString>(activities.begin(), activities.end()));
}

void setModuleTicked(WizardAnswers& answers, const ModuleRegistry& registry, const QString& code, bool ticked)
{
    const BusinessModule* module = registry.byId(code);
    // A code unknown to the registry gives a null module and goes on to be removed. Leaving here
    // also keeps modulesTouched as it was, so a refused untick does not block later
    // recommendations.
    if (!ticked && module && module->mandatory())
        return;
    if (ticked) {
        QStringList wanted = answers.modules;
        wanted.append(code);
        answers.modules = registry.resolve(wanted);
    } else {
        // Modules that depend on this one stay ticked; the set-up resolves the list again, which
        // brings back a dependency they still need.
        answers.modules.removeAll(code);
    }
    answers.modulesTouched = true;
}

bool isModuleTicked(const WizardAnswers& answers, const ModuleRegistry& registry, const QString& code)
{
    if (answers.modules.contains(code))
        return true;
    // Mandatory modules show as ticked even before they are in the list, for instance before the
    // first refresh.
    const BusinessModule* module = registry.byId(code);
    return module && module->mandatory();
}

SetupRequest toSetupRequest(const WizardAnswers& answers)
{
    SetupRequest request;
    request.name = answers.name;
    request.legalName = optionalText(answers.legalName);
    request.email = optionalText(answers.email);
    request.phone = optionalText(answers.phone);
    request.address = optionalText(answers.address);
    request.city = optionalText(answers.city);
    request.country = answers.country.trimmed();
    request.currencyCode = answers.currencyCode;
    request.timezone = answers.timezone;
    request.taxId = optionalText(answers.taxId);
    request.logoPath = std::nullopt;
    request.primaryActivity = answers.primaryActivity;
    request.activities = answers.secondaryActivities;
    // Repeats the rule that the primary activity is never secondary, for answers whose fields were
    // filled directly rather than through the functions above.
    request.activities.removeAll(answers.primaryActivity);
    request.modules = answers.modules;
    request.adminFullName = answers.adminFullName;
    request.adminUsername = answers.adminUsername;
    request.adminPassword = answers.password;
    request.adminEmail = std::nullopt;
    request.taxRateBp = parseTaxRate(answers.taxRate).value_or(0);
    request.paymentMethods = answers.paymentMethods;
    request.receiptFooter = answers.receiptFooter;
    return request;
}
